"""The library's standard output and error, caught at the file descriptors around a call.

The library writes its messages to descriptor 2 and its progress, warnings and summaries
to descriptor 1 through the C streams, where Python's own redirections never see them.
Around each call the descriptors are pointed at scratch files; what the call wrote is then
read back: its error message goes into the exception, and its output is routed as the
engine's ``output`` setting says.

The descriptors belong to the whole process, so library calls that capture them take turns
on one process-wide lock (the engines' own locks are taken first, always in that order).
"""

import ctypes
import fcntl
import io
import os
import re
import sys
import tempfile
import threading

_libc = ctypes.CDLL(None, use_errno=True)
_libc.fflush.argtypes = [ctypes.c_void_p]
_libc.fflush.restype = ctypes.c_int

# The progress display that overwrites itself on a terminal: backspaces, then the line
# counter; in a file or a notebook it is only noise.
_PROGRESS = re.compile(rb"\x08+Line: \d+ / \d+")

OUTPUT_MODES = ("forward", "inherit", "quiet")


class _Scratch:
    """The per-process scratch files and the lock that guards the descriptors."""

    def __init__(self):
        self.lock = threading.Lock()
        self.error = None
        self.output = None
        self.null = None

    def files(self):
        if self.error is None:
            self.error = _scratch_file()
            self.output = _scratch_file()
            self.null = os.open(os.devnull, os.O_WRONLY | os.O_CLOEXEC)
        return self


def _scratch_file():
    # Appending, so that writes land after whatever the previous call left, until it is
    # emptied; unlinked at once, so that nothing stays behind.
    descriptor, path = tempfile.mkstemp(prefix="tarnwick-")
    os.unlink(path)
    os.set_inheritable(descriptor, False)
    fcntl.fcntl(descriptor, fcntl.F_SETFL, fcntl.fcntl(descriptor, fcntl.F_GETFL) | os.O_APPEND)
    return descriptor


_scratch = _Scratch()


def _after_fork_in_child():
    # A child shares the parent's scratch files and maybe a held lock: start afresh.
    global _scratch
    _scratch = _Scratch()


os.register_at_fork(after_in_child=_after_fork_in_child)


def _flush_python(stream):
    try:
        stream.flush()
    except (AttributeError, ValueError, OSError):
        pass


def _take(descriptor):
    """Everything written to a scratch file since it was last emptied; empties it."""
    size = os.lseek(descriptor, 0, os.SEEK_END)
    if size == 0:
        return b""
    chunks = []
    offset = 0
    while offset < size:
        chunk = os.pread(descriptor, size - offset, offset)
        if not chunk:
            break
        chunks.append(chunk)
        offset += len(chunk)
    os.ftruncate(descriptor, 0)
    return b"".join(chunks)


def stdout_is_descriptor_1():
    """True when Python's sys.stdout writes to the process's descriptor 1 (a plain
    console or a redirected file), so the library's own writes land in the same place."""
    try:
        return sys.stdout is not None and sys.stdout.fileno() == 1
    except (AttributeError, ValueError, OSError, io.UnsupportedOperation):
        return False


def strip_progress(text: bytes) -> bytes:
    """The library's output without its self-overwriting progress displays."""
    return _PROGRESS.sub(b"", text)


def call_with_errors(function, *arguments):
    """Calls function(*arguments) with descriptor 2 caught; returns its status and, when it
    failed, what it wrote there (on success that text is passed on to standard error).

    The short road of Capture("inherit") for one analysis at a time."""
    scratch = _scratch
    with scratch.lock:
        files = scratch.files()
        _flush_python(sys.stderr)
        saved = os.dup(2)
        try:
            os.dup2(files.error, 2)
            try:
                status = function(*arguments)
            finally:
                os.dup2(saved, 2)
        finally:
            os.close(saved)
        written = _take(files.error)
    if written and status == 0:
        _write_all(2, written)
        written = b""
    return status, written


class Capture:
    """One capturing stretch: descriptor 2 always, descriptor 1 unless ``output`` is
    "inherit". Use as a context manager; ``errors()`` reads what reached descriptor 2 so
    far, and leaving passes the rest on to the real standard error."""

    def __init__(self, output):
        self._output = output
        self._saved_error = None
        self._saved_output = None
        self._pending_error = b""

    def __enter__(self):
        _scratch.lock.acquire()
        try:
            files = _scratch.files()
            _flush_python(sys.stderr)
            self._saved_error = os.dup(2)
            if self._output != "inherit":
                _flush_python(sys.stdout)
                _libc.fflush(None)
                self._saved_output = os.dup(1)
                os.dup2(files.null if self._output == "quiet" else files.output, 1)
            os.dup2(files.error, 2)
        except BaseException:
            self._restore()
            _scratch.lock.release()
            raise
        return self

    def errors(self) -> bytes:
        """What the library wrote to standard error since the last call of this."""
        return _take(_scratch.error)

    def __exit__(self, *exc_info):
        try:
            self._restore()
            rest = _take(_scratch.error)
            written = _take(_scratch.output) if self._output not in ("inherit", "quiet") else b""
        finally:
            _scratch.lock.release()
        if rest:
            # Not a failure's message: what a successful call wrote stays on standard error.
            _write_all(2, rest)
        if written:
            _route(written, self._output)

    def _restore(self):
        if self._saved_output is not None:
            _libc.fflush(None)
            os.dup2(self._saved_output, 1)
            os.close(self._saved_output)
            self._saved_output = None
        if self._saved_error is not None:
            os.dup2(self._saved_error, 2)
            os.close(self._saved_error)
            self._saved_error = None


def _route(written, output):
    if output == "forward":
        stream = sys.stdout
        if stream is None:
            return
        if not _isatty(stream):
            written = strip_progress(written)
        if written:
            stream.write(written.decode("utf-8", "replace"))
            _flush_python(stream)
    else:
        written = strip_progress(written)
        if written:
            output(written.decode("utf-8", "replace"))


def _write_all(descriptor, data):
    view = memoryview(data)
    while view:
        view = view[os.write(descriptor, view) :]


def _isatty(stream):
    try:
        return stream.isatty()
    except (AttributeError, ValueError, OSError):
        return False
