"""A profile's columns as the tool's JSON gives them: their figures and statistics as rows,
with the columns' Table Schema, as a pandas DataFrame or a list of dicts."""

import ctypes
import json
from typing import TYPE_CHECKING, Any, Dict, List, Optional, Sequence

from tarnwick import TarnwickError
from tarnwick import _kinds_native as _native
from tarnwick._kinds_native import NO_KIND

if TYPE_CHECKING:
    from tarnwick._kinds_model import Model

KEYS = ["index", "column", "kind", "name", "share", "confidence", "values", "empty", "distinct",
        "distinct_capped", "alternatives", "examples", "closest", "closest_probability", "against"]
"""The keys of a column's profile, in the order of the tool's JSON."""

STATISTICS_KEYS = [
    "empty_markers", "distinct_estimated", "order", "ordered", "minimum", "maximum", "mean", "std",
    "q1", "median", "q3", "quartiles_estimated", "min_length", "max_length", "top_values",
    "top_estimated", "shapes", "spellings", "decimal_separator", "group_separator", "histogram",
]
"""The keys of a column's statistics, after KEYS, in the order of the tool's JSON."""


def figures(model: "Model", handle: ctypes.c_void_p, index: int, header: str) -> Dict[str, Any]:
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


def _statistics(model: "Model", handle: ctypes.c_void_p, kind: int) -> Dict[str, Any]:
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


def rows_and_schema(model: "Model", profile: ctypes.c_void_p, reading: Optional[Dict[str, Any]] = None) -> Any:
    """The rows of a library profile's columns, with their Table Schema and what the reading
    of its file met."""
    columns = ctypes.c_int()
    model._call("TarnwickProfileFigures", profile, None, ctypes.byref(columns))
    rows = []
    for index in range(columns.value):
        text, length, handle = ctypes.POINTER(ctypes.c_char)(), ctypes.c_size_t(), ctypes.c_void_p()
        model._call("TarnwickProfileColumn", profile, index, ctypes.byref(text), ctypes.byref(length), ctypes.byref(handle))
        rows.append(figures(model, handle, index, _native.decoded(text, length.value)))
    schema, length = ctypes.POINTER(ctypes.c_char)(), ctypes.c_size_t()
    model._call("TarnwickProfileSchema", profile, ctypes.byref(schema), ctypes.byref(length))
    return _result(rows, reading, _native.decoded(schema, length.value))


def profile_of(model: "Model", labels: Sequence[Any], states: Sequence[Any]) -> Any:
    """The profile, with its schema, of columns carried as saved states, one per label (or a
    list of them, loaded in order: the states of the column's stretches of rows)."""
    profile = ctypes.c_void_p()
    with model._using() as handle:
        model._call("TarnwickProfileCreate", handle, ctypes.byref(profile))
        try:
            for label, state in zip(labels, states):
                # Unnamed: the state carries the column's name, if it had one.
                encoded, handle = _native.encoded(str(label)), ctypes.c_void_p()
                model._call("TarnwickProfileAddColumn", profile, encoded, len(encoded), 1, ctypes.byref(handle))
                for part in state if isinstance(state, list) else [state]:
                    model._call("TarnwickColumnLoad", handle, part, len(part))
            return rows_and_schema(model, profile)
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
            __module__ = "tarnwick.kinds"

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



# Named as where the package documents it.
ProfileRows.__module__ = "tarnwick.kinds"
