"""Where the library's standard output and error go: the message into the exception, the
output as the engine's ``output`` setting says, nothing lost, nothing twice."""

import contextlib
import io
import os
import pathlib
import re
import tempfile
import threading
import unittest

import tarnwick
from support import FIXTURES, KIND, captured

WORKED = pathlib.Path(FIXTURES, "worked")
THREE_LINES = pathlib.Path(FIXTURES, "three-lines.tests")
PROGRESS = re.compile(r"\x08+Line: \d+ / \d+")


class OutputTest(unittest.TestCase):
    def setUp(self):
        self.folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))

    def train(self, engine):
        return engine.train(WORKED / "definition.def", WORKED / "samples.txt", self.folder / "trained.net")

    def inherited_output(self):
        """What training writes to descriptor 1 when nothing routes it."""
        with captured() as output:
            self.train(tarnwick.Engine(output="inherit"))
        self.assertIn("\b" * 23 + "Line: 1 / 2", output.out)
        return output.out

    def test_each_setting_sends_the_output_to_its_place(self):
        everything = self.inherited_output()
        without_progress = PROGRESS.sub("", everything)
        self.assertTrue(without_progress.startswith("\nWARNING: found 0 count for state: T1=0|H=A\n"))
        self.assertTrue(without_progress.endswith("End of training.\nNumber of sample lists processed: 1\nTotal sample count: 2\n"))
        received = []

        class Terminal(io.StringIO):
            def isatty(self):
                return True

        # (output setting, sys.stdout during the call) -> (descriptor 1, sys.stdout, callable)
        cases = [
            ("inherit", io.StringIO(), everything, "", ""),
            ("quiet", io.StringIO(), "", "", ""),
            ("forward", io.StringIO(), "", without_progress, ""),
            ("forward", Terminal(), "", everything, ""),
            (received.append, io.StringIO(), "", "", without_progress),
            # The default forwards when sys.stdout is not descriptor 1 ...
            (None, io.StringIO(), "", without_progress, ""),
            # ... and inherits when it is.
            (None, None, everything, "", ""),
        ]
        for setting, stream, on_descriptor, on_stream, on_callable in cases:
            with self.subTest(output=getattr(setting, "__name__", setting), stdout=type(stream).__name__):
                received.clear()
                engine = tarnwick.Engine(output=setting)
                with captured() as output:
                    redirect = contextlib.redirect_stdout(stream) if stream is not None else contextlib.nullcontext()
                    with redirect:
                        self.train(engine)
                self.assertEqual((on_descriptor, ""), (output.out, output.err))
                self.assertEqual(on_stream, stream.getvalue() if stream is not None else "")
                self.assertEqual(on_callable, "".join(received))
                self.assertEqual("A", engine.analyze("-0")[0][0])

    def test_the_output_of_a_failed_call_is_routed_as_well(self):
        received = []
        engine = tarnwick.Engine(output=received.append).load_file(KIND)
        tests = self.folder / "broken.tests"
        tests.write_text(";TESTS\tA\ty\n;TESTS\tA\tz\n")
        with captured() as output, self.assertRaises(tarnwick.TarnwickError) as raised:
            engine.evaluate(tests, self.folder / "result.txt")
        self.assertEqual("Test: T1 does not contain state: T1=z|H=A", raised.exception.message)
        self.assertEqual(("", ""), (output.out, output.err))
        # Only progress came before the failure, and progress is not forwarded.
        self.assertEqual([], received)

    def test_an_unknown_setting_is_refused(self):
        for setting in ("loud", 1, b"quiet"):
            with self.subTest(output=setting):
                self.assertRaises(ValueError, tarnwick.Engine, output=setting)


class StandardErrorTest(unittest.TestCase):
    def test_what_a_successful_call_writes_to_standard_error_stays_there_once(self):
        engine = tarnwick.Engine(output="quiet").load_file(KIND)
        real = engine._lib

        class Library:
            """The real library, with a call that also writes to descriptor 2."""

            def __getattr__(self, name):
                return getattr(real, name)

            def __getitem__(self, name):
                return real[name]

            @staticmethod
            def AnalyzeFile(handle, tests, result):
                os.write(2, b"a note from the library\n")
                return real.AnalyzeFile(handle, tests, result)

        engine._lib = Library()
        with tempfile.TemporaryDirectory() as folder, captured() as output:
            self.assertEqual(100.0, engine.evaluate(THREE_LINES, os.path.join(folder, "r.txt")))
        self.assertEqual(("", "a note from the library\n"), (output.out, output.err))

    def test_messages_stay_with_their_calls_on_separate_engines_in_separate_threads(self):
        # Each thread fails and succeeds in turn; every exception must carry its own
        # thread's message, and none may reach standard error.
        threads = 8
        rounds = 50
        problems = []

        def work(number):
            wrong = "y" * (number + 2)
            expected = f"Expected 1 test results but got {number + 2}. Test results:\n{wrong}"
            with tarnwick.Engine(output="quiet") as engine:
                engine.load_file(KIND)
                for _ in range(rounds):
                    try:
                        engine.analyze(wrong)
                        problems.append(f"{wrong} was answered")
                    except tarnwick.TarnwickError as error:
                        if error.message != expected:
                            problems.append(error.message)
                    if engine.analyze_many(["y", "n"])[0][0][0] != "N":
                        problems.append("wrong ranking")

        with captured() as output:
            workers = [threading.Thread(target=work, args=(number,)) for number in range(threads)]
            for worker in workers:
                worker.start()
            for worker in workers:
                worker.join()
        self.assertEqual([], problems)
        self.assertEqual(("", ""), (output.out, output.err))


if __name__ == "__main__":
    unittest.main()
