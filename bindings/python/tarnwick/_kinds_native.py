"""Finding and loading the kinds library, and the prototypes of its functions."""

import ctypes
import threading
from typing import Optional

import tarnwick
from tarnwick import TarnwickError
from tarnwick._native import candidates, load_first


# The kind index of the background of no kind in every result.
NO_KIND = -1
# Up to this many example values per column.
EXAMPLES = 3


class ColumnSummary(ctypes.Structure):
    _fields_ = [
        ("kind", ctypes.c_int),
        ("share", ctypes.c_double),
        ("confidence", ctypes.c_double),
        ("values", ctypes.c_uint64),
        ("empty", ctypes.c_uint64),
        ("distinct", ctypes.c_uint64),
        ("distinctCapped", ctypes.c_int),
        ("alternatives", ctypes.c_int * 2),
        ("alternativeShares", ctypes.c_double * 2),
        ("examples", ctypes.c_int),
    ]


# The progress callback of a CSV profile: (context, bytes read, bytes in all, rows) -> stop.
PROGRESS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_uint64, ctypes.c_uint64, ctypes.c_uint64)


# The lists of a column's statistics, as TARNWICK_LIST_* number them.
EMPTY_MARKERS, TOP_VALUES, SHAPES, SPELLINGS, HISTOGRAM = range(5)
# The orders of a kind's values, as TARNWICK_ORDER_* number them.
ORDERS = ("bytes", "number", "time", "version")


class ColumnStats(ctypes.Structure):
    _fields_ = [
        ("values", ctypes.c_uint64),
        ("empty", ctypes.c_uint64),
        ("distinct", ctypes.c_uint64),
        ("distinctEstimated", ctypes.c_int),
        ("order", ctypes.c_int),
        ("ordered", ctypes.c_uint64),
        ("minimum", ctypes.POINTER(ctypes.c_char)),
        ("minimumLength", ctypes.c_size_t),
        ("maximum", ctypes.POINTER(ctypes.c_char)),
        ("maximumLength", ctypes.c_size_t),
        ("mean", ctypes.c_double),
        ("deviation", ctypes.c_double),
        ("quartiles", ctypes.c_double * 3),
        ("quartilesEstimated", ctypes.c_int),
        ("shortest", ctypes.c_uint64),
        ("longest", ctypes.c_uint64),
        ("topEstimated", ctypes.c_int),
        ("decimalSeparator", ctypes.c_char),
        ("groupSeparator", ctypes.c_char),
        ("low", ctypes.c_double),
        ("high", ctypes.c_double),
        ("entries", ctypes.c_int * 5),
    ]


class CsvOptions(ctypes.Structure):
    _fields_ = [
        ("size", ctypes.c_size_t),
        ("delimiter", ctypes.c_char),
        ("noHeader", ctypes.c_int),
        ("sampleRows", ctypes.c_uint64),
        ("valuesOnly", ctypes.c_int),
        ("encoding", ctypes.c_char_p),
        ("skipRows", ctypes.c_uint64),
        ("keepComments", ctypes.c_int),
        ("progress", PROGRESS),
        ("progressContext", ctypes.c_void_p),
        ("threads", ctypes.c_int),
        ("memory", ctypes.c_uint64),
    ]


class CsvInput(ctypes.Structure):
    _fields_ = [
        ("compression", ctypes.c_char_p),
        ("encoding", ctypes.c_char_p),
        ("skippedRows", ctypes.c_uint64),
        ("commentLines", ctypes.c_uint64),
        ("unterminatedLine", ctypes.c_uint64),
        ("suggestedDelimiter", ctypes.c_char),
        ("suggestedColumns", ctypes.c_int),
    ]


class CsvFigures(ctypes.Structure):
    _fields_ = [
        ("rows", ctypes.c_uint64),
        ("raggedRows", ctypes.c_uint64),
        ("invalidUtf8", ctypes.c_uint64),
        ("longFields", ctypes.c_uint64),
        ("droppedFields", ctypes.c_uint64),
        ("delimiter", ctypes.c_char),
    ]


class Weight(ctypes.Structure):
    _fields_ = [
        ("test", ctypes.c_int),
        ("state", ctypes.c_char),
        ("weight", ctypes.c_double),
        ("rules", ctypes.c_int),
    ]


_lock = threading.Lock()
_library: Optional[ctypes.CDLL] = None


def _declare(lib: ctypes.CDLL) -> ctypes.CDLL:
    """Gives the functions their C prototypes; all but the last error return the int status."""
    handle = ctypes.c_void_p
    handle_ref = ctypes.POINTER(ctypes.c_void_p)
    text = ctypes.c_char_p
    text_ref = ctypes.POINTER(ctypes.c_char_p)
    # Bytes with a length: a pointer, not c_char_p, so that zero bytes pass.
    value = ctypes.POINTER(ctypes.c_char)
    value_ref = ctypes.POINTER(ctypes.POINTER(ctypes.c_char))
    size = ctypes.c_size_t
    size_ref = ctypes.POINTER(ctypes.c_size_t)
    int_ref = ctypes.POINTER(ctypes.c_int)
    prototypes = {
        "TarnwickKindsOpen": [text, handle_ref],
        "TarnwickKindsClose": [handle_ref],
        "TarnwickKindsCount": [handle, int_ref],
        "TarnwickKindsDescribe": [handle, ctypes.c_int, text_ref, text_ref],
        "TarnwickKindsClassifyMany": [
            handle, size, ctypes.POINTER(text), size_ref, ctypes.c_int, int_ref,
            ctypes.POINTER(ctypes.c_double),
        ],
        "TarnwickKindsClassify": [handle, value, size, int_ref, ctypes.POINTER(ctypes.c_double), int_ref],
        "TarnwickKindsResults": [handle, value, size, text_ref],
        "TarnwickKindsTestCount": [handle, int_ref],
        "TarnwickKindsTest": [handle, ctypes.c_int, text_ref],
        "TarnwickKindsExplain": [handle, value, size, ctypes.c_int, ctypes.c_int, ctypes.POINTER(Weight), int_ref],
        "TarnwickKindsFind": [handle, text, int_ref],
        "TarnwickKindsAccuracy": [handle, ctypes.c_int, ctypes.POINTER(ctypes.c_uint64), ctypes.POINTER(ctypes.c_uint64)],
        "TarnwickKindsBuild": [
            text, text, ctypes.POINTER(text), size, ctypes.POINTER(text), size, ctypes.POINTER(text), size,
            ctypes.POINTER(text), size,
        ],
        "TarnwickColumnCreate": [handle, handle_ref],
        "TarnwickColumnDestroy": [handle_ref],
        "TarnwickColumnName": [handle, value, size],
        "TarnwickColumnAdd": [handle, value, size, ctypes.c_uint64],
        "TarnwickColumnAddPacked": [
            handle, value, ctypes.POINTER(ctypes.c_uint64), ctypes.POINTER(ctypes.c_uint64), size,
        ],
        "TarnwickColumnSave": [handle, value_ref, size_ref],
        "TarnwickColumnLoad": [handle, value, size],
        "TarnwickColumnFigures": [handle, ctypes.POINTER(ColumnSummary)],
        "TarnwickColumnJudgement": [
            handle, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_double),
            ctypes.POINTER(ctypes.c_uint),
        ],
        "TarnwickColumnExample": [handle, ctypes.c_int, value_ref, size_ref],
        "TarnwickColumnStatistics": [handle, ctypes.c_int, ctypes.POINTER(ColumnStats)],
        "TarnwickColumnStatisticsEntry": [
            handle, ctypes.c_int, ctypes.c_int, value_ref, size_ref, ctypes.POINTER(ctypes.c_uint64),
        ],
        "TarnwickProfileCsv": [handle, text, ctypes.POINTER(CsvOptions), handle_ref],
        "TarnwickProfileDestroy": [handle_ref],
        "TarnwickProfileFigures": [handle, ctypes.POINTER(CsvFigures), int_ref],
        "TarnwickProfileInput": [handle, ctypes.POINTER(CsvInput)],
        "TarnwickProfileColumn": [handle, ctypes.c_int, value_ref, size_ref, handle_ref],
        "TarnwickProfileCreate": [handle, handle_ref],
        "TarnwickProfileAddColumn": [handle, value, size, ctypes.c_int, handle_ref],
        "TarnwickProfileSchema": [handle, value_ref, size_ref],
        "TarnwickProfileCheck": [handle, value, size, int_ref],
        "TarnwickProfileFailure": [handle, ctypes.c_int, value_ref, size_ref],
    }
    for name, argtypes in prototypes.items():
        function = getattr(lib, name)
        function.argtypes = argtypes
        function.restype = ctypes.c_int
    for name in ("TarnwickKindsLastError", "TarnwickKindsVersion"):
        getattr(lib, name).argtypes = []
        getattr(lib, name).restype = ctypes.c_char_p
    _check_version(lib)
    return lib


# What counted against a column's kind: the TARNWICK_AGAINST_* bits and the tool's words.
AGAINST = [(1, "share"), (2, "chance"), (4, "distinct values"), (8, "header"),
           (16, "categories"), (32, "shape"), (64, "case"), (128, "regions")]

def _check_version(lib: ctypes.CDLL) -> None:
    """Refuses a library of another version than the package's: their structs and calls may
    differ."""
    version = lib.TarnwickKindsVersion().decode("ascii", "replace")
    if version != tarnwick.__version__:
        raise TarnwickError(
            "loading the Tarnwick kinds library",
            f"{lib._name} is version {version}, this package is version {tarnwick.__version__}: "
            "install the library and the package of one version",
        )


def library() -> ctypes.CDLL:
    """The loaded kinds library, loaded on first use.

    Raises TarnwickError, naming every place tried, when no copy can be loaded.
    """
    global _library
    with _lock:
        if _library is None:
            _library = load_first(
                candidates("TarnwickKinds", "TARNWICK_KINDS_LIBRARY"), _declare, "the Tarnwick kinds library", "TARNWICK_KINDS_LIBRARY"
            )
        return _library


def check(lib: ctypes.CDLL, status: int, function: str) -> None:
    """Raises TarnwickError with the library's kept message when a call returned -1."""
    if status != 0:
        message = lib.TarnwickKindsLastError().decode("utf-8", "surrogateescape")
        raise TarnwickError(function, message or None)


# The types of pandas' missing values, which are no text to classify ("<NA>", "NaT").
_MISSING_TYPES = ("NAType", "NaTType")


def is_missing(value) -> bool:
    """None, NaN (of Python, numpy or pandas), NaT and pandas.NA: a missing value."""
    if value is None:
        return True
    kind = type(value)
    if kind is float:
        return value != value
    if not kind.__module__.startswith(("numpy", "pandas")):
        return False
    if kind.__name__ in _MISSING_TYPES:
        return True
    try:
        # NaN and NaT are the only scalars unequal to themselves; an array gives no one truth.
        return bool(value != value)
    except (TypeError, ValueError):
        return False


def encoded(value) -> bytes:
    """A value as the library takes it: bytes as they are, a missing value (None, NaN, NaT,
    pandas.NA) as empty, anything else as the UTF-8 of its text (a str from bytes decoded
    with surrogateescape gives them back)."""
    if isinstance(value, bytes):
        return value
    if is_missing(value):
        return b""
    text = value if isinstance(value, str) else str(value)
    try:
        return text.encode("utf-8", "surrogateescape")
    except UnicodeEncodeError:
        return text.encode("utf-8", "surrogatepass")


def decoded(pointer, length: int) -> str:
    """Bytes the library returned, as str; bytes that are not UTF-8 become surrogates, as the
    tool's JSON writes them."""
    return ctypes.string_at(pointer, length).decode("utf-8", "surrogateescape")
