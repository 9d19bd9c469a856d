"""The tarnwick tool with its inputs and outputs on pipes and FIFOs, run as a user runs it."""

import os
import pathlib
import signal
import subprocess
import threading

from toolrun import (
    FIXTURES,
    KINDS,
    KINDS_TESTS,
    LIBRARY_TRAINING,
    PLAIN,
    PLAIN_SAMPLES,
    TIMEOUT,
    TOOL,
    WorkFolder,
    main,
    run,
    without_date,
)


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
        self.assertEqual((0, LIBRARY_TRAINING, ""), run("train", "--verbose", PLAIN, PLAIN_SAMPLES, regular))
        expected = without_date(pathlib.Path(regular).read_text())
        # On standard output the trained file stands alone; the summary goes to standard error.
        for target in ["-", "/dev/stdout"]:
            with self.subTest(target=target):
                status, out, err = run("train", "--verbose", PLAIN, PLAIN_SAMPLES, target)
                self.assertEqual((0, LIBRARY_TRAINING), (status, err))
                self.assertEqual(expected, without_date(out))
        fifo = self.fifo("trained")
        drained = self.drain_fifo(fifo)
        self.assertEqual((0, LIBRARY_TRAINING, ""), run("train", "--verbose", PLAIN, PLAIN_SAMPLES, fifo))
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
        self.assertEqual((0, LIBRARY_TRAINING, ""),
                         run("train", "--verbose", PLAIN, fifo, self.path("t")))

    def test_a_definition_through_a_pipe(self):
        self.check_training_input(lambda path: [path, PLAIN_SAMPLES], FIXTURES / "plain.def")

    def test_a_definition_through_a_fifo(self):
        fifo = self.fifo("definition")
        self.feed_fifo(fifo, (FIXTURES / "plain.def").read_text())
        self.assertEqual((0, LIBRARY_TRAINING, ""),
                         run("train", "--verbose", fifo, PLAIN_SAMPLES, self.path("t")))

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
        self.assertEqual((0, LIBRARY_TRAINING, ""),
                         run("train", "--verbose", *arguments(str(fixture)), regular))
        for name, path, stdin in self.sources(fixture.read_text()):
            with self.subTest(source=name):
                self.assertEqual((0, LIBRARY_TRAINING, ""),
                                 run("train", "--verbose", *arguments(path), self.path("t"), stdin=stdin))
                self.assertEqual(without_date(self.read("regular.trained")),
                                 without_date(self.read("t")))


if __name__ == "__main__":
    main()
