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

import array
import contextlib
import ctypes
import dataclasses
import itertools
import json
import math
import operator
import os
import sys
import threading
import time
import warnings
import weakref
from typing import Any, Dict, Iterable, Iterator, List, Mapping, NamedTuple, Optional, Sequence, Tuple, Union

from tarnwick import TarnwickError
from tarnwick import _kinds_native as _native
from tarnwick._capture import OUTPUT_MODES, Capture, call_with_errors, route
from tarnwick._kinds_native import NO_KIND
from tarnwick._kinds_native import check as _checked

Ranking = List[Tuple[Optional[str], float]]
Folder = Union[None, str, bytes, "os.PathLike[str]"]

KEYS = ["index", "column", "kind", "name", "share", "confidence", "values", "empty", "distinct",
        "distinct_capped", "alternatives", "examples", "closest", "closest_probability", "against"]
"""The keys of a column's profile, in the order of the tool's JSON."""

STATISTICS_KEYS = [
    "empty_markers", "distinct_estimated", "order", "ordered", "minimum", "maximum", "mean", "std",
    "q1", "median", "q3", "quartiles_estimated", "min_length", "max_length", "top_values",
    "top_estimated", "shapes", "spellings", "decimal_separator", "group_separator", "histogram",
]
"""The keys of a column's statistics, after KEYS, in the order of the tool's JSON."""

# Values classified per call of the library.
_BATCH = 4096

# The spellings of the background of no kind where a kind id is asked for, as the tool takes them.
_NO_KIND_IDS = ("-", "none")


class Accuracy(NamedTuple):
    """A kind's held-out values as the model's build measured them."""

    right: int
    held_out: int

    @property
    def accuracy(self) -> float:
        """right / held_out (NaN when nothing was held out)."""
        return self.right / self.held_out if self.held_out else math.nan


class TestWeight(NamedTuple):
    """One test of an explanation: its name, the value's state of it, its weight (the natural
    log of the ratio of the two kinds' probabilities of that state, positive for the kind) and
    the kinds it rules out (ids; None is no kind)."""

    name: str
    state: str
    weight: float
    rules: Tuple[Optional[str], ...]


@dataclasses.dataclass(frozen=True)
class Explanation:
    """Why a value got its kind: its test-result string, its kind and the kind weighed against
    it (None: no kind) with their confidences, and every test's weight, largest first."""

    value: str
    results: str
    kind: Optional[str]
    against: Optional[str]
    tests: List[TestWeight]
    confidence: float
    against_confidence: float

    def __str__(self) -> str:
        shown = lambda kind: "- (no kind)" if kind is None else kind
        lines = [
            f"Value: {self.value}",
            f"Test results: {self.results}",
            f"Kind: {shown(self.kind)} (confidence {self.confidence:.6f}) against "
            f"{shown(self.against)} ({self.against_confidence:.6f})",
        ]
        if not self.tests:
            return "\n".join(lines + ["An empty value has no tests to weigh."])
        weights = ["0" if test.weight == 0 else f"{test.weight:+.3f}" for test in self.tests]
        width = max(len("weight"), *map(len, weights))
        name_width = max(len(test.name) for test in self.tests)
        lines += ["", "weight".rjust(width) + "  state  test"]
        for weight, test in zip(weights, self.tests):
            line = f"{weight.rjust(width)}  {test.state}      {test.name}"
            if test.rules:
                ruled = "both" if len(test.rules) == 2 else shown(test.rules[0])
                line = f"{line.ljust(width + 9 + name_width)}  rules out {ruled}"
            lines.append(line)
        return "\n".join(lines)


# Every model of the process, so that a forked child can free their locks.
_open_models: "weakref.WeakSet[Model]" = weakref.WeakSet()


def _after_fork_in_child() -> None:
    # A thread that was inside a call holds its model's lock, and that thread is not in the
    # child: the lock would never be released.
    for model in list(_open_models):
        model._lock = threading.RLock()
        model._users = 0


os.register_at_fork(after_in_child=_after_fork_in_child)


class Model:
    """A model of kinds: the shipped one (``folder`` None) or the model folder given.

    Use it as a context manager or close() it. The model is only read once open: threads
    share one and classify with it at once (the library's calls release the interpreter's
    lock). It cannot be closed while another thread uses it.
    """

    def __init__(self, folder: Folder = None) -> None:
        self._lib = _native.library()
        self._lock = threading.RLock()
        _open_models.add(self)
        # Calls under way: the handle is not closed beneath them.
        self._users = 0
        self._handle = ctypes.c_void_p()
        path = os.fsencode(folder) if folder not in (None, "", b"") else None
        _checked(self._lib, self._lib.TarnwickKindsOpen(path, ctypes.byref(self._handle)), "TarnwickKindsOpen")
        count = ctypes.c_int()
        self._call("TarnwickKindsCount", self._handle, ctypes.byref(count))
        self._ids: List[str] = []
        self._names: List[str] = []
        for kind in range(count.value):
            kind_id, name = ctypes.c_char_p(), ctypes.c_char_p()
            self._call("TarnwickKindsDescribe", self._handle, kind, ctypes.byref(kind_id), ctypes.byref(name))
            self._ids.append(kind_id.value.decode("utf-8", "surrogateescape"))
            self._names.append(name.value.decode("utf-8", "surrogateescape"))

    def _call(self, function: str, *args: Any) -> None:
        _checked(self._lib, getattr(self._lib, function)(*args), function)

    def _open_handle(self) -> ctypes.c_void_p:
        if not self._handle:
            raise ValueError("the model is closed")
        return self._handle

    @contextlib.contextmanager
    def _using(self) -> Iterator[ctypes.c_void_p]:
        """The open handle, kept open until the block ends; other threads use it meanwhile."""
        with self._lock:
            handle = self._open_handle()
            self._users += 1
        try:
            yield handle
        finally:
            with self._lock:
                self._users -= 1

    @property
    def kinds(self) -> Dict[str, str]:
        """Each kind's id and readable name, in the model's order."""
        return dict(zip(self._ids, self._names))

    @property
    def accuracy(self) -> Dict[Optional[str], Accuracy]:
        """Each kind's held-out accuracy as the model's build measured it (accuracy.tsv), in
        the model's order, then None for the background of no kind."""
        figures = {}
        right, held_out = ctypes.c_uint64(), ctypes.c_uint64()
        with self._using() as handle:
            for kind in [*range(len(self._ids)), NO_KIND]:
                self._call("TarnwickKindsAccuracy", handle, kind, ctypes.byref(right), ctypes.byref(held_out))
                figures[self._id(kind)] = Accuracy(right.value, held_out.value)
        return figures

    def explain(self, value: Any, against: Optional[str] = None) -> Explanation:
        """Why the value got its kind: each test's weight for its likeliest kind against the
        runner-up, or, with ``against`` (a kind id, or "-" or "none" for no kind), for the
        likeliest kind other than that one against it. The value is taken as ``classify``
        takes it; ``tarnwick kind --explain`` gives the same."""
        encoded = _native.encoded(value)
        entries = len(self._ids) + 1
        kinds = (ctypes.c_int * entries)()
        confidences = (ctypes.c_double * entries)()
        written = ctypes.c_int(entries)
        results = ctypes.c_char_p()
        tests = ctypes.c_int()
        with self._using() as handle:
            other = None if against is None else self._kind_index(handle, against)
            self._call("TarnwickKindsClassify", handle, encoded, len(encoded), kinds, confidences, ctypes.byref(written))
            self._call("TarnwickKindsResults", handle, encoded, len(encoded), ctypes.byref(results))
            results_text = results.value.decode("utf-8", "surrogateescape")
            self._call("TarnwickKindsTestCount", handle, ctypes.byref(tests))
            ranking = list(zip(kinds[: written.value], confidences[: written.value]))
            if other is None:
                (kind, confidence), (other, other_confidence) = ranking[0], ranking[1]
            else:
                kind, confidence = next(entry for entry in ranking if entry[0] != other)
                other_confidence = next(share for entry, share in ranking if entry == other)
            weights = (_native.Weight * max(tests.value, 1))()
            weighed = ctypes.c_int(tests.value)
            self._call("TarnwickKindsExplain", handle, encoded, len(encoded), kind, other, weights, ctypes.byref(weighed))
            explained = []
            for weight in weights[: weighed.value]:
                name = ctypes.c_char_p()
                self._call("TarnwickKindsTest", handle, weight.test, ctypes.byref(name))
                ruled = tuple(self._id(side) for side, bit in ((kind, 1), (other, 2)) if weight.rules & bit)
                explained.append(TestWeight(name.value.decode("utf-8", "surrogateescape"), weight.state.decode("latin-1"), weight.weight, ruled))
        return Explanation(
            value=encoded.decode("utf-8", "surrogateescape"),
            results=results_text,
            kind=self._id(kind),
            against=self._id(other),
            tests=explained,
            confidence=confidence,
            against_confidence=other_confidence,
        )

    def _kind_index(self, handle: ctypes.c_void_p, kind_id: str) -> int:
        if not isinstance(kind_id, str):
            raise TypeError(f"against must be a kind id (str) or None, not {type(kind_id).__name__}")
        if kind_id in _NO_KIND_IDS:
            return NO_KIND
        index = ctypes.c_int()
        self._call("TarnwickKindsFind", handle, kind_id.encode("utf-8", "surrogateescape"), ctypes.byref(index))
        if index.value == NO_KIND:
            raise ValueError(f"the model has no kind {kind_id!r} (- or none is no kind)")
        return index.value

    def _id(self, kind: int) -> Optional[str]:
        return None if kind == NO_KIND else self._ids[kind]

    def _name(self, kind: int) -> Optional[str]:
        return None if kind == NO_KIND else self._names[kind]

    def classify(self, values: Union[str, bytes, Iterable[Any]], top: int = 3) -> Union[Ranking, List[Ranking]]:
        """The ``top`` likeliest kinds of each value, best first, as (kind id, confidence)
        pairs; None is no kind. A single str or bytes gives its ranking, an iterable of
        values a list of rankings. Values are taken as ``tarnwick kind`` takes them: their
        text (bytes as they are), None and NaN as empty, which has no kind."""
        if not isinstance(top, int) or isinstance(top, bool) or top < 1:
            raise ValueError(f"top must be a positive int, not {top!r}")
        if isinstance(values, (str, bytes)):
            return self.classify([values], top)[0]
        encoded = [_native.encoded(value) for value in values]
        shown = min(top, len(self._ids) + 1)
        rankings: List[Ranking] = []
        for start in range(0, len(encoded), _BATCH):
            rankings += self._classify_batch(encoded[start : start + _BATCH], shown)
        return rankings

    def _classify_batch(self, batch: Sequence[bytes], shown: int) -> List[Ranking]:
        count = len(batch)
        pointers = (ctypes.c_char_p * max(count, 1))(*batch)
        lengths = (ctypes.c_size_t * max(count, 1))(*map(len, batch))
        kinds = (ctypes.c_int * max(count * shown, 1))()
        confidences = (ctypes.c_double * max(count * shown, 1))()
        with self._using() as handle:
            self._call("TarnwickKindsClassifyMany", handle, count, pointers, lengths, shown, kinds, confidences)
        ids = [self._id(kind) for kind in kinds[: count * shown]]
        values = confidences[: count * shown]
        return [list(zip(ids[offset : offset + shown], values[offset : offset + shown])) for offset in range(0, count * shown, shown)]

    def profile(self, frame_or_path: Any, sample: Optional[int] = None, delimiter: Optional[str] = None, header: bool = True, values_only: bool = False, **reading: Any) -> Any:
        """The kind and figures of each column of a CSV file (a path, or "-" for standard
        input) or of a pandas DataFrame; see the module's text. ``sample`` profiles the
        first rows only; ``delimiter`` (sniffed when None) and ``header`` (False: the first
        row is data, columns are named by index) apply to a file. A column's header (a
        DataFrame's column label) that names kinds ("date", "country") makes them likelier,
        as the README says; ``values_only`` judges each column by its values alone.

        A file may be compressed (gzip, bzip2, xz, zstd) or in UTF-16 or UTF-32 with a byte
        order mark. Keywords of its reading: ``encoding`` names the text's encoding as iconv
        does ("latin1", "CP1252", "UTF-16LE"); ``skip_rows`` drops that many lines first;
        lines beginning with # before the header are skipped and counted unless
        ``keep_comments``; ``progress`` True shows the bytes read, the rows and the time left
        on standard error, and a callable is called with (bytes read, bytes in all or 0 when
        unknown, rows) after each block, stopping the reading by returning False. Ctrl-C
        stops a reading at its next block and raises KeyboardInterrupt. A profile writes
        nothing unless ``progress`` asks (a failure's message is in the exception); a
        DataFrame's ``attrs["reading"]`` tells how the file was read, and a quote that never
        closes is warned of. ``threads`` reads a file on that many threads (None: as many as
        the cores), with the same result whatever their number. The result's ``to_schema()``
        gives the columns' Table Schema."""
        return self._profiled(frame_or_path, sample, delimiter, header, values_only, reading, _rows_and_schema)

    def check(self, schema: Any, frame_or_path: Any, sample: Optional[int] = None, delimiter: Optional[str] = None, header: bool = True, values_only: bool = False, **reading: Any) -> List[str]:
        """What of a Table Schema (a dict as ``to_schema()`` gives it, or the path of its
        JSON file) no longer holds for a CSV file or DataFrame profiled as ``profile`` does:
        one sentence per column whose kind, presence or constraint changed, as
        ``tarnwick columns --check`` prints them; an empty list when all holds."""
        if isinstance(schema, Mapping):
            text = json.dumps(schema).encode("utf-8")
        elif isinstance(schema, (str, bytes, os.PathLike)):
            with open(schema, "rb") as file:
                text = file.read()
        else:
            raise TypeError(f"schema must be a dict or the path of a JSON file, not {type(schema).__name__}")

        def failures(model: "Model", profile: ctypes.c_void_p, _reading: Any) -> List[str]:
            count = ctypes.c_int()
            status, _ = call_with_errors(model._lib.TarnwickProfileCheck, profile, text, len(text), ctypes.byref(count))
            _checked(model._lib, status, "TarnwickProfileCheck")
            found = []
            for place in range(count.value):
                failure, length = ctypes.POINTER(ctypes.c_char)(), ctypes.c_size_t()
                model._call("TarnwickProfileFailure", profile, place, ctypes.byref(failure), ctypes.byref(length))
                found.append(_native.decoded(failure, length.value))
            return found

        return self._profiled(frame_or_path, sample, delimiter, header, values_only, reading, failures)

    def _profiled(self, data: Any, sample: Optional[int], delimiter: Optional[str], header: bool, values_only: bool, reading: Dict[str, Any], work: Any) -> Any:
        """work(model, profile, what the reading met) on the library's profile of a CSV file
        or a DataFrame."""
        sample = _row_count(sample)
        is_file = isinstance(data, (str, bytes, os.PathLike))
        read = _Reading(**reading) if is_file else None
        if not is_file:
            if delimiter is not None or header is not True or reading:
                raise ValueError("delimiter, header, encoding, skip_rows, keep_comments, progress and threads apply to a CSV file, not to a DataFrame")
            if not hasattr(data, "columns") or not hasattr(data, "iloc"):
                raise TypeError(f"profile takes a path or a pandas DataFrame, not {type(data).__name__}")
        profile = ctypes.c_void_p()
        with self._using() as handle:
            if read is not None:
                options = _native.CsvOptions()
                options.size = ctypes.sizeof(options)
                options.delimiter = _delimiter_byte(delimiter)
                options.noHeader = 0 if header else 1
                options.sampleRows = sample
                options.valuesOnly = 1 if values_only else 0
                read.set(options)
                read.call(self._lib, handle, os.fsencode(data), ctypes.byref(options), ctypes.byref(profile))
            else:
                self._call("TarnwickProfileCreate", handle, ctypes.byref(profile))
            try:
                if read is not None:
                    figures, columns = _native.CsvFigures(), ctypes.c_int()
                    self._call("TarnwickProfileFigures", profile, ctypes.byref(figures), ctypes.byref(columns))
                    read.take(self._lib, profile, figures)
                else:
                    frame = data if sample == 0 or sample >= len(data) else data.head(sample)
                    for index, label in enumerate(frame.columns):
                        encoded, column = _native.encoded(str(label)), ctypes.c_void_p()
                        self._call("TarnwickProfileAddColumn", profile, encoded, len(encoded), 1 if values_only else 0, ctypes.byref(column))
                        _add_series(self, column, frame.iloc[:, index])
                return work(self, profile, read.figures if read is not None else None)
            finally:
                self._lib.TarnwickProfileDestroy(ctypes.byref(profile))

    def close(self) -> None:
        """Closes the model; closing it again does nothing."""
        with self._lock:
            if self._users:
                raise RuntimeError("the model is in use by another thread: close it when that is done")
            if self._handle:
                self._lib.TarnwickKindsClose(ctypes.byref(self._handle))

    def __enter__(self) -> "Model":
        return self

    def __exit__(self, *exc_info: Any) -> None:
        self.close()

    def __del__(self) -> None:
        if getattr(self, "_handle", None):
            self.close()


# The most rows a sample can name: the library's count is 64 bits wide.
_MAXIMUM_ROWS = 2**64 - 1


def _row_count(sample: Any) -> int:
    """A sample's number of rows as the library takes it, 0 for every row (None); checked
    here, since ctypes would take it modulo 2^64."""
    if sample is None:
        return 0
    try:
        rows = operator.index(sample) if not isinstance(sample, bool) else 0
    except TypeError:
        rows = 0
    if not 1 <= rows <= _MAXIMUM_ROWS:
        raise ValueError(f"sample must be a whole number of at least 1 and at most {_MAXIMUM_ROWS}, or None, not {sample!r}")
    return rows


def _delimiter_byte(delimiter: Optional[str]) -> bytes:
    if delimiter is None:
        return b"\0"
    encoded = delimiter.encode("utf-8") if isinstance(delimiter, str) else delimiter
    if not isinstance(encoded, bytes) or len(encoded) != 1 or encoded in (b'"', b"\r", b"\n", b"\0"):
        raise ValueError(f"delimiter must be one character other than a quote or a line end, not {delimiter!r}")
    return encoded


class _Column:
    """A column accumulator of a model, named by its header when one is given, destroyed on
    leaving the with block."""

    def __init__(self, model: Model, name: Optional[str] = None) -> None:
        self._model = model
        self._handle = ctypes.c_void_p()
        with model._using() as handle:
            model._call("TarnwickColumnCreate", handle, ctypes.byref(self._handle))
            if name is not None:
                encoded = _native.encoded(name)
                try:
                    model._call("TarnwickColumnName", self._handle, encoded, len(encoded))
                except BaseException:
                    model._lib.TarnwickColumnDestroy(ctypes.byref(self._handle))
                    raise

    def __enter__(self) -> "_Column":
        return self

    def __exit__(self, *exc_info: Any) -> None:
        with self._model._using():
            self._model._lib.TarnwickColumnDestroy(ctypes.byref(self._handle))

    def add_series(self, series: Any, respell: Optional[bool] = None) -> None:
        """Adds a Series' values in order, in one call: their bytes packed in one buffer."""
        _add_series(self._model, self._handle, series, respell)

    def add_empty(self, count: int) -> None:
        """Adds count empty values."""
        with self._model._using():
            self._model._call("TarnwickColumnAdd", self._handle, b"", 0, count)

    def save(self) -> bytes:
        data, size = ctypes.POINTER(ctypes.c_char)(), ctypes.c_size_t()
        with self._model._using():
            self._model._call("TarnwickColumnSave", self._handle, ctypes.byref(data), ctypes.byref(size))
            return ctypes.string_at(data, size.value)

    def load(self, state: bytes) -> None:
        with self._model._using():
            self._model._call("TarnwickColumnLoad", self._handle, state, len(state))

    def row(self, index: int, header: str) -> Dict[str, Any]:
        with self._model._using():
            return _figures(self._model, self._handle, index, header)


def _add_series(model: Model, handle: ctypes.c_void_p, series: Any, respell: Optional[bool] = None) -> None:
    """Adds a Series' values to a column in order, in one call: their bytes packed in one
    buffer; ``respell`` as for ``_spelt``."""
    missing = series.isna().tolist()
    encoded = [b"" if gone else _native.encoded(value) for value, gone in zip(_spelt(series, respell), missing)]
    if not encoded:
        return
    ends = array.array("Q", itertools.accumulate(map(len, encoded)))
    packed = b"".join(encoded)
    buffer = ctypes.cast(ctypes.c_char_p(packed), ctypes.POINTER(ctypes.c_char))
    offsets = (ctypes.c_uint64 * len(ends)).from_buffer(ends)
    with model._using():
        model._call("TarnwickColumnAddPacked", handle, buffer, offsets, None, len(encoded))


def _respells(series: Any) -> bool:
    """Whether a float Series holds whole numbers only, or a datetime Series dates only (also
    when it holds no value)."""
    present = series[~series.isna()]
    if series.dtype.kind == "f":
        return bool(((present % 1 == 0) & (present.abs() < 2**53)).all())
    return series.dtype.kind == "M" and bool((present == present.dt.normalize()).all())


def _spelt(series: Any, respell: Optional[bool] = None) -> List[Any]:
    """A Series' values as a CSV file of them spells them, where pandas changed their type on
    reading: whole numbers that a missing value turned into floats as integers ("3", not
    "3.0"), and dates parsed without a time of day as dates ("2024-01-05", not
    "2024-01-05 00:00:00"). ``respell`` decides it for a part of a column (None: this
    Series' own values decide)."""
    if series.dtype.kind in "fM" and (_respells(series) if respell is None else respell):
        if series.dtype.kind == "f":
            return [value if value != value else str(int(value)) for value in series.tolist()]
        return series.dt.strftime("%Y-%m-%d").tolist()
    return series.tolist()


def _figures(model: Model, handle: ctypes.c_void_p, index: int, header: str) -> Dict[str, Any]:
    """A column's profile as the tool's JSON gives it."""
    summary = _native.ColumnSummary()
    model._call("TarnwickColumnFigures", handle, ctypes.byref(summary))
    examples = []
    for place in range(summary.examples):
        text, length = ctypes.POINTER(ctypes.c_char)(), ctypes.c_size_t()
        model._call("TarnwickColumnExample", handle, place, ctypes.byref(text), ctypes.byref(length))
        examples.append(_native.decoded(text, length.value))
    # A runner-up of no kind without a share is none at all.
    alternatives = [
        {"kind": model._id(kind), "share": share}
        for kind, share in zip(summary.alternatives, summary.alternativeShares)
        if kind != NO_KIND or share > 0
    ]
    closest, probability, against = ctypes.c_int(), ctypes.c_double(), ctypes.c_uint()
    model._call("TarnwickColumnJudgement", handle, ctypes.byref(closest), ctypes.byref(probability),
                ctypes.byref(against))
    return {
        "index": index,
        "column": header,
        "kind": model._id(summary.kind),
        "name": model._name(summary.kind),
        "share": summary.share,
        "confidence": summary.confidence,
        "values": summary.values,
        "empty": summary.empty,
        "distinct": summary.distinct,
        "distinct_capped": bool(summary.distinctCapped),
        "alternatives": alternatives,
        "examples": examples,
        "closest": model._id(closest.value),
        "closest_probability": probability.value,
        "against": [word for bit, word in _native.AGAINST if against.value & bit],
        **_statistics(model, handle, summary.kind),
    }


def _statistics(model: Model, handle: ctypes.c_void_p, kind: int) -> Dict[str, Any]:
    """A column's statistics, its values ordered as values of kind, as the tool's JSON gives them."""
    stats = _native.ColumnStats()
    model._call("TarnwickColumnStatistics", handle, kind, ctypes.byref(stats))
    has_range = bool(stats.minimum)
    minimum = _native.decoded(stats.minimum, stats.minimumLength) if has_range else None
    maximum = _native.decoded(stats.maximum, stats.maximumLength) if has_range else None
    lists = []
    for which in range(len(stats.entries)):
        entries = []
        for place in range(stats.entries[which]):
            text, length, count = ctypes.POINTER(ctypes.c_char)(), ctypes.c_size_t(), ctypes.c_uint64()
            model._call("TarnwickColumnStatisticsEntry", handle, which, place, ctypes.byref(text), ctypes.byref(length), ctypes.byref(count))
            entries.append((_native.decoded(text, length.value), count.value))
        lists.append(entries)
    numbers = stats.order == _native.ORDERS.index("number") and stats.ordered > 0
    bins = lists[_native.HISTOGRAM]

    def counted(which: int, name: str) -> List[Dict[str, Any]]:
        return [{name: text, "count": count} for text, count in lists[which]]

    def separator(byte: bytes) -> Optional[str]:
        return None if byte in (b"", b"\0") else byte.decode("ascii")

    return {
        "empty_markers": counted(_native.EMPTY_MARKERS, "value"),
        "distinct_estimated": bool(stats.distinctEstimated),
        "order": _native.ORDERS[stats.order],
        "ordered": stats.ordered,
        "minimum": minimum,
        "maximum": maximum,
        "mean": stats.mean if numbers else None,
        "std": stats.deviation if numbers else None,
        "q1": stats.quartiles[0] if numbers else None,
        "median": stats.quartiles[1] if numbers else None,
        "q3": stats.quartiles[2] if numbers else None,
        "quartiles_estimated": bool(stats.quartilesEstimated),
        "min_length": stats.shortest,
        "max_length": stats.longest,
        "top_values": counted(_native.TOP_VALUES, "value"),
        "top_estimated": bool(stats.topEstimated),
        "shapes": counted(_native.SHAPES, "shape"),
        "spellings": counted(_native.SPELLINGS, "spelling"),
        "decimal_separator": separator(stats.decimalSeparator),
        "group_separator": separator(stats.groupSeparator),
        "histogram": {"low": stats.low, "high": stats.high, "counts": [count for _, count in bins]} if bins else None,
    }


def _rows_and_schema(model: Model, profile: ctypes.c_void_p, reading: Optional[Dict[str, Any]] = None) -> Any:
    """The rows of a library profile's columns, with their Table Schema and what the reading
    of its file met."""
    columns = ctypes.c_int()
    model._call("TarnwickProfileFigures", profile, None, ctypes.byref(columns))
    rows = []
    for index in range(columns.value):
        text, length, handle = ctypes.POINTER(ctypes.c_char)(), ctypes.c_size_t(), ctypes.c_void_p()
        model._call("TarnwickProfileColumn", profile, index, ctypes.byref(text), ctypes.byref(length), ctypes.byref(handle))
        rows.append(_figures(model, handle, index, _native.decoded(text, length.value)))
    schema, length = ctypes.POINTER(ctypes.c_char)(), ctypes.c_size_t()
    model._call("TarnwickProfileSchema", profile, ctypes.byref(schema), ctypes.byref(length))
    return _result(rows, reading, _native.decoded(schema, length.value))


def _profile_of_states(model: Model, labels: Sequence[Any], states: Sequence[bytes]) -> Any:
    """The profile, with its schema, of columns carried as saved states, one per label."""
    profile = ctypes.c_void_p()
    with model._using() as handle:
        model._call("TarnwickProfileCreate", handle, ctypes.byref(profile))
        try:
            for label, state in zip(labels, states):
                # Unnamed: the state carries the column's name, if it had one.
                encoded, handle = _native.encoded(str(label)), ctypes.c_void_p()
                model._call("TarnwickProfileAddColumn", profile, encoded, len(encoded), 1, ctypes.byref(handle))
                model._call("TarnwickColumnLoad", handle, state, len(state))
            return _rows_and_schema(model, profile)
        finally:
            model._lib.TarnwickProfileDestroy(ctypes.byref(profile))


class ProfileRows(list):
    """A profile as a list of dicts, where pandas is not installed, with its Table Schema."""

    _schema: Optional[str] = None

    def to_schema(self) -> Dict[str, Any]:
        return _schema_of(self._schema)


def _schema_of(text: Optional[str]) -> Dict[str, Any]:
    if text is None:
        raise TarnwickError("to_schema", "this profile has no schema: it was not made by tarnwick.kinds.profile")
    return json.loads(text)


_frame_class: Any = None


def _profile_frame() -> Any:
    """The class of a profile as a pandas DataFrame: one that keeps its Table Schema."""
    global _frame_class
    if _frame_class is None:
        import pandas

        class ProfileFrame(pandas.DataFrame):
            """A profile, one row per column, with ``to_schema()``: the columns' Table Schema
            as a dict, as ``tarnwick columns --schema`` writes it."""

            _metadata = ["_schema"]

            @property
            def _constructor(self) -> Any:
                return ProfileFrame

            def to_schema(self) -> Dict[str, Any]:
                return _schema_of(getattr(self, "_schema", None))

        _frame_class = ProfileFrame
    return _frame_class


def _result(rows: List[Dict[str, Any]], reading: Optional[Dict[str, Any]] = None, schema: Optional[str] = None) -> Any:
    try:
        import pandas
    except ImportError:
        listed = ProfileRows(rows)
        listed._schema = schema
        return listed
    frame = _profile_frame()(rows, columns=KEYS + STATISTICS_KEYS)
    frame._schema = schema
    # Figures a column has not (the mean of text) stay None, not NaN, as in the tool's JSON.
    for key in ("minimum", "maximum", "mean", "std", "q1", "median", "q3", "decimal_separator", "group_separator"):
        frame[key] = pandas.Series([row[key] for row in rows], index=frame.index, dtype=object)
    if reading is not None:
        frame.attrs["reading"] = reading
    return frame


class _Reading:
    """A file's reading options, its progress callback and what the reading met."""

    def __init__(self, encoding: Optional[str] = None, skip_rows: int = 0, keep_comments: bool = False, progress: Any = None, threads: Optional[int] = None) -> None:
        if encoding is not None and (not isinstance(encoding, str) or not encoding):
            raise ValueError(f"encoding must be a non-empty str or None, not {encoding!r}")
        if not isinstance(skip_rows, int) or isinstance(skip_rows, bool) or skip_rows < 0:
            raise ValueError(f"skip_rows must be an int of at least 0, not {skip_rows!r}")
        if progress is not None and not isinstance(progress, bool) and not callable(progress):
            raise ValueError(f"progress must be True, False, None or a callable, not {progress!r}")
        if threads is not None and (not isinstance(threads, int) or isinstance(threads, bool) or threads < 1):
            raise ValueError(f"threads must be a positive int or None, not {threads!r}")
        self.given = {"encoding": encoding, "skip_rows": skip_rows, "keep_comments": bool(keep_comments), "progress": progress}
        self._threads = min(threads or 0, 2**31 - 1)
        self._encoding = encoding.encode("utf-8") if encoding else None
        self._progress = progress
        self._display = _ProgressLine() if progress is True else None
        self._stopped: Optional[BaseException] = None
        self._callback = _native.PROGRESS(self._called)
        self.figures: Optional[Dict[str, Any]] = None

    def set(self, options: Any) -> None:
        options.encoding = self._encoding
        options.skipRows = self.given["skip_rows"]
        options.keepComments = 1 if self.given["keep_comments"] else 0
        options.threads = self._threads
        # Always called, so that Ctrl-C stops a long reading at its next block.
        options.progress = self._callback

    def _called(self, _context: Any, read: int, total: int, rows: int) -> int:
        try:
            if callable(self._progress):
                return 1 if self._progress(read, total, rows) is False else 0
            if self._display is not None:
                self._display.show(read, total, rows)
            return 0
        except BaseException as error:  # KeyboardInterrupt too: the reading stops, then it is raised
            self._stopped = error
            return 1

    def call(self, lib: ctypes.CDLL, *arguments: Any) -> None:
        """TarnwickProfileCsv, with its failure's message caught unless progress is shown."""
        try:
            if self._display is not None:
                status = lib.TarnwickProfileCsv(*arguments)
            else:
                status, _ = call_with_errors(lib.TarnwickProfileCsv, *arguments)
        finally:
            if self._display is not None:
                self._display.clear()
        if self._stopped is not None:
            raise self._stopped
        _checked(lib, status, "TarnwickProfileCsv")

    def take(self, lib: ctypes.CDLL, profile: ctypes.c_void_p, figures: Any) -> None:
        met = _native.CsvInput()
        _checked(lib, lib.TarnwickProfileInput(profile, ctypes.byref(met)), "TarnwickProfileInput")
        self.figures = {
            "rows": figures.rows,
            "delimiter": figures.delimiter.decode("latin-1"),
            "compression": met.compression.decode("utf-8") or None,
            "encoding": met.encoding.decode("utf-8") or None,
            "skipped_rows": met.skippedRows,
            "comment_lines": met.commentLines,
            "unterminated_line": met.unterminatedLine or None,
        }
        if met.unterminatedLine:
            warnings.warn(
                f"a quote opened at line {met.unterminatedLine} never closes: the rest of the file from its row on is left out",
                stacklevel=4,
            )


class _ProgressLine:
    """The tool's progress display, on sys.stderr."""

    def __init__(self) -> None:
        self._start = time.monotonic()
        self._shown = 0.0

    def show(self, read: int, total: int, rows: int) -> None:
        now = time.monotonic()
        if now - self._shown < 0.2:
            return
        self._shown = now
        sys.stderr.write("\r" + progress_text(read, total, rows, now - self._start) + "\x1b[K")
        sys.stderr.flush()

    def clear(self) -> None:
        if self._shown:
            sys.stderr.write("\r\x1b[K")
            sys.stderr.flush()


def _size(count: float) -> str:
    for unit in ("B", "KiB", "MiB", "GiB"):
        if count < 1024 or unit == "GiB":
            return f"{count:.0f} {unit}" if unit == "B" else f"{count:.1f} {unit}"
        count /= 1024
    return ""


def progress_text(read: int, total: int, rows: int, elapsed: float) -> str:
    """The progress line the tool shows: "Reading: 12.0 MiB of 96.0 MiB (12 %), 48000
    rows, 0:07 left"."""
    text = f"Reading: {_size(read)}"
    if total:
        text += f" of {_size(total)} ({100 * read // total} %)"
    text += f", {rows} rows"
    if total and read and elapsed >= 1:
        left = int(elapsed * (total - read) / read)
        text += f", {left // 60}:{left % 60:02d} left"
    return text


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
    model = _model(kinds)
    found = list(part.columns)
    if found != list(labels) and len(set(found)) != len(found):
        raise ValueError(f"a partition's columns {found!r} are not the collection's {list(labels)!r}, and some of their labels are given twice: they cannot be matched by label")
    states = []
    for index, label in enumerate(labels):
        with _Column(model, None if values_only else str(label)) as column:
            respelt = (respell or {}).get(index)
            if found == list(labels):
                column.add_series(part.iloc[:, index], respelt)
            elif label in found:
                column.add_series(part[label], respelt)
            else:
                column.add_empty(len(part))
            states.append(column.save())
    return states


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
    return _profile_of_states(_model(kinds), labels, states)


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
