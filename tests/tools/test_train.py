"""The tarnwick tool's train, run as a user runs it."""

import pathlib
import subprocess

from toolrun import (
    EXAMPLES,
    LIBRARY_TRAINING,
    PLAIN,
    PLAIN_SAMPLES,
    TIMEOUT,
    TOOL,
    WorkFolder,
    main,
    progress,
    ranking_line,
    run,
    run_on_terminal,
    training_summary,
    without_progress,
)


class TrainTest(WorkFolder):
    def test_training_shows_a_summary_and_writes_a_usable_network(self):
        trained = self.path("plain.trained")
        status, out, err = run("train", PLAIN, PLAIN_SAMPLES, trained)
        self.assertEqual((0, training_summary(trained), ""), (status, out, err))
        self.assertIn("P(T1=y|H=A) = 0.999000\n", pathlib.Path(trained).read_text())
        self.assertEqual(
            (0, ranking_line("y", "A", "0.999", "B", "0.001"), ""), run("analyze", trained, "y")
        )
        # A trained file on standard output stands alone there: the summary goes to standard
        # error.
        status, out, err = run("train", PLAIN, PLAIN_SAMPLES, "-")
        self.assertEqual((0, training_summary("-")), (status, err))
        self.assertIn("P(T1=y|H=A) = 0.999000\n", out)

    def test_progress_verbose_and_quiet(self):
        trained = self.path("plain.trained")
        summary = training_summary(trained)
        # (options, standard output)
        cases = [
            ([], summary),
            (["--progress"], progress(23, 4, 6) + "\n" + summary),
            (["--verbose"], LIBRARY_TRAINING),
            (["--verbose", "--progress"], progress(23, 4, 6) + "\n" + LIBRARY_TRAINING),
            (["--quiet"], ""),
            (["-q"], ""),
        ]
        for options, out in cases:
            with self.subTest(options=options):
                self.assertEqual((0, out, ""), run("train", *options, PLAIN, PLAIN_SAMPLES,
                                                   trained))
                self.assertIn("P(T1=y|H=A) = 0.999000\n", pathlib.Path(trained).read_text())

    def test_a_terminal_sees_the_progress(self):
        trained = self.path("t")
        status, shown = run_on_terminal("train", PLAIN, PLAIN_SAMPLES, trained)
        self.assertEqual((0, progress(23, 4, 6) + "\n" + training_summary(trained)),
                         (status, shown))
        status, shown = run_on_terminal("train", "--verbose", PLAIN, PLAIN_SAMPLES, trained)
        self.assertEqual((0, progress(23, 4, 6) + "\n" + LIBRARY_TRAINING), (status, shown))
        status, shown = run_on_terminal("train", "-q", PLAIN, PLAIN_SAMPLES, self.path("t"))
        self.assertEqual((0, ""), (status, shown))

    def test_long_output_loses_nothing_but_the_progress(self):
        """The example's 497 lines of progress and 155 warnings arrive in many pieces."""
        definition = str(EXAMPLES / "kinds.def")
        samples = str(EXAMPLES / "kinds.samples")
        status, shown, err = run("train", "--verbose", "--progress", definition, samples,
                                 self.path("a"))
        self.assertEqual((0, ""), (status, err))
        # One display per sample line, against the file's 497 line feeds.
        self.assertEqual(240, shown.count(" / 497"))
        self.assertEqual(155, shown.count("WARNING: found 0 count for state: "))
        self.assertEqual((0, without_progress(shown), ""),
                         run("train", "--verbose", definition, samples, self.path("b")))
        self.assertEqual((0, training_summary(self.path("c"), 1, 240, 155), ""),
                         run("train", definition, samples, self.path("c")))
        self.assertEqual(self.read("a").split("\n", 3)[:2], self.read("b").split("\n", 3)[:2])

    def test_quiet_keeps_the_library_errors_in_order_with_the_warnings(self):
        definition = self.write("two.def", 'H = "Kind" A, B\nT1 = "Digit" yy, n\n')
        samples = self.write("two.samples", ";TESTS\tA\tn\n;TESTS\tB\tn\n")
        warnings = ("WARNING: found 0 count for state: T1=yy|H=A\n"
                    "WARNING: found 0 count for state: T1=yy|H=B\n")
        error = "Test value must be 1 character only\n"
        # The summary leaves out the warnings; a failed training has none.
        for options, merged in [([], error), (["--verbose"], warnings + error),
                                (["--quiet"], error),
                                (["--progress"], progress(23, 2, 2) + "\n" + error),
                                (["--verbose", "--progress"],
                                 progress(23, 2, 2) + "\n" + warnings + error)]:
            with self.subTest(options=options):
                done = subprocess.run(
                    [TOOL, "train", *options, definition, samples, self.path("t")],
                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=TIMEOUT)
                self.assertEqual((1, merged), (done.returncode, done.stdout.decode()))

    def test_a_failed_training_gives_status_1_and_a_message_that_names_the_argument(self):
        missing = self.path("missing")
        bad = self.write("bad.samples", ";TESTS\tA\n")
        trained = self.path("out.trained")
        unwritable = self.path("no/such/folder")
        no_file = "No such file or directory"
        cases = [
            ([missing, PLAIN_SAMPLES, trained],
             "tarnwick: cannot open DEFINITION '%s': %s\n" % (missing, no_file)),
            ([PLAIN, missing, trained],
             "tarnwick: cannot open SAMPLES '%s': %s\n" % (missing, no_file)),
            ([PLAIN, str(self.folder), trained],
             "tarnwick: cannot open SAMPLES '%s': Is a directory\n" % self.folder),
            ([PLAIN, PLAIN_SAMPLES, unwritable],
             "tarnwick: cannot write TRAINED '%s': %s\n" % (unwritable, no_file)),
            ([PLAIN, PLAIN_SAMPLES, str(self.folder)],
             "tarnwick: cannot write TRAINED '%s': Is a directory\n" % self.folder),
            ([PLAIN, bad, trained], "Wrong format in line:\n;TESTS\tA\n"),
            # Samples given where the definition belongs.
            ([PLAIN_SAMPLES, PLAIN, trained],
             "String: ;TESTS\tA\ty does not contain: =\n"
             "tarnwick: DEFINITION '%s' looks like a sample file: the definition comes first\n"
             % PLAIN_SAMPLES),
        ]
        for args, err in cases:
            for options in [[], ["--quiet"]]:
                with self.subTest(args=args, options=options):
                    status, _, actual = run("train", *options, *args)
                    self.assertEqual((1, err), (status, actual))
                    self.assertFalse(pathlib.Path(trained).exists())


if __name__ == "__main__":
    main()
