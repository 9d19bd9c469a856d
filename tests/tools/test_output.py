"""Standard output of every tarnwick command: closed, full or failing, it is a failure."""

import os
import subprocess

from toolrun import (
    KINDS,
    KINDS_TESTS,
    LIBRARY_ACCURACY,
    NO_SPACE,
    PLAIN,
    PLAIN_SAMPLES,
    TIMEOUT,
    TOOL,
    WorkFolder,
    main,
    run,
    run_to,
    training_summary,
)


def run_closed(*args):
    """Runs the tool with its standard output closed; returns (status, standard error)."""
    done = subprocess.run([TOOL, *args], stdin=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          preexec_fn=lambda: os.close(1), timeout=TIMEOUT, check=False)
    return done.returncode, done.stderr.decode()


class OutputTest(WorkFolder):
    """Standard output that cannot be written is a failure, whoever wrote to it."""

    def test_a_full_standard_output_gives_status_1_with_a_message(self):
        trained = self.path("t")
        self.assertEqual(0, run("train", "-q", PLAIN, PLAIN_SAMPLES, trained)[0])
        many = "yy\n" * 100000
        cases = [
            (["analyze", KINDS, "yy"], "", ""),
            (["analyze", KINDS], many, ""),
            (["analyze", "--format", "json", KINDS, "yy"], "", ""),
            (["train", PLAIN, PLAIN_SAMPLES, self.path("t2")], "", ""),
            (["train", "-q", PLAIN, PLAIN_SAMPLES, "-"], "", ""),
            (["evaluate", KINDS, KINDS_TESTS, self.path("r")], "", ""),
            (["evaluate", "-q", "--format", "json", KINDS, KINDS_TESTS, self.path("r")], "", ""),
            # The result file goes to standard output, the library's summary to standard error.
            (["evaluate", KINDS, KINDS_TESTS, "-"], "", LIBRARY_ACCURACY),
            (["crossval", "-q", "--folds", "2", PLAIN, self.write("s", ";TESTS\tA\ty\n" * 4)],
             "", ""),
            (["features", trained], "", ""),
        ]
        for args, stdin, before in cases:
            with self.subTest(args=args):
                self.assertEqual((1, before + NO_SPACE), run_to("/dev/full", *args, stdin=stdin))

    def test_quiet_leaves_the_tool_its_own_output_on_every_command(self):
        trained = self.path("t")
        self.assertEqual((0, "", ""), run("train", "--quiet", PLAIN, PLAIN_SAMPLES, trained))
        samples = self.write("s", ";TESTS\tA\ty\n;TESTS\tB\tn\n" * 2)
        # (arguments, what the library adds to standard output and to standard error without
        # --quiet: JSON keeps standard output to itself)
        summary = LIBRARY_ACCURACY
        cases = [
            (["train", PLAIN, PLAIN_SAMPLES, self.path("t2")], training_summary(self.path("t2")),
             ""),
            (["analyze", trained, "y", "n"], "", ""),
            (["evaluate", KINDS, KINDS_TESTS, self.path("r")], summary, ""),
            (["evaluate", "--format", "json", KINDS, KINDS_TESTS, self.path("r")], "", summary),
            (["features", trained], "", ""),
        ]
        for args, library, library_errors in cases:
            with self.subTest(args=args):
                status, quiet, err = run(args[0], "--quiet", *args[1:])
                self.assertEqual((0, ""), (status, err))
                self.assertEqual((0, library + quiet, library_errors), run(*args))
        status, quiet, err = run("crossval", "--quiet", "--folds", "2", PLAIN, samples)
        self.assertEqual((0, ""), (status, err))
        status, out, err = run("crossval", "--verbose", "--folds", "2", PLAIN, samples)
        self.assertEqual((0, ""), (status, err))
        self.assertTrue(out.endswith("\nAccuracy: 100.00 %\n\n" + quiet), out)

    def test_a_closed_standard_output_gives_status_1_with_a_message(self):
        """With -q the /dev/null that silences the library took the free descriptor 1, was
        taken for standard output, and every command reported success on a lost output."""
        trained = self.path("t")
        self.assertEqual(0, run("train", "-q", PLAIN, PLAIN_SAMPLES, trained)[0])
        samples = self.write("s", ";TESTS\tA\ty\n;TESTS\tB\tn\n" * 2)
        closed = "tarnwick: cannot write to standard output: Bad file descriptor\n"
        cases = [
            ["analyze", KINDS, "yy"],
            ["analyze", "--format", "json", KINDS, "yy"],
            ["train", PLAIN, PLAIN_SAMPLES, self.path("t2")],
            ["train", PLAIN, PLAIN_SAMPLES, "-"],
            ["evaluate", KINDS, KINDS_TESTS, self.path("r")],
            ["evaluate", "--format", "json", KINDS, KINDS_TESTS, self.path("r")],
            ["crossval", "--folds", "2", PLAIN, samples],
            ["features", trained],
        ]
        for args in cases:
            # Quiet, a training into a file prints nothing (the last case).
            for quiet in [[]] if args[0] == "train" and args[-1] != "-" else [[], ["-q"]]:
                with self.subTest(args=args, quiet=quiet):
                    status, err = run_closed(args[0], *quiet, *args[1:])
                    self.assertEqual(1, status)
                    self.assertTrue(err.endswith(closed), err)
        for args in [["--version"], ["analyze", "--version"], ["--help"], ["train", "--help"]]:
            with self.subTest(args=args):
                self.assertEqual((1, closed), run_closed(*args))
        # What prints nothing needs no standard output.
        self.assertEqual((0, ""), run_closed("train", "-q", PLAIN, PLAIN_SAMPLES,
                                             self.path("t3")))

    def test_quiet_commands_that_print_nothing_need_no_standard_output(self):
        self.assertEqual((0, ""), run_to("/dev/full", "train", "-q", PLAIN, PLAIN_SAMPLES,
                                         self.path("t")))


if __name__ == "__main__":
    main()
