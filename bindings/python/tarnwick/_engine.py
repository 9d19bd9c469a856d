"""The engine: one library engine behind a Python object."""

import ctypes
import os
import threading
import weakref
from typing import TYPE_CHECKING, Callable, Iterable, List, Optional, Tuple, Union

from tarnwick import _arguments as arguments
from tarnwick import _batch
from tarnwick._batch import CollectorPaused as _CollectorPaused
from tarnwick._capture import Capture, Routed, failure, stdout_is_descriptor_1
from tarnwick._definition import read_declarations
from tarnwick._hints import hint_for
from tarnwick._native import TarnwickError, batch_ranker, library, ranker
from tarnwick._network import Network, described, evaluated, read_file, trained
from tarnwick._rankings import analyze_batch, state_columns
from tarnwick._report import EvaluationReport, accuracy_of, parse_result_file
from tarnwick._single import Answered, rank_caught

if TYPE_CHECKING:
    import numpy

Text = Union[str, bytes]
Path = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
Ranking = List[Tuple[str, float]]
Output = Union[None, str, Callable[[str], object]]

# Looked up once: analyze is called once per string.
_text = arguments.text

# Every engine of the process, so that a forked child can free their locks.
_engines = weakref.WeakSet()


def _after_fork_in_child():
    # A thread that was inside a call holds its engine's lock, and that thread is not in
    # the child: the lock would never be released.
    for engine in list(_engines):
        engine._lock = threading.Lock()


os.register_at_fork(after_in_child=_after_fork_in_child)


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
    forwards otherwise (in a notebook, or under a redirection). A callable is called once
    the call is over and the engine free again, so it may use the engine itself.

    The trained file and the result file are written whole or not at all: the library
    writes a temporary file beside the target (or, for a pipe, a FIFO, a device or a
    standard stream, in the temporary folder), which replaces the target only when the
    call succeeded; after a failure or an interrupt the previous file is as it was.

    Every failure of the library raises :class:`TarnwickError` with the library's own
    message; nothing of it appears on standard error. What a successful call writes to
    standard error is passed on to it. The capture works on the process's descriptors, so
    what other threads write to them during a call goes the same way (into a failure's
    message, or where ``output`` sends the library's output).

    Use it as a context manager, or call ``close()``; an engine that is garbage collected is
    closed as well. An engine serves one call at a time: calls from several threads on the
    same engine wait for each other, and since the standard streams belong to the whole
    process, library calls of separate engines in one process take turns too (use
    processes, e.g. ``tarnwick.dask``, to analyse in parallel). A child forked while
    another thread was inside a call finds the engine free.
    """

    def __init__(self, output: Output = None):
        arguments.check_output(output)
        self._lib = library()
        self._rank = ranker()
        self._rank_many = batch_ranker()
        self._lock = threading.Lock()
        self._output = output
        self._network = None
        # The number of states of the loaded network, as far as the engine knows it.
        self._count = None
        # One analysis's room, the bytes the library answered at each place since the
        # network was loaded, and the short road they open (see _single).
        self._room = None
        self._answered = Answered()
        self._short = None
        self._buffers = None
        self._columns = None
        handle = ctypes.c_void_p()
        if self._lib.CreateBayesianEngine(ctypes.byref(handle)) != 0:
            raise TarnwickError("CreateBayesianEngine")
        if not handle.value:
            raise MemoryError("no memory for a Tarnwick engine")
        self._handle = handle
        _engines.add(self)

    def __enter__(self) -> "Engine":
        return self

    def __exit__(self, *exc_info) -> None:
        self.close()

    def __del__(self):
        # A half-built engine (the library failed to load) has nothing to destroy.
        if getattr(self, "_handle", None) is not None:
            self.close()

    def __repr__(self) -> str:
        return described(self)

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
            self._short = None
            if self._lib.DestroyBayesianEngine(ctypes.byref(handle)) != 0:
                raise TarnwickError("DestroyBayesianEngine")

    def load_file(self, path: Path) -> "Engine":
        """Loads the network definition file at ``path``; returns the engine."""
        encoded = arguments.path(path, "path")

        def load(routed):
            self._call(routed, "InitializeThruFile", encoded)
            return read_file(encoded)

        return self._load(repr(os.fsdecode(encoded)), load, encoded)

    def load_text(self, definition: Text) -> "Engine":
        """Loads a network definition given as text (str or bytes); returns the engine."""
        encoded = arguments.text(definition, "definition")

        def load(routed):
            self._call(routed, "InitializeThruParam", encoded)
            return encoded

        return self._load("definition text", load)

    def analyze(self, results: Text) -> Ranking:
        """Ranks the hypothesis states for one test-result string.

        ``results`` has one character per test of the network, "-" for a test not
        observed ("." is ignored). Returns a list of (letter, confidence) pairs by
        decreasing confidence, ties in the definition's order; the letter is the first byte
        of the state's name, decoded as Latin-1 so that every byte maps to one character.
        """
        text = results.encode("utf-8") if results.__class__ is str else _text(results, "results")
        with self._lock:
            road = self._short
            if road is not None and len(text) == road.length and (not text.strip(road.common) or (road.match is not None and road.match(text))):
                # Made of bytes the library answered at each place (never a zero byte): it
                # cannot refuse the string, and the call needs no capture of descriptor 2,
                # whose system calls cost more than the call. A ranking writes its number
                # of states back into the count, which so needs no reset.
                if road.rank(road.handle, text, road.letters, road.values, road.count_ref) == 0 and road.count.value == road.states:
                    return list(zip(road.letter_bytes.decode("latin-1"), road.confidences.tolist()))
                # Refused all the same (out of memory), or ranked otherwise: asked again, caught.
                self._forget_known()
            if b"\0" in text:
                _text(results, "results")  # refuses it
            ranking = rank_caught(self, text)
            if ranking.__class__ is bytes:
                raise self._refusal(ranking, text)
            return ranking

    def analyze_many(self, strings: Iterable[Text], errors: str = "raise") -> List[Optional[Ranking]]:
        """Ranks the hypothesis states for each of many test-result strings, in one call.

        ``strings`` is a list or other iterable of strings (a single string is refused with
        TypeError). Returns one ranking per string, each as :meth:`analyze` gives it. A
        string that the library refuses raises :class:`TarnwickError` (with its position in
        ``index``) when ``errors`` is "raise"; with "skip" its ranking is None and the
        library's message is logged as a warning on the "tarnwick" logger.
        """
        arguments.check_errors(errors)
        texts = arguments.texts(strings)
        rankings = []
        with _CollectorPaused():
            analyze_batch(self, texts, errors, lambda: _batch.rankings_into(rankings))
        return rankings

    def predict_proba(self, strings: Iterable[Text], errors: str = "raise") -> Union["numpy.ndarray", List[List[float]]]:
        """The confidence of every hypothesis state for each of many test-result strings.

        Returns one row per string and one column per state, in the order of
        :attr:`states` (sorted by name, like scikit-learn's ``classes_``): a numpy array of
        shape (strings, states) when numpy can be imported, else a list of lists.
        ``strings`` and ``errors`` are as for :meth:`analyze_many`; a skipped string's row is
        all NaN.

        The library reports each state by its first letter only, so the columns can be told
        apart only when no two states share a first letter: for a network where they do
        (say "Alpha" and "Apex") this raises ValueError; :meth:`analyze` and
        :meth:`analyze_many` still answer with the letters.
        """
        arguments.check_errors(errors)
        texts = arguments.texts(strings)
        table = []

        def prepare():
            lookup, states = state_columns(self)
            rows, deliver = _batch.probability_rows(len(texts), lookup, len(states))
            table.append(rows)
            return deliver

        analyze_batch(self, texts, errors, prepare)
        return table[0]

    def train(self, definition_file: Path, sample_file: Path, trained_file: Path) -> "Engine":
        """Trains from a definition and a sample file, writes the trained network file
        and loads it; returns the engine. Progress, warnings and a summary go where
        ``output`` says. The trained file replaces the file at ``trained_file`` only when
        the training succeeded.
        """
        return trained(self, definition_file, sample_file, trained_file)

    def evaluate(self, test_file: Path, result_file: Optional[Path] = None) -> Optional[float]:
        """Analyses every tests line of ``test_file`` and writes ``result_file`` with a
        verdict and the ranking after each one and the accuracy at the end (None: no
        result file is kept).

        Returns the accuracy in percent, as the result file states it, or None for a
        test file without test cases. The result file replaces the file at
        ``result_file`` only when the evaluation succeeded; it may not be the test file
        nor the file the network was loaded from.
        """
        return accuracy_of(evaluated(self, test_file, result_file))

    def evaluate_report(self, test_file: Path, result_file: Optional[Path] = None) -> EvaluationReport:
        """Evaluates ``test_file`` as :meth:`evaluate` does, then reads what it wrote into
        the result file into a report: accuracy, confusion matrix, per-state precision,
        recall, F1 and support, their averages, and every case; ``str()`` of it prints them
        as a table.
        """
        return EvaluationReport(parse_result_file(evaluated(self, test_file, result_file)))

    def _load(self, source, load, path=None):
        """Loads a network: load(routed) calls the library and returns the definition text
        that it loaded, or None when that cannot be read; path is the file it came from."""
        with Routed() as routed, self._lock:
            self._open_handle()
            self._count = None
            self._columns = None
            self._forget_known()
            try:
                text = load(routed)
            except TarnwickError:
                # Even a failed load changes the network: what it holds now is unknown.
                self._network = Network(source, None, failed=True)
                raise
            declared = read_declarations(text) if text is not None else None
            self._network = Network(source, declared, path=os.path.abspath(path) if path is not None else None)
            self._count = len(declared.states) if declared else None
        return self

    def _call(self, routed, function, *arguments_, output=None):
        """Calls a library function with the engine's handle, the standard streams caught;
        what it wrote to standard output goes into ``routed``."""
        handle = self._open_handle()
        mode = self._resolved_output()
        capture = Capture(mode)
        try:
            with capture:
                status = getattr(self._lib, function)(handle, *arguments_)
                capture.check(status, function, output.message if output is not None else None, self._hint)
        finally:
            routed.add(capture.written, mode)

    def _resolved_output(self):
        if self._output is None:
            return "inherit" if stdout_is_descriptor_1() else "forward"
        return self._output

    def _refusal(self, written, text, index=None):
        return failure("Analyze", written, results=arguments.shown(text), index=index, hint=self._hint("Analyze", written))

    def _hint(self, function, written):
        network = self._network
        return hint_for(function, written, network.declared if network is not None else None)

    def _forget_known(self):
        self._answered = Answered()
        self._short = None

    def _forget_declarations(self):
        self._forget_known()
        if self._network is not None:
            self._network.declared = None
        self._columns = None
        self._count = None

    def _open_handle(self):
        if self._handle is None:
            raise ValueError("the engine is closed")
        return self._handle

