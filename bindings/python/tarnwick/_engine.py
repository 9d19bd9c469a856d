"""The engine: one library engine behind a Python object."""

import ctypes
import gc
import logging
import math
import os
import threading
from typing import Callable, Iterable, List, Optional, Tuple, Union

from tarnwick._capture import OUTPUT_MODES, Capture, call_with_errors, stdout_is_descriptor_1
from tarnwick._definition import Declarations, read_declarations
from tarnwick._native import TarnwickError, library
from tarnwick._report import EvaluationReport, read_result_file

try:
    import numpy
except ImportError:  # the package needs nothing beyond the standard library
    numpy = None

Text = Union[str, bytes]
Path = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
Ranking = List[Tuple[str, float]]
Output = Union[None, str, Callable[[str], object]]

# The library refuses a ranking that does not fit the caller's arrays with -1 and no
# message, exactly as it returns a real failure. Where the engine cannot know the number of
# states (after a load that failed half way), the first analysis offers this much room.
_MOST_STATES = 1 << 16

# A batch is analysed this many strings at a time, through buffers kept by the engine.
_CHUNK = 4096

# A result file ends with the accuracy on a line that starts with this.
_ACCURACY = b";Accuracy: "

_log = logging.getLogger("tarnwick")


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


def _texts(strings):
    """Many test-result strings as bytes; str items are encoded in one pass."""
    strings = strings if isinstance(strings, (list, tuple)) else list(strings)
    if not strings:
        return []
    try:
        joined = "\0".join(strings)
    except TypeError:
        return [_text(value, f"results[{index}]") for index, value in enumerate(strings)]
    if joined.count("\0") != len(strings) - 1:
        for index, value in enumerate(strings):
            _without_zero(value.encode("utf-8"), f"results[{index}]")
    return joined.encode("utf-8").split(b"\0")


def _message(written):
    """The library's message as text, without the line break that ends it."""
    text = written.decode("utf-8", "replace")
    return text[:-1] if text.endswith("\n") else text


def _check_output(output):
    if output is None or callable(output) or output in OUTPUT_MODES:
        return
    raise ValueError(f"output must be one of {', '.join(OUTPUT_MODES)}, a callable or None, not {output!r}")


def _check_errors(errors):
    if errors not in ("raise", "skip"):
        raise ValueError(f'errors must be "raise" or "skip", not {errors!r}')


class _Network:
    """What the engine knows of its network: where it came from and what it declares."""

    def __init__(self, source: str, declared: Optional[Declarations], failed: bool = False):
        self.source = source
        self.declared = declared
        self.failed = failed


class _Batch:
    """Buffers for a batch of analyses of a network of ``states`` states, kept by the
    engine from one batch to the next."""

    def __init__(self, states):
        self.states = states
        self.letters = (ctypes.c_char * (_CHUNK * states))()
        self.values = (ctypes.c_double * (_CHUNK * states))()
        self.counts = (ctypes.c_int * _CHUNK)()
        self.full = (ctypes.c_int * _CHUNK)(*([states] * _CHUNK))
        self.addresses = tuple(ctypes.addressof(buffer) for buffer in (self.letters, self.values, self.counts))
        if numpy is not None:
            self.letter_rows = numpy.frombuffer(self.letters, dtype=numpy.uint8).reshape(_CHUNK, states)
            self.value_rows = numpy.frombuffer(self.values, dtype=numpy.float64).reshape(_CHUNK, states)



class _CollectorPaused:
    """Pauses Python's cyclic garbage collector while rankings are built (a batch's here, a
    partition's in tarnwick.dask): they are a list a string and a tuple a state, none in a
    cycle, and the collector's passes over them took longer than the analyses, most of all in
    a worker's large heap. Nested and concurrent pauses share one count; the last to end
    turns the collector back on, if it was on when the first began."""

    _lock = threading.Lock()
    _depth = 0
    _was_enabled = False

    def __enter__(self):
        with _CollectorPaused._lock:
            if _CollectorPaused._depth == 0:
                _CollectorPaused._was_enabled = gc.isenabled()
                gc.disable()
            _CollectorPaused._depth += 1

    def __exit__(self, *exc_info):
        with _CollectorPaused._lock:
            _CollectorPaused._depth -= 1
            if _CollectorPaused._depth == 0 and _CollectorPaused._was_enabled:
                gc.enable()


class Engine:
    """One Tarnwick engine: load a network, then analyse, train or evaluate.

    Usage::

        with tarnwick.Engine() as engine:
            engine.load_file("kinds.trained")         # or load_text(text), or train(...)
            engine.analyze("udnonl")                  # [('C', 0.99999...), ('Z', 1.24...e-06), ...]
            engine.predict_proba(["udnonl", "uannnu"])  # one column per engine.states
            print(engine.evaluate_report("kinds.tests", "kinds.result"))

    The files, one line each (README.md has the details):

    - network definition: ``H = "Kind" A, N`` declares the hypothesis and its states, a line
      ``T1 = "Starts with a digit" y, n`` each test, ``P(H=A) = 0.6`` and
      ``P(T1=y|H=A) = 0.1`` the probabilities, ``#`` starts a comment;
    - test-result string: one character per test in the definition's order, ``-`` for a
      test not observed (``.`` between results is ignored);
    - sample file (training) and test file (evaluation): lines
      ``;TESTS<TAB>letters<TAB>results``, the letters naming the expected states;
    - trained network file: a definition with the counted probabilities, loadable as one;
    - result file: the test file with ``;OK`` or ``;ERROR`` and the ranking after each
      tests line, ending with ``;Accuracy: 75.00 %``.

    ``output`` says where the library's standard output (progress, warnings, summaries)
    goes: ``"forward"`` to Python's ``sys.stdout`` (so a notebook or
    ``contextlib.redirect_stdout`` shows it), ``"inherit"`` straight to the process's
    descriptor 1, ``"quiet"`` nowhere, or a callable that receives the text of each call.
    The progress display (``Line: n / m`` overwriting itself) is forwarded only to a
    terminal. The default, None, inherits when ``sys.stdout`` is descriptor 1 and
    forwards otherwise (in a notebook, or under a redirection).

    Every failure of the library raises :class:`TarnwickError` with the library's own
    message; nothing of it appears on standard error. What a successful call writes to
    standard error is passed on to it. The capture works on the process's descriptors, so
    what other threads write to them during a call goes the same way (into a failure's
    message, or where ``output`` sends the library's output).

    Use it as a context manager, or call ``close()``; an engine that is garbage collected is
    closed as well. An engine serves one call at a time: calls from several threads on the
    same engine wait for each other, and since the standard streams belong to the whole
    process, library calls of separate engines in one process take turns too (use
    processes, e.g. ``tarnwick.dask``, to analyse in parallel).
    """

    def __init__(self, output: Output = None):
        _check_output(output)
        self._lib = library()
        # A prototype of its own for the analyses, taking addresses as plain numbers and
        # keeping the interpreter's lock: releasing and taking it back around each call of a
        # few microseconds would cost more than the call, and let busy threads stall a batch.
        self._rank = ctypes.PyDLL(self._lib._name, handle=self._lib._handle)["Analyze"]
        self._rank.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
        self._rank.restype = ctypes.c_int
        self._lock = threading.Lock()
        self._output = output
        self._network = None
        # The number of states of the loaded network, as far as the engine knows it.
        self._count = None
        self._room = ctypes.c_int(0)
        self._room_place = ctypes.byref(self._room)
        self._letters = self._values = None
        self._batch = None
        self._columns = None
        handle = ctypes.c_void_p()
        if self._lib.CreateBayesianEngine(ctypes.byref(handle)) != 0:
            raise TarnwickError("CreateBayesianEngine")
        if not handle.value:
            raise MemoryError("no memory for a Tarnwick engine")
        self._handle = handle

    def __enter__(self) -> "Engine":
        return self

    def __exit__(self, *exc_info) -> None:
        self.close()

    def __del__(self):
        # A half-built engine (the library failed to load) has nothing to destroy.
        if getattr(self, "_handle", None) is not None:
            self.close()

    def __repr__(self) -> str:
        if self._handle is None:
            return "<tarnwick.Engine (closed)>"
        output = "" if self._output is None else f", output={self._output!r}"
        network = self._network
        if network is None:
            return f"<tarnwick.Engine: no network loaded{output}>"
        if network.failed:
            return f"<tarnwick.Engine: loading {network.source} failed{output}>"
        declared = network.declared
        if declared is None:
            return f"<tarnwick.Engine: {network.source}{output}>"
        shown = ", ".join(self.states[:10]) + (", ..." if len(declared.states) > 10 else "")
        tests = f"{declared.tests} test" + ("" if declared.tests == 1 else "s")
        return (
            f"<tarnwick.Engine: {network.source}, hypothesis {declared.label!r} with"
            f" {len(declared.states)} states ({shown}), {tests}{output}>"
        )

    @property
    def closed(self) -> bool:
        """True once the engine has been destroyed."""
        return self._handle is None

    @property
    def output(self) -> Output:
        """Where the library's standard output goes (see the class's description)."""
        return self._output

    @property
    def states(self) -> Optional[Tuple[str, ...]]:
        """The hypothesis states of the loaded network, sorted (like scikit-learn's
        ``classes_``): the columns of :meth:`predict_proba`.

        The names come from the hypothesis line of the definition the engine loaded (the
        file, the text, or the trained file after :meth:`train`), decoded as UTF-8. None
        before a network is loaded and after a load that failed.
        """
        network = self._network
        if network is None or network.declared is None:
            return None
        return tuple(sorted(network.declared.states))

    def close(self) -> None:
        """Destroys the library's engine; closing twice does nothing."""
        with self._lock:
            if self._handle is None:
                return
            handle, self._handle = self._handle, None
            if self._lib.DestroyBayesianEngine(ctypes.byref(handle)) != 0:
                raise TarnwickError("DestroyBayesianEngine")

    def load_file(self, path: Path) -> "Engine":
        """Loads the network definition file at ``path``; returns the engine."""
        encoded = _path(path, "path")
        return self._load("InitializeThruFile", encoded, repr(os.fsdecode(encoded)), lambda: _read(encoded))

    def load_text(self, definition: Text) -> "Engine":
        """Loads a network definition given as text (str or bytes); returns the engine."""
        encoded = _text(definition, "definition")
        return self._load("InitializeThruParam", encoded, "definition text", lambda: encoded)

    def analyze(self, results: Text) -> Ranking:
        """Ranks the hypothesis states for one test-result string.

        ``results`` has one character per test of the network, "-" for a test not
        observed ("." is ignored). Returns a list of (letter, confidence) pairs by
        decreasing confidence, ties in the definition's order; the letter is the first byte
        of the state's name, decoded as Latin-1 so that every byte maps to one character.
        """
        text = _text(results, "results")
        with self._lock:
            return self._analyze_one(text)

    def analyze_many(self, strings: Iterable[Text], errors: str = "raise") -> List[Optional[Ranking]]:
        """Ranks the hypothesis states for each of many test-result strings, in one call.

        Returns one ranking per string, each as :meth:`analyze` gives it. A string that the
        library refuses raises :class:`TarnwickError` (with its position in ``index``) when
        ``errors`` is "raise"; with "skip" its ranking is None and the library's message is
        logged as a warning on the "tarnwick" logger.
        """
        _check_errors(errors)
        texts = _texts(strings)
        rankings = []

        def collect(start, count, batch, refused):
            states = batch.states
            pairs = iter(zip(batch.letters.raw[: count * states].decode("latin-1"), batch.values[: count * states]))
            # Each ranking is the next `states` pairs.
            rankings.extend(map(list, zip(*[pairs] * states)))
            for index in refused:
                rankings[start + index] = None

        with _CollectorPaused():
            self._analyze_batch(texts, errors, lambda: collect)
        return rankings

    def _analyze_top(self, strings, top, errors):
        """The first ``top`` places of each string's ranking, for tarnwick.dask: their letters
        as one text and their confidences as one list, ``shown`` entries per string (fewer
        than ``top`` for a network of fewer states), and the positions of refused strings.
        Returns (letters, confidences, shown, refused)."""
        texts = _texts(strings)
        letters, values, refused = [], [], []
        shown = []

        def collect(start, count, batch, skipped):
            width = min(top, batch.states)
            shown[:] = [width]
            if numpy is not None:
                letters.append(batch.letter_rows[:count, :width].tobytes())
                values.extend(batch.value_rows[:count, :width].ravel().tolist())
            else:
                states = batch.states
                raw = batch.letters.raw
                for offset in range(0, count * states, states):
                    letters.append(raw[offset : offset + width])
                    values.extend(batch.values[offset : offset + width])
            refused.extend(start + index for index in skipped)

        self._analyze_batch(texts, errors, lambda: collect)
        return b"".join(letters).decode("latin-1"), values, (shown or [top])[0], refused

    def predict_proba(self, strings: Iterable[Text], errors: str = "raise") -> Union["numpy.ndarray", List[List[float]]]:
        """The confidence of every hypothesis state for each of many test-result strings.

        Returns one row per string and one column per state, in the order of
        :attr:`states` (sorted by name, like scikit-learn's ``classes_``): a numpy array of
        shape (strings, states) when numpy can be imported, else a list of lists. ``errors``
        is as for :meth:`analyze_many`; a skipped string's row is all NaN.

        The library reports each state by its first letter only, so the columns can be told
        apart only when no two states share a first letter: for a network where they do
        (say "Alpha" and "Apex") this raises ValueError; :meth:`analyze` and
        :meth:`analyze_many` still answer with the letters.
        """
        _check_errors(errors)
        texts = _texts(strings)
        table = []
        self._analyze_batch(texts, errors, lambda: self._proba_filler(len(texts), table))
        return table[0]

    def _proba_filler(self, strings, table):
        """The rows of predict_proba (appended to table) and what fills them chunk by chunk,
        for the network loaded now."""
        lookup, states = self._state_columns()
        width = len(states)
        if numpy is not None:
            rows = numpy.empty((strings, width))
            lookup = numpy.asarray(lookup, dtype=numpy.intp)

            every_column = numpy.arange(width)

            def fill(start, count, batch, refused):
                found = lookup[batch.letter_rows[:count]]
                # A refused string's place holds no ranking.
                found[refused] = every_column
                if (found < 0).any():
                    raise _states_changed()
                numpy.put_along_axis(rows[start : start + count], found, batch.value_rows[:count], axis=1)
                rows[[start + index for index in refused]] = math.nan

        else:
            rows = []

            def fill(start, count, batch, refused):
                states = batch.states
                letters = batch.letters.raw[: count * states]
                values = batch.values[: count * states]
                skipped = {index * states for index in refused}
                for offset in range(0, count * states, states):
                    if offset in skipped:
                        rows.append([math.nan] * width)
                        continue
                    row = [0.0] * width
                    for letter, value in zip(letters[offset : offset + states], values[offset : offset + states]):
                        if lookup[letter] < 0:
                            raise _states_changed()
                        row[lookup[letter]] = value
                    rows.append(row)

        table.append(rows)
        return fill

    def train(self, definition_file: Path, sample_file: Path, trained_file: Path) -> "Engine":
        """Trains from a definition and a sample file, writes the trained network file
        and loads it; returns the engine. Progress, warnings and a summary go where
        ``output`` says.
        """
        paths = (
            _path(definition_file, "definition_file"),
            _path(sample_file, "sample_file"),
            _path(trained_file, "trained_file"),
        )
        source = f"{os.fsdecode(paths[2])!r} (trained from {os.fsdecode(paths[0])!r})"
        return self._load("Train", paths, source, lambda: _read(paths[2]))

    def evaluate(self, test_file: Path, result_file: Path) -> Optional[float]:
        """Analyses every tests line of ``test_file`` and writes ``result_file`` with a
        verdict and the ranking after each one and the accuracy at the end.

        Returns the accuracy in percent, as the result file states it, or None for a
        test file without test cases.
        """
        self._evaluate(test_file, result_file)
        return _accuracy_of(result_file)

    def evaluate_report(self, test_file: Path, result_file: Path) -> EvaluationReport:
        """Evaluates ``test_file`` as :meth:`evaluate` does, then reads ``result_file`` back
        into a report: accuracy, confusion matrix, per-state precision, recall, F1 and
        support, their averages, and every case; ``str()`` of it prints them as a table.
        """
        self._evaluate(test_file, result_file)
        return read_result_file(result_file)

    def _evaluate(self, test_file, result_file):
        paths = (_path(test_file, "test_file"), _path(result_file, "result_file"))
        with self._lock:
            self._call("AnalyzeFile", *paths)

    def _load(self, function, arguments, source, definition):
        arguments = arguments if isinstance(arguments, tuple) else (arguments,)
        with self._lock:
            self._count = None
            self._columns = None
            try:
                self._call(function, *arguments)
            except TarnwickError:
                # Even a failed load changes the network: what it holds now is unknown.
                self._network = _Network(source, None, failed=True)
                raise
            try:
                declared = read_declarations(definition())
            except OSError:
                declared = None
            self._network = _Network(source, declared)
            self._count = len(declared.states) if declared else None
        return self

    def _call(self, function, *arguments):
        """Calls a library function with the engine's handle, the standard streams caught."""
        handle = self._open_handle()
        with Capture(self._resolved_output()) as capture:
            if getattr(self._lib, function)(handle, *arguments) != 0:
                raise TarnwickError(function, _message(capture.errors()) or None)

    def _resolved_output(self):
        if self._output is None:
            return "inherit" if stdout_is_descriptor_1() else "forward"
        return self._output

    def _analyze_one(self, text):
        handle = self._open_handle()
        while True:
            room = self._count or _MOST_STATES
            if self._values is None or len(self._values) != room:
                self._letters = ctypes.create_string_buffer(room)
                self._values = (ctypes.c_double * room)()
            self._room.value = room
            status, written = call_with_errors(self._rank, handle, text, self._letters, self._values, self._room_place)
            if status == 0:
                break
            if written or room == _MOST_STATES:
                raise TarnwickError("Analyze", _message(written) or _too_many_states(), results=_shown(text))
            # A silent refusal: the network has more states than its definition told.
            self._forget_declarations()
        count = self._room.value
        if count != self._count:
            if self._count is not None:
                self._forget_declarations()
            self._count = count
        found = self._letters.raw[:count].decode("latin-1")
        return list(zip(found, self._values[:count]))

    def _analyze_batch(self, texts, errors, prepare):
        """Analyses texts a chunk at a time into the engine's batch buffers. prepare() is
        called under the engine's lock and returns deliver, which is called after each chunk
        as deliver(start, count, buffers, refused positions in the chunk)."""
        with self._lock:
            handle = self._open_handle().value
            deliver = prepare()
            if self._count is None and texts:
                # Only an analysis tells the size of a network whose load failed half way.
                self._analyze_one(texts[0])
            if not texts:
                return
            batch = self._batch_buffers()
            states = batch.states
            letters, values, counts = batch.addresses
            rank = self._rank
            skipped = []
            with Capture("inherit") as capture:
                for start in range(0, len(texts), _CHUNK):
                    chunk = texts[start : start + _CHUNK]
                    count = len(chunk)
                    ctypes.memmove(batch.counts, batch.full, count * ctypes.sizeof(ctypes.c_int))
                    refused = []
                    places = zip(
                        chunk,
                        range(letters, letters + count * states, states),
                        range(values, values + count * states * 8, states * 8),
                        range(counts, counts + count * 4, 4),
                    )
                    for text, letter_place, value_place, count_place in places:
                        if rank(handle, text, letter_place, value_place, count_place):
                            index = (count_place - counts) // 4
                            skipped.append(self._refused(capture.errors(), text, start + index, errors))
                            refused.append(index)
                    if batch.counts[:count].count(states) != count:
                        raise _states_changed()
                    deliver(start, count, batch, refused)
        # Logged once standard error is itself again: a handler writing to it while it
        # was caught would put the warning into the next refusal's message.
        for error in skipped:
            _log.warning("%s", error)

    def _refused(self, written, text, index, errors):
        if not written:
            # A silent refusal: the network has more states than its definition told.
            self._forget_declarations()
            raise _states_changed()
        error = TarnwickError("Analyze", _message(written), results=_shown(text), index=index)
        if errors == "raise":
            raise error
        return error

    def _batch_buffers(self):
        if self._batch is None or self._batch.states != self._count:
            self._batch = _Batch(self._count)
        return self._batch

    def _state_columns(self):
        """For each letter (byte value), its column among the sorted states or -1; and the
        sorted states."""
        states = self.states
        if states is None:
            raise ValueError(
                "the engine does not know the network's states: no network is loaded, or its last load failed"
            )
        if self._columns is None:
            lookup = [-1] * 256
            owners = {}
            for column, state in enumerate(states):
                letter = state.encode("utf-8", "surrogateescape")[:1] or b"\0"
                owners.setdefault(letter[0], []).append(state)
                lookup[letter[0]] = column
            shared = [names for names in owners.values() if len(names) > 1]
            if shared:
                pairs = "; ".join(", ".join(repr(name) for name in names) for names in shared)
                raise ValueError(
                    f"states that share a first letter cannot be told apart in the library's ranking: {pairs}"
                )
            self._columns = (lookup, states)
        return self._columns

    def _forget_declarations(self):
        if self._network is not None:
            self._network.declared = None
        self._columns = None
        self._count = None

    def _open_handle(self):
        if self._handle is None:
            raise ValueError("the engine is closed")
        return self._handle


def _shown(text):
    return text.decode("utf-8", "replace")


def _too_many_states():
    return f"no message; the network may have more than {_MOST_STATES} hypothesis states"


def _states_changed():
    return TarnwickError(
        "Analyze", "the network's hypothesis states differ from those its definition declared; load it again"
    )


def _read(path):
    with open(path, "rb") as file:
        return file.read()


def _accuracy_of(result_file):
    with open(result_file, "rb") as result:
        lines = [line for line in result.read().splitlines() if line.startswith(_ACCURACY)]
    figure = lines[-1][len(_ACCURACY) :].split()[0] if lines else b""
    try:
        return float(figure)
    except ValueError:
        return None
