"""Training from a sample file and evaluating a test file through the real shared library."""

import os
import pathlib
import tempfile
import unittest

import tarnwick
from support import FIXTURES, KIND, captured, definition

WORKED = pathlib.Path(FIXTURES, "worked")
THREE_LINES = pathlib.Path(FIXTURES, "three-lines.tests")


class FileTest(unittest.TestCase):
    def setUp(self):
        self.engine = self.enterContext(tarnwick.Engine())
        self.folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))

    def train(self, trained):
        return self.engine.train(WORKED / "definition.def", WORKED / "samples.txt", trained)


class TrainingTest(FileTest):
    def test_training_writes_the_trained_file_and_leaves_the_engine_ready(self):
        trained = self.folder / "trained.net"
        with captured() as output:
            self.assertIs(self.engine, self.train(trained))
        self.assertEqual("", output.err)
        self.assertIn("Total sample count: 2\n", output.out)
        # The trained probabilities 0.999 and 0.5 under uniform priors.
        expected = [("A", 1.0 / (1.0 + (0.5 * 0.5) / (0.5 * 0.999)))]
        self.assertEqual(expected, self.engine.analyze("-0")[:1])
        self.assertEqual(self.engine.analyze("-0"), tarnwick.Engine().load_file(trained).analyze("-0"))

    def test_training_replaces_a_network_of_another_size(self):
        self.engine.load_text(definition(["One"]))
        self.assertEqual(1, len(self.engine.analyze("y")))
        with captured():
            self.train(self.folder / "trained.net")
        self.assertEqual(["A", "B"], sorted(letter for letter, _ in self.engine.analyze("-0")))

    def test_paths_may_be_str_bytes_or_path_like(self):
        trained = self.folder / "trained.net"
        for given in (str(trained), os.fsencode(trained), trained):
            with self.subTest(path=type(given).__name__), captured():
                self.engine.train(str(WORKED / "definition.def"), os.fsencode(WORKED / "samples.txt"), given)
                self.assertEqual("A", self.engine.analyze("-0")[0][0])
                trained.unlink()

    def test_a_refused_training_raises_with_the_librarys_message(self):
        definition_file = WORKED / "definition.def"
        cases = [
            (self.folder / "none.def", WORKED / "samples.txt", self.folder / "t.net", "Cannot open file: @none.def\n"),
            (definition_file, self.folder / "none.txt", self.folder / "t.net", "Cannot open file: @none.txt\n"),
            (definition_file, WORKED / "samples.txt", self.folder / "no" / "t.net", "Cannot open file: @no/t.net\n"),
            (definition_file, WORKED / "samples.txt", self.folder, f"Cannot open file: {self.folder}\n"),
            (self.folder / "none.def", WORKED / "samples.txt", self.folder, "Cannot open file: @none.def\n"),
            (definition_file, WORKED / "samples.txt", definition_file, f"Cannot overwrite input file: {definition_file}\n"),
        ]
        for definition_path, samples, trained, message in cases:
            with self.subTest(message=message):
                with captured() as output, self.assertRaises(tarnwick.TarnwickError) as raised:
                    self.engine.train(definition_path, samples, trained)
                self.assertEqual("Train", raised.exception.function)
                self.assertEqual(message.replace("@", f"{self.folder}/")[:-1], raised.exception.message)
                self.assertEqual("", output.err)
        self.assertEqual("N", self.engine.load_file(KIND).analyze("y")[0][0])


class EvaluationTest(FileTest):
    def test_evaluation_writes_the_result_file_and_returns_the_accuracy(self):
        self.engine.load_file(KIND)
        result = self.folder / "result.txt"
        with captured() as output:
            self.assertEqual(100.0, self.engine.evaluate(THREE_LINES, result))
        self.assertIn("Accuracy: 100.00 %", output.out)
        self.assertEqual("", output.err)
        self.assertEqual((THREE_LINES.with_suffix(".expected")).read_bytes(), result.read_bytes())

    def test_the_accuracy_is_the_last_one_in_the_result_file(self):
        self.engine.load_file(KIND)
        tests = self.folder / "mixed.tests"
        # A test file may itself hold a line like the accuracy; the library's own comes last.
        tests.write_text(";Accuracy: 12.00 %\n;TESTS\tN\ty\n;TESTS\tN\tn\n;TESTS\tA\tn\n;TESTS\tN\tn\n")
        with captured():
            self.assertEqual(50.0, self.engine.evaluate(tests, self.folder / "result.txt"))

    def test_a_test_file_without_cases_has_no_accuracy(self):
        self.engine.load_file(KIND)
        tests = self.folder / "empty.tests"
        tests.write_text("# only a comment\n")
        with captured():
            self.assertIsNone(self.engine.evaluate(tests, self.folder / "result.txt"))

    def test_a_refused_evaluation_raises_with_the_librarys_message(self):
        cases = [
            (KIND, self.folder / "none.tests", self.folder / "r.txt", "Cannot open file: @none.tests\n"),
            (KIND, THREE_LINES, self.folder / "no" / "r.txt", "Cannot open file: @no/r.txt\n"),
            (KIND, THREE_LINES, self.folder, f"Cannot open file: {self.folder}\n"),
            (KIND, THREE_LINES, THREE_LINES, f"Cannot overwrite input file: {THREE_LINES}\n"),
            (None, THREE_LINES, self.folder / "r.txt", "Network has not been initialized yet\n"),
        ]
        for network, tests, result, message in cases:
            with self.subTest(message=message), tarnwick.Engine() as engine:
                if network is not None:
                    engine.load_file(network)
                with captured() as output, self.assertRaises(tarnwick.TarnwickError) as raised:
                    engine.evaluate(tests, result)
                self.assertEqual("AnalyzeFile", raised.exception.function)
                self.assertEqual(message.replace("@", f"{self.folder}/")[:-1], raised.exception.message)
                self.assertEqual("", output.err)


if __name__ == "__main__":
    unittest.main()
