"""The trained file and the result file: whole or not at all, never the inputs, and read
back from what was written rather than from their path."""

import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import threading
import unittest
from unittest import mock

import tarnwick
from support import FIXTURES, KIND, captured

WORKED = pathlib.Path(FIXTURES, "worked")
THREE_LINES = pathlib.Path(FIXTURES, "three-lines.tests")
PREVIOUS = b"# the previous file, which must survive\n"


class OutputTestCase(unittest.TestCase):
    def setUp(self):
        self.folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        self.engine = self.enterContext(tarnwick.Engine(output="quiet"))

    def train(self, trained, samples=WORKED / "samples.txt", definition=WORKED / "definition.def"):
        return self.engine.train(definition, samples, trained)

    def assertRefused(self, function, message, call, *arguments):
        with captured() as output, self.assertRaises(tarnwick.TarnwickError) as raised:
            call(*arguments)
        self.assertEqual((function, message), (raised.exception.function, raised.exception.message))
        self.assertEqual("", output.err)
        return raised.exception

    def assertOnlyFiles(self, *names):
        """Nothing else in the folder: no temporary file left behind."""
        self.assertEqual(sorted(names), sorted(path.name for path in self.folder.iterdir()))


class InputTest(OutputTestCase):
    def spellings(self, path):
        """The same file by other names: relative, with . and .., a symlink, a hard link."""
        link = self.folder / f"link-{path.name}"
        link.symlink_to(path)
        hard = self.folder / f"hard-{path.name}"
        os.link(path, hard)
        return [
            str(path),
            os.path.relpath(path),
            f"{path.parent}/./{path.name}",
            f"{path.parent}/../{path.parent.name}/{path.name}",
            str(link),
            str(hard),
        ]

    def test_the_loaded_network_is_never_the_result_file(self):
        network = self.folder / "kind.def"
        network.write_bytes(pathlib.Path(KIND).read_bytes())
        trained = self.folder / "trained.net"
        loads = {"load_file": lambda: self.engine.load_file(network), "train": lambda: self.train(trained)}
        for load, loaded in ((loads["load_file"], network), (loads["train"], trained)):
            load()
            before = loaded.read_bytes()
            for given in self.spellings(loaded):
                for call in (self.engine.evaluate, self.engine.evaluate_report):
                    with self.subTest(network=loaded.name, result=given, call=call.__name__):
                        self.assertRefused("AnalyzeFile", f"Cannot overwrite input file: {given}", call, THREE_LINES, given)
                        self.assertEqual(before, loaded.read_bytes())
            for link in self.folder.glob("*-*"):
                link.unlink()
        # A network given as text has no file to protect.
        self.engine.load_text(network.read_bytes())
        self.assertEqual(100.0, self.engine.evaluate(THREE_LINES, network))

    def test_no_input_is_the_output_whatever_its_name(self):
        samples = self.folder / "samples.txt"
        samples.write_bytes((WORKED / "samples.txt").read_bytes())
        tests = self.folder / "cases.tests"
        tests.write_bytes(THREE_LINES.read_bytes())
        self.engine.load_file(KIND)
        for given in self.spellings(samples):
            with self.subTest(samples=given):
                self.assertRefused("Train", f"Cannot overwrite input file: {given}", self.train, given, samples)
        for given in self.spellings(tests):
            with self.subTest(tests=given):
                self.assertRefused("AnalyzeFile", f"Cannot overwrite input file: {given}", self.engine.evaluate, tests, given)
        self.assertEqual((WORKED / "samples.txt").read_bytes(), samples.read_bytes())
        self.assertEqual(THREE_LINES.read_bytes(), tests.read_bytes())

    def test_a_missing_input_is_reported_before_a_clash(self):
        # As in the library: the inputs are opened first.
        missing = self.folder / "none.def"
        trained = self.folder / "samples.txt"
        trained.write_bytes((WORKED / "samples.txt").read_bytes())
        self.assertRefused("Train", f"Cannot open file: {missing}", self.train, trained, trained, missing)


class WholeOrNothingTest(OutputTestCase):
    def previous(self, name):
        target = self.folder / name
        target.write_bytes(PREVIOUS)
        return target

    def test_a_failed_call_leaves_the_previous_file_as_it_was(self):
        broken_samples = self.folder / "broken.txt"
        broken_samples.write_text(";TESTS\tA\t10\n;TESTS\tA\t1\n")
        broken_definition = self.folder / "broken.def"
        broken_definition.write_text('H = "Kind" A, B\nT1 = "first" 0, 1\nbroken line\n')
        broken_tests = self.folder / "broken.tests"
        broken_tests.write_text(";TESTS\tN\ty\n;TESTS\tN\tz\n")
        cases = [
            ("Train", "Expected 2 test results but got 1 Results:1\n",
             lambda target: self.train(target, samples=broken_samples)),
            ("Train", "String: broken line does not contain: =",
             lambda target: self.train(target, definition=broken_definition)),
            ("AnalyzeFile", "Test: T1 does not contain state: T1=z|H=A",
             lambda target: self.engine.load_file(KIND).evaluate(broken_tests, target)),
            ("AnalyzeFile", "Test: T1 does not contain state: T1=z|H=A",
             lambda target: self.engine.load_file(KIND).evaluate_report(broken_tests, target)),
        ]
        for function, message, call in cases:
            with self.subTest(message=message):
                target = self.previous("target")
                error = self.assertRefused(function, message, call, target)
                self.assertEqual(PREVIOUS, target.read_bytes())
                self.assertIn(f"{str(target)!r} was left as it was", getattr(error, "__notes__", [""])[0])
                self.assertOnlyFiles("target", "broken.txt", "broken.def", "broken.tests")
                target.unlink()
                error = self.assertRefused(function, message, call, target)
                self.assertFalse(target.exists())
                self.assertIn(f"{str(target)!r} was not created", getattr(error, "__notes__", [""])[0])

    def test_a_successful_call_replaces_the_file_keeping_its_permissions(self):
        trained = self.previous("trained.net")
        trained.chmod(0o640)
        self.train(trained)
        self.assertEqual((WORKED / "trained.expected").read_bytes()[:40], trained.read_bytes()[:40])
        self.assertEqual(0o640, trained.stat().st_mode & 0o777)
        fresh = self.folder / "fresh.net"
        self.train(fresh)
        umask = os.umask(0)
        os.umask(umask)
        self.assertEqual(0o666 & ~umask, fresh.stat().st_mode & 0o777)
        self.assertEqual(trained.read_bytes(), fresh.read_bytes())
        # A symlink stays a symlink: the file it names is replaced.
        link = self.folder / "link.net"
        link.symlink_to(trained)
        trained.write_bytes(PREVIOUS)
        self.train(link)
        self.assertTrue(link.is_symlink())
        self.assertEqual(fresh.read_bytes(), trained.read_bytes())
        self.assertOnlyFiles("trained.net", "fresh.net", "link.net")

    def test_an_interrupt_leaves_the_previous_file_as_it_was(self):
        # The samples come from a FIFO; the interrupt arrives while the library reads them.
        trained = self.previous("trained.net")
        fifo = self.folder / "samples.fifo"
        os.mkfifo(fifo)

        def feed():
            with open(fifo, "wb") as samples:
                samples.write(b";TESTS\tA\t10\n")
                samples.flush()
                os.kill(os.getpid(), signal.SIGINT)
                samples.write(b";TESTS\tB\t1-\n")

        feeder = threading.Thread(target=feed, daemon=True)
        feeder.start()
        with captured(), self.assertRaises(KeyboardInterrupt) as raised:
            self.train(trained, samples=fifo)
        feeder.join(60)
        self.assertFalse(feeder.is_alive())
        self.assertEqual(PREVIOUS, trained.read_bytes())
        self.assertIn(f"{str(trained)!r} was left as it was", raised.exception.__notes__[0])
        self.assertOnlyFiles("trained.net", "samples.fifo")

    def test_two_trainings_into_one_path_leave_one_complete_file(self):
        # Two processes train in turn into one path, each from samples of its own.
        trained = self.folder / "trained.net"
        script = (
            "import sys, tarnwick\n"
            "engine = tarnwick.Engine(output='quiet')\n"
            "for _ in range(30):\n"
            f"    engine.train({str(WORKED / 'definition.def')!r}, sys.argv[1], {str(trained)!r})\n"
        )
        complete = []
        for number, lines in enumerate((";TESTS\tA\t10\n", ";TESTS\tB\t01\n" * 500)):
            samples = self.folder / f"samples-{number}.txt"
            samples.write_text(lines)
            self.train(self.folder / f"alone-{number}.net", samples=samples)
            complete.append(_undated(self.folder / f"alone-{number}.net"))
        runs = [subprocess.Popen([sys.executable, "-c", script, str(self.folder / f"samples-{number}.txt")]) for number in (0, 1)]
        # Whoever reads the path meanwhile finds one complete file or none.
        seen = set()
        while any(run.poll() is None for run in runs):
            try:
                found = _undated(trained)
            except FileNotFoundError:
                continue
            seen.add(complete.index(found) if found in complete else "cut")
        self.assertEqual([0, 0], [run.wait(timeout=120) for run in runs])
        self.assertNotIn("cut", seen)
        self.assertIn(_undated(trained), complete)
        self.assertOnlyFiles("trained.net", "samples-0.txt", "samples-1.txt", "alone-0.net", "alone-1.net")

    def test_a_full_disk_leaves_the_previous_file_as_it_was(self):
        disk = self.small_disk()
        trained = disk / "trained.net"
        trained.write_bytes(PREVIOUS)
        result = disk / "result.txt"
        result.write_bytes(PREVIOUS)
        self.fill(disk)
        cases = [
            ("Train", f"Cannot write file: {trained}", lambda: self.train(trained), trained),
            ("AnalyzeFile", f"Cannot write file: {result}", lambda: self.engine.load_file(KIND).evaluate(THREE_LINES, result), result),
        ]
        for function, message, call, target in cases:
            with self.subTest(function=function):
                self.assertRefused(function, message, call)
                self.assertEqual(PREVIOUS, target.read_bytes())
                self.assertEqual(["filler", "result.txt", "trained.net"], sorted(path.name for path in disk.iterdir()))

    def small_disk(self):
        disk = self.folder / "disk"
        disk.mkdir()
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", str(disk)], capture_output=True, text=True)
        if mounted.returncode != 0:
            self.skipTest(f"no small tmpfs on this machine (mount: {mounted.stderr.strip()})")
        self.addCleanup(subprocess.run, ["umount", str(disk)], check=True)
        return disk

    @staticmethod
    def fill(disk):
        filler = os.open(disk / "filler", os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            while os.write(filler, b"\0" * 512):
                pass
        except OSError:
            pass
        finally:
            os.close(filler)


def _undated(trained):
    return [line for line in trained.read_bytes().split(b"\n") if not line.startswith(b"# Date of training: ")]


class ReadBackTest(OutputTestCase):
    def setUp(self):
        super().setUp()
        self.engine.load_file(KIND)
        self.expected = THREE_LINES.with_suffix(".expected").read_bytes()

    def test_what_was_written_is_read_back_whatever_the_output(self):
        private = self.folder / "private"
        private.mkdir()
        for target in ("/dev/null", None, self.folder / "result.txt"):
            with self.subTest(result=target), mock.patch.object(tempfile, "tempdir", str(private)):
                self.assertEqual(100.0, self.engine.evaluate(THREE_LINES, target))
                report = self.engine.evaluate_report(THREE_LINES, target)
                self.assertEqual((1, 1), (report.total, report.correct))
                # No temporary file stays behind.
                self.assertEqual([], list(private.iterdir()))
        self.assertEqual(self.expected, (self.folder / "result.txt").read_bytes())

    def test_training_into_a_device_knows_the_network_it_loaded(self):
        self.train("/dev/null")
        self.assertEqual(("A", "B"), self.engine.states)
        self.assertIn("hypothesis 'Kind' with 2 states (A, B), 2 tests", repr(self.engine))

    def test_a_fifo_and_standard_output_on_a_pipe_receive_the_whole_file_without_a_hang(self):
        fifo = self.folder / "result.fifo"
        os.mkfifo(fifo)
        received = []

        def read():
            with open(fifo, "rb") as result:
                received.append(result.read())

        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        for target in (fifo, "/dev/stdout"):
            with self.subTest(result=target):
                # In a process of its own: a regression hangs reading the path again.
                script = (
                    "import sys, tarnwick\n"
                    f"engine = tarnwick.Engine(output='quiet').load_file({KIND!r})\n"
                    f"print(engine.evaluate({str(THREE_LINES)!r}, {str(target)!r}), file=sys.stderr)\n"
                )
                run = subprocess.run([sys.executable, "-c", script], capture_output=True, timeout=60)
                self.assertEqual((0, b"100.0\n"), (run.returncode, run.stderr))
                self.assertEqual(self.expected, run.stdout or received[0])
        reader.join(60)
        self.assertEqual([self.expected], received)


if __name__ == "__main__":
    unittest.main()
