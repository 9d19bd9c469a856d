"""Many strings ranked by one engine a chunk at a time, and the rankings as columns for the
package's callers that keep only their first places (tarnwick.dask): no list or tuple is
made for each string."""

import ctypes
import logging
from typing import TYPE_CHECKING, Dict, Iterable, List, Tuple, Union

from tarnwick import _arguments as arguments
from tarnwick import _batch
from tarnwick._native import ranker_at
from tarnwick._single import rank_caught

if TYPE_CHECKING:
    import numpy

    from tarnwick._engine import Engine

Text = Union[str, bytes]

_log = logging.getLogger("tarnwick")


def analyze_batch(engine, texts, errors, prepare, rank=None, text_of=None):
    """Analyses texts a chunk at a time into the engine's batch buffers. prepare() is called
    under the engine's lock and returns deliver, which is called after each chunk as
    deliver(start, count, buffers, refused positions in the chunk). With ``rank`` the texts
    are what it takes (addresses), and text_of(position) gives each one's bytes."""
    skipped = []
    with engine._lock:
        handle = engine._open_handle().value
        deliver = prepare()
        if not texts:
            return
        if text_of is None:
            states = engine._count or _count_states(engine, texts)
        else:
            states = engine._count or _count_states(engine, map(text_of, range(len(texts))))

        def refuse(written, text, index):
            if text_of is not None:
                text = text_of(index)
            if not written:
                # A silent refusal: the network has more states than its definition told.
                engine._forget_declarations()
                raise _batch.states_changed()
            error = engine._refusal(written, text, index)
            if errors == "raise":
                raise error
            skipped.append(error)

        buffers = _batch_buffers(engine, states)
        if rank is None:
            rank, handle, places = engine._rank_many, ctypes.c_void_p.from_param(handle), buffers.references
        else:
            places = buffers.addresses
        _batch.analyze_chunks(rank, handle, texts, places, buffers, refuse, deliver)
    # Logged once standard error is itself again: a handler writing to it while it was
    # caught would put the warning into the next refusal's message.
    for error in skipped:
        _log.warning("%s", error)


def _count_states(engine, texts):
    """The number of states, told by the first string the library ranks. When it refuses
    every one, any room will do: the batch refuses them all again."""
    for text in texts:
        if rank_caught(engine, text).__class__ is not bytes:
            return engine._count
    return 1


def _batch_buffers(engine, states):
    if engine._buffers is None or not engine._buffers.fits(states):
        engine._buffers = _batch.Buffers(states)
    return engine._buffers


def state_columns(engine):
    """For each letter (byte value), its column among the engine's sorted states or -1; and
    the sorted states. Raises ValueError when the engine does not know its states or two
    share a first letter."""
    states = engine.states
    if states is None:
        raise ValueError("the engine does not know the network's states: no network is loaded, or its last load failed")
    if engine._columns is None:
        lookup = [-1] * 256
        owners = {}
        for column, state in enumerate(states):
            letter = state.encode("utf-8", "surrogateescape")[:1] or b"\0"
            owners.setdefault(letter[0], []).append(state)
            lookup[letter[0]] = column
        shared = [names for names in owners.values() if len(names) > 1]
        if shared:
            pairs = "; ".join(", ".join(repr(name) for name in names) for names in shared)
            raise ValueError(f"states that share a first letter cannot be told apart in the library's ranking: {pairs}")
        engine._columns = (lookup, states)
    return engine._columns


def top_places(engine: "Engine", strings: Iterable[Text], top: int, errors: str) -> Tuple[str, List[float], int, List[int]]:
    """The first ``top`` places of each string's ranking by ``engine``: their letters as one
    text and their confidences as one list, ``shown`` entries per string (fewer than ``top``
    for a network of fewer states), and the positions of the strings refused (``errors`` as
    for :meth:`Engine.analyze_many`). Returns (letters, confidences, shown, refused)."""
    texts = arguments.texts(strings)
    letters, values, shown, refused = [], [], [], []
    analyze_batch(engine, texts, errors, lambda: _batch.top_places_into(top, letters, values, shown, refused))
    return b"".join(letters).decode("latin-1"), values, (shown or [top])[0], refused


def top_rows(engine: "Engine", joined: _batch.Joined, top: int, errors: str) -> Tuple["numpy.ndarray", "numpy.ndarray", List[int]]:
    """The first ``top`` places of each string of ``joined`` ranked by ``engine``: their
    letters (bytes) and confidences as numpy arrays of shape (strings, places shown), and
    the positions of the strings refused (``errors`` as for :meth:`Engine.analyze_many`).
    Returns (letters, confidences, refused)."""
    rows, refused = [], []
    analyze_batch(
        engine,
        joined.addresses,
        errors,
        lambda: _batch.top_rows_into(top, len(joined), rows, refused),
        rank=ranker_at(),
        text_of=joined.text,
    )
    if not rows:
        return _batch.numpy.empty((len(joined), 0), _batch.numpy.uint8), _batch.numpy.empty((len(joined), 0)), refused
    return rows[0], rows[1], refused


def letter_states(engine: "Engine") -> Dict[str, str]:
    """Each letter of ``engine``'s rankings with the name of its state, as a result file
    writes a ranking. Raises ValueError when no network is loaded or two states share a
    first letter."""
    lookup, states = state_columns(engine)
    return {chr(letter): states[column] for letter, column in enumerate(lookup) if column >= 0}
