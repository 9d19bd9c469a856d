"""The library's standard output and error, caught at the file descriptors around a call.

The library writes its messages to descriptor 2 and its progress, warnings and summaries
to descriptor 1 through the C streams, where Python's own redirections never see them.
Around each call the descriptors are pointed at scratch files; what the call wrote is then
read back: its error message goes into the exception, and its output is routed as the
engine's ``output`` setting says.

The descriptors belong to the whole process, so library calls that capture them take turns
on one process-wide lock (the engines' own locks are taken first, always in that order).
A descriptor that is closed is pointed at the scratch file for the call and closed again
after it, so that no file the library opens meanwhile takes its number.
"""

import ctypes
import errno
import fcntl
import io
import os
import re
import sys
import tempfile
import threading

from tarnwick._native import TarnwickError

_libc = ctypes.CDLL(None, use_errno=True)
_libc.fflush.argtypes = [ctypes.c_void_p]
_libc.fflush.restype = ctypes.c_int

# The progress display that overwrites itself on a terminal: backspaces, then the line
# counter; in a file or a notebook it is only noise.
_PROGRESS = re.compile(rb"\x08+Line: \d+ / \d+")

OUTPUT_MODES = ("forward", "inherit", "quiet")

# The first descriptor that is not a standard stream.
_FIRST_FREE = 3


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
            self.null = _above_standard(os.open(os.devnull, os.O_WRONLY | os.O_CLOEXEC))
        return self


def _above_standard(descriptor):
    # With a standard descriptor closed a new file would take its number, and the library's
    # writes to that stream would land in it.
    if descriptor >= _FIRST_FREE:
        return descriptor
    try:
        return fcntl.fcntl(descriptor, fcntl.F_DUPFD_CLOEXEC, _FIRST_FREE)
    finally:
        os.close(descriptor)


def _scratch_file():
    # Appending, so that writes land after whatever the previous call left, until it is
    # emptied; unlinked at once, so that nothing stays behind.
    descriptor, path = tempfile.mkstemp(prefix="tarnwick-")
    os.unlink(path)
    descriptor = _above_standard(descriptor)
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


class _Redirected:
    """A standard descriptor pointed at another file until restore() puts back what it was:
    the same file, or closed."""

    def __init__(self, descriptor, target):
        self.descriptor = descriptor
        try:
            self.saved = os.dup(descriptor)
        except OSError as error:
            if error.errno != errno.EBADF:
                raise
            self.saved = None
        try:
            os.dup2(target, descriptor)
        except BaseException:
            self.restore()
            raise

    def restore(self):
        if self.saved is None:
            os.close(self.descriptor)
        else:
            os.dup2(self.saved, self.descriptor)
            os.close(self.saved)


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


def message_of(written):
    """The library's message as text, without the line break that ends it; None for none."""
    text = written.decode("utf-8", "replace")
    return (text[:-1] if text.endswith("\n") else text) or None


def failure(function, written, **details):
    """The exception for a call that returned -1 after writing ``written`` to descriptor 2."""
    return TarnwickError(function, message_of(written), **details)


def call_with_errors(function, *arguments):
    """Calls function(*arguments) with descriptor 2 caught; returns its status and, when it
    failed, what it wrote there (on success that text is passed on to standard error).

    The short road of Capture("inherit") for one analysis at a time: its steps written out,
    the names looked up once, and the scratch file read only when the call wrote to it."""
    scratch = _scratch
    with scratch.lock:
        error = scratch.error
        if error is None:
            error = scratch.files().error
        stream = sys.stderr
        if stream is not None:
            _flush_python(stream)
        try:
            saved = _dup(2)
        except OSError as failed:
            if failed.errno != errno.EBADF:
                raise
            saved = None
        _dup2(error, 2)
        try:
            status = function(*arguments)
        finally:
            if saved is None:
                _close(2)
            else:
                _dup2(saved, 2)
                _close(saved)
        written = _take(error) if _lseek(error, 0, os.SEEK_END) else b""
    if written and status == 0:
        _pass_on(written)
        written = b""
    return status, written


_dup, _dup2, _close, _lseek = os.dup, os.dup2, os.close, os.lseek


class Capture:
    """One capturing stretch: descriptor 2 always, descriptor 1 unless ``output`` is
    "inherit". Use as a context manager; ``errors()`` reads what reached descriptor 2 so
    far, ``check()`` raises for a failed status with it, and leaving passes the rest on to
    the real standard error. What reached descriptor 1 is in ``written`` afterwards, for
    ``route()`` once the caller holds no lock: a callable may call its engine again."""

    def __init__(self, output):
        self._output = output
        self._error = None
        self._standard_output = None
        self.written = b""

    def __enter__(self):
        _scratch.lock.acquire()
        try:
            files = _scratch.files()
            _flush_python(sys.stderr)
            self._error = _Redirected(2, files.error)
            if self._output != "inherit":
                _flush_python(sys.stdout)
                _libc.fflush(None)
                self._standard_output = _Redirected(1, files.null if self._output == "quiet" else files.output)
        except BaseException:
            self._restore()
            _scratch.lock.release()
            raise
        return self

    def errors(self) -> bytes:
        """What the library wrote to standard error since the last call of this."""
        return _take(_scratch.error)

    def check(self, status, function, rewrite=None, hint=None):
        """Raises TarnwickError with the caught message when ``status`` is not 0;
        rewrite(message bytes) gives the text to show, hint(function, message) a hint."""
        if status != 0:
            written = self.errors()
            if rewrite is not None:
                written = rewrite(written)
            raise failure(function, written, hint=hint(function, written) if hint else None)

    def __exit__(self, *exc_info):
        try:
            self._restore()
            rest = _take(_scratch.error)
            if self._output not in ("inherit", "quiet"):
                self.written = _take(_scratch.output)
        finally:
            _scratch.lock.release()
        if rest:
            # Not a failure's message: what a successful call wrote stays on standard error.
            _pass_on(rest)

    def _restore(self):
        if self._standard_output is not None:
            _libc.fflush(None)
            self._standard_output.restore()
            self._standard_output = None
        if self._error is not None:
            self._error.restore()
            self._error = None


def route(written, output):
    """Hands what the library wrote to standard output to where ``output`` sends it."""
    if not written:
        return
    if output == "forward":
        stream = sys.stdout
        if stream is None:
            return
        if not _isatty(stream):
            written = strip_progress(written)
        if written:
            stream.write(written.decode("utf-8", "replace"))
            _flush_python(stream)
    elif callable(output):
        written = strip_progress(written)
        if written:
            output(written.decode("utf-8", "replace"))


class Routed:
    """The library's output of one public call of an engine, routed when the call is over
    and the engine's lock released: an ``output`` callable may call the engine again."""

    def __init__(self):
        self._pieces = []

    def add(self, written, mode):
        if written:
            self._pieces.append((written, mode))

    def __enter__(self):
        return self

    def __exit__(self, *exc_info):
        for written, mode in self._pieces:
            route(written, mode)


def _pass_on(data):
    # A closed standard error takes nothing.
    try:
        _write_all(2, data)
    except OSError as error:
        if error.errno != errno.EBADF:
            raise


def _write_all(descriptor, data):
    view = memoryview(data)
    while view:
        view = view[os.write(descriptor, view) :]


def _isatty(stream):
    try:
        return stream.isatty()
    except (AttributeError, ValueError, OSError):
        return False
