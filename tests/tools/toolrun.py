"""What the tests of the tarnwick command-line tool share: the tool run as a user runs it
(arguments, standard input, both output streams and the exit status), fixtures and work
folders."""

import os
import pathlib
import pty
import re
import subprocess
import sys
import tempfile
import threading
import unittest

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


# What the library writes to standard output when it trains plain.def on plain.samples: the
# tool shows it with --verbose, and sums it up otherwise.
LIBRARY_TRAINING = (
    "WARNING: found 0 count for state: T1=y|H=B\n"
    "WARNING: found 0 count for state: T1=n|H=A\n"
    "End of training.\nNumber of sample lists processed: 1\nTotal sample count: 5\n"
)


def training_summary(trained, lists=1, samples=5, zeros=2):
    """The tool's summary of a training written to TRAINED trained ("-": standard output)."""
    counts = "no zero counts" if zeros == 0 else "%d zero count%s raised to the minimum" % (
        zeros, "" if zeros == 1 else "s")
    return ("Trained on %d sample list%s with %d sample%s; %s%s.\n"
            "Trained network written to %s.\n" % (
                lists, "" if lists == 1 else "s", samples, "" if samples == 1 else "s", counts,
                " (--verbose lists them)" if zeros else "",
                "standard output" if trained == "-" else "TRAINED '%s'" % trained))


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


def without_date(trained):
    return re.sub(r"# Date of training: .*\n", "", trained)


# What evaluate shows of the fixture network and tests: the library's accuracy, then the tool's
# summary.
LIBRARY_ACCURACY = "\nAccuracy: 66.67 %\n\n"
EVALUATION_SUMMARY = (FIXTURES / "kinds.evaluation").read_text()


def main():
    unittest.main(argv=[sys.argv[0], *sys.argv[1:]])
