"""The tarnwick command-line tool, run as a user runs it: arguments, standard input, both
output streams and the exit status."""

import json
import os
import pathlib
import pty
import re
import signal
import subprocess
import sys
import tempfile
import threading
import unittest
from fractions import Fraction

TOOL = os.environ["TARNWICK_TOOL"]
VERSION = os.environ["TARNWICK_VERSION"]
FIXTURES = pathlib.Path(__file__).resolve().parent / "fixtures"
EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"
KINDS = str(FIXTURES / "kinds.def")
PLAIN = str(FIXTURES / "plain.def")
PLAIN_SAMPLES = str(FIXTURES / "plain.samples")
KINDS_TESTS = str(FIXTURES / "kinds.tests")

# A run that hangs fails within this many seconds instead of stalling the suite.
TIMEOUT = 30

# What the library writes to standard error when an analysis gets a string of the wrong length.
LENGTH = "Expected 2 test results but got %d. Test results:\n%s\n"
NO_SPACE = "tarnwick: cannot write to standard output: No space left on device\n"


def run(*args, stdin="", **options):
    """Runs the tool; returns (status, standard output, standard error)."""
    done = subprocess.run(
        [TOOL, *args], input=stdin.encode(), capture_output=True, timeout=TIMEOUT, check=False,
        **options,
    )
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def run_to(stdout, *args, stdin=""):
    """Runs the tool with standard output on the given file; returns (status, standard error)."""
    with open(stdout, "wb") as out:
        done = subprocess.run(
            [TOOL, *args], input=stdin.encode(), stdout=out, stderr=subprocess.PIPE,
            timeout=TIMEOUT, check=False,
        )
    return done.returncode, done.stderr.decode()


def run_on_terminal(*args):
    """Runs the tool with standard output on a terminal; returns (status, what it showed)."""
    try:
        ours, theirs = pty.openpty()
    except OSError as error:
        raise unittest.SkipTest("no terminal to be had: %s" % error)
    with subprocess.Popen([TOOL, *args], stdout=theirs, stderr=subprocess.DEVNULL,
                          stdin=subprocess.DEVNULL) as process:
        os.close(theirs)
        shown = b""
        while True:
            try:
                piece = os.read(ours, 65536)
            except OSError:
                break
            if not piece:
                break
            shown += piece
        status = process.wait(timeout=TIMEOUT)
    os.close(ours)
    # The terminal turns each line feed into a carriage return and a line feed.
    return status, shown.decode().replace("\r\n", "\n")


def progress(backspaces, lines, total):
    """The library's progress display for lines 1 to lines of a file of total line feeds."""
    return "".join(
        "\b" * backspaces + "Line: %d / %d" % (line, total) for line in range(1, lines + 1)
    )


def without_progress(text):
    """The library's output as the tool keeps it off a terminal: each run of progress displays
    and the line end that closes it are dropped."""
    return re.sub(r"(?:\x08+Line: \d+ / \d+)+\n?", "", text)


def ranking_line(results, *ranking):
    return "\t".join([results, *ranking]) + "\n"


TRAINING_SUMMARY = (
    "WARNING: found 0 count for state: T1=y|H=B\n"
    "WARNING: found 0 count for state: T1=n|H=A\n"
    "End of training.\nNumber of sample lists processed: 1\nTotal sample count: 5\n"
)


class WorkFolder(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = pathlib.Path(folder.name)

    def path(self, name):
        return str(self.folder / name)

    def write(self, name, text):
        (self.folder / name).write_text(text)
        return self.path(name)

    def read(self, name):
        return (self.folder / name).read_text()

    def fifo(self, name):
        path = self.path(name)
        os.mkfifo(path)
        return path

    def feed_fifo(self, path, data):
        """Writes data into the FIFO from a thread, as a shell's process substitution does."""

        def writer():
            try:
                with open(path, "wb") as fifo:
                    fifo.write(data.encode())
            except BrokenPipeError:
                pass

        def release():
            # A writer still waiting for a reader (the run never opened the FIFO) gets one.
            if thread.is_alive():
                reader = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
                thread.join(TIMEOUT)
                os.close(reader)

        thread = threading.Thread(target=writer, daemon=True)
        thread.start()
        self.addCleanup(release)

    def drain_fifo(self, path):
        """Reads the FIFO from a thread; returns a function that gives what was read."""
        read = []

        def reader():
            with open(path, "rb") as fifo:
                read.append(fifo.read())

        thread = threading.Thread(target=reader, daemon=True)
        thread.start()

        def result():
            thread.join(TIMEOUT)
            return read[0].decode() if read else None

        return result


class UsageTest(unittest.TestCase):
    def test_version(self):
        self.assertEqual((0, "tarnwick %s\n" % VERSION, ""), run("--version"))

    def test_help_of_the_tool_and_every_command(self):
        cases = [
            ([], "Usage: tarnwick [OPTIONS] SUBCOMMAND",
             ["train", "analyze", "evaluate", "crossval", "features"]),
            (["train"], "Usage: tarnwick train [OPTIONS] DEFINITION SAMPLES TRAINED",
             ["--quiet", "--progress"]),
            (["analyze"], "Usage: tarnwick analyze [OPTIONS] NETWORK [RESULTS...]",
             ["--top N", "--keyed", "--format", "--skip-errors", "--quiet", "--progress"]),
            (["evaluate"], "Usage: tarnwick evaluate [OPTIONS] NETWORK TESTS RESULT",
             ["--format", "--quiet"]),
            (["crossval"], "Usage: tarnwick crossval [OPTIONS] DEFINITION SAMPLES",
             ["--folds K", "--seed N", "--format", "--quiet"]),
            (["features"], "Usage: tarnwick features [OPTIONS] NETWORK", ["--format"]),
        ]
        for command, usage, mentioned in cases:
            for flag in ["--help", "-h"]:
                with self.subTest(command=command, flag=flag):
                    status, out, err = run(*command, flag)
                    self.assertEqual((0, ""), (status, err))
                    self.assertIn(usage + "\n", out)
                    for text in mentioned:
                        self.assertIn(text, out)

    def test_wrong_usage_is_one_line_that_names_the_offender_with_status_2(self):
        # (arguments, the command the hint names, the message between "tarnwick: " and the hint)
        dash_hint = "put -- before the test-result strings when one begins with -; "
        cases = [
            ([], "tarnwick",
             "a command is required: train, analyze, evaluate, crossval or features"),
            (["classify", "x"], "tarnwick", "unknown command: classify"),
            (["--frobnicate"], "tarnwick", "unknown option: --frobnicate"),
            (["--bogus", "analyze", KINDS, "yy"], "tarnwick", "unknown option: --bogus"),
            (["--top", "3", "analyze", KINDS, "yy"], "tarnwick analyze",
             "--top is an option of analyze and goes after the command name: "
             "tarnwick analyze --top ..."),
            (["--folds=3", "crossval", "d", "s"], "tarnwick crossval",
             "--folds is an option of crossval and goes after the command name: "
             "tarnwick crossval --folds ..."),
            (["train"], "tarnwick train", "DEFINITION is required"),
            (["train", "d", "s"], "tarnwick train", "TRAINED is required"),
            (["train", "d", "s", "t", "extra"], "tarnwick train", "unexpected argument: extra"),
            (["train", "d", "s", "t", "--", "-x"], "tarnwick train", "unexpected argument: -x"),
            (["train", "--frobnicate", "d", "s", "t"], "tarnwick train",
             "unknown option: --frobnicate"),
            (["train", "-", "-", "t"], "tarnwick train",
             "DEFINITION and SAMPLES cannot both be - (standard input)"),
            (["train", "-q", "--progress", "d", "s", "t"], "tarnwick train",
             "--quiet excludes --progress"),
            (["analyze"], "tarnwick analyze", "NETWORK is required"),
            (["analyze", KINDS, "--top"], "tarnwick analyze", "--top: 1 required N missing"),
            (["analyze", KINDS, "--top", "0", "yy"], "tarnwick analyze",
             "--top: N must be a whole number of at least 1, not 0"),
            (["analyze", KINDS, "--top", "two", "yy"], "tarnwick analyze",
             "--top: N must be a whole number of at least 1, not two"),
            (["analyze", KINDS, "--top", "2.5", "yy"], "tarnwick analyze",
             "--top: N must be a whole number of at least 1, not 2.5"),
            (["analyze", KINDS, "--bogus"], "tarnwick analyze", "unknown option: --bogus"),
            (["analyze", KINDS, "-y"], "tarnwick analyze", "unknown option: -y (" + dash_hint),
            (["analyze", KINDS, "yy", "-yn"], "tarnwick analyze",
             "unknown option: -yn (" + dash_hint),
            (["analyze", KINDS, "--format", "xml", "yy"], "tarnwick analyze",
             "--format: xml not in {tsv,csv,json}"),
            (["analyze", "-"], "tarnwick analyze",
             "NETWORK is - (standard input), so the test-result strings must be arguments"),
            (["evaluate", "n", "t"], "tarnwick evaluate", "RESULT is required"),
            (["evaluate", "-", "-", "r"], "tarnwick evaluate",
             "NETWORK and TESTS cannot both be - (standard input)"),
            (["evaluate", "--format", "tsv", "n", "t", "r"], "tarnwick evaluate",
             "--format: tsv not in {text,json}"),
            (["crossval", "d"], "tarnwick crossval", "SAMPLES is required"),
            (["crossval", "--folds", "1", "d", "s"], "tarnwick crossval",
             "--folds: K must be a whole number of at least 2, not 1"),
            (["crossval", "-", "-"], "tarnwick crossval",
             "DEFINITION and SAMPLES cannot both be - (standard input)"),
            (["features"], "tarnwick features", "NETWORK is required"),
        ]
        for args, command, message in cases:
            with self.subTest(args=args):
                status, out, err = run(*args)
                self.assertEqual((2, ""), (status, out))
                self.assertTrue(err.startswith("tarnwick: " + message), err)
                self.assertTrue(err.endswith("see '%s --help')\n" % command), err)
                self.assertEqual(1, err.count("\n"), err)

    def test_the_dash_hint_is_only_for_test_result_strings(self):
        for args in [["train", "-y", "d", "s", "t"], ["analyze", KINDS, "--bogus"],
                     ["analyze", KINDS, "--yn"]]:
            with self.subTest(args=args):
                status, _, err = run(*args)
                self.assertEqual(2, status)
                self.assertNotIn("put --", err)

    def test_options_of_every_command_may_stand_before_it(self):
        for args in [["--quiet", "analyze", KINDS, "yy"], ["-q", "analyze", KINDS, "yy"],
                     ["--progress", "analyze", KINDS, "yy"]]:
            with self.subTest(args=args):
                self.assertEqual((0, ranking_line("yy", "A", "0.638298", "C", "0.255319",
                                                  "B", "0.106383"), ""), run(*args))


class AnalyzeTest(WorkFolder):
    # Posteriors of the fixture network, worked out by hand from its probabilities.
    RANKINGS = {
        "yn": ("A", "0.949868", "B", "0.0395778", "C", "0.0105541"),
        "yy": ("A", "0.638298", "C", "0.255319", "B", "0.106383"),
        "ny": ("C", "0.49827", "B", "0.467128", "A", "0.0346021"),
        "nn": ("B", "0.706806", "A", "0.209424", "C", "0.0837696"),
        "-y": ("C", "0.418605", "B", "0.348837", "A", "0.232558"),
        "--": ("A", "0.5", "B", "0.3", "C", "0.2"),
    }

    def expected(self, strings, top=3, keys=None):
        return "".join(
            ranking_line(*([] if keys is None else [keys[i]]), text,
                         *self.RANKINGS[text.replace(".", "")][: 2 * top])
            for i, text in enumerate(strings)
        )

    def test_strings_given_as_arguments_are_ranked_in_their_order(self):
        strings = ["yn", "yy", "ny", "nn"]
        self.assertEqual((0, self.expected(strings), ""), run("analyze", KINDS, *strings))

    def test_strings_that_begin_with_a_dash_follow_a_double_dash(self):
        cases = [
            (["--", "-y", "yy", "--"], ["-y", "yy", "--"]),
            (["yy", "--", "-y"], ["yy", "-y"]),
            (["yy", "--top", "3", "--", "-y", "--"], ["yy", "-y", "--"]),
        ]
        for args, strings in cases:
            with self.subTest(args=args):
                self.assertEqual((0, self.expected(strings), ""), run("analyze", KINDS, *args))

    def test_dots_are_kept_in_the_echo_and_ignored_by_the_analysis(self):
        expected = self.expected(["y.n", ".n.y."])
        self.assertEqual((0, expected, ""), run("analyze", KINDS, "y.n", ".n.y."))

    def test_top_limits_the_states_shown(self):
        for top in [1, 2, 3, 4, 1000]:
            with self.subTest(top=top):
                expected = self.expected(["yy", "nn"], min(top, 3))
                args = ["analyze", "--top", str(top), KINDS, "yy", "nn"]
                self.assertEqual((0, expected, ""), run(*args))

    def test_without_strings_every_line_of_standard_input_is_analysed_and_blank_ones_skipped(
            self):
        cases = [
            ("yn\nyy\n-y\n", ["yn", "yy", "-y"]),
            ("nn\r\ny.y\r\n", ["nn", "y.y"]),
            ("ny", ["ny"]),
            ("", []),
            ("\n", []),
            ("yn\n\nnn\n", ["yn", "nn"]),
            ("\n \n\t\n\r\nyy\n\n", ["yy"]),
        ]
        for stdin, strings in cases:
            with self.subTest(stdin=stdin):
                expected = self.expected(strings)
                self.assertEqual((0, expected, ""), run("analyze", KINDS, stdin=stdin))

    def test_top_applies_to_standard_input(self):
        expected = self.expected(["nn"], 1)
        self.assertEqual((0, expected, ""), run("analyze", KINDS, "--top", "1", stdin="nn\n"))

    def test_keyed_lines_carry_their_key_in_the_first_column(self):
        cases = [
            ([], "Germany\tyn\nDE\tnn\n", ["yn", "nn"], ["Germany", "DE"]),
            ([], "a key\twith tabs\tyy\n\n", ["yy"], ["a key\twith tabs"]),
            ([], "\tyy\n", ["yy"], [""]),
            (["x\tyy", "y\tnn"], "", ["yy", "nn"], ["x", "y"]),
        ]
        for args, stdin, strings, keys in cases:
            with self.subTest(args=args, stdin=stdin):
                expected = self.expected(strings, keys=keys)
                self.assertEqual((0, expected, ""),
                                 run("analyze", "--keyed", KINDS, *args, stdin=stdin))

    def test_formats(self):
        cases = [
            ("tsv", [], "k,1\tyy\n", 'k,1\tyy\tA\t0.638298\tC\t0.255319\tB\t0.106383\n'),
            ("csv", [], "k,1\tyy\n", '"k,1",yy,A,0.638298,C,0.255319,B,0.106383\n'),
            ("csv", [], 'say "hi"\tnn\n', '"say ""hi""",nn,B,0.706806,A,0.209424,C,0.0837696\n'),
            ("csv", ["--top", "1"], "x\ty.y\n", "x,y.y,A,0.638298\n"),
        ]
        for form, extra, stdin, out in cases:
            with self.subTest(format=form, stdin=stdin):
                self.assertEqual((0, out, ""), run("analyze", "--keyed", "--format", form,
                                                   *extra, KINDS, stdin=stdin))
        self.assertEqual((0, "yy,A,0.638298,C,0.255319,B,0.106383\n", ""),
                         run("analyze", "--format", "csv", KINDS, "yy"))

    def test_json_lines_hold_key_results_and_the_whole_ranking(self):
        status, out, err = run("analyze", "--format", "json", "--keyed", KINDS,
                               stdin="Zürich\tyn\n\n\"q\"\\\t--\n")
        self.assertEqual((0, ""), (status, err))
        lines = out.splitlines()
        self.assertEqual(2, len(lines))
        first = json.loads(lines[0])
        self.assertEqual(["key", "results", "ranking"], list(first))
        self.assertEqual(("Zürich", "yn"), (first["key"], first["results"]))
        # The confidences in full: six significant digits of them are those of the TSV line.
        shown = [(state["state"], "%.6g" % state["confidence"]) for state in first["ranking"]]
        self.assertEqual(list(zip(*[iter(self.RANKINGS["yn"])] * 2)), shown)
        self.assertAlmostEqual(1.0, sum(state["confidence"] for state in first["ranking"]),
                               places=14)
        self.assertEqual(
            {"key": "\"q\"\\", "results": "--", "ranking": [
                {"state": "A", "confidence": 0.5}, {"state": "B", "confidence": 0.3},
                {"state": "C", "confidence": 0.2}]},
            json.loads(lines[1]))
        status, out, _ = run("analyze", "--format", "json", "--top", "1", KINDS, "nn")
        # 0.3 * 0.9 * 0.5 against the sum of the three products: 0.135 / 0.191.
        self.assertEqual((0, '{"key":null,"results":"nn","ranking":[{"state":"B","confidence":'),
                         (status, out[:64]))
        self.assertAlmostEqual(0.135 / 0.191, json.loads(out)["ranking"][0]["confidence"],
                               places=15)

    def test_json_escapes_what_is_not_text(self):
        # A byte that is not UTF-8 reads as the Latin-1 character of its code.
        done = subprocess.run([TOOL, "analyze", "--format", "json", "--keyed", KINDS],
                              input=b"\xff\x01\tyy\n", capture_output=True, timeout=TIMEOUT)
        self.assertEqual(0, done.returncode)
        self.assertIn(b'{"key":"\\u00ff\\u0001","results":"yy"', done.stdout)
        self.assertEqual("\u00ff\u0001", json.loads(done.stdout)["key"])

    def test_a_refused_string_stops_the_run_with_status_1(self):
        stopped = "tarnwick: stopped at the test-result string: %s\n"
        cases = [
            ([], ["yn", "yyy", "nn"], "", self.expected(["yn"]),
             LENGTH % (3, "yyy") + stopped % "yyy"),
            ([], [], "yy\ny\nnn\n", self.expected(["yy"]), LENGTH % (1, "y") + stopped % "y"),
            (["--keyed"], [], "a\tyy\nb\ty\nc\tnn\n", self.expected(["yy"], keys=["a"]),
             LENGTH % (1, "y") + stopped % "y (key: b)"),
            (["--keyed"], [], "a\tyy\nno tab\nc\tnn\n", self.expected(["yy"], keys=["a"]),
             "tarnwick: stopped at a line without a tab between key and test-result string: "
             "no tab\n"),
        ]
        for options, args, stdin, out, err in cases:
            with self.subTest(args=args, stdin=stdin):
                self.assertEqual((1, out, err),
                                 run("analyze", *options, KINDS, *args, stdin=stdin))

    def test_skip_errors_reports_each_refused_string_and_goes_on(self):
        skipped = "tarnwick: skipped the test-result string: %s\n"
        cases = [
            ([], ["yn", "yyy", "nn", "y"], "", self.expected(["yn", "nn"]),
             LENGTH % (3, "yyy") + skipped % "yyy" + LENGTH % (1, "y") + skipped % "y"),
            (["--keyed"], [], "a\tyy\nb\ty\nno tab\nc\tnn\n",
             self.expected(["yy", "nn"], keys=["a", "c"]),
             LENGTH % (1, "y") + skipped % "y (key: b)" +
             "tarnwick: skipped a line without a tab between key and test-result string: "
             "no tab\n"),
        ]
        for options, args, stdin, out, err in cases:
            with self.subTest(args=args, stdin=stdin):
                self.assertEqual((1, out, err), run("analyze", "--skip-errors", *options, KINDS,
                                                    *args, stdin=stdin))
        self.assertEqual((0, self.expected(["yy"]), ""),
                         run("analyze", "--skip-errors", KINDS, "yy"))

    def test_a_network_the_library_refuses_gives_status_1_and_its_message(self):
        missing = self.path("missing.def")
        expected = (1, "", "Cannot open file: %s\n" % missing)
        self.assertEqual(expected, run("analyze", missing, "yy"))
        status, out, err = run("analyze", PLAIN, "y")
        self.assertEqual((1, ""), (status, out))
        self.assertTrue(err.endswith("tarnwick: stopped at the test-result string: y\n"))
        self.assertGreater(err.count("\n"), 1, err)

    def test_endless_inputs_end_with_a_message(self):
        # (arguments, standard input, standard error)
        cases = [
            ([KINDS], "/dev/zero", "tarnwick: line 1 is too long in file: standard input\n"),
            ([KINDS, "--skip-errors"], "/dev/zero",
             "tarnwick: line 1 is too long in file: standard input\n"),
            (["/dev/zero", "yy"], "/dev/null", "Line too long in file: /dev/zero\n"),
        ]
        for args, source, err in cases:
            with self.subTest(args=args, source=source):
                with open(source, "rb") as stdin:
                    done = subprocess.run([TOOL, "analyze", *args], stdin=stdin,
                                          capture_output=True, timeout=TIMEOUT)
                self.assertEqual((1, b"", err.encode()),
                                 (done.returncode, done.stdout, done.stderr))

    def test_a_state_named_by_the_empty_text_has_an_empty_letter_field(self):
        definition = self.write(
            "empty-state.def",
            'H = "Kind" A, ,N\nT1 = "Digit" y, n\nP(H=A) = 0.5\nP(H=) = 0.3\nP(H=N) = 0.2\n'
            + "".join(
                "P(T1=%s|H=%s) = 0.5\n" % (state, kind) for kind in ["A", "", "N"] for state in "yn"
            ),
        )
        expected = ranking_line("y", "A", "0.5", "", "0.3", "N", "0.2")
        self.assertEqual((0, expected, ""), run("analyze", definition, "y"))

    def test_a_network_read_from_standard_input_needs_no_file_size(self):
        definition = (FIXTURES / "kinds.def").read_text()
        for network in ["/dev/stdin", "-"]:
            with self.subTest(network=network):
                self.assertEqual((0, self.expected(["yy"]), ""),
                                 run("analyze", network, "yy", stdin=definition))


class TrainTest(WorkFolder):
    def test_training_shows_the_library_summary_and_writes_a_usable_network(self):
        trained = self.path("plain.trained")
        status, out, err = run("train", PLAIN, PLAIN_SAMPLES, trained)
        self.assertEqual((0, TRAINING_SUMMARY, ""), (status, out, err))
        self.assertIn("P(T1=y|H=A) = 0.999000\n", pathlib.Path(trained).read_text())
        self.assertEqual(
            (0, ranking_line("y", "A", "0.999", "B", "0.001"), ""), run("analyze", trained, "y")
        )

    def test_progress_and_quiet(self):
        # (options, standard output)
        cases = [
            ([], TRAINING_SUMMARY),
            (["--progress"], progress(23, 4, 6) + "\n" + TRAINING_SUMMARY),
            (["--quiet"], ""),
            (["-q"], ""),
        ]
        for options, out in cases:
            with self.subTest(options=options):
                trained = self.path("plain.trained")
                self.assertEqual((0, out, ""), run("train", *options, PLAIN, PLAIN_SAMPLES,
                                                   trained))
                self.assertIn("P(T1=y|H=A) = 0.999000\n", pathlib.Path(trained).read_text())

    def test_a_terminal_sees_the_progress(self):
        status, shown = run_on_terminal("train", PLAIN, PLAIN_SAMPLES, self.path("t"))
        self.assertEqual((0, progress(23, 4, 6) + "\n" + TRAINING_SUMMARY), (status, shown))
        status, shown = run_on_terminal("train", "-q", PLAIN, PLAIN_SAMPLES, self.path("t"))
        self.assertEqual((0, ""), (status, shown))

    def test_long_output_loses_nothing_but_the_progress(self):
        """The example's 497 lines of progress and 155 warnings arrive in many pieces."""
        definition = str(EXAMPLES / "kinds.def")
        samples = str(EXAMPLES / "kinds.samples")
        status, shown, err = run("train", "--progress", definition, samples, self.path("a"))
        self.assertEqual((0, ""), (status, err))
        # One display per sample line, against the file's 497 line feeds.
        self.assertEqual(240, shown.count(" / 497"))
        self.assertEqual((0, without_progress(shown), ""),
                         run("train", definition, samples, self.path("b")))
        self.assertEqual(self.read("a").split("\n", 3)[:2], self.read("b").split("\n", 3)[:2])

    def test_quiet_keeps_the_library_errors_in_order_with_the_warnings(self):
        definition = self.write("two.def", 'H = "Kind" A, B\nT1 = "Digit" yy, n\n')
        samples = self.write("two.samples", ";TESTS\tA\tn\n;TESTS\tB\tn\n")
        warnings = ("WARNING: found 0 count for state: T1=yy|H=A\n"
                    "WARNING: found 0 count for state: T1=yy|H=B\n")
        error = "Test value must be 1 character only\n"
        for options, merged in [([], warnings + error), (["--quiet"], error),
                                (["--progress"], progress(23, 2, 2) + "\n" + warnings + error)]:
            with self.subTest(options=options):
                done = subprocess.run(
                    [TOOL, "train", *options, definition, samples, self.path("t")],
                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=TIMEOUT)
                self.assertEqual((1, merged), (done.returncode, done.stdout.decode()))

    def test_a_failed_training_gives_status_1_and_the_library_message(self):
        missing = self.path("missing")
        bad = self.write("bad.samples", ";TESTS\tA\n")
        trained = self.path("out.trained")
        unwritable = self.path("no/such/folder")
        cases = [
            ([missing, PLAIN_SAMPLES, trained], "Cannot open file: %s\n" % missing),
            ([PLAIN, missing, trained], "Cannot open file: %s\n" % missing),
            ([PLAIN, PLAIN_SAMPLES, unwritable], "Cannot open file: %s\n" % unwritable),
            ([PLAIN, bad, trained], "Wrong format in line:\n;TESTS\tA\n"),
            ([PLAIN, PLAIN_SAMPLES, PLAIN_SAMPLES],
             "Cannot overwrite input file: %s\n" % PLAIN_SAMPLES),
        ]
        for args, err in cases:
            for options in [[], ["--quiet"]]:
                with self.subTest(args=args, options=options):
                    status, _, actual = run("train", *options, *args)
                    self.assertEqual((1, err), (status, actual))


class EvaluateTest(WorkFolder):
    SUMMARY = (FIXTURES / "kinds.evaluation").read_text()
    LIBRARY_SUMMARY = "\nAccuracy: 66.67 %\n\n"

    def test_evaluation_shows_the_summary_after_the_library_accuracy(self):
        result = self.path("kinds.result")
        status, out, err = run("evaluate", KINDS, KINDS_TESTS, result)
        self.assertEqual((0, self.LIBRARY_SUMMARY + self.SUMMARY, ""), (status, out, err))
        self.assertIn(
            ";TESTS\tB\tny\n;ERROR\tC:0.4983  B:0.4671  A:0.0346  \n",
            pathlib.Path(result).read_text(),
        )
        status, out, err = run("evaluate", "--progress", KINDS, KINDS_TESTS, result)
        self.assertEqual((0, progress(22, 8, 7) + "\n" + self.LIBRARY_SUMMARY + self.SUMMARY,
                          ""), (status, out, err))
        self.assertEqual((0, self.SUMMARY, ""), run("evaluate", "-q", KINDS, KINDS_TESTS, result))

    def test_the_summary_holds_the_hand_computed_figures(self):
        # Eight cases; expected A four times, B and C twice; rows expected, columns chosen.
        matrix = [[2, 1, 1], [1, 1, 0], [0, 0, 2]]
        cases = 8
        self.assertEqual(cases, sum(map(sum, matrix)))
        rows = [sum(row) for row in matrix]
        columns = [sum(column) for column in zip(*matrix)]
        correct = sum(matrix[i][i] for i in range(3))
        chance = Fraction(sum(r * c for r, c in zip(rows, columns)), cases * cases)
        kappa = (Fraction(correct, cases) - chance) / (1 - chance)
        self.assertEqual(Fraction(3, 7), kappa)
        precision = [Fraction(matrix[i][i], columns[i]) for i in range(3)]
        recall = [Fraction(matrix[i][i], rows[i]) for i in range(3)]
        f1 = [2 * p * r / (p + r) for p, r in zip(precision, recall)]
        self.assertEqual([Fraction(4, 7), Fraction(1, 2), Fraction(4, 5)], f1)

        tests = str(FIXTURES / "skewed.tests")
        status, out, err = run("evaluate", "-q", "--format", "json", KINDS, tests,
                               self.path("r"))
        self.assertEqual((0, ""), (status, err))
        report = json.loads(out)
        self.assertEqual((cases, correct, cases - correct),
                         (report["cases"], report["correct"], report["incorrect"]))
        self.assertAlmostEqual(float(Fraction(correct, cases)), report["accuracy"], places=15)
        self.assertAlmostEqual(float(kappa), report["kappa"], places=15)
        self.assertEqual({"labels": ["A", "B", "C"], "rows": matrix}, report["confusion_matrix"])
        for i, state in enumerate(report["states"]):
            self.assertEqual(("ABC"[i], rows[i]), (state["state"], state["support"]))
            for name, figures in [("precision", precision), ("recall", recall), ("f1", f1)]:
                self.assertAlmostEqual(float(figures[i]), state[name], places=15)
        for name, figures in [("precision", precision), ("recall", recall), ("f1", f1)]:
            self.assertAlmostEqual(float(sum(figures) / 3), report["macro_average"][name],
                                   places=15)
            weighted = sum(f * n for f, n in zip(figures, rows)) / cases
            self.assertAlmostEqual(float(weighted), report["weighted_average"][name], places=15)
        self.assertEqual(cases, report["weighted_average"]["support"])

        status, out, err = run("evaluate", "-q", KINDS, tests, self.path("r"))
        self.assertEqual((0, (FIXTURES / "skewed.evaluation").read_text(), ""),
                         (status, out, err))

    def test_a_result_file_evaluated_again_gives_the_same_summary(self):
        first = self.path("first.result")
        second = self.path("second.result")
        self.assertEqual(0, run("evaluate", KINDS, KINDS_TESTS, first)[0])
        self.assertEqual((0, self.SUMMARY, ""), run("evaluate", "-q", KINDS, first, second))

    def test_a_test_file_without_cases_says_so(self):
        tests = self.write("none.tests", "# nothing to evaluate\n")
        self.assertEqual((0, "No test cases.\n", ""),
                         run("evaluate", "-q", KINDS, tests, self.path("none.result")))
        status, out, err = run("evaluate", "-q", "--format", "json", KINDS, tests,
                               self.path("none.result"))
        report = json.loads(out)
        self.assertEqual((0, "", 0, None, None, []), (status, err, report["cases"],
                                                      report["accuracy"], report["kappa"],
                                                      report["states"]))

    def test_expected_letters_that_name_no_state_get_a_row_of_their_own(self):
        tests = self.write("typo.tests", ";TESTS\tQ\tyn\n;TESTS\tA\tyn\n")
        status, out, err = run("evaluate", "-q", KINDS, tests, self.path("typo.result"))
        self.assertEqual((0, ""), (status, err))
        self.assertIn("  A B C Q\nA 1 0 0 0\nB 0 0 0 0\nC 0 0 0 0\nQ 1 0 0 0\n", out)
        self.assertIn("\nQ                         -     0.0000          -        1\n", out)
        # B and C are named by no case: they stay out of the averages.
        self.assertIn("\nMacro average        0.2500     0.5000     0.3333        2\n", out)

    def test_json_keeps_the_library_output_off_standard_output(self):
        status, out, err = run("evaluate", "--format", "json", KINDS, KINDS_TESTS,
                               self.path("r"))
        self.assertEqual((0, self.LIBRARY_SUMMARY), (status, err))
        self.assertEqual(4, json.loads(out)["correct"])

    def test_a_failed_evaluation_gives_status_1_and_the_library_message(self):
        missing = self.path("missing")
        wrong = self.write("wrong.tests", ";TESTS\tA\tyyy\n")
        cases = [
            ([missing, KINDS_TESTS, self.path("r")], "Cannot open file: %s\n" % missing),
            ([KINDS, missing, self.path("r")], "Cannot open file: %s\n" % missing),
            ([KINDS, KINDS_TESTS, KINDS_TESTS], "Cannot overwrite input file: %s\n" % KINDS_TESTS),
            ([KINDS, wrong, self.path("r")], LENGTH % (3, "yyy")),
        ]
        for args, err in cases:
            with self.subTest(args=args):
                self.assertEqual((1, "", err), run("evaluate", *args))


class CrossvalTest(WorkFolder):
    SAMPLES = str(EXAMPLES / "kinds.samples")
    DEFINITION = str(EXAMPLES / "kinds.def")

    def crossval(self, *options, definition=None, samples=None, stdin=""):
        status, out, err = run("crossval", "-q", "--format", "json", *options,
                               definition or self.DEFINITION, samples or self.SAMPLES,
                               stdin=stdin)
        self.assertEqual((0, ""), (status, err))
        return json.loads(out)

    def sample_lines(self, path):
        lines = pathlib.Path(path).read_text().splitlines()
        return {number: line for number, line in enumerate(lines, 1)
                if line.strip().startswith(";TESTS\t")}

    def test_folds_are_disjoint_cover_every_sample_list_and_keep_the_strata(self):
        sample_lines = self.sample_lines(self.SAMPLES)
        for folds in [2, 3, 10, 240]:
            with self.subTest(folds=folds):
                report = self.crossval("--folds", str(folds))
                dealt = [fold["lines"] for fold in report["folds"]]
                self.assertEqual(folds, len(dealt))
                every = sorted(line for fold in dealt for line in fold)
                self.assertEqual(sorted(sample_lines), every)
                sizes = [len(fold) for fold in dealt]
                self.assertLessEqual(max(sizes) - min(sizes), 1)
                for kind in "CTNMLZSP":
                    shares = [sum(sample_lines[line].split("\t")[1] == kind for line in fold)
                              for fold in dealt]
                    self.assertLessEqual(max(shares) - min(shares), 1, kind)
                self.assertEqual(240, report["cases"])
                self.assertEqual(sizes, [fold["cases"] for fold in report["folds"]])
                self.assertEqual(report["correct"],
                                 sum(fold["correct"] for fold in report["folds"]))

    def test_equal_seeds_give_equal_runs_and_other_seeds_other_folds(self):
        first = run("crossval", "-q", "--seed", "7", "--folds", "5", self.DEFINITION,
                    self.SAMPLES)
        self.assertEqual(0, first[0])
        self.assertEqual(first, run("crossval", "-q", "--folds", "5", "--seed", "7",
                                    self.DEFINITION, self.SAMPLES))
        self.assertEqual(self.crossval(), self.crossval("--seed", "1", "--folds", "10"))
        self.assertNotEqual(self.crossval("--seed", "7")["folds"],
                            self.crossval("--seed", "8")["folds"])

    def test_each_fold_is_what_training_on_the_others_and_evaluating_it_gives(self):
        report = self.crossval("--folds", "3", "--seed", "5")
        sample_lines = self.sample_lines(self.SAMPLES)
        total = {}
        for fold in report["folds"]:
            held = set(fold["lines"])
            samples = self.write("samples", "".join(
                line + "\n" for number, line in sorted(sample_lines.items()) if number not in held))
            tests = self.write("tests", "".join(sample_lines[number] + "\n"
                                                for number in fold["lines"]))
            self.assertEqual(0, run("train", "-q", self.DEFINITION, samples, self.path("t"))[0])
            status, out, _ = run("evaluate", "-q", "--format", "json", self.path("t"), tests,
                                 self.path("r"))
            one = json.loads(out)
            self.assertEqual((fold["cases"], fold["correct"]), (one["cases"], one["correct"]))
            for row, label in zip(one["confusion_matrix"]["rows"],
                                  one["confusion_matrix"]["labels"]):
                for count, chosen in zip(row, one["confusion_matrix"]["labels"]):
                    total[label, chosen] = total.get((label, chosen), 0) + count
        labels = report["confusion_matrix"]["labels"]
        for row, label in zip(report["confusion_matrix"]["rows"], labels):
            for count, chosen in zip(row, labels):
                self.assertEqual(total.get((label, chosen), 0), count, (label, chosen))

    def test_the_text_report_shows_each_fold_and_the_summary(self):
        samples = self.write("plain.samples", ";TESTS\tA\ty\n" * 3 + ";TESTS\tB\tn\n" * 3)
        status, out, err = run("crossval", "-q", "--folds", "3", PLAIN, samples)
        self.assertEqual((0, ""), (status, err))
        self.assertTrue(out.startswith(
            "Stratified 3-fold cross-validation of %s, seed 1\n\n"
            "Fold  Cases  Correct  Accuracy\n"
            "   1      2        2  100.00 %%\n"
            "   2      2        2  100.00 %%\n"
            "   3      2        2  100.00 %%\n\n"
            "Correctly classified cases    6  100.00 %%\n" % samples), out)
        self.assertTrue(out.endswith("A 3 0\nB 0 3\n"), out)
        status, out, err = run("crossval", "--folds", "3", PLAIN, samples)
        self.assertEqual((0, ""), (status, err))
        self.assertEqual(3, out.count("End of training.\n"))
        self.assertEqual(3, out.count("\nAccuracy: 100.00 %\n\n"))

    def test_definition_and_samples_may_come_from_standard_input(self):
        expected = self.crossval("--folds", "4")
        self.assertEqual(expected, self.crossval("--folds", "4", samples="-",
                                                 stdin=pathlib.Path(self.SAMPLES).read_text()))
        self.assertEqual(expected, self.crossval("--folds", "4", definition="-",
                                                 stdin=pathlib.Path(self.DEFINITION).read_text()))

    def test_what_cannot_be_cross_validated(self):
        missing = self.path("missing")
        few = self.write("few.samples", "# two lists\n;TESTS\tA\ty\n;TESTS\tB\tn\n")
        bad = self.write("bad.samples", ";TESTS\tA\ty\n  ;TESTS\tB\n")
        cases = [
            ([PLAIN, missing], "tarnwick: cannot open file: %s: No such file or directory\n"
             % missing),
            (["--folds", "3", PLAIN, few],
             "tarnwick: 3 folds need at least 3 sample lists (tests lines), and %s has 2\n" % few),
            ([PLAIN, bad], "tarnwick: wrong format in line 2 of %s: ;TESTS\tB\n" % bad),
            ([PLAIN, "/dev/zero"], "tarnwick: line 1 is too long in file: /dev/zero\n"),
            (["--folds", "2", missing, few],
             "tarnwick: cannot open file: %s: No such file or directory\n" % missing),
            (["--folds", "2", self.write("bad.def", "# no hypothesis\n"), few],
             "Network must contain a hypothesis (H)\n"
             "tarnwick: cross-validation stopped in fold 1 of 2\n"),
        ]
        for args, err in cases:
            with self.subTest(args=args):
                self.assertEqual((1, "", err), run("crossval", "-q", *args))


class FeaturesTest(WorkFolder):
    TABLE = (
        "Rank  Test   DP   CP  Label\n"
        "   1  T2     99   99  Length\n"
        "   2  T3     99   99  Digits\n"
        "   3  T4     99   98  Upper case\n"
        "   4  T5     97   97  Separator\n"
        "   5  T6     93   93  Last character\n"
        "   6  T1     49   49  First character\n"
    )

    def trained(self):
        trained = self.path("kinds.trained")
        status = run("train", "-q", str(EXAMPLES / "kinds.def"), str(EXAMPLES / "kinds.samples"),
                     trained)[0]
        self.assertEqual(0, status)
        return trained

    def test_the_tests_are_ranked_by_dp_then_cp(self):
        trained = self.trained()
        self.assertEqual((0, self.TABLE, ""), run("features", trained))
        self.assertEqual((0, self.TABLE, ""), run("features", "-", stdin=self.read("kinds.trained")))
        status, out, err = run("features", "--format", "json", trained)
        self.assertEqual((0, ""), (status, err))
        tests = json.loads(out)["tests"]
        self.assertEqual({"rank": 3, "test": "T4", "label": "Upper case", "dp": 99, "cp": 98},
                         tests[2])
        self.assertEqual(["T2", "T3", "T4", "T5", "T6", "T1"], [t["test"] for t in tests])

    def test_equal_dp_values_are_ordered_by_cp_then_by_the_file(self):
        trained = self.write("t", "H = \"K\" A, B\n#\tDP values:\n#\t-----------\n"
                                  "#\t50\tT1\tOne\n#\t50\tT2\tTwo\n#\t50\tT3\tThree\n#\n#\n"
                                  "#\tCP values:\n#\t-----------\n#\t40\tT2\tTwo\n"
                                  "#\t30\tT1\tOne\n#\t30\tT3\tThree\n")
        self.assertEqual((0, "Rank  Test   DP   CP  Label\n"
                             "   1  T2     50   40  Two\n"
                             "   2  T1     50   30  One\n"
                             "   3  T3     50   30  Three\n", ""), run("features", trained))

    def test_a_network_trained_again_shows_its_last_figures(self):
        first = self.trained()
        samples = self.write("one.samples", ";TESTS\tC\tudnonl\n;TESTS\tT\tuananu\n")
        second = self.path("second.trained")
        self.assertEqual(0, run("train", "-q", first, samples, second)[0])
        text = pathlib.Path(second).read_text()
        self.assertEqual(4, text.count("values:\n"))
        status, out, err = run("features", second)
        self.assertEqual((0, ""), (status, err))
        self.assertNotEqual(self.TABLE, out)
        last = text[text.rindex("#\tDP values:"):]
        first_line = last.splitlines()[2].split("\t")
        self.assertEqual(first_line[1], out.splitlines()[1].split()[2])

    def test_a_file_without_figures_is_refused(self):
        missing = self.path("missing")
        cases = [
            ([KINDS], "tarnwick: no DP and CP values in %s: training writes them into the "
                      "trained network file\n" % KINDS),
            ([missing], "tarnwick: cannot open file: %s: No such file or directory\n" % missing),
            (["/dev/zero"], "tarnwick: line 1 is too long in file: /dev/zero\n"),
        ]
        for args, err in cases:
            with self.subTest(args=args):
                self.assertEqual((1, "", err), run("features", *args))


class OutputTest(WorkFolder):
    """Standard output that cannot be written is a failure, whoever wrote to it."""

    def test_a_full_standard_output_gives_status_1_with_a_message(self):
        trained = self.path("t")
        self.assertEqual(0, run("train", "-q", PLAIN, PLAIN_SAMPLES, trained)[0])
        many = "yy\n" * 100000
        cases = [
            (["analyze", KINDS, "yy"], "", ""),
            (["analyze", KINDS], many, ""),
            (["analyze", "--format", "json", KINDS, "yy"], "", ""),
            (["train", PLAIN, PLAIN_SAMPLES, self.path("t2")], "", ""),
            (["train", "-q", PLAIN, PLAIN_SAMPLES, "-"], "", ""),
            (["evaluate", KINDS, KINDS_TESTS, self.path("r")], "", ""),
            (["evaluate", "-q", "--format", "json", KINDS, KINDS_TESTS, self.path("r")], "", ""),
            # The result file goes to standard output, the library's summary to standard error.
            (["evaluate", KINDS, KINDS_TESTS, "-"], "", EvaluateTest.LIBRARY_SUMMARY),
            (["crossval", "-q", "--folds", "2", PLAIN, self.write("s", ";TESTS\tA\ty\n" * 4)],
             "", ""),
            (["features", trained], "", ""),
        ]
        for args, stdin, before in cases:
            with self.subTest(args=args):
                self.assertEqual((1, before + NO_SPACE), run_to("/dev/full", *args, stdin=stdin))

    def test_quiet_leaves_the_tool_its_own_output_on_every_command(self):
        trained = self.path("t")
        self.assertEqual((0, "", ""), run("train", "--quiet", PLAIN, PLAIN_SAMPLES, trained))
        samples = self.write("s", ";TESTS\tA\ty\n;TESTS\tB\tn\n" * 2)
        # (arguments, what the library adds to standard output and to standard error without
        # --quiet: JSON keeps standard output to itself)
        summary = EvaluateTest.LIBRARY_SUMMARY
        cases = [
            (["train", PLAIN, PLAIN_SAMPLES, self.path("t2")], TRAINING_SUMMARY, ""),
            (["analyze", trained, "y", "n"], "", ""),
            (["evaluate", KINDS, KINDS_TESTS, self.path("r")], summary, ""),
            (["evaluate", "--format", "json", KINDS, KINDS_TESTS, self.path("r")], "", summary),
            (["features", trained], "", ""),
        ]
        for args, library, library_errors in cases:
            with self.subTest(args=args):
                status, quiet, err = run(args[0], "--quiet", *args[1:])
                self.assertEqual((0, ""), (status, err))
                self.assertEqual((0, library + quiet, library_errors), run(*args))
        status, quiet, err = run("crossval", "--quiet", "--folds", "2", PLAIN, samples)
        self.assertEqual((0, ""), (status, err))
        status, out, err = run("crossval", "--folds", "2", PLAIN, samples)
        self.assertEqual((0, ""), (status, err))
        self.assertTrue(out.endswith("\nAccuracy: 100.00 %\n\n" + quiet), out)

    def test_quiet_commands_that_print_nothing_need_no_standard_output(self):
        self.assertEqual((0, ""), run_to("/dev/full", "train", "-q", PLAIN, PLAIN_SAMPLES,
                                         self.path("t")))


class StreamTest(WorkFolder):
    """Inputs from a pipe, a FIFO and /dev/stdin, and outputs to a pipe and a FIFO, end to end:
    each gives what the regular file gives, and nothing hangs."""

    def sources(self, text):
        """(name, the path to give, standard input) for each way to hand text to the tool."""
        return [
            ("pipe", "/dev/stdin", text),
            ("dash", "-", text),
        ]

    def test_a_network_through_a_pipe_or_fifo(self):
        definition = (FIXTURES / "kinds.def").read_text()
        expected = run("evaluate", KINDS, KINDS_TESTS, self.path("regular.result"))
        self.assertEqual(0, expected[0])
        for name, path, stdin in self.sources(definition):
            with self.subTest(source=name):
                self.assertEqual(expected, run("evaluate", path, KINDS_TESTS,
                                               self.path("r"), stdin=stdin))
                self.assertEqual(self.read("regular.result"), self.read("r"))
        fifo = self.fifo("net")
        self.feed_fifo(fifo, definition)
        self.assertEqual(expected, run("evaluate", fifo, KINDS_TESTS, self.path("r")))

    def test_strings_through_a_pipe_and_a_fifo(self):
        expected = run("analyze", KINDS, "yy", "nn")
        self.assertEqual(expected, run("analyze", KINDS, stdin="yy\nnn\n"))
        fifo = self.fifo("strings")
        self.feed_fifo(fifo, "yy\n\nnn\n")
        with open(fifo, "rb") as strings:
            done = subprocess.run([TOOL, "analyze", KINDS], stdin=strings, capture_output=True,
                                  timeout=TIMEOUT)
        self.assertEqual(expected, (done.returncode, done.stdout.decode(), done.stderr.decode()))

    def test_the_trained_file_through_a_pipe_and_a_fifo(self):
        regular = self.path("regular.trained")
        self.assertEqual((0, TRAINING_SUMMARY, ""), run("train", PLAIN, PLAIN_SAMPLES, regular))
        expected = without_date(pathlib.Path(regular).read_text())
        # On standard output the trained file stands alone; the summary goes to standard error.
        for target in ["-", "/dev/stdout"]:
            with self.subTest(target=target):
                status, out, err = run("train", PLAIN, PLAIN_SAMPLES, target)
                self.assertEqual((0, TRAINING_SUMMARY), (status, err))
                self.assertEqual(expected, without_date(out))
        fifo = self.fifo("trained")
        drained = self.drain_fifo(fifo)
        self.assertEqual((0, TRAINING_SUMMARY, ""), run("train", PLAIN, PLAIN_SAMPLES, fifo))
        self.assertEqual(expected, without_date(drained()))

    def test_the_result_file_through_a_pipe_and_a_fifo(self):
        regular = self.path("regular.result")
        status, summary, err = run("evaluate", KINDS, KINDS_TESTS, regular)
        self.assertEqual((0, ""), (status, err))
        result = pathlib.Path(regular).read_text()
        for target in ["-", "/dev/stdout"]:
            with self.subTest(target=target):
                self.assertEqual((0, result, summary), run("evaluate", KINDS, KINDS_TESTS,
                                                           target))
        fifo = self.fifo("result")
        drained = self.drain_fifo(fifo)
        self.assertEqual((0, summary, ""), run("evaluate", KINDS, KINDS_TESTS, fifo))
        self.assertEqual(result, drained())

    def test_a_reader_that_goes_away_ends_the_tool_by_sigpipe_and_leaves_nothing_behind(self):
        big = self.write("big.tests", ";TESTS\tA\tyn\n" * 20000)
        private = self.path("tmp")
        os.mkdir(private)
        # The result file alone goes to standard output, the library's summary to standard error.
        library = b"\nAccuracy: 100.00 %\n\n"
        cases = [
            (["evaluate", KINDS, big, "/dev/stdout"], "", library),
            (["evaluate", KINDS, big, "-"], "", library),
            # Far more progress than a pipe holds, forwarded from the library.
            (["train", "--progress", PLAIN, self.write("big.samples", ";TESTS\tA\ty\n" * 20000),
              self.path("t")], "", b""),
            (["analyze", KINDS], "yy\n" * 100000, b""),
        ]
        for args, stdin, library_err in cases:
            with self.subTest(args=args):
                with subprocess.Popen([TOOL, *args], stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                      env={**os.environ, "TMPDIR": private}) as process:
                    feeder = threading.Thread(target=self.feed, args=(process.stdin, stdin))
                    feeder.start()
                    self.assertEqual(10, len(process.stdout.read(10)))
                    process.stdout.close()
                    err = process.stderr.read()
                    status = process.wait(timeout=TIMEOUT)
                    feeder.join(TIMEOUT)
                self.assertEqual((-signal.SIGPIPE, library_err), (status, err))
                self.assertEqual([], os.listdir(private))

    @staticmethod
    def feed(pipe, text):
        try:
            pipe.write(text.encode())
            pipe.close()
        except BrokenPipeError:
            pass

    def test_samples_through_a_pipe(self):
        self.check_training_input(lambda path: [PLAIN, path], (FIXTURES / "plain.samples"))

    def test_samples_through_a_fifo(self):
        fifo = self.fifo("samples")
        self.feed_fifo(fifo, (FIXTURES / "plain.samples").read_text())
        self.assertEqual((0, TRAINING_SUMMARY, ""),
                         run("train", PLAIN, fifo, self.path("t")))

    def test_a_definition_through_a_pipe(self):
        self.check_training_input(lambda path: [path, PLAIN_SAMPLES], FIXTURES / "plain.def")

    def test_a_definition_through_a_fifo(self):
        fifo = self.fifo("definition")
        self.feed_fifo(fifo, (FIXTURES / "plain.def").read_text())
        self.assertEqual((0, TRAINING_SUMMARY, ""),
                         run("train", fifo, PLAIN_SAMPLES, self.path("t")))

    def test_tests_through_a_pipe_and_a_fifo(self):
        regular = self.path("regular.result")
        expected = run("evaluate", KINDS, KINDS_TESTS, regular)
        tests = pathlib.Path(KINDS_TESTS).read_text()
        for name, path, stdin in self.sources(tests):
            with self.subTest(source=name):
                self.assertEqual(expected, run("evaluate", KINDS, path, self.path("r"),
                                               stdin=stdin))
                self.assertEqual(self.read("regular.result"), self.read("r"))
        fifo = self.fifo("tests")
        self.feed_fifo(fifo, tests)
        self.assertEqual(expected, run("evaluate", KINDS, fifo, self.path("r")))

    def check_training_input(self, arguments, fixture):
        regular = self.path("regular.trained")
        self.assertEqual((0, TRAINING_SUMMARY, ""),
                         run("train", *arguments(str(fixture)), regular))
        for name, path, stdin in self.sources(fixture.read_text()):
            with self.subTest(source=name):
                self.assertEqual((0, TRAINING_SUMMARY, ""),
                                 run("train", *arguments(path), self.path("t"), stdin=stdin))
                self.assertEqual(without_date(self.read("regular.trained")),
                                 without_date(self.read("t")))


def without_date(trained):
    return re.sub(r"# Date of training: .*\n", "", trained)


class ExampleTest(WorkFolder):
    def cases(self, name):
        """(value, test-result string) of every case of an example file: a "# value" comment
        line, then the tests line of that value."""
        lines = (EXAMPLES / name).read_text().splitlines()
        return [
            (comment[2:], tests.split("\t")[2])
            for comment, tests in zip(lines, lines[1:])
            if tests.startswith(";TESTS\t")
        ]

    def extract(self, *arguments, stdin=None):
        done = subprocess.run(
            [sys.executable, str(EXAMPLES / "kinds.py"), "features", *arguments],
            input=stdin, capture_output=True, text=True, timeout=TIMEOUT, check=True,
        )
        return done.stdout

    def test_the_checked_in_strings_are_those_of_the_feature_extractor(self):
        demo_lines = (EXAMPLES / "kinds.demo").read_text().splitlines()
        demo = [tuple(line.split("\t")) for line in demo_lines]
        for name, cases in [
            ("kinds.samples", self.cases("kinds.samples")),
            ("kinds.tests", self.cases("kinds.tests")),
            ("kinds.demo", demo),
        ]:
            with self.subTest(file=name):
                self.assertGreater(len(cases), 5)
                values = [value for value, _ in cases]
                self.assertEqual([results for _, results in cases],
                                 self.extract(*values).splitlines())
                self.assertEqual(["%s\t%s" % case for case in cases],
                                 self.extract("--keyed", *values).splitlines())

    def test_values_travel_with_their_kinds_through_the_pipeline(self):
        trained = self.path("kinds.trained")
        self.assertEqual(0, run("train", "-q", str(EXAMPLES / "kinds.def"),
                                str(EXAMPLES / "kinds.samples"), trained)[0])
        keyed = self.extract("--keyed", stdin="Germany\n443/tcp\nMicronesia, Federated States of\n")
        status, out, err = run("analyze", "--keyed", "--top", "1", trained, stdin=keyed)
        self.assertEqual((0, ""), (status, err))
        self.assertEqual(
            ["Germany\tudnonl\tC", "443/tcp\tddsnsl\tP",
             "Micronesia, Federated States of\tuenmcl\tZ"],
            [line.rsplit("\t", 1)[0] for line in out.splitlines()])

    def test_the_example_trains_and_evaluates_as_its_readme_shows(self):
        trained = self.path("kinds.trained")
        status, out, err = run(
            "train", str(EXAMPLES / "kinds.def"), str(EXAMPLES / "kinds.samples"), trained
        )
        self.assertEqual((0, ""), (status, err))
        self.assertTrue(out.endswith("End of training.\nNumber of sample lists processed: 1\n"
                                     "Total sample count: 240\n"), out[-200:])
        self.assertNotIn("\b", out)
        status, out, err = run(
            "evaluate", "-q", trained, str(EXAMPLES / "kinds.tests"), self.path("kinds.result")
        )
        self.assertEqual((0, ""), (status, err))
        readme = (EXAMPLES / "README.md").read_text()
        self.assertIn(out, readme)
        self.assertTrue(out.startswith("Correctly classified cases    118   98.33 %\n"), out)

    def test_the_example_cross_validates_as_its_readme_says(self):
        status, out, err = run("crossval", "-q", "--format", "json", str(EXAMPLES / "kinds.def"),
                               str(EXAMPLES / "kinds.samples"))
        self.assertEqual((0, ""), (status, err))
        report = json.loads(out)
        self.assertEqual((240, 236, "0.9810"),
                         (report["cases"], report["correct"], "%.4f" % report["kappa"]))
        rows = dict(zip(report["confusion_matrix"]["labels"], report["confusion_matrix"]["rows"]))
        self.assertEqual(4, rows["S"][report["confusion_matrix"]["labels"].index("L")])
        self.assertIn("gives 236 of the 240 sample lists right, 98.33 %, with a kappa of\n0.9810",
                      (EXAMPLES / "README.md").read_text())


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], *sys.argv[1:]])
