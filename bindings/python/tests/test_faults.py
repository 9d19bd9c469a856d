"""The package under faults: closed standard streams, forks while another thread is inside
a call, an output callable that calls its engine, huge refused strings. A regression that
would hang fails on a timeout instead."""

import json
import logging
import os
import pathlib
import select
import signal
import subprocess
import sys
import tempfile
import threading
import unittest

import tarnwick
import tarnwick._rankings
from support import FIXTURES, KIND, captured, definition

WORKED = pathlib.Path(FIXTURES, "worked")
# Long enough for any machine, short enough that a hang shows.
TIMEOUT = 60


class ClosedStreamTest(unittest.TestCase):
    SCRIPT = """
import json, logging, os, sys, tarnwick
closed, report, kind, worked, trained = sys.argv[1:]
logging.getLogger("tarnwick").setLevel(logging.CRITICAL)
engine = tarnwick.Engine(output="quiet").load_file(kind)
# Closed after the first calls, as a daemon closes its streams once it is set up.
os.close(int(closed))
found = {"analyze": engine.analyze("y")[0][0]}
try:
    engine.analyze("z")
except tarnwick.TarnwickError as error:
    found["refused"] = error.message
found["many"] = [ranking and ranking[0][0] for ranking in engine.analyze_many(["y", "z"], errors="skip")]
engine.train(os.path.join(worked, "definition.def"), os.path.join(worked, "samples.txt"), trained)
found["states"] = engine.states
try:
    os.fstat(int(closed))
    found["closed after"] = False
except OSError:
    found["closed after"] = True
with open(report, "w") as file:
    json.dump(found, file)
"""

    def test_calls_work_with_a_standard_stream_closed(self):
        folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        expected = {
            "analyze": "N",
            "refused": "Test: T1 does not contain state: T1=z|H=A",
            "many": ["N", None],
            "states": ["A", "B"],
            "closed after": True,
        }
        for closed in (1, 2):
            with self.subTest(closed=closed):
                report = folder / f"report-{closed}.json"
                trained = folder / f"trained-{closed}.net"
                arguments = [str(closed), str(report), KIND, str(WORKED), str(trained)]
                run = subprocess.run([sys.executable, "-c", self.SCRIPT, *arguments], capture_output=True, text=True, timeout=TIMEOUT)
                self.assertEqual(0, run.returncode, run.stderr)
                self.assertEqual(expected, json.loads(report.read_text()))
                # Nothing of the library's output or messages went into the trained file.
                self.assertTrue(trained.read_text().startswith('H = "Kind" A, B\n'))


class ForkTest(unittest.TestCase):
    def test_a_child_forked_while_another_thread_is_inside_a_call_can_use_the_engine(self):
        folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        engine = self.enterContext(tarnwick.Engine(output="quiet"))
        samples = folder / "samples.fifo"
        os.mkfifo(samples)
        failures = []

        def train():
            try:
                engine.train(WORKED / "definition.def", samples, folder / "trained.net")
            except BaseException as error:  # reported below
                failures.append(error)

        trainer = threading.Thread(target=train, daemon=True)
        trainer.start()
        # Opening the FIFO returns once the library opened it: the trainer is inside the call.
        feed = os.open(samples, os.O_WRONLY)
        try:
            answer = self.in_child(lambda: engine.load_file(KIND).analyze("y")[0][0])
        finally:
            os.write(feed, (WORKED / "samples.txt").read_bytes())
            os.close(feed)
            trainer.join(TIMEOUT)
        self.assertEqual("N", answer)
        self.assertFalse(trainer.is_alive())
        self.assertEqual([], failures)
        self.assertEqual(("A", "B"), engine.states)

    def in_child(self, work):
        """work()'s result as text, computed in a forked child; fails after TIMEOUT."""
        reading, writing = os.pipe()
        pid = os.fork()
        if pid == 0:
            try:
                os.close(reading)
                os.write(writing, str(work()).encode())
                os._exit(0)
            except BaseException:
                os._exit(1)
        os.close(writing)
        try:
            ready, _, _ = select.select([reading], [], [], TIMEOUT)
            if not ready:
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
                self.fail(f"the child did not answer in {TIMEOUT} s: its engine stayed locked")
            answer = os.read(reading, 1024).decode()
        finally:
            os.close(reading)
        _, status = os.waitpid(pid, 0)
        self.assertEqual(0, os.waitstatus_to_exitcode(status))
        return answer


class ReentryTest(unittest.TestCase):
    # In a process of its own: a regression deadlocks, and the engine could not be closed.
    SCRIPT = """
import sys, tarnwick
definition, samples, folder = sys.argv[1:]
answers = []
engine = tarnwick.Engine(output=lambda text: answers.append(engine.analyze("0-")[0][0]))
engine.train(definition, samples, folder + "/trained.net")
engine.evaluate(samples, folder + "/result.txt")
print(answers)
"""

    def test_an_output_callable_may_call_its_own_engine(self):
        folder = self.enterContext(tempfile.TemporaryDirectory())
        arguments = [str(WORKED / "definition.def"), str(WORKED / "samples.txt"), folder]
        try:
            run = subprocess.run([sys.executable, "-c", self.SCRIPT, *arguments], capture_output=True, text=True, timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.fail("the output callable is waiting for its engine")
        self.assertEqual((0, "['A', 'A']\n"), (run.returncode, run.stdout), run.stderr)


class LongStringTest(unittest.TestCase):
    def test_a_refused_long_string_is_quoted_by_its_start_and_length(self):
        engine = self.enterContext(tarnwick.Engine()).load_file(KIND)
        results = "y" * (10 << 20)
        quoted = f"{'y' * 200!r}... ({10 << 20} characters)"
        cases = [
            (lambda: engine.analyze(results), ""),
            (lambda: engine.analyze_many(["y", results]), " (item 1)"),
        ]
        for call, item in cases:
            with self.subTest(item=item), self.assertRaises(tarnwick.TarnwickError) as raised:
                call()
            error = raised.exception
            self.assertEqual(
                f"Analyze failed on {quoted}{item}: Expected 1 test results but got {10 << 20}. Test results:\n{quoted}\n"
                f"hint: {error.hint}",
                str(error),
            )
            # The fields keep the whole texts.
            self.assertEqual((results, f"Expected 1 test results but got {10 << 20}. Test results:\n{results}"), (error.results, error.message))


class UnknownStatesTest(unittest.TestCase):
    """After a load that failed half way only an analysis tells the number of states."""

    def setUp(self):
        self.engine = self.enterContext(tarnwick.Engine())
        with captured(), self.assertRaises(tarnwick.TarnwickError):
            self.engine.load_text(definition(["A", "B"], [0.25, 0.75]) + "Broken line without an equals sign\n")
        logger = logging.getLogger("tarnwick")
        level = logger.level
        logger.setLevel(logging.CRITICAL)
        self.addCleanup(logger.setLevel, level)

    def test_skipped_refusals_before_the_first_ranked_string(self):
        ranked = [("B", 0.75), ("A", 0.25)]
        cases = [(["yy", "y"], [None, ranked]), (["yy", "zz", "y", "z"], [None, None, ranked, None]), (["yy", "zz"], [None, None])]
        for strings, expected in cases:
            with self.subTest(strings=strings), captured() as output:
                self.assertEqual(expected, self.engine.analyze_many(strings, errors="skip"))
                letters, _, shown, refused = tarnwick._rankings.top_places(self.engine, strings, 1, "skip")
            self.assertEqual([index for index, ranking in enumerate(expected) if ranking is None], refused)
            self.assertEqual(("", ""), (output.out, output.err))

    def test_a_refusal_before_the_first_ranked_string_raises_with_its_position(self):
        with captured(), self.assertRaises(tarnwick.TarnwickError) as raised:
            self.engine.analyze_many(["yy", "y"])
        self.assertEqual((0, "yy"), (raised.exception.index, raised.exception.results))


if __name__ == "__main__":
    unittest.main()
