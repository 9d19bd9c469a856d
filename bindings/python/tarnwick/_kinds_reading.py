"""A CSV file's reading options, the progress it reports, and what the reading met."""

import ctypes
import sys
import time
import warnings
from typing import Any, Dict, Optional

from tarnwick import _kinds_native as _native
from tarnwick._capture import call_with_errors
from tarnwick._kinds_native import check as _checked


class Reading:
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




progress_text.__module__ = "tarnwick.kinds"
