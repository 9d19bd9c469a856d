"""The engine: one library engine behind a Python object."""

import ctypes
import logging
import re
import os
import threading
import weakref
from typing import TYPE_CHECKING, Callable, Dict, Iterable, List, Optional, Tuple, Union

from tarnwick import _arguments as arguments
from tarnwick import _batch
from tarnwick._batch import CollectorPaused as _CollectorPaused
from tarnwick._capture import Capture, Routed, call_with_errors, failure, stdout_is_descriptor_1
from tarnwick._definition import Declarations, read_declarations
from tarnwick._hints import hint_for
from tarnwick._native import TarnwickError, batch_ranker, library, ranker
from tarnwick._native import ranker_at as _rank_at
from tarnwick._outputs import Output as _Output
from tarnwick._outputs import refuse_inputs
from tarnwick._report import EvaluationReport, accuracy_of, parse_result_file

if TYPE_CHECKING:
    import numpy

Text = Union[str, bytes]
Path = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
Ranking = List[Tuple[str, float]]
Output = Union[None, str, Callable[[str], object]]

# The library refuses a ranking that does not fit the caller's arrays with -1 and no
# message, exactly as it returns a real failure. Where the engine cannot know the number of
# states (after a load that failed half way), the first analysis offers this much room.
_MOST_STATES = 1 << 16

_log = logging.getLogger("tarnwick")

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


class _Network:
    """What the engine knows of its network: where it came from, the file it was loaded
    from (None for a text) and what it declares."""

    def __init__(self, source: str, declared: Optional[Declarations], failed: bool = False, path: Optional[bytes] = None):
        self.source = source
        self.declared = declared
        self.failed = failed
        self.path = path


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
        self._room = ctypes.c_int(0)
        self._room_at = ctypes.addressof(self._room)
        # One analysis's room: (states, letters, confidences, and their addresses).
        self._single = None
        # The bytes seen at each place of the strings the library answered since the network
        # was loaded (a set a place), and the pattern that matches the strings made of them.
        self._seen = None
        self._known = None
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
        encoded = arguments.path(path, "path")

        def load(routed):
            self._call(routed, "InitializeThruFile", encoded)
            return _read(encoded)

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
        if results.__class__ is str:
            text = results.encode("utf-8")
            if b"\0" in text:
                text = _text(results, "results")  # refuses it
        else:
            text = _text(results, "results")
        with self._lock:
            ranking = self._analyze_one(text)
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
            self._analyze_batch(texts, errors, lambda: _batch.rankings_into(rankings))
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
            lookup, states = self._state_columns()
            rows, deliver = _batch.probability_rows(len(texts), lookup, len(states))
            table.append(rows)
            return deliver

        self._analyze_batch(texts, errors, prepare)
        return table[0]

    def train(self, definition_file: Path, sample_file: Path, trained_file: Path) -> "Engine":
        """Trains from a definition and a sample file, writes the trained network file
        and loads it; returns the engine. Progress, warnings and a summary go where
        ``output`` says. The trained file replaces the file at ``trained_file`` only when
        the training succeeded.
        """
        paths = (
            arguments.path(definition_file, "definition_file"),
            arguments.path(sample_file, "sample_file"),
            arguments.path(trained_file, "trained_file"),
        )
        definition, samples, trained = paths
        source = f"{os.fsdecode(trained)!r} (trained from {os.fsdecode(definition)!r})"

        def load(routed):
            refuse_inputs("Train", trained, (definition, samples))
            with _Output(trained, "Train") as output:
                self._call(routed, "Train", definition, samples, output.path, output=output)
                # The trained file is the definition that the engine loaded last.
                return output.finish()

        return self._load(source, load, trained)

    def evaluate(self, test_file: Path, result_file: Optional[Path] = None) -> Optional[float]:
        """Analyses every tests line of ``test_file`` and writes ``result_file`` with a
        verdict and the ranking after each one and the accuracy at the end (None: no
        result file is kept).

        Returns the accuracy in percent, as the result file states it, or None for a
        test file without test cases. The result file replaces the file at
        ``result_file`` only when the evaluation succeeded; it may not be the test file
        nor the file the network was loaded from.
        """
        return accuracy_of(self._evaluate(test_file, result_file))

    def evaluate_report(self, test_file: Path, result_file: Optional[Path] = None) -> EvaluationReport:
        """Evaluates ``test_file`` as :meth:`evaluate` does, then reads what it wrote into
        the result file into a report: accuracy, confusion matrix, per-state precision,
        recall, F1 and support, their averages, and every case; ``str()`` of it prints them
        as a table.
        """
        return EvaluationReport(parse_result_file(self._evaluate(test_file, result_file)))

    def _evaluate(self, test_file, result_file):
        """Runs AnalyzeFile; returns what it wrote into the result file."""
        tests = arguments.path(test_file, "test_file")
        result = None if result_file is None else arguments.path(result_file, "result_file")
        with Routed() as routed, self._lock:
            self._open_handle()
            network = self._network
            refuse_inputs("AnalyzeFile", result, (tests, network.path if network else None))
            with _Output(result, "AnalyzeFile") as output:
                self._call(routed, "AnalyzeFile", tests, output.path, output=output)
                return output.finish()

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
                self._network = _Network(source, None, failed=True)
                raise
            declared = read_declarations(text) if text is not None else None
            self._network = _Network(source, declared, path=os.path.abspath(path) if path is not None else None)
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

    def _analyze_one(self, text):
        """The ranking of one string, or what the library wrote when it refused it."""
        handle = self._open_handle().value
        while True:
            room = self._count or _MOST_STATES
            single = self._single
            if single is None or single[0] != room:
                # The library is handed plain addresses: converting ctypes objects on every
                # call cost a fifth of a single analysis.
                letters = ctypes.create_string_buffer(room)
                values = (ctypes.c_double * room)()
                single = self._single = (room, letters, values, ctypes.addressof(letters), ctypes.addressof(values))
            letters, values, letters_at, values_at = single[1:]
            self._room.value = room
            known = self._known
            if known is not None and known.fullmatch(text):
                # The library refuses a string only for its length, a byte that is not a
                # state of its test or a probability missing for one (each needed for every
                # hypothesis state), and a string of the length and bytes of strings it
                # answered since the network was loaded has none of those: the call needs no
                # capture of descriptor 2, whose four system calls cost more than it.
                if self._rank(handle, text, letters_at, values_at, self._room_at) == 0:
                    break
                # Refused all the same (out of memory): asked again, caught, for the message.
                self._forget_known()
                continue
            status, written = call_with_errors(self._rank, handle, text, letters_at, values_at, self._room_at)
            if status == 0:
                self._learn(text)
                break
            if written:
                return written
            if room == _MOST_STATES:
                raise TarnwickError("Analyze", _too_many_states(), results=arguments.shown(text))
            # A silent refusal: the network has more states than its definition told.
            self._forget_declarations()
        count = self._room.value
        if count != self._count:
            if self._count is not None:
                self._forget_declarations()
            self._count = count
        return list(zip(letters.raw[:count].decode("latin-1"), values[:count]))

    def _analyze_batch(self, texts, errors, prepare, rank=None, text_of=None):
        """Analyses texts a chunk at a time into the engine's batch buffers. prepare() is
        called under the engine's lock and returns deliver, which is called after each chunk
        as deliver(start, count, buffers, refused positions in the chunk). With ``rank`` the
        texts are what it takes (addresses), and text_of(position) gives each one's bytes."""
        skipped = []
        with self._lock:
            handle = self._open_handle().value
            deliver = prepare()
            if not texts:
                return
            if text_of is None:
                states = self._count or self._count_states(texts)
            else:
                states = self._count or self._count_states(map(text_of, range(len(texts))))

            def refuse(written, text, index):
                if text_of is not None:
                    text = text_of(index)
                if not written:
                    # A silent refusal: the network has more states than its definition told.
                    self._forget_declarations()
                    raise _batch.states_changed()
                error = self._refusal(written, text, index)
                if errors == "raise":
                    raise error
                skipped.append(error)

            buffers = self._batch_buffers(states)
            if rank is None:
                rank, handle, places = self._rank_many, ctypes.c_void_p.from_param(handle), buffers.references
            else:
                places = buffers.addresses
            _batch.analyze_chunks(rank, handle, texts, places, buffers, refuse, deliver)
        # Logged once standard error is itself again: a handler writing to it while it
        # was caught would put the warning into the next refusal's message.
        for error in skipped:
            _log.warning("%s", error)

    def _count_states(self, texts):
        """The number of states, told by the first string the library ranks. When it
        refuses every one, any room will do: the batch refuses them all again."""
        for text in texts:
            if self._analyze_one(text).__class__ is not bytes:
                return self._count
        return 1

    def _refusal(self, written, text, index=None):
        return failure("Analyze", written, results=arguments.shown(text), index=index, hint=self._hint("Analyze", written))

    def _hint(self, function, written):
        network = self._network
        return hint_for(function, written, network.declared if network is not None else None)

    def _batch_buffers(self, states):
        if self._buffers is None or not self._buffers.fits(states):
            self._buffers = _batch.Buffers(states)
        return self._buffers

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

    def _learn(self, text):
        """Remembers the bytes of a string the library answered, at their places."""
        if b"." in text:
            return  # the dots are passed over: the places are not the tests'
        seen = self._seen
        if seen is None or len(seen) != len(text):
            if seen is not None:
                return  # answered at another length: the network is not what it was
            seen = self._seen = [set() for _ in text]
        new = False
        for place, byte in zip(seen, text):
            if byte not in place:
                place.add(byte)
                new = True
        if new:
            self._known = re.compile(b"".join(b"[" + b"".join(b"\\x%02x" % byte for byte in sorted(place)) + b"]" for place in seen))

    def _forget_known(self):
        self._seen = None
        self._known = None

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


# The rankings as columns, for the package's callers that rank many strings and keep only
# their first places (tarnwick.dask): no list or tuple is made for each string.


def top_places(engine: Engine, strings: Iterable[Text], top: int, errors: str) -> Tuple[str, List[float], int, List[int]]:
    """The first ``top`` places of each string's ranking by ``engine``: their letters as one
    text and their confidences as one list, ``shown`` entries per string (fewer than ``top``
    for a network of fewer states), and the positions of the strings refused (``errors`` as
    for :meth:`Engine.analyze_many`). Returns (letters, confidences, shown, refused)."""
    texts = arguments.texts(strings)
    letters, values, shown, refused = [], [], [], []
    engine._analyze_batch(texts, errors, lambda: _batch.top_places_into(top, letters, values, shown, refused))
    return b"".join(letters).decode("latin-1"), values, (shown or [top])[0], refused


def top_rows(engine: Engine, joined: _batch.Joined, top: int, errors: str) -> Tuple["numpy.ndarray", "numpy.ndarray", List[int]]:
    """The first ``top`` places of each string of ``joined`` ranked by ``engine``: their
    letters (bytes) and confidences as numpy arrays of shape (strings, places shown), and
    the positions of the strings refused (``errors`` as for :meth:`Engine.analyze_many`).
    Returns (letters, confidences, refused)."""
    rows, refused = [], []
    engine._analyze_batch(
        joined.addresses,
        errors,
        lambda: _batch.top_rows_into(top, len(joined), rows, refused),
        rank=_rank_at(),
        text_of=joined.text,
    )
    if not rows:
        return _batch.numpy.empty((len(joined), 0), _batch.numpy.uint8), _batch.numpy.empty((len(joined), 0)), refused
    return rows[0], rows[1], refused


def letter_states(engine: Engine) -> Dict[str, str]:
    """Each letter of ``engine``'s rankings with the name of its state, as a result file
    writes a ranking. Raises ValueError when no network is loaded or two states share a
    first letter."""
    lookup, states = engine._state_columns()
    return {chr(letter): states[column] for letter, column in enumerate(lookup) if column >= 0}


def _too_many_states():
    return f"no message; the network may have more than {_MOST_STATES} hypothesis states"


def _read(path):
    try:
        with open(path, "rb") as file:
            return file.read()
    except OSError:
        return None
