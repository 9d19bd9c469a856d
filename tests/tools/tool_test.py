"""The tarnwick command-line tool, run as a user runs it: arguments, standard input, both
output streams and the exit status."""

import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

TOOL = os.environ["TARNWICK_TOOL"]
VERSION = os.environ["TARNWICK_VERSION"]
FIXTURES = pathlib.Path(__file__).resolve().parent / "fixtures"
EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"
KINDS = str(FIXTURES / "kinds.def")


def run(*args, stdin=""):
    """Runs the tool; returns (status, standard output, standard error)."""
    done = subprocess.run(
        [TOOL, *args], input=stdin.encode(), capture_output=True, timeout=60, check=False
    )
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def progress(backspaces, lines, total):
    """The library's progress display for lines 1 to lines of a file of total line feeds."""
    return "".join(
        "\b" * backspaces + "Line: %d / %d" % (line, total) for line in range(1, lines + 1)
    )


def ranking_line(results, *ranking):
    return "\t".join([results, *ranking]) + "\n"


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


class UsageTest(unittest.TestCase):
    def test_version(self):
        self.assertEqual((0, "tarnwick %s\n" % VERSION, ""), run("--version"))

    def test_help_of_the_tool_and_every_command(self):
        cases = [
            ([], "Usage: tarnwick [OPTIONS] SUBCOMMAND", ["train", "analyze", "evaluate"]),
            (["train"], "Usage: tarnwick train [OPTIONS] DEFINITION SAMPLES TRAINED", []),
            (["analyze"], "Usage: tarnwick analyze [OPTIONS] NETWORK [RESULTS...]", ["--top N"]),
            (["evaluate"], "Usage: tarnwick evaluate [OPTIONS] NETWORK TESTS RESULT", []),
        ]
        for command, usage, mentioned in cases:
            for flag in ["--help", "-h"]:
                with self.subTest(command=command, flag=flag):
                    status, out, err = run(*command, flag)
                    self.assertEqual((0, ""), (status, err))
                    self.assertIn(usage + "\n", out)
                    for text in mentioned:
                        self.assertIn(text, out)

    def test_wrong_usage_is_one_line_with_a_hint_and_status_2(self):
        # (arguments, the command the hint names, a text the line must hold)
        cases = [
            ([], "tarnwick", "a command is required"),
            (["classify", "x"], "tarnwick", "unknown command: classify"),
            (["--frobnicate"], "tarnwick", "unknown option: --frobnicate"),
            (["train"], "tarnwick train", "DEFINITION"),
            (["train", "d", "s"], "tarnwick train", "TRAINED"),
            (["train", "d", "s", "t", "extra"], "tarnwick train", "extra"),
            (["analyze"], "tarnwick analyze", "NETWORK"),
            (["analyze", KINDS, "--top"], "tarnwick analyze", "--top"),
            (["analyze", KINDS, "--top", "0", "yy"], "tarnwick analyze", "at least 1, not 0"),
            (["analyze", KINDS, "--top", "-2", "yy"], "tarnwick analyze", "--top"),
            (["analyze", KINDS, "--top", "two", "yy"], "tarnwick analyze", "at least 1, not two"),
            (["analyze", KINDS, "--top", "2.5", "yy"], "tarnwick analyze", "at least 1, not 2.5"),
            (["analyze", KINDS, "-y"], "tarnwick analyze", "put -- before the test-result"),
            (["evaluate", "n", "t"], "tarnwick evaluate", "RESULT"),
        ]
        for args, command, text in cases:
            with self.subTest(args=args):
                status, out, err = run(*args)
                self.assertEqual((2, ""), (status, out))
                self.assertTrue(err.startswith(command + ": "), err)
                self.assertTrue(err.endswith("see '%s --help')\n" % command), err)
                self.assertEqual(1, err.count("\n"), err)
                self.assertIn(text, err)

    def test_the_dash_hint_is_only_for_test_result_strings(self):
        status, _, err = run("train", "--frobnicate", "d", "s", "t")
        self.assertEqual(2, status)
        self.assertNotIn("put --", err)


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

    def expected(self, strings, top=3):
        return "".join(
            ranking_line(text, *self.RANKINGS[text.replace(".", "")][: 2 * top])
            for text in strings
        )

    def test_strings_given_as_arguments_are_ranked_in_their_order(self):
        strings = ["yn", "yy", "ny", "nn"]
        self.assertEqual((0, self.expected(strings), ""), run("analyze", KINDS, *strings))

    def test_strings_that_begin_with_a_dash_follow_a_double_dash(self):
        strings = ["-y", "yy", "--"]
        self.assertEqual((0, self.expected(strings), ""), run("analyze", KINDS, "--", *strings))

    def test_dots_are_kept_in_the_echo_and_ignored_by_the_analysis(self):
        expected = self.expected(["y.n", ".n.y."])
        self.assertEqual((0, expected, ""), run("analyze", KINDS, "y.n", ".n.y."))

    def test_top_limits_the_states_shown(self):
        for top in [1, 2, 3, 4, 1000]:
            with self.subTest(top=top):
                expected = self.expected(["yy", "nn"], min(top, 3))
                args = ["analyze", "--top", str(top), KINDS, "yy", "nn"]
                self.assertEqual((0, expected, ""), run(*args))

    def test_without_strings_every_line_of_standard_input_is_analysed(self):
        cases = [
            ("yn\nyy\n-y\n", ["yn", "yy", "-y"]),
            ("nn\r\ny.y\r\n", ["nn", "y.y"]),
            ("ny", ["ny"]),
            ("", []),
        ]
        for stdin, strings in cases:
            with self.subTest(stdin=stdin):
                expected = self.expected(strings)
                self.assertEqual((0, expected, ""), run("analyze", KINDS, stdin=stdin))

    def test_top_applies_to_standard_input(self):
        expected = self.expected(["nn"], 1)
        self.assertEqual((0, expected, ""), run("analyze", KINDS, "--top", "1", stdin="nn\n"))

    def test_a_rejected_string_stops_the_run_with_status_1(self):
        stopped = "tarnwick analyze: stopped at the test-result string: %s\n"
        length = "Expected 2 test results but got %d. Test results:\n%s\n"
        cases = [
            (["yn", "yyy", "nn"], "", self.expected(["yn"]), length % (3, "yyy") + stopped % "yyy"),
            ([], "yy\ny\nnn\n", self.expected(["yy"]), length % (1, "y") + stopped % "y"),
            ([], "\n", "", length % (0, "") + stopped % ""),
        ]
        for args, stdin, out, err in cases:
            with self.subTest(args=args, stdin=stdin):
                self.assertEqual((1, out, err), run("analyze", KINDS, *args, stdin=stdin))

    def test_a_network_the_library_refuses_gives_status_1_and_its_message(self):
        missing = self.path("missing.def")
        expected = (1, "", "Cannot open file: %s\n" % missing)
        self.assertEqual(expected, run("analyze", missing, "yy"))
        status, out, err = run("analyze", str(FIXTURES / "plain.def"), "y")
        self.assertEqual((1, ""), (status, out))
        self.assertTrue(err.endswith("tarnwick analyze: stopped at the test-result string: y\n"))
        self.assertGreater(err.count("\n"), 1, err)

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

    def test_a_network_read_from_a_pipe_needs_no_file_size(self):
        definition = (FIXTURES / "kinds.def").read_text()
        self.assertEqual(
            (0, self.expected(["yy"]), ""), run("analyze", "/dev/stdin", "yy", stdin=definition)
        )


class TrainTest(WorkFolder):
    def test_training_shows_the_library_progress_and_summary_and_writes_a_usable_network(self):
        trained = self.path("plain.trained")
        definition = str(FIXTURES / "plain.def")
        status, out, err = run("train", definition, str(FIXTURES / "plain.samples"), trained)
        self.assertEqual((0, ""), (status, err))
        self.assertEqual(
            progress(23, 4, 6)
            + "\nWARNING: found 0 count for state: T1=y|H=B\n"
            "WARNING: found 0 count for state: T1=n|H=A\n"
            "End of training.\nNumber of sample lists processed: 1\nTotal sample count: 5\n",
            out,
        )
        self.assertIn("P(T1=y|H=A) = 0.999000\n", pathlib.Path(trained).read_text())
        self.assertEqual(
            (0, ranking_line("y", "A", "0.999", "B", "0.001"), ""), run("analyze", trained, "y")
        )

    def test_a_failed_training_gives_status_1_and_the_library_message(self):
        definition = str(FIXTURES / "plain.def")
        samples = str(FIXTURES / "plain.samples")
        missing = self.path("missing")
        bad = self.write("bad.samples", ";TESTS\tA\n")
        trained = self.path("out.trained")
        unwritable = self.path("no/such/folder")
        cases = [
            ([missing, samples, trained], "Cannot open file: %s\n" % missing),
            ([definition, missing, trained], "Cannot open file: %s\n" % missing),
            ([definition, samples, unwritable], "Cannot open file: %s\n" % unwritable),
            ([definition, bad, trained], "Wrong format in line:\n;TESTS\tA\n"),
        ]
        for args, err in cases:
            with self.subTest(args=args):
                status, _, actual = run("train", *args)
                self.assertEqual((1, err), (status, actual))


class EvaluateTest(WorkFolder):
    MATRIX = (FIXTURES / "kinds.evaluation").read_text()

    def test_evaluation_shows_accuracy_confusion_matrix_and_rates(self):
        result = self.path("kinds.result")
        status, out, err = run("evaluate", KINDS, str(FIXTURES / "kinds.tests"), result)
        self.assertEqual((0, ""), (status, err))
        self.assertEqual(progress(22, 8, 7) + "\n\nAccuracy: 66.67 %\n\n" + self.MATRIX, out)
        self.assertIn(
            ";TESTS\tB\tny\n;ERROR\tC:0.4983  B:0.4671  A:0.0346  \n",
            pathlib.Path(result).read_text(),
        )

    def test_a_result_file_evaluated_again_gives_the_same_matrix(self):
        first = self.path("first.result")
        second = self.path("second.result")
        self.assertEqual(0, run("evaluate", KINDS, str(FIXTURES / "kinds.tests"), first)[0])
        status, out, err = run("evaluate", KINDS, first, second)
        self.assertEqual((0, ""), (status, err))
        self.assertTrue(out.endswith("\n\nAccuracy: 66.67 %\n\n" + self.MATRIX), out)

    def test_a_test_file_without_cases_says_so(self):
        tests = self.write("none.tests", "# nothing to evaluate\n")
        status, out, err = run("evaluate", KINDS, tests, self.path("none.result"))
        self.assertEqual((0, ""), (status, err))
        self.assertTrue(out.endswith("No test cases.\n"), out)

    def test_expected_letters_that_name_no_state_get_a_row_of_their_own(self):
        tests = self.write("typo.tests", ";TESTS\tQ\tyn\n;TESTS\tA\tyn\n")
        status, out, err = run("evaluate", KINDS, tests, self.path("typo.result"))
        self.assertEqual((0, ""), (status, err))
        self.assertIn("  A B C Q\nA 1 0 0 0\nB 0 0 0 0\nC 0 0 0 0\nQ 1 0 0 0\n", out)
        self.assertIn("Q              -     0.00 %      1\n", out)

    def test_a_failed_evaluation_gives_status_1_and_the_library_message(self):
        tests = str(FIXTURES / "kinds.tests")
        missing = self.path("missing")
        wrong = self.write("wrong.tests", ";TESTS\tA\tyyy\n")
        length = "Expected 2 test results but got 3. Test results:\nyyy\n"
        cases = [
            ([missing, tests, self.path("r")], "Cannot open file: %s\n" % missing),
            ([KINDS, missing, self.path("r")], "Cannot open file: %s\n" % missing),
            ([KINDS, tests, tests], "Cannot overwrite input file: %s\n" % tests),
            ([KINDS, wrong, self.path("r")], length),
        ]
        for args, err in cases:
            with self.subTest(args=args):
                status, _, actual = run("evaluate", *args)
                self.assertEqual((1, err), (status, actual))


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
                done = subprocess.run(
                    [sys.executable, str(EXAMPLES / "kinds.py"), "features", *values],
                    capture_output=True, text=True, timeout=60, check=True,
                )
                self.assertEqual([results for _, results in cases], done.stdout.splitlines())

    def test_the_example_trains_and_evaluates_as_its_readme_shows(self):
        trained = self.path("kinds.trained")
        status, out, err = run(
            "train", str(EXAMPLES / "kinds.def"), str(EXAMPLES / "kinds.samples"), trained
        )
        self.assertEqual((0, ""), (status, err))
        self.assertTrue(out.endswith("End of training.\nNumber of sample lists processed: 1\n"
                                     "Total sample count: 240\n"), out[-200:])
        status, out, err = run(
            "evaluate", trained, str(EXAMPLES / "kinds.tests"), self.path("kinds.result")
        )
        self.assertEqual((0, ""), (status, err))
        self.assertIn("\n\nAccuracy: 98.33 %\n\nConfusion matrix", out)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], *sys.argv[1:]])
