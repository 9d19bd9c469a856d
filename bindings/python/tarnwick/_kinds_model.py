"""A model of kinds opened from its folder: its kinds, their classification and
explanation, and the profiles of files and frames made with it."""

import contextlib
import ctypes
import json
import operator
import os
import threading
import weakref
from typing import Any, Dict, Iterable, Iterator, List, Mapping, Optional, Sequence, Tuple, Union

from tarnwick import _kinds_native as _native
from tarnwick._capture import call_with_errors
from tarnwick._kinds_explain import Accuracy, Explanation, explained
from tarnwick._kinds_native import NO_KIND
from tarnwick._kinds_native import check as _checked
from tarnwick._kinds_reading import Reading
from tarnwick._kinds_rows import rows_and_schema
from tarnwick._kinds_columns import add_series

Ranking = List[Tuple[Optional[str], float]]
Folder = Union[None, str, bytes, "os.PathLike[str]"]

# Values classified per call of the library.
_BATCH = 4096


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
        return explained(self, value, against)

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
        return self._profiled(frame_or_path, sample, delimiter, header, values_only, reading, rows_and_schema)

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
        read = Reading(**reading) if is_file else None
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
                        add_series(self, column, frame.iloc[:, index])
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


Model.__module__ = "tarnwick.kinds"
