"""The tarnwick tool's evaluate, run as a user runs it."""

import json
import pathlib
from fractions import Fraction

from toolrun import (
    EVALUATION_SUMMARY,
    FIXTURES,
    KINDS,
    KINDS_TESTS,
    LENGTH,
    LIBRARY_ACCURACY,
    WorkFolder,
    main,
    progress,
    run,
)


class EvaluateTest(WorkFolder):

    def test_evaluation_shows_the_summary_after_the_library_accuracy(self):
        result = self.path("kinds.result")
        status, out, err = run("evaluate", KINDS, KINDS_TESTS, result)
        self.assertEqual((0, LIBRARY_ACCURACY + EVALUATION_SUMMARY, ""), (status, out, err))
        self.assertIn(
            ";TESTS\tB\tny\n;ERROR\tC:0.4983  B:0.4671  A:0.0346  \n",
            pathlib.Path(result).read_text(),
        )
        status, out, err = run("evaluate", "--progress", KINDS, KINDS_TESTS, result)
        self.assertEqual((0, progress(22, 8, 7) + "\n" + LIBRARY_ACCURACY + EVALUATION_SUMMARY,
                          ""), (status, out, err))
        self.assertEqual((0, EVALUATION_SUMMARY, ""), run("evaluate", "-q", KINDS, KINDS_TESTS, result))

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
        self.assertEqual((0, EVALUATION_SUMMARY, ""), run("evaluate", "-q", KINDS, first, second))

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
        self.assertEqual((0, LIBRARY_ACCURACY), (status, err))
        self.assertEqual(4, json.loads(out)["correct"])

    def test_a_failed_evaluation_gives_status_1_and_a_message_that_names_the_argument(self):
        missing = self.path("missing")
        wrong = self.write("wrong.tests", ";TESTS\tA\tyyy\n")
        no_file = "No such file or directory"
        cases = [
            ([missing, KINDS_TESTS, self.path("r")],
             "tarnwick: cannot open NETWORK '%s': %s\n" % (missing, no_file)),
            ([KINDS, missing, self.path("r")],
             "tarnwick: cannot open TESTS '%s': %s\n" % (missing, no_file)),
            ([KINDS, KINDS_TESTS, self.path("no/r")],
             "tarnwick: cannot write RESULT '%s': %s\n" % (self.path("no/r"), no_file)),
            ([KINDS, wrong, self.path("r")], LENGTH % (3, "yyy")),
            ([KINDS_TESTS, KINDS_TESTS, self.path("r")],
             "String: ;TESTS\tA\tyn does not contain: =\n"
             "tarnwick: NETWORK '%s' looks like a sample file: the network comes first\n"
             % KINDS_TESTS),
        ]
        for args, err in cases:
            with self.subTest(args=args):
                self.assertEqual((1, "", err), run("evaluate", *args))
                self.assertFalse(pathlib.Path(self.path("r")).exists())


if __name__ == "__main__":
    main()
