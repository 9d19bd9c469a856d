"""The engine: one library engine behind a Python object."""

import ctypes
import os
import threading

from tarnwick._native import TarnwickError, library

# The library refuses a ranking that does not fit the caller's arrays with -1 and no
# message, exactly as it returns a real failure. Until a network has answered once, its
# number of states is unknown, so the first analysis after a load offers this much room;
# after that the known count is offered, so a -1 is never mistaken for a refusal and a
# failing analysis runs (and writes its message) only once.
_MOST_STATES = 1 << 16

# A result file ends with the accuracy on a line that starts with this.
_ACCURACY = b";Accuracy: "


def _text(value, what):
    """A text argument as the zero-terminated bytes the library takes (str as UTF-8)."""
    if isinstance(value, str):
        value = value.encode("utf-8")
    elif isinstance(value, (bytes, bytearray, memoryview)):
        value = bytes(value)
    else:
        raise TypeError(f"{what} must be str or bytes, not {type(value).__name__}")
    return _without_zero(value, what)


def _path(value, what):
    """A path argument (str, bytes or path-like) in the file system's encoding."""
    try:
        value = os.fsencode(value)
    except TypeError:
        raise TypeError(
            f"{what} must be a path (str, bytes or os.PathLike), not {type(value).__name__}"
        ) from None
    return _without_zero(value, what)


def _without_zero(value, what):
    # The library would stop reading at the first zero byte and see a shorter text.
    if b"\0" in value:
        raise ValueError(f"{what} contains an embedded null byte")
    return value


class Engine:
    """One Tarnwick engine: load a network, then analyse, train or evaluate.

    Use it as a context manager, or call ``close()``; an engine that is garbage
    collected is closed as well. An engine serves one call at a time: calls from
    several threads on the same engine wait for each other.
    """

    def __init__(self):
        self._lib = library()
        self._lock = threading.Lock()
        self._states = None
        handle = ctypes.c_void_p()
        if self._lib.CreateBayesianEngine(ctypes.byref(handle)) != 0:
            raise TarnwickError("CreateBayesianEngine")
        if not handle.value:
            raise MemoryError("no memory for a Tarnwick engine")
        self._handle = handle

    def __enter__(self):
        return self

    def __exit__(self, *exc_info):
        self.close()

    def __del__(self):
        # A half-built engine (the library failed to load) has nothing to destroy.
        if getattr(self, "_handle", None) is not None:
            self.close()

    @property
    def closed(self):
        """True once the engine has been destroyed."""
        return self._handle is None

    def close(self):
        """Destroys the library's engine; closing twice does nothing."""
        with self._lock:
            if self._handle is None:
                return
            handle, self._handle = self._handle, None
            if self._lib.DestroyBayesianEngine(ctypes.byref(handle)) != 0:
                raise TarnwickError("DestroyBayesianEngine")

    def load_file(self, path):
        """Loads the network definition file at ``path``; returns the engine."""
        return self._load("InitializeThruFile", _path(path, "path"))

    def load_text(self, definition):
        """Loads a network definition given as text (str or bytes); returns the engine."""
        return self._load("InitializeThruParam", _text(definition, "definition"))

    def analyze(self, results):
        """Ranks the hypothesis states for one test-result string.

        ``results`` has one character per test of the network, "-" for a test not
        observed ("." is ignored). Returns a list of (letter, confidence) pairs by
        decreasing confidence; the letter is the first byte of the state's name,
        decoded as Latin-1 so that every byte maps to one character.
        """
        text = _text(results, "results")
        with self._lock:
            handle = self._open_handle()
            room = self._states or _MOST_STATES
            letters = ctypes.create_string_buffer(room)
            values = (ctypes.c_double * room)()
            count = ctypes.c_int(room)
            if self._lib.Analyze(handle, text, letters, values, ctypes.byref(count)) != 0:
                if self._states is None and room == _MOST_STATES:
                    raise TarnwickError(
                        "Analyze",
                        "see the library's message on standard error; without one, the"
                        f" network has more than {_MOST_STATES} hypothesis states",
                    )
                raise TarnwickError("Analyze")
            self._states = count.value
            found = letters.raw[: count.value].decode("latin-1")
            return list(zip(found, values[: count.value]))

    def train(self, definition_file, sample_file, trained_file):
        """Trains from a definition and a sample file, writes the trained network file
        and loads it; returns the engine. Progress and a summary go to standard output.
        """
        paths = (
            _path(definition_file, "definition_file"),
            _path(sample_file, "sample_file"),
            _path(trained_file, "trained_file"),
        )
        with self._lock:
            self._states = None
            if self._lib.Train(self._open_handle(), *paths) != 0:
                raise TarnwickError("Train")
        return self

    def evaluate(self, test_file, result_file):
        """Analyses every tests line of ``test_file`` and writes ``result_file`` with a
        verdict and the ranking after each one and the accuracy at the end.

        Returns the accuracy in percent, as the result file states it, or None for a
        test file without test cases.
        """
        paths = (_path(test_file, "test_file"), _path(result_file, "result_file"))
        with self._lock:
            if self._lib.AnalyzeFile(self._open_handle(), *paths) != 0:
                raise TarnwickError("AnalyzeFile")
        return _accuracy_of(result_file)

    def _load(self, function, argument):
        with self._lock:
            # Even a failed load changes the network, so its number of states is unknown.
            self._states = None
            if getattr(self._lib, function)(self._open_handle(), argument) != 0:
                raise TarnwickError(function)
        return self

    def _open_handle(self):
        if self._handle is None:
            raise ValueError("the engine is closed")
        return self._handle


def _accuracy_of(result_file):
    with open(result_file, "rb") as result:
        lines = [line for line in result.read().splitlines() if line.startswith(_ACCURACY)]
    figure = lines[-1][len(_ACCURACY) :].split()[0] if lines else b""
    try:
        return float(figure)
    except ValueError:
        return None
