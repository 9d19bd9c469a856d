"""The example of examples/ through the tarnwick tool, as its README shows it."""

import json
import subprocess
import sys

from toolrun import (
    EXAMPLES,
    TIMEOUT,
    WorkFolder,
    main,
    run,
)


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
            "train", "--verbose", str(EXAMPLES / "kinds.def"), str(EXAMPLES / "kinds.samples"),
            trained
        )
        self.assertEqual((0, ""), (status, err))
        # The demo (examples/Demo.cmake) shows these lines of the library's output.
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
    main()
