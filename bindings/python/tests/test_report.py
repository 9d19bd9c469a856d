"""The evaluation report against a confusion matrix worked out by hand."""

import pathlib
import tempfile
import unittest

import tarnwick
from support import KIND, captured

# Under the example network "y" ranks N first, "n" and "-" rank A first.
CASES = [
    ("N", "y", "N"),
    ("A", "n", "A"),
    ("N", "n", "A"),
    ("A", "y", "N"),
    ("AN", "y", "N"),
    ("A", "-", "A"),
    ("N", ".y.", "N"),
    ("A", "y", "N"),
    ("N", "n", "A"),
]
TESTS = "# comment lines are copied\n" + "".join(f";TESTS\t{expected}\t{results}\n" for expected, results, _ in CASES)
RANKINGS = {"y": [("N", 0.8235), ("A", 0.1765)], "n": [("A", 0.8182), ("N", 0.1818)], "-": [("A", 0.6), ("N", 0.4)]}

# Rows expected, columns top-ranked. A correct case counts in the row of the state it chose
# (AN -> N is row N), a wrong one in the row of its first expected letter.
MATRIX = [[2, 2], [2, 3]]
FIGURES = {
    "A": tarnwick.StateFigures(2 / 4, 2 / 4, 2 / 4, 4),
    "N": tarnwick.StateFigures(3 / 5, 3 / 5, 3 / 5, 5),
}
TABLE = """\
              precision    recall  f1-score   support

           A       0.50      0.50      0.50         4
           N       0.60      0.60      0.60         5

    accuracy                           0.56         9
   macro avg       0.55      0.55      0.55         9
weighted avg       0.56      0.56      0.56         9

Confusion matrix (rows: expected, columns: top-ranked):
  A N
A 2 2
N 2 3
"""


class ReportTest(unittest.TestCase):
    def setUp(self):
        self.folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        self.tests = self.folder / "cases.tests"
        self.tests.write_text(TESTS)
        self.engine = self.enterContext(tarnwick.Engine(output="quiet")).load_file(KIND)

    def test_the_figures_are_those_of_the_hand_computed_matrix(self):
        report = self.engine.evaluate_report(self.tests, self.folder / "result.txt")
        self.assertEqual(("A", "N"), report.labels)
        self.assertEqual(MATRIX, report.confusion_matrix)
        self.assertEqual((9, 5, 5 / 9), (report.total, report.correct, report.accuracy))
        self.assertEqual(FIGURES, report.figures)
        self.assertEqual(tarnwick.StateFigures(0.55, 0.55, 0.55, 9), report.macro_avg)
        weighted = (0.5 * 4 + 0.6 * 5) / 9
        for got, expected in zip(report.weighted_avg, (weighted, weighted, weighted, 9)):
            self.assertAlmostEqual(expected, got, places=12)
        self.assertEqual(TABLE, str(report))

    def test_the_cases_are_read_back_from_the_result_file(self):
        report = self.engine.evaluate_report(self.tests, self.folder / "result.txt")
        expected = [
            tarnwick.Case(letters, results.replace(".", ""), RANKINGS[results.replace(".", "")], top in letters)
            for letters, results, top in CASES
        ]
        self.assertEqual(expected, report.cases)
        self.assertEqual([top for _, _, top in CASES], [case.top for case in report.cases])
        # A result file evaluated again copies the old verdicts, which are not cases again.
        again = self.engine.evaluate_report(self.folder / "result.txt", self.folder / "again.txt")
        self.assertEqual(report, again)

    def test_reports_combine_into_the_report_of_all_their_cases(self):
        whole = self.engine.evaluate_report(self.tests, self.folder / "result.txt")
        parts = [tarnwick.EvaluationReport(whole.cases[:4]), tarnwick.EvaluationReport(), tarnwick.EvaluationReport(whole.cases[4:])]
        self.assertEqual(whole, tarnwick.EvaluationReport.combine(parts))
        counted = tarnwick.EvaluationReport.combine([tarnwick.EvaluationReport(whole.cases, keep_cases=False)])
        self.assertIsNone(counted.cases)
        self.assertEqual((MATRIX, FIGURES, str(whole)), (counted.confusion_matrix, counted.figures, str(counted)))

    def test_a_test_file_without_cases_gives_an_empty_report(self):
        self.tests.write_text("# nothing to evaluate\n")
        report = self.engine.evaluate_report(self.tests, self.folder / "result.txt")
        self.assertEqual(((), [], None, 0), (report.labels, report.cases, report.accuracy, report.total))
        self.assertEqual("No test cases.\n", str(report))

    def test_a_failed_evaluation_raises_and_leaves_no_report(self):
        self.tests.write_text(";TESTS\tA\tz\n")
        with captured() as output, self.assertRaises(tarnwick.TarnwickError) as raised:
            self.engine.evaluate_report(self.tests, self.folder / "result.txt")
        self.assertEqual("Test: T1 does not contain state: T1=z|H=A", raised.exception.message)
        self.assertEqual(("", ""), (output.out, output.err))


if __name__ == "__main__":
    unittest.main()
