"""A column accumulator of a model fed from a pandas Series, its values spelt as a CSV file
of them spells them; and a table's columns profiled in parts, saved as bytes and merged."""

import array
import ctypes
import itertools
from typing import TYPE_CHECKING, Any, Dict, List, Mapping, Optional, Sequence

from tarnwick import _kinds_native as _native
from tarnwick._kinds_rows import figures

if TYPE_CHECKING:
    from tarnwick._kinds_model import Model


class Column:
    """A column accumulator of a model, named by its header when one is given, destroyed on
    leaving the with block."""

    def __init__(self, model: "Model", name: Optional[str] = None) -> None:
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

    def __enter__(self) -> "Column":
        return self

    def __exit__(self, *exc_info: Any) -> None:
        with self._model._using():
            self._model._lib.TarnwickColumnDestroy(ctypes.byref(self._handle))

    def add_series(self, series: Any, respell: Optional[bool] = None) -> None:
        """Adds a Series' values in order, in one call: their bytes packed in one buffer."""
        add_series(self._model, self._handle, series, respell)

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

    def lost(self) -> bool:
        """Whether the column met more distinct values than it keeps (its figures estimates)."""
        summary = _native.ColumnSummary()
        with self._model._using():
            self._model._call("TarnwickColumnFigures", self._handle, ctypes.byref(summary))
        return bool(summary.distinctCapped)

    def row(self, index: int, header: str) -> Dict[str, Any]:
        with self._model._using():
            return figures(self._model, self._handle, index, header)


def add_series(model: "Model", handle: ctypes.c_void_p, series: Any, respell: Optional[bool] = None) -> None:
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


def respells(series: Any) -> bool:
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
    if series.dtype.kind in "fM" and (respells(series) if respell is None else respell):
        if series.dtype.kind == "f":
            return [value if value != value else str(int(value)) for value in series.tolist()]
        return series.dt.strftime("%Y-%m-%d").tolist()
    return series.tolist()



def part_states(model: "Model", part: Any, labels: Sequence[Any], values_only: bool, respell: Optional[Mapping[int, bool]], with_loss: bool = False) -> List[Any]:
    """The saved state of each column of a part of a table, found by label (see
    tarnwick.kinds.column_states); with_loss: (state, whether it lost values) pairs."""
    found = list(part.columns)
    if found != list(labels) and len(set(found)) != len(found):
        raise ValueError(f"a partition's columns {found!r} are not the collection's {list(labels)!r}, and some of their labels are given twice: they cannot be matched by label")
    states = []
    for index, label in enumerate(labels):
        with Column(model, None if values_only else str(label)) as column:
            respelt = (respell or {}).get(index)
            if found == list(labels):
                column.add_series(part.iloc[:, index], respelt)
            elif label in found:
                column.add_series(part[label], respelt)
            else:
                column.add_empty(len(part))
            state = column.save()
            states.append((state, column.lost()) if with_loss else state)
    return states
