"""What is in my columns: the kinds of values (a country code, an e-mail address, a date, ...)
and of whole columns, with the shipped model of named kinds (libTarnwickKinds.so)::

    import tarnwick.kinds

    tarnwick.kinds.classify(["GB", "ada@example.org"])   # [[("country-alpha2", 0.98), ...], ...]
    tarnwick.kinds.profile("people.csv")                  # one row per column
    tarnwick.kinds.profile(frame)                         # the same for a pandas DataFrame

Your own kinds, and why a value got its kind::

    model = tarnwick.kinds.build("shop", lists={"branch": "branches.txt"},
                                 values={"product-code": "codes.txt"})
    model.accuracy["product-code"]                        # Accuracy(right=16, held_out=16)
    print(model.explain("TW-7311-QX"))                    # each test's weight, largest first
    tarnwick.kinds.profile("orders.csv", kinds="shop")    # any call takes the model folder

``profile`` gives a pandas DataFrame with one row per column and the columns ``index``,
``column``, ``kind``, ``name``, ``share``, ``confidence``, ``values``, ``empty``,
``distinct``, ``distinct_capped``, ``alternatives``, ``examples``, ``closest``,
``closest_probability`` and ``against`` (the kind the column was weighed for, the
probability that it is of it, and what counted against it), then the statistics
(``STATISTICS_KEYS``: ``minimum``, ``maximum``, ``mean``, ``top_values``, ``shapes``, ...),
the keys of ``tarnwick columns --format json`` with the same values (a list of dicts when
pandas is not installed). A kind of None is no kind. A file is read by the library's own CSV
reader, as the tool reads it; a DataFrame's values are taken as their text, None and NaN as
empty, except where pandas changed their type on reading: a float column of whole numbers
(which a missing value makes of integers) is taken as integers, a datetime column without
times of day as dates, as the file spelt them.

Schemas and checks, for CI::

    schema = tarnwick.kinds.profile("orders.csv").to_schema()   # a Table Schema, as a dict
    tarnwick.kinds.check(schema, "orders-2025.csv")              # [] or what no longer holds

The library is looked for at the path in ``TARNWICK_KINDS_LIBRARY``, then as the core
library is (the installed prefix, next to the package, the system's library path). Every
failure raises ``tarnwick.TarnwickError`` with the library's message.
"""

import ctypes
import os
import threading
from typing import Any, Dict, Iterable, List, Mapping, Optional, Sequence, Tuple, Union

from tarnwick import _kinds_native as _native
from tarnwick._capture import OUTPUT_MODES, Capture, route
from tarnwick import TarnwickError
from tarnwick._kinds_columns import Column as _Column
from tarnwick._kinds_columns import part_states as _part_states
from tarnwick._kinds_columns import respells as _respells
from tarnwick._kinds_explain import Accuracy, Explanation, TestWeight
from tarnwick._kinds_model import Model
from tarnwick._kinds_native import NO_KIND
from tarnwick._kinds_native import check as _checked
from tarnwick._kinds_reading import progress_text
from tarnwick._kinds_rows import KEYS, STATISTICS_KEYS, ProfileRows
from tarnwick._kinds_rows import profile_of as _profile_of

Ranking = List[Tuple[Optional[str], float]]
Folder = Union[None, str, bytes, "os.PathLike[str]"]

# The models this process opened, by folder: one of each, shared by every thread (a Dask
# worker's), which classify with it at once.
_models: Dict[Optional[bytes], Model] = {}
_models_lock = threading.Lock()


def _renew_models_lock() -> None:
    """A child forked while another thread opened a model must not find the lock held."""
    global _models_lock
    _models_lock = threading.Lock()


os.register_at_fork(after_in_child=_renew_models_lock)


def _model(kinds: Folder) -> Model:
    key = os.fsencode(kinds) if kinds not in (None, "", b"") else None
    with _models_lock:
        model = _models.get(key)
        if model is None:
            model = _models[key] = Model(kinds)
        return model


def classify(values: Union[str, bytes, Iterable[Any]], top: int = 3, kinds: Folder = None) -> Union[Ranking, List[Ranking]]:
    """``Model(kinds).classify(values, top)``, with the model kept open for the next call."""
    return _model(kinds).classify(values, top)


def profile(frame_or_path: Any, kinds: Folder = None, sample: Optional[int] = None, delimiter: Optional[str] = None, header: bool = True, values_only: bool = False, **reading: Any) -> Any:
    """``Model(kinds).profile(...)``, with the model kept open for the next call."""
    return _model(kinds).profile(frame_or_path, sample=sample, delimiter=delimiter, header=header, values_only=values_only, **reading)


def check(schema: Any, frame_or_path: Any, kinds: Folder = None, sample: Optional[int] = None, delimiter: Optional[str] = None, header: bool = True, values_only: bool = False, **reading: Any) -> List[str]:
    """``Model(kinds).check(schema, ...)``, with the model kept open for the next call."""
    return _model(kinds).check(schema, frame_or_path, sample=sample, delimiter=delimiter, header=header, values_only=values_only, **reading)


def _pairs(what: str, given: Optional[Mapping[str, Any]], paths: bool) -> List[bytes]:
    """{id: file or text} as the library's "ID=FILE" texts."""
    if given is None:
        return []
    if not isinstance(given, Mapping):
        raise TypeError(f"{what} must be a mapping of kind ids to {'files' if paths else 'names'}, not {type(given).__name__}")
    pairs = []
    for kind_id, right in given.items():
        if not isinstance(kind_id, str) or not kind_id or "=" in kind_id:
            raise ValueError(f"{what}: a kind id must be a non-empty str without '=', not {kind_id!r}")
        if paths:
            if not isinstance(right, (str, bytes, os.PathLike)):
                raise TypeError(f"{what}[{kind_id!r}] must be a path, not {type(right).__name__}")
            right = os.fsdecode(right)
        elif not isinstance(right, str):
            raise TypeError(f"{what}[{kind_id!r}] must be a str, not {type(right).__name__}")
        if not right:
            raise ValueError(f"{what}[{kind_id!r}] is empty")
        pairs.append(f"{kind_id}={right}".encode("utf-8", "surrogateescape"))
    return pairs


def _texts(texts: List[bytes]):
    return (ctypes.c_char_p * max(len(texts), 1))(*texts), len(texts)


def build(
    out: Union[str, "os.PathLike[str]"],
    lists: Optional[Mapping[str, Any]] = None,
    values: Optional[Mapping[str, Any]] = None,
    drop: Iterable[str] = (),
    names: Optional[Mapping[str, str]] = None,
    kinds: Folder = None,
    output: Any = None,
) -> Model:
    """Builds the model folder ``out`` from the kinds of the model folder ``kinds`` (None: the
    shipped model) and your own, as ``tarnwick kinds build`` does, and returns it opened as a
    :class:`Model`, whose ``accuracy`` gives each kind's held-out accuracy.

    ``lists`` maps a kind id to a file of all its values, one a line (a closed set: membership
    becomes one more test); ``values`` maps a kind id to a file of example values, one a line
    (an open kind); ``drop`` names kinds of the base to leave out; ``names`` gives kinds their
    readable names. Each kind of yours needs at least 20 values to train with, once one in five
    is held out to measure the model. ``out`` may be new, an empty folder or a kinds model
    folder holding nothing but a model's files (never a link); the library builds beside it
    and puts the whole new model in its place, so a failed build leaves it as it was (once
    the model is in place it stays, even when routing the library's output then fails). ``output`` says where the library's
    training output goes, as for :class:`tarnwick.Engine` ("forward", "inherit", "quiet" or a
    callable); None, the default, is "quiet": a build writes nothing unless asked.

    Raises :class:`tarnwick.TarnwickError` with the library's message when an id is malformed
    or given twice, a kind has too few values, a file cannot be read or the base is no model
    folder of this format; ``out`` is then as it was.
    """
    if output is not None and not callable(output) and output not in OUTPUT_MODES:
        raise ValueError(f"output must be one of {', '.join(OUTPUT_MODES)}, a callable or None, not {output!r}")
    if output is None:
        output = "quiet"
    if isinstance(drop, (str, bytes)):
        raise TypeError("drop must be an iterable of kind ids, not a single str")
    drops = []
    for kind_id in drop:
        if not isinstance(kind_id, str) or not kind_id:
            raise ValueError(f"drop: a kind id must be a non-empty str, not {kind_id!r}")
        drops.append(kind_id.encode("utf-8", "surrogateescape"))
    arguments = [_pairs("lists", lists, True), _pairs("values", values, True), drops, _pairs("names", names, False)]
    out = os.fsdecode(out)
    base = os.fsencode(kinds) if kinds not in (None, "", b"") else None
    lib = _native.library()
    arrays = [_texts(texts) for texts in arguments]
    with Capture(output) as capture:
        status = lib.TarnwickKindsBuild(base, os.fsencode(out), *[item for array in arrays for item in array])
        if status != 0:
            capture.errors()
    route(capture.written, output)
    _checked(lib, status, "TarnwickKindsBuild")
    return Model(out)


def column_states(part: Any, labels: Sequence[Any], kinds: Folder = None, values_only: bool = False, respell: Optional[Mapping[int, bool]] = None) -> List[bytes]:
    """The saved state of each column of a table profiled in parts (as ``tarnwick.dask.profile``
    does on its workers), for one part: a pandas DataFrame of some of the table's rows.

    ``labels`` are the table's columns in order; each is fed with the part's column of that
    label, found by label as ``compute()`` aligns them: a part lacking one gives as many empty
    values as it has rows, one holding a column the table lacks gives it to no column. A part
    whose labels differ from the table's and repeat one raises ValueError. Each column is
    named by its label unless ``values_only``. ``kinds`` is as for :func:`profile`.
    ``respell`` says, by column index, whether a float or datetime column is taken as integers
    or dates (:func:`respelt_columns` of every part tells; None: each part's own values decide,
    as :func:`profile` does for a whole frame). Returns one state (bytes) per label, for
    :func:`merge_column_states` and :func:`profile_of_states`.
    """
    return _part_states(_model(kinds), part, labels, values_only, respell)


def merge_column_states(first: Sequence[bytes], second: Sequence[bytes], kinds: Folder = None) -> List[bytes]:
    """The saved states of a table's first stretch of rows and of the part after it, merged
    column by column in their order (the first's kept distinct values come first)."""
    model = _model(kinds)
    merged = []
    for one, other in zip(first, second):
        with _Column(model) as column:
            column.load(one)
            column.load(other)
            merged.append(column.save())
    return merged


def profile_of_states(states: Sequence[bytes], labels: Sequence[Any], kinds: Folder = None) -> Any:
    """The profile of the columns whose saved states are ``states``, each headed by its label
    of ``labels``: what :func:`profile` returns, its ``to_schema()`` included."""
    return _profile_of(_model(kinds), labels, states)


def respelt_columns(part: Any, labels: Sequence[Any], indexes: Sequence[int]) -> List[bool]:
    """For the float or datetime columns of a table at ``indexes`` (of ``labels``, found in the
    part as :func:`column_states` finds them), whether this part's values may be taken as
    integers or dates; a column the part lacks has only empty values, which may. A column is
    taken so when every part says it may, for :func:`column_states`' ``respell``."""
    found = list(part.columns)
    spelt = []
    for index in indexes:
        if found == list(labels):
            spelt.append(_respells(part.iloc[:, index]))
        else:
            spelt.append(labels[index] not in found or _respells(part[labels[index]]))
    return spelt

