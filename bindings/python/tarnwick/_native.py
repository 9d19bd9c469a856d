"""Finding and loading the shared library, and the prototypes of its seven functions."""

import ctypes
import ctypes.util
import os
import threading

_SONAME = "libTarnwick.so.1"
_LOCAL_NAMES = (_SONAME, "libTarnwick.so")


class TarnwickError(Exception):
    """A library call returned -1, or the library could not be loaded.

    ``function`` names the call that failed; ``message`` is the library's own message (what
    it wrote to standard error during the call, without its final line break), or an
    explanation when the library gave none. A refused analysis also names the test-result
    string (``results``) and, in a batch, its position (``index``).
    """

    def __init__(self, function, message=None, results=None, index=None):
        self.function = function
        self.message = message
        self.results = results
        self.index = index
        text = f"{function} failed"
        if results is not None:
            text += f" on {results!r}"
        if index is not None:
            text += f" (item {index})"
        text += f": {message}" if message else " without a message"
        super().__init__(text)

    def __reduce__(self):
        # Whole across processes: a worker's refusal reaches the client with every field.
        return (type(self), (self.function, self.message, self.results, self.index))


_lock = threading.Lock()
_library = None


def _candidates():
    """The places to look, in order: the environment, next to the package, the system."""
    configured = os.environ.get("TARNWICK_LIBRARY")
    if configured:
        # An explicit setting must not silently fall back to some other copy.
        return [configured]
    package_dir = os.path.dirname(os.path.abspath(__file__))
    found = []
    for folder in (package_dir, os.path.dirname(package_dir)):
        found += [os.path.join(folder, name) for name in _LOCAL_NAMES]
    found = [path for path in found if os.path.exists(path)]
    # The soname goes through the dynamic loader's own search (LD_LIBRARY_PATH, the cache).
    found.append(_SONAME)
    system = ctypes.util.find_library("Tarnwick")
    found += [system] if system and system != _SONAME else []
    return found


def _declare(lib):
    handle_ref = ctypes.POINTER(ctypes.c_void_p)
    handle = ctypes.c_void_p
    text = ctypes.c_char_p
    prototypes = {
        "CreateBayesianEngine": [handle_ref],
        "DestroyBayesianEngine": [handle_ref],
        "InitializeThruFile": [handle, text],
        "InitializeThruParam": [handle, text],
        "Analyze": [
            handle,
            text,
            ctypes.POINTER(ctypes.c_char),
            ctypes.POINTER(ctypes.c_double),
            ctypes.POINTER(ctypes.c_int),
        ],
        "Train": [handle, text, text, text],
        "AnalyzeFile": [handle, text, text],
    }
    for name, argtypes in prototypes.items():
        function = getattr(lib, name)
        function.argtypes = argtypes
        function.restype = ctypes.c_int
    return lib


def library():
    """The loaded shared library, loaded on first use."""
    global _library
    with _lock:
        if _library is None:
            tried = []
            for candidate in _candidates():
                try:
                    _library = _declare(ctypes.CDLL(candidate))
                    break
                except (OSError, AttributeError) as error:
                    tried.append(f"{candidate}: {error}")
            else:
                raise TarnwickError(
                    "loading the Tarnwick library",
                    "; ".join(tried) + " (set TARNWICK_LIBRARY to the library's path)",
                )
        return _library
