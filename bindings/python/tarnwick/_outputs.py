"""The trained file and the result file: written whole or not at all.

The library writes an output at the path it is given as the call goes, so a call that
fails or is interrupted would leave the target emptied or cut short. The engine therefore
gives it another path and puts the finished file in place only when the call succeeded:

- a regular file (or a new one) gets a temporary file beside it, renamed over it;
- what cannot be renamed into (a pipe, a FIFO, a device, the file of a standard stream, a
  file in a folder that takes no new file) gets a private temporary file, copied into it;
- no target at all gets a private temporary file, removed afterwards.

Either way the engine reads back what the library wrote from the temporary file: the
target itself is never opened for reading.
"""

import os
import secrets
import stat
import tempfile

from tarnwick._native import TarnwickError

CANNOT_OVERWRITE = "Cannot overwrite input file: "

# A temporary file's name: the target's, shortened to leave room for the rest.
_NAME_ROOM = 200


def refuse_inputs(function, target, inputs):
    """Raises TarnwickError, as the library does, when ``target`` is one of the ``inputs``
    (by file, whatever the spelling). An input the library cannot open is left for the
    library to report, in its own order."""
    if target is None:
        return
    try:
        written = os.stat(target)
    except OSError:
        return
    for given in inputs:
        if given is None:
            continue
        try:
            read = os.stat(given)
        except OSError:
            return
        if not os.access(given, os.R_OK):
            return
        # Only what opening for writing empties counts, as in the library.
        destroyable = stat.S_ISREG(read.st_mode) or stat.S_ISFIFO(read.st_mode)
        if destroyable and os.path.samestat(read, written):
            raise TarnwickError(function, CANNOT_OVERWRITE + os.fsdecode(target))


class Output:
    """One output of one call; a context manager. ``path`` is what to give the library;
    ``finish()`` after the library's success puts the file in place and returns its bytes;
    leaving without finish() removes the temporary file and leaves the target as it was."""

    def __init__(self, target, function):
        self.target = target
        self._function = function
        self._place = None
        self._descriptor = None
        self._temporary = None
        self._finished = False
        self.path = None
        self.existed = target is not None and os.path.lexists(target)

    def __enter__(self):
        if self.target is None:
            self._private()
        elif os.path.isdir(self.target):
            # Nothing to lose: the library refuses it in its own words and order.
            self.path = self.target
        elif self._renamable():
            try:
                self._beside(os.path.realpath(self.target))
            except OSError:
                if self.existed:
                    self._private()
                else:
                    # Nothing there to keep: the library says why it cannot create it.
                    self.path = self.target
        else:
            self._private()
        return self

    def __exit__(self, *exc_info):
        self._close()
        if self._temporary is not None:
            try:
                os.unlink(self._temporary)
            except FileNotFoundError:
                pass
        if exc_info[1] is not None and not self._finished and self.target is not None and self.path != self.target:
            kept = "left as it was" if self.existed else "not created"
            note = getattr(exc_info[1], "add_note", None)  # Python 3.11 on
            if note is not None:
                note(f"{os.fsdecode(self.target)!r} was {kept}")

    def message(self, written):
        """The library's message with the temporary path replaced by the target."""
        if self.target is None or self.path == self.target:
            return written
        return written.replace(self.path, self.target)

    def finish(self):
        """Puts the finished file in place; returns what the library wrote."""
        if self._descriptor is None:
            # The library created the target itself, a regular file: nothing else to read.
            self._finished = True
            with open(self.path, "rb") as file:
                return file.read()
        content = _read_all(self._descriptor)
        if self._place is not None:
            try:
                os.fsync(self._descriptor)
                self._close()
                os.rename(self.path, self._place)
            except OSError as error:
                raise TarnwickError(self._function, f"Cannot write file: {os.fsdecode(self.target)} ({error.strerror})") from None
            self._temporary = None
        elif self.target is not None:
            self._close()
            self._copy(content)
        self._finished = True
        return content

    def _renamable(self):
        try:
            found = os.stat(self.target)
        except OSError:
            # Nothing there yet, or nothing that can be there: the folder tells which.
            return True
        return stat.S_ISREG(found.st_mode) and not _is_standard_stream(found)

    def _beside(self, place):
        folder, name = os.path.split(place)
        prefix = b"." + name[:_NAME_ROOM] + b"."
        while True:
            path = os.path.join(folder, prefix + secrets.token_hex(4).encode() + b".tmp")
            try:
                # Created as the library would create the target, under the umask.
                self._descriptor = os.open(path, os.O_RDWR | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o666)
                break
            except FileExistsError:
                continue
        self.path = self._temporary = path
        self._place = place
        if self.existed:
            try:
                os.chmod(path, stat.S_IMODE(os.stat(place).st_mode))
            except OSError:
                pass

    def _private(self):
        try:
            self._descriptor, self.path = tempfile.mkstemp(prefix=b"tarnwick-", dir=os.fsencode(tempfile.gettempdir()))
        except OSError as error:
            raise TarnwickError(
                self._function,
                f"Cannot make a temporary file in {tempfile.gettempdir()!r}: {error.strerror} (set TMPDIR to a writable folder)",
            ) from None
        self._temporary = self.path

    def _copy(self, content):
        target = os.fsdecode(self.target)
        try:
            descriptor = os.open(self.target, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_CLOEXEC, 0o666)
        except OSError as error:
            raise TarnwickError(self._function, f"Cannot open file: {target} ({error.strerror})") from None
        try:
            view = memoryview(content)
            while view:
                view = view[os.write(descriptor, view) :]
        except OSError as error:
            raise TarnwickError(self._function, f"Cannot write file: {target} ({error.strerror})") from None
        finally:
            os.close(descriptor)

    def _close(self):
        if self._descriptor is not None:
            os.close(self._descriptor)
            self._descriptor = None


def _is_standard_stream(found):
    # A file that is standard output (say /dev/stdout into a file) must stay the file that
    # the descriptor writes to.
    for descriptor in (0, 1, 2):
        try:
            if os.path.samestat(os.fstat(descriptor), found):
                return True
        except OSError:
            continue
    return False


def _read_all(descriptor):
    chunks = []
    offset = 0
    while True:
        chunk = os.pread(descriptor, 1 << 20, offset)
        if not chunk:
            return b"".join(chunks)
        chunks.append(chunk)
        offset += len(chunk)
