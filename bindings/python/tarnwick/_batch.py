"""Many analyses in one call: the buffers a chunk of strings is ranked into, the loop over
the chunks, and what each batch call makes of a chunk's rankings."""

import ctypes
import functools
import gc
import math
import os
import threading
from itertools import compress, repeat
from itertools import count as counter

from tarnwick import _arguments as arguments
from tarnwick._capture import Capture
from tarnwick._native import TarnwickError

try:
    import numpy
except ImportError:  # the package needs nothing beyond the standard library
    numpy = None

# A batch is analysed this many strings at a time, through buffers kept by the engine.
CHUNK = 4096

_LETTER = ctypes.sizeof(ctypes.c_char)
_VALUE = ctypes.sizeof(ctypes.c_double)


def states_changed():
    return TarnwickError(
        "Analyze", "the network's hypothesis states differ from those its definition declared; load it again"
    )


class Buffers:
    """Room for the rankings of a chunk of strings of a network of ``states`` states, kept
    by the engine from one batch to the next."""

    def __init__(self, states):
        self.states = states
        self.size = CHUNK
        self.letters = (ctypes.c_char * (CHUNK * states))()
        self.values = (ctypes.c_double * (CHUNK * states))()
        # One count for the whole chunk: every ranking writes the number of states back
        # into it, so it needs no reset between calls, and a network with another number
        # of states leaves another number there (or is refused without a message).
        self.count = ctypes.c_int(states)
        # The confidences as Python floats in one step (a ctypes slice makes each one apart).
        self.value_view = memoryview(self.values).cast("B").cast("d")
        if numpy is not None:
            self.letter_rows = numpy.frombuffer(self.letters, dtype=numpy.uint8).reshape(CHUNK, states)
            self.value_rows = numpy.frombuffer(self.values, dtype=numpy.float64).reshape(CHUNK, states)

    def _offsets(self):
        """Where each string's letters and confidences start in their buffers, in bytes."""
        return (
            range(0, ctypes.sizeof(self.letters), self.states * _LETTER),
            range(0, ctypes.sizeof(self.values), self.states * _VALUE),
        )

    @functools.cached_property
    def addresses(self):
        """Each string's letters' and confidences' places and the count's, as addresses: for
        a prototype, which converts them on every call. Made at the first batch that needs
        them, as are the references."""
        letters, values = self._offsets()
        return (
            [ctypes.addressof(self.letters) + offset for offset in letters],
            [ctypes.addressof(self.values) + offset for offset in values],
            ctypes.addressof(self.count),
        )

    @functools.cached_property
    def references(self):
        """The same places as ctypes' own argument objects, which a function without a
        prototype hands over as they are."""
        letters, values = self._offsets()
        return (
            [ctypes.byref(self.letters, offset) for offset in letters],
            [ctypes.byref(self.values, offset) for offset in values],
            ctypes.byref(self.count),
        )

    def fits(self, states):
        return self.states == states and self.size == CHUNK


def analyze_chunks(rank, handle, texts, places, buffers, refuse, deliver):
    """Ranks texts a chunk at a time into ``buffers``, with standard error caught: rank takes
    the handle, a text and the places (one of buffers.addresses and buffers.references, as
    it takes them). For a refused string, refuse(message written, text, position) raises or
    returns; after each chunk deliver(start, count, buffers, refused positions in the chunk)."""
    states = buffers.states
    letter_places, value_places, count_place = places
    buffers.count.value = states
    with Capture("inherit") as capture:
        for start in range(0, len(texts), buffers.size):
            chunk = texts[start : start + buffers.size]
            count = len(chunk)
            refused = []
            statuses = map(rank, repeat(handle, count), chunk, letter_places, value_places, repeat(count_place, count))
            # The calls run inside map; compress stops right after a refused one, while its
            # message is the last thing on standard error.
            for index in compress(counter(), statuses):
                refuse(capture.errors(), chunk[index], start + index)
                refused.append(index)
            if buffers.count.value != states:
                raise states_changed()
            deliver(start, count, buffers, refused)


def rankings_into(rankings):
    """What fills analyze_many's rankings, chunk by chunk (None for a refused string)."""

    def deliver(start, count, buffers, refused):
        states = buffers.states
        size = count * states
        pairs = iter(zip(buffers.letters.raw[:size].decode("latin-1"), buffers.value_view[:size].tolist()))
        # Each ranking is the next `states` pairs.
        rankings.extend(map(list, zip(*[pairs] * states)))
        for index in refused:
            rankings[start + index] = None

    return deliver


def top_places_into(top, letters, values, shown, refused):
    """What gathers the first ``top`` places of every ranking, for tarnwick.dask: their
    letters (texts) and confidences (one list), the places each string shows (in ``shown``)
    and the positions of the refused strings."""

    def deliver(start, count, buffers, skipped):
        width = min(top, buffers.states)
        shown[:] = [width]
        if numpy is not None:
            letters.append(buffers.letter_rows[:count, :width].tobytes())
            values.extend(buffers.value_rows[:count, :width].ravel().tolist())
        else:
            states = buffers.states
            raw = buffers.letters.raw
            for offset in range(0, count * states, states):
                letters.append(raw[offset : offset + width])
                values.extend(buffers.values[offset : offset + width])
        refused.extend(start + index for index in skipped)

    return deliver


def top_rows_into(top, strings, rows, refused):
    """What gathers the first ``top`` places of every ranking of ``strings`` strings into
    two numpy arrays, appended to ``rows`` at the first chunk: the letters (uint8) and the
    confidences, one row a string; and the positions of the refused strings."""

    def deliver(start, count, buffers, skipped):
        width = min(top, buffers.states)
        if not rows:
            rows.append(numpy.zeros((strings, width), dtype=numpy.uint8))
            rows.append(numpy.zeros((strings, width)))
        rows[0][start : start + count] = buffers.letter_rows[:count, :width]
        rows[1][start : start + count] = buffers.value_rows[:count, :width]
        refused.extend(start + index for index in skipped)

    return deliver


class Joined:
    """Many test-result strings in one buffer, each followed by a zero byte: the analyses
    take their addresses, so that no string needs an object of its own (numpy only)."""

    def __init__(self, data, starts):
        self.data = data
        self.starts = starts
        view = numpy.frombuffer(data, dtype=numpy.uint8)
        self.addresses = (starts + view.ctypes.data).tolist() if len(starts) else []
        # The view keeps the address of the data's bytes, which it holds alive.
        self._view = view

    def __len__(self):
        return len(self.addresses)

    def text(self, position):
        start = int(self.starts[position])
        return self.data[start : self.data.index(b"\0", start)]

    @classmethod
    def of(cls, strings):
        """The strings of a list, checked and encoded as analyze_many takes them."""
        try:
            joined = "\0".join(strings)
        except TypeError:
            joined = None
        if joined is not None and joined.count("\0") == len(strings) - 1:
            data = joined.encode("utf-8") + b"\0"
        else:
            texts = arguments.texts(strings)
            data = b"\0".join(texts) + b"\0"
        if not strings:
            return cls(b"", numpy.empty(0, dtype=numpy.int64))
        ends = numpy.flatnonzero(numpy.frombuffer(data, dtype=numpy.uint8) == 0)
        starts = numpy.empty(len(ends), dtype=numpy.int64)
        starts[0] = 0
        starts[1:] = ends[:-1] + 1
        return cls(data, starts)

    @classmethod
    def of_lines(cls, block):
        """The lines of a block of text (bytes), each without its line break ("\\n" or
        "\\r\\n"); empty lines are passed over. A zero byte is refused, as in any string."""
        if b"\0" in block:
            raise ValueError("the text contains an embedded null byte")
        if b"\r" in block:
            block = block.replace(b"\r\n", b"\n")
        if not block.endswith(b"\n"):
            block += b"\n"
        ends = numpy.flatnonzero(numpy.frombuffer(block, dtype=numpy.uint8) == 10)
        starts = numpy.empty(len(ends), dtype=numpy.int64)
        if len(ends):
            starts[0] = 0
            starts[1:] = ends[:-1] + 1
        starts = starts[ends > starts]
        return cls(block.replace(b"\n", b"\0"), starts)


def probability_rows(strings, lookup, width):
    """predict_proba's rows for ``strings`` strings and what fills them chunk by chunk;
    lookup gives each letter's (byte value's) column among ``width`` or -1."""
    if numpy is not None:
        rows = numpy.empty((strings, width))
        lookup = numpy.asarray(lookup, dtype=numpy.intp)
        every_column = numpy.arange(width)

        def deliver(start, count, buffers, refused):
            found = lookup[buffers.letter_rows[:count]]
            # A refused string's place holds no ranking.
            found[refused] = every_column
            if (found < 0).any():
                raise states_changed()
            numpy.put_along_axis(rows[start : start + count], found, buffers.value_rows[:count], axis=1)
            rows[[start + index for index in refused]] = math.nan

        return rows, deliver

    rows = []

    def deliver(start, count, buffers, refused):
        states = buffers.states
        letters = buffers.letters.raw[: count * states]
        values = buffers.values[: count * states]
        skipped = {index * states for index in refused}
        for offset in range(0, count * states, states):
            if offset in skipped:
                rows.append([math.nan] * width)
                continue
            row = [0.0] * width
            for letter, value in zip(letters[offset : offset + states], values[offset : offset + states]):
                if lookup[letter] < 0:
                    raise states_changed()
                row[lookup[letter]] = value
            rows.append(row)

    return rows, deliver


class CollectorPaused:
    """Pauses Python's cyclic garbage collector while rankings are built (a batch's here, a
    partition's in tarnwick.dask): they are a list a string and a tuple a state, none in a
    cycle, and the collector's passes over them took longer than the analyses, most of all in
    a worker's large heap. Nested and concurrent pauses share one count; the last to end
    turns the collector back on, if it was on when the first began."""

    _lock = threading.Lock()
    _depth = 0
    _was_enabled = False

    def __enter__(self):
        with CollectorPaused._lock:
            if CollectorPaused._depth == 0:
                CollectorPaused._was_enabled = gc.isenabled()
                gc.disable()
            CollectorPaused._depth += 1

    def __exit__(self, *exc_info):
        with CollectorPaused._lock:
            CollectorPaused._depth -= 1
            if CollectorPaused._depth == 0 and CollectorPaused._was_enabled:
                gc.enable()

    @staticmethod
    def _after_fork_in_child():
        # The threads that paused it are not in the child: their pauses will never end.
        CollectorPaused._lock = threading.Lock()
        if CollectorPaused._depth:
            CollectorPaused._depth = 0
            if CollectorPaused._was_enabled:
                gc.enable()


os.register_at_fork(after_in_child=CollectorPaused._after_fork_in_child)
