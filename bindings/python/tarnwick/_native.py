"""Finding and loading the shared library, and the prototypes of its seven functions."""

import ctypes
import ctypes.util
import importlib
import os
import threading
from typing import Any, List, Optional, Tuple



class TarnwickError(Exception):
    """A library call returned -1, or the library could not be loaded.

    ``function`` names the call that failed; ``message`` is the library's own message (what
    it wrote to standard error during the call, without its final line break), or an
    explanation when the library gave none. A refused analysis also names the test-result
    string (``results``) and, in a batch, its position (``index``). ``hint`` says what to
    do about a common mistake, or is None.

    The text of the exception quotes a long test-result string by its first
    ``QUOTED`` characters and its length, also where the library's message repeats it.
    """

    #: The most characters of a test-result string that the exception's text quotes.
    QUOTED = 200

    function: str
    message: Optional[str]
    results: Optional[str]
    index: Optional[int]
    hint: Optional[str]

    def __init__(self, function: str, message: Optional[str] = None,
                 results: Optional[str] = None, index: Optional[int] = None,
                 hint: Optional[str] = None) -> None:
        self.function = function
        self.message = message
        self.results = results
        self.index = index
        self.hint = hint
        text = f"{function} failed"
        if results is not None:
            text += f" on {_quoted(results)}"
        if index is not None:
            text += f" (item {index})"
        if message and results is not None and len(results) > self.QUOTED:
            # The library's message repeats the string whole: a 10 MB string would be there twice.
            message = message.replace(results, _quoted(results))
        text += f": {message}" if message else " without a message"
        if hint:
            text += f"\nhint: {hint}"
        super().__init__(text)

    def __reduce__(self) -> Tuple[type, Tuple[Any, ...]]:
        # Whole across processes: a worker's refusal reaches the client with every field.
        return (type(self), (self.function, self.message, self.results, self.index, self.hint))


def _quoted(results: str) -> str:
    if len(results) <= TarnwickError.QUOTED:
        return repr(results)
    return f"{results[: TarnwickError.QUOTED]!r}... ({len(results)} characters)"


_lock = threading.Lock()
_library: Optional[ctypes.CDLL] = None
_rank: Any = None
_rank_at: Any = None
_rank_many: Any = None


def _installed_library_dir(package_dir: str) -> Optional[str]:
    """The library folder of the prefix that ``cmake --install`` put this package into.

    Only that installation writes the module ``_installed``; a package installed by pip,
    or used from the source tree, has none.
    """
    try:
        installed = importlib.import_module("tarnwick._installed")
    except ImportError:
        return None
    return os.path.normpath(os.path.join(package_dir, str(installed.LIBRARY_DIR)))


def candidates(name: str, setting: str) -> List[str]:
    """The places to look for the library ``lib<name>.so``, in order: the setting, the
    library folder of the prefix the package is installed in, next to the package, the
    system's search. The core and the kinds library are looked for alike."""
    configured = os.environ.get(setting)
    if configured:
        # An explicit setting must not silently fall back to some other copy.
        return [configured]
    soname = f"lib{name}.so.1"
    package_dir = os.path.dirname(os.path.abspath(__file__))
    folders = [_installed_library_dir(package_dir), package_dir, os.path.dirname(package_dir)]
    found = [
        os.path.join(folder, local) for folder in folders if folder for local in (soname, f"lib{name}.so")
    ]
    found = [path for path in found if os.path.exists(path)]
    # The soname goes through the dynamic loader's own search (LD_LIBRARY_PATH, the cache).
    found.append(soname)
    system = ctypes.util.find_library(name)
    found += [system] if system and system != soname else []
    return found


def _declare(lib: ctypes.CDLL) -> ctypes.CDLL:
    """Gives the seven functions their C prototypes, all returning the int status."""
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


def _after_fork_in_child() -> None:
    # A fork while another thread was loading the library must not leave the lock held.
    global _lock
    _lock = threading.Lock()


os.register_at_fork(after_in_child=_after_fork_in_child)


def library() -> ctypes.CDLL:
    """The loaded shared library, loaded on first use.

    Raises TarnwickError, naming every place tried, when no copy can be loaded.
    """
    global _library, _rank, _rank_at, _rank_many
    with _lock:
        if _library is None:
            loaded = load_first(candidates("Tarnwick", "TARNWICK_LIBRARY"), _declare, "the Tarnwick library", "TARNWICK_LIBRARY")
            _rank = _ranker_of(loaded)
            _rank_at = _ranker_of(loaded, ctypes.c_void_p)
            _rank_many = _ranker_of(loaded, None)
            _library = loaded
        return _library


def load_first(candidates: Any, declare: Any, what: str, setting: str) -> ctypes.CDLL:
    """The first of the candidate paths that loads and takes its prototypes (declare);
    raises TarnwickError naming every place tried when none does."""
    tried = []
    for candidate in candidates:
        try:
            return declare(ctypes.CDLL(candidate))
        except (OSError, AttributeError) as error:
            tried.append(f"{candidate}: {error}")
    raise TarnwickError(f"loading {what}", "; ".join(tried) + f" (set {setting} to the library's path)")


def _ranker_of(lib: ctypes.CDLL, text: Any = ctypes.c_char_p) -> Any:
    # A prototype of its own for the analyses, taking addresses as plain numbers and keeping
    # the interpreter's lock: releasing and taking it back around each call of a few
    # microseconds would cost more than the call, and let busy threads stall a batch.
    # Without a text type, no prototype at all (see batch_ranker).
    rank = ctypes.PyDLL(lib._name, handle=lib._handle)["Analyze"]
    if text is not None:
        rank.argtypes = [ctypes.c_void_p, text, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
    rank.restype = ctypes.c_int
    return rank


def ranker() -> Any:
    """``Analyze`` of the loaded library for the analyses' hot loops: the engine handle,
    the results as bytes, and the letters', confidences' and count's addresses as ints;
    it keeps the interpreter's lock during the call."""
    library()
    return _rank


def ranker_at() -> Any:
    """``ranker()`` taking the results' address as an int too: the strings of a batch held
    in one buffer, each ended by a zero byte, need no bytes object of their own."""
    library()
    return _rank_at


def batch_ranker() -> Any:
    """``Analyze`` of the loaded library without a prototype, for the batches of bytes: the
    handle, letters', confidences' and count's places are ctypes' own argument objects, made
    once (``ctypes.c_void_p.from_param(handle)``, ``ctypes.byref``), and the results bytes,
    which it hands over as they are; converting each argument on every call cost a fifth
    of the calls. Other arguments would go by ctypes' own defaults (an int as a C int),
    so it is given no others. It keeps the interpreter's lock during the call."""
    library()
    return _rank_many
