"""What is in my columns: the kinds of values (a country code, an e-mail address, a date, ...)
and of whole columns, with the shipped model of named kinds (libTarnwickKinds.so)::

    import tarnwick.kinds

    tarnwick.kinds.classify(["GB", "ada@example.org"])   # [[("country-alpha2", 0.98), ...], ...]
    tarnwick.kinds.profile("people.csv")                  # one row per column
    tarnwick.kinds.profile(frame)                         # the same for a pandas DataFrame

``profile`` gives a pandas DataFrame with one row per column and the columns ``index``,
``column``, ``kind``, ``name``, ``share``, ``confidence``, ``values``, ``empty``,
``distinct``, ``distinct_capped``, ``alternatives`` and ``examples``, the keys of
``tarnwick columns --format json`` with the same values (a list of dicts when pandas is not
installed). A kind of None is no kind. A file is read by the library's own CSV reader, as
the tool reads it; a DataFrame's values are taken as their text, None and NaN as empty.

The library is looked for at the path in ``TARNWICK_KINDS_LIBRARY``, then as the core
library is (the installed prefix, next to the package, the system's library path). Every
failure raises ``tarnwick.TarnwickError`` with the library's message.
"""

import collections
import ctypes
import os
import threading
from typing import Any, Dict, Iterable, List, Optional, Sequence, Tuple, Union

from tarnwick import _kinds_native as _native
from tarnwick._kinds_native import NO_KIND, check

Ranking = List[Tuple[Optional[str], float]]
Folder = Union[None, str, bytes, "os.PathLike[str]"]

KEYS = ["index", "column", "kind", "name", "share", "confidence", "values", "empty", "distinct",
        "distinct_capped", "alternatives", "examples"]
"""The keys of a column's profile, in the order of the tool's JSON."""

# Values classified per call of the library.
_BATCH = 4096


class Model:
    """A model of kinds: the shipped one (``folder`` None) or the model folder given.

    Use it as a context manager or close() it. One model serves one thread at a time; its
    methods take its lock, so threads may share it.
    """

    def __init__(self, folder: Folder = None) -> None:
        self._lib = _native.library()
        self._lock = threading.RLock()
        self._handle = ctypes.c_void_p()
        path = os.fsencode(folder) if folder not in (None, "", b"") else None
        check(self._lib, self._lib.TarnwickKindsOpen(path, ctypes.byref(self._handle)), "TarnwickKindsOpen")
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
        check(self._lib, getattr(self._lib, function)(*args), function)

    def _open_handle(self) -> ctypes.c_void_p:
        if not self._handle:
            raise ValueError("the model is closed")
        return self._handle

    @property
    def kinds(self) -> Dict[str, str]:
        """Each kind's id and readable name, in the model's order."""
        return dict(zip(self._ids, self._names))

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
        with self._lock:
            self._call("TarnwickKindsClassifyMany", self._open_handle(), count, pointers, lengths, shown, kinds, confidences)
        ids = [self._id(kind) for kind in kinds[: count * shown]]
        values = confidences[: count * shown]
        return [list(zip(ids[offset : offset + shown], values[offset : offset + shown])) for offset in range(0, count * shown, shown)]

    def profile(self, frame_or_path: Any, sample: Optional[int] = None, delimiter: Optional[str] = None, header: bool = True) -> Any:
        """The kind and figures of each column of a CSV file (a path, or "-" for standard
        input) or of a pandas DataFrame; see the module's text. ``sample`` profiles the
        first rows only; ``delimiter`` (sniffed when None) and ``header`` (False: the first
        row is data, columns are named by index) apply to a file."""
        if sample is not None and (not isinstance(sample, int) or isinstance(sample, bool) or sample < 1):
            raise ValueError(f"sample must be a positive int or None, not {sample!r}")
        if isinstance(frame_or_path, (str, bytes, os.PathLike)):
            return _result(self._profile_file(frame_or_path, sample, delimiter, header))
        if delimiter is not None or header is not True:
            raise ValueError("delimiter and header apply to a CSV file, not to a DataFrame")
        if not hasattr(frame_or_path, "columns") or not hasattr(frame_or_path, "iloc"):
            raise TypeError(f"profile takes a path or a pandas DataFrame, not {type(frame_or_path).__name__}")
        frame = frame_or_path if sample is None else frame_or_path.head(sample)
        rows = []
        for index, label in enumerate(frame.columns):
            with _Column(self) as column:
                column.add_series(frame.iloc[:, index])
                rows.append(column.row(index, str(label)))
        return _result(rows)

    def _profile_file(self, path: Any, sample: Optional[int], delimiter: Optional[str], header: bool) -> List[Dict[str, Any]]:
        options = _native.CsvOptions()
        options.delimiter = _delimiter_byte(delimiter)
        options.noHeader = 0 if header else 1
        options.sampleRows = sample or 0
        profile = ctypes.c_void_p()
        with self._lock:
            self._call("TarnwickProfileCsv", self._open_handle(), os.fsencode(path), ctypes.byref(options), ctypes.byref(profile))
            try:
                figures, columns = _native.CsvFigures(), ctypes.c_int()
                self._call("TarnwickProfileFigures", profile, ctypes.byref(figures), ctypes.byref(columns))
                rows = []
                for index in range(columns.value):
                    text, length, handle = ctypes.POINTER(ctypes.c_char)(), ctypes.c_size_t(), ctypes.c_void_p()
                    self._call("TarnwickProfileColumn", profile, index, ctypes.byref(text), ctypes.byref(length), ctypes.byref(handle))
                    rows.append(_figures(self, handle, index, _native.decoded(text, length.value)))
                return rows
            finally:
                self._lib.TarnwickProfileDestroy(ctypes.byref(profile))

    def close(self) -> None:
        """Closes the model; closing it again does nothing."""
        with self._lock:
            if self._handle:
                self._lib.TarnwickKindsClose(ctypes.byref(self._handle))

    def __enter__(self) -> "Model":
        return self

    def __exit__(self, *exc_info: Any) -> None:
        self.close()

    def __del__(self) -> None:
        if getattr(self, "_handle", None):
            self.close()


def _delimiter_byte(delimiter: Optional[str]) -> bytes:
    if delimiter is None:
        return b"\0"
    encoded = delimiter.encode("utf-8") if isinstance(delimiter, str) else delimiter
    if not isinstance(encoded, bytes) or len(encoded) != 1 or encoded in (b'"', b"\r", b"\n", b"\0"):
        raise ValueError(f"delimiter must be one character other than a quote or a line end, not {delimiter!r}")
    return encoded


class _Column:
    """A column accumulator of a model, destroyed on leaving the with block."""

    def __init__(self, model: Model) -> None:
        self._model = model
        self._handle = ctypes.c_void_p()
        with model._lock:
            model._call("TarnwickColumnCreate", model._open_handle(), ctypes.byref(self._handle))

    def __enter__(self) -> "_Column":
        return self

    def __exit__(self, *exc_info: Any) -> None:
        with self._model._lock:
            self._model._lib.TarnwickColumnDestroy(ctypes.byref(self._handle))

    def add_series(self, series: Any) -> None:
        """Adds a Series' values in order, each distinct one once with its count."""
        missing = series.isna().tolist()
        counts = collections.Counter(b"" if gone else _native.encoded(value) for value, gone in zip(series.tolist(), missing))
        with self._model._lock:
            for value, count in counts.items():
                self._model._call("TarnwickColumnAdd", self._handle, value, len(value), count)

    def save(self) -> bytes:
        data, size = ctypes.POINTER(ctypes.c_char)(), ctypes.c_size_t()
        with self._model._lock:
            self._model._call("TarnwickColumnSave", self._handle, ctypes.byref(data), ctypes.byref(size))
            return ctypes.string_at(data, size.value)

    def load(self, state: bytes) -> None:
        with self._model._lock:
            self._model._call("TarnwickColumnLoad", self._handle, state, len(state))

    def row(self, index: int, header: str) -> Dict[str, Any]:
        with self._model._lock:
            return _figures(self._model, self._handle, index, header)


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
    }


def _result(rows: List[Dict[str, Any]]) -> Any:
    try:
        import pandas
    except ImportError:
        return rows
    return pandas.DataFrame(rows, columns=KEYS)


# The models this thread opened, by folder: each thread has its own, so that threads (a Dask
# worker's) classify at once.
_models = threading.local()


def _model(kinds: Folder) -> Model:
    models = getattr(_models, "by_folder", None)
    if models is None:
        models = _models.by_folder = {}
    key = os.fsencode(kinds) if kinds not in (None, "", b"") else None
    model = models.get(key)
    if model is None:
        model = models[key] = Model(kinds)
    return model


def classify(values: Union[str, bytes, Iterable[Any]], top: int = 3, kinds: Folder = None) -> Union[Ranking, List[Ranking]]:
    """``Model(kinds).classify(values, top)``, with the model kept open for the next call."""
    return _model(kinds).classify(values, top)


def profile(frame_or_path: Any, kinds: Folder = None, sample: Optional[int] = None, delimiter: Optional[str] = None, header: bool = True) -> Any:
    """``Model(kinds).profile(...)``, with the model kept open for the next call."""
    return _model(kinds).profile(frame_or_path, sample=sample, delimiter=delimiter, header=header)
