"""A table profiled in parts (blocks of CSV files, or a frame's partitions) and the parts'
column states merged in a tree, in the table's order.

A stretch is the states of a run of consecutive parts, per column a list of (state, capped):
merging a state into the state of the rows before it gives what one reading of both gives
as long as the later state lost nothing (kept every distinct value it met) and neither does
the merged one. Where a merge would lose something (past what a column keeps) the two
states stay apart, and the table's profile takes the column's states in one by one, in
order, as one process meets their rows: each state is loaded once, however deep the tree.
"""

import ctypes
import errno
import os
import tempfile
import threading
from typing import Any, Dict, List, Optional, Sequence

from tarnwick import TarnwickError
from tarnwick import _kinds_native as _native
from tarnwick._kinds_columns import Column, part_states
from tarnwick._kinds_rows import profile_of


def _model(kinds: Any) -> Any:
    # This process's one open model of the folder, as tarnwick.kinds keeps it.
    import tarnwick.kinds

    return tarnwick.kinds._model(kinds)


# How far a block's reader looks at a time for the end of a record.
_LOOK = 1 << 20
# What the library's reader sniffs the delimiter on: 64 KiB after a byte order mark.
_SNIFFED = (64 << 10) + 4
# First bytes of what is read as a whole: compressed data, UTF-16 and UTF-32 text.
_WHOLE = (b"\x1f\x8b", b"BZh", b"\xfd7zXZ\x00", b"\x28\xb5\x2f\xfd", b"\xff\xfe", b"\xfe\xff", b"\x00\x00\xfe\xff")


def read_whole(head: bytes) -> bool:
    """Whether a file beginning with head must be read by one reader from its start (its
    records cannot be found by their bytes)."""
    return any(head.startswith(magic) for magic in _WHOLE)


def quote_parity(files: Any, path: str, offset: int, length: int) -> int:
    """The number of double quotes in length bytes of the file at offset, modulo 2."""
    count = _quotes_counted()
    parity = 0
    with files.open(path, "rb") as file:
        file.seek(offset)
        # One buffer read into again and again: this pass goes over every byte of the table
        # before the blocks can be cut, so it is kept to the speed of memory.
        buffer = bytearray(min(length, _LOOK * 4))
        while length > 0:
            view = memoryview(buffer)[: min(length, len(buffer))]
            read = file.readinto(view) if hasattr(file, "readinto") else _read_into(file, view)
            if not read:
                break
            parity ^= count(view[:read]) & 1
            length -= read
    return parity


def _read_into(file: Any, view: memoryview) -> int:
    data = file.read(len(view))
    view[: len(data)] = data
    return len(data)


def _quotes_counted() -> Any:
    """What counts the double quotes of a buffer: numpy's compare and count, some six times
    bytes.count's speed, where numpy is installed."""
    try:
        import numpy
    except ImportError:
        return lambda view: bytes(view).count(b'"')

    def count(view: memoryview) -> int:
        return int(numpy.count_nonzero(numpy.frombuffer(view, dtype=numpy.uint8) == 0x22))

    return count


def block_parities(before: Sequence[int], own: int) -> Any:
    """The quotes before a block and before the next one, modulo 2, from the quote_parity of
    the blocks before it in its file and its own."""
    start = sum(before) % 2
    return start, (start + own) % 2


def _record_start(file: Any, offset: int, parity: int, size: int) -> int:
    """The first place at or after offset where a record begins: just after a line break
    with an even number of quotes before it (parity: those before offset, modulo 2)."""
    if offset == 0:
        return 0
    file.seek(offset - 1)
    if file.read(1) == b"\n" and parity == 0:
        return offset
    return _next_start(file, offset, parity, size)


def _next_start(file: Any, at: int, parity: int, size: int) -> int:
    """Just after the first line break from at on (the file read from there) with an even
    number of quotes before it; size when there is none."""
    while at < size:
        data = file.read(_LOOK)
        if not data:
            break
        place = 0
        while True:
            end = data.find(b"\n", place)
            if end < 0:
                parity ^= data.count(b'"', place) & 1
                break
            parity ^= data.count(b'"', place, end) & 1
            if parity == 0:
                return at + end + 1
            place = end + 1
        at += len(data)
    return size


def _is_local(files: Any) -> bool:
    protocol = getattr(files, "protocol", None)
    return protocol == "file" or (isinstance(protocol, tuple) and "file" in protocol)


def _scratch_folder() -> Optional[str]:
    # A block written for the library's reader goes to memory where there is such a folder.
    return "/dev/shm" if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK) else None


def sniffed_delimiter(files: Any, path: str, kinds: Any) -> str:
    """The delimiter the library sniffs on the start of the file, as one reading of it would."""
    model = _model(kinds)
    with files.open(path, "rb") as file:
        head = file.read(_SNIFFED)
    with tempfile.NamedTemporaryFile(dir=_scratch_folder(), prefix="tarnwick-head-", suffix=".csv") as scratch:
        scratch.write(head)
        scratch.flush()
        return model._profiled(scratch.name, 1, None, True, True, {}, lambda _model, _profile, reading: reading["delimiter"])


def _saved_states(model: Any, profile: ctypes.c_void_p, reading: Dict[str, Any]) -> Dict[str, Any]:
    """Each column's header, state and whether it lost values; and the rows read."""
    count = ctypes.c_int()
    model._call("TarnwickProfileFigures", profile, None, ctypes.byref(count))
    headers, columns = [], []
    for index in range(count.value):
        text, length, handle = ctypes.POINTER(ctypes.c_char)(), ctypes.c_size_t(), ctypes.c_void_p()
        model._call("TarnwickProfileColumn", profile, index, ctypes.byref(text), ctypes.byref(length), ctypes.byref(handle))
        headers.append(_native.decoded(text, length.value))
        columns.append([(_saved(model, handle), _capped(model, handle))])
    return {"headers": headers, "columns": columns, "rows": reading["rows"], "reading": reading}


def _saved(model: Any, handle: ctypes.c_void_p) -> bytes:
    data, size = ctypes.POINTER(ctypes.c_char)(), ctypes.c_size_t()
    model._call("TarnwickColumnSave", handle, ctypes.byref(data), ctypes.byref(size))
    return ctypes.string_at(data, size.value)


def _capped(model: Any, handle: ctypes.c_void_p) -> bool:
    summary = _native.ColumnSummary()
    model._call("TarnwickColumnFigures", handle, ctypes.byref(summary))
    return bool(summary.distinctCapped)


def block_stretch(files: Any, path: str, block: Sequence[int], parities: Sequence[int], size: int, options: Dict[str, Any], kinds: Any) -> Dict[str, Any]:
    """The stretch of one block of a CSV file: from the first record beginning in
    [block[0], block[1]) to the first beginning at or after block[1] (parities: the quotes
    before each, modulo 2), read by the library as a file of the table's header and those
    records. options: delimiter, header, values_only, threads."""
    model = _model(kinds)
    header = options["header"]
    reading = {"threads": options["threads"]}
    if block[0] == 0 and block[1] >= size and _is_local(files):
        # The whole file: the library reads it where it is.
        return model._profiled(path, None, options["delimiter"], header, options["values_only"], reading, _saved_states)
    with files.open(path, "rb") as file:
        start = _record_start(file, block[0], parities[0], size)
        stop = size if block[1] >= size else _record_start(file, block[1], parities[1], size)
        lead = b""
        if header and start > 0:
            # The header record, for the library to name the columns as the first block does.
            file.seek(0)
            lead_end = _next_start(file, 0, 0, size)
            file.seek(0)
            lead = file.read(lead_end)
    # The block goes to the library through a pipe, fed as it reads: no copy of it is held.
    with tempfile.TemporaryDirectory(dir=_scratch_folder(), prefix="tarnwick-block-") as folder:
        pipe = os.path.join(folder, "block.csv")
        os.mkfifo(pipe, 0o600)
        feeding = threading.Thread(target=_feed, args=(pipe, lead, files, path, start, max(stop - start, 0)), daemon=True)
        feeding.start()
        try:
            return model._profiled(pipe, None, options["delimiter"], header, options["values_only"], reading, _saved_states)
        except TarnwickError as error:
            # Named as the file it is of: the library only saw the pipe.
            where = f"the block of {path} from byte {start} (records and lines counted from its start, the header first)"
            raise TarnwickError(error.function, (error.message or "").replace(pipe, where) or None) from None
        finally:
            _release(pipe)
            feeding.join()


def _feed(pipe: str, lead: bytes, files: Any, path: str, start: int, length: int) -> None:
    """Writes lead, then length bytes of the file from start, into the pipe."""
    try:
        out = os.open(pipe, os.O_WRONLY)
    except OSError:
        return
    _widened(out)
    try:
        _write_all(out, lead)
        if _is_local(files):
            with open(path, "rb") as source:
                start, length = _sent(out, source, start, length)
        if length > 0:
            with files.open(path, "rb") as source:
                source.seek(start)
                while length > 0:
                    data = source.read(min(length, _LOOK))
                    if not data:
                        break
                    _write_all(out, data)
                    length -= len(data)
    except OSError:
        pass  # the reader stopped (it failed, or was stopped): its error is the call's
    finally:
        os.close(out)


def _widened(pipe: int) -> None:
    # A pipe of the largest size a process may set without privilege: the reader then wakes
    # once a MiB rather than once every 64 KiB.
    try:
        import fcntl

        with open("/proc/sys/fs/pipe-max-size") as limit:
            fcntl.fcntl(pipe, fcntl.F_SETPIPE_SZ, min(int(limit.read()), 1 << 20))
    except (ImportError, AttributeError, OSError, ValueError):
        pass


def _sent(out: int, source: Any, start: int, length: int) -> Any:
    """Sends the file's bytes by the kernel where it can; returns where it stopped."""
    try:
        while length > 0:
            sent = os.sendfile(out, source.fileno(), start, min(length, 1 << 30))
            if sent == 0:
                break
            start, length = start + sent, length - sent
    except OSError as error:
        if error.errno == errno.EPIPE:
            raise
    return start, length


def _write_all(out: int, data: bytes) -> None:
    view = memoryview(data)
    while view:
        view = view[os.write(out, view):]


def _release(pipe: str) -> None:
    # A feeder still waiting for the library to open the pipe (which failed first) is let go:
    # its writes then fail, and it ends.
    try:
        os.close(os.open(pipe, os.O_RDONLY | os.O_NONBLOCK))
    except OSError:
        pass


def frame_stretch(part: Any, labels: Sequence[Any], kinds: Any, values_only: bool, respell: Optional[Dict[int, bool]]) -> Dict[str, Any]:
    """The stretch of one partition of a frame (see tarnwick.kinds.column_states)."""
    columns = [[pair] for pair in part_states(_model(kinds), part, labels, values_only, respell, with_loss=True)]
    return {"headers": [str(label) for label in labels], "columns": columns, "rows": len(part), "reading": None}


def merged_stretches(left: Dict[str, Any], right: Dict[str, Any], kinds: Any) -> Dict[str, Any]:
    """The stretch of left's parts followed by right's."""
    model = _model(kinds)
    if len(left["columns"]) != len(right["columns"]):
        raise ValueError(
            f"parts of the table have {len(left['columns'])} and {len(right['columns'])} columns: rows with more"
            " fields than the header are profiled whole, in one process (tarnwick.kinds.profile)"
        )
    columns = [_merged_lists(model, one, other) for one, other in zip(left["columns"], right["columns"])]
    reading = left["reading"]
    if reading is not None and right["reading"] is not None:
        reading = {**reading, "rows": reading["rows"] + right["reading"]["rows"]}
    return {"headers": left["headers"], "columns": columns, "rows": left["rows"] + right["rows"], "reading": reading}


def _merged_lists(model: Any, one: List[Any], other: List[Any]) -> List[Any]:
    merged = list(one)
    for state, capped in other:
        last, last_capped = merged[-1]
        if not capped and not last_capped:
            together, lost = _merged_state(model, last, state)
            if not lost:
                merged[-1] = (together, False)
                continue
        merged.append((state, capped))
    return merged


def _merged_state(model: Any, one: bytes, other: bytes) -> Any:
    """The state of one's rows then other's, and whether it lost values."""
    with Column(model) as column:
        column.load(one)
        column.load(other)
        return column.save(), column.lost()


def table_profile(stretch: Dict[str, Any], labels: Sequence[Any], kinds: Any) -> Any:
    """The profile of the whole table from its one stretch: each column's states loaded in
    order, headed by its label; what tarnwick.kinds.profile returns."""
    states = [[state for state, _ in pairs] for pairs in stretch["columns"]]
    result = profile_of(_model(kinds), labels, states)
    if stretch["reading"] is not None:
        result.attrs["reading"] = {**stretch["reading"], "rows": stretch["rows"]}
    return result
