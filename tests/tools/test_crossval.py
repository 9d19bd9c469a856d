"""The tarnwick tool's crossval, run as a user runs it."""

import json
import pathlib

from toolrun import (
    EXAMPLES,
    PLAIN,
    PLAIN_SAMPLES,
    WorkFolder,
    main,
    run,
)


class CrossvalTest(WorkFolder):
    SAMPLES = str(EXAMPLES / "kinds.samples")
    DEFINITION = str(EXAMPLES / "kinds.def")

    def crossval(self, *options, definition=None, samples=None, stdin=""):
        status, out, err = run("crossval", "-q", "--format", "json", *options,
                               definition or self.DEFINITION, samples or self.SAMPLES,
                               stdin=stdin)
        self.assertEqual((0, ""), (status, err))
        return json.loads(out)

    def sample_lines(self, path):
        lines = pathlib.Path(path).read_text().splitlines()
        return {number: line for number, line in enumerate(lines, 1)
                if line.strip().startswith(";TESTS\t")}

    def test_folds_are_disjoint_cover_every_sample_list_and_keep_the_strata(self):
        sample_lines = self.sample_lines(self.SAMPLES)
        for folds in [2, 3, 10, 240]:
            with self.subTest(folds=folds):
                report = self.crossval("--folds", str(folds))
                dealt = [fold["lines"] for fold in report["folds"]]
                self.assertEqual(folds, len(dealt))
                every = sorted(line for fold in dealt for line in fold)
                self.assertEqual(sorted(sample_lines), every)
                sizes = [len(fold) for fold in dealt]
                self.assertLessEqual(max(sizes) - min(sizes), 1)
                for kind in "CTNMLZSP":
                    shares = [sum(sample_lines[line].split("\t")[1] == kind for line in fold)
                              for fold in dealt]
                    self.assertLessEqual(max(shares) - min(shares), 1, kind)
                self.assertEqual(240, report["cases"])
                self.assertEqual(sizes, [fold["cases"] for fold in report["folds"]])
                self.assertEqual(report["correct"],
                                 sum(fold["correct"] for fold in report["folds"]))

    def test_equal_seeds_give_equal_runs_and_other_seeds_other_folds(self):
        first = run("crossval", "-q", "--seed", "7", "--folds", "5", self.DEFINITION,
                    self.SAMPLES)
        self.assertEqual(0, first[0])
        self.assertEqual(first, run("crossval", "-q", "--folds", "5", "--seed", "7",
                                    self.DEFINITION, self.SAMPLES))
        self.assertEqual(self.crossval(), self.crossval("--seed", "1", "--folds", "10"))
        self.assertNotEqual(self.crossval("--seed", "7")["folds"],
                            self.crossval("--seed", "8")["folds"])

    def test_each_fold_is_what_training_on_the_others_and_evaluating_it_gives(self):
        report = self.crossval("--folds", "3", "--seed", "5")
        sample_lines = self.sample_lines(self.SAMPLES)
        total = {}
        for fold in report["folds"]:
            held = set(fold["lines"])
            samples = self.write("samples", "".join(
                line + "\n" for number, line in sorted(sample_lines.items()) if number not in held))
            tests = self.write("tests", "".join(sample_lines[number] + "\n"
                                                for number in fold["lines"]))
            self.assertEqual(0, run("train", "-q", self.DEFINITION, samples, self.path("t"))[0])
            status, out, _ = run("evaluate", "-q", "--format", "json", self.path("t"), tests,
                                 self.path("r"))
            one = json.loads(out)
            self.assertEqual((fold["cases"], fold["correct"]), (one["cases"], one["correct"]))
            for row, label in zip(one["confusion_matrix"]["rows"],
                                  one["confusion_matrix"]["labels"]):
                for count, chosen in zip(row, one["confusion_matrix"]["labels"]):
                    total[label, chosen] = total.get((label, chosen), 0) + count
        labels = report["confusion_matrix"]["labels"]
        for row, label in zip(report["confusion_matrix"]["rows"], labels):
            for count, chosen in zip(row, labels):
                self.assertEqual(total.get((label, chosen), 0), count, (label, chosen))

    def test_the_text_report_shows_each_fold_and_the_summary(self):
        samples = self.write("plain.samples", ";TESTS\tA\ty\n" * 3 + ";TESTS\tB\tn\n" * 3)
        status, out, err = run("crossval", "-q", "--folds", "3", PLAIN, samples)
        self.assertEqual((0, ""), (status, err))
        self.assertTrue(out.startswith(
            "Stratified 3-fold cross-validation of %s, seed 1\n\n"
            "Fold  Cases  Correct  Accuracy\n"
            "   1      2        2  100.00 %%\n"
            "   2      2        2  100.00 %%\n"
            "   3      2        2  100.00 %%\n\n"
            "Correctly classified cases    6  100.00 %%\n" % samples), out)
        self.assertTrue(out.endswith("A 3 0\nB 0 3\n"), out)
        status, out, err = run("crossval", "--verbose", "--folds", "3", PLAIN, samples)
        self.assertEqual((0, ""), (status, err))
        self.assertEqual(3, out.count("End of training.\n"))
        self.assertEqual(3, out.count("\nAccuracy: 100.00 %\n\n"))
        self.assertEqual(6, out.count("WARNING: found 0 count for state: "))
        # By default, one line of each fold's training.
        status, out, err = run("crossval", "--folds", "3", PLAIN, samples)
        self.assertEqual((0, ""), (status, err))
        self.assertEqual((
            "Fold 1 of 3: trained on 1 sample list with 4 samples; 2 zero counts raised to the "
            "minimum.\n"
            "Fold 2 of 3: trained on 1 sample list with 4 samples; 2 zero counts raised to the "
            "minimum.\n"
            "Fold 3 of 3: trained on 1 sample list with 4 samples; 2 zero counts raised to the "
            "minimum.\n"
            "(--verbose lists the zero counts.)\n\n"
            "Stratified 3-fold"), out[:out.index(" cross-validation")])

    def test_a_seed_out_of_range_is_wrong_usage(self):
        """Out-of-range seeds used to become 18446744073709551615 without a word."""
        largest = "18446744073709551615"
        for seed in ["-1", "18446744073709551616", "1" + "0" * 30, "+5", " 5", "0x10", ""]:
            with self.subTest(seed=seed):
                self.assertEqual(
                    (2, "", "tarnwick: --seed: N must be a whole number from 0 to %s, not %s "
                            "(see 'tarnwick crossval --help')\n" % (largest, seed)),
                    run("crossval", "--seed", seed, PLAIN, PLAIN_SAMPLES))
        for seed in ["0", largest]:
            with self.subTest(seed=seed):
                self.assertEqual(int(seed), self.crossval("--seed", seed, "--folds", "2")["seed"])

    def test_definition_and_samples_may_come_from_standard_input(self):
        expected = self.crossval("--folds", "4")
        self.assertEqual(expected, self.crossval("--folds", "4", samples="-",
                                                 stdin=pathlib.Path(self.SAMPLES).read_text()))
        self.assertEqual(expected, self.crossval("--folds", "4", definition="-",
                                                 stdin=pathlib.Path(self.DEFINITION).read_text()))

    def test_what_cannot_be_cross_validated(self):
        missing = self.path("missing")
        few = self.write("few.samples", "# two lists\n;TESTS\tA\ty\n;TESTS\tB\tn\n")
        bad = self.write("bad.samples", ";TESTS\tA\ty\n  ;TESTS\tB\n")
        cases = [
            ([PLAIN, missing], "tarnwick: cannot open SAMPLES '%s': No such file or directory\n"
             % missing),
            (["--folds", "3", PLAIN, few],
             "tarnwick: 3 folds need at least 3 sample lists (tests lines), and SAMPLES '%s' "
             "has 2\n" % few),
            ([PLAIN, bad], "tarnwick: wrong format in line 2 of SAMPLES '%s': ;TESTS\tB\n" % bad),
            ([PLAIN, "/dev/zero"], "tarnwick: line 1 of SAMPLES '/dev/zero' is too long\n"),
            (["--folds", "2", missing, few],
             "tarnwick: cannot open DEFINITION '%s': No such file or directory\n" % missing),
            (["--folds", "2", few, few],
             "String: ;TESTS\tA\ty does not contain: =\n"
             "tarnwick: cross-validation stopped in fold 1 of 2\n"
             "tarnwick: DEFINITION '%s' looks like a sample file: the definition comes first\n"
             % few),
            (["--folds", "2", self.write("bad.def", "# no hypothesis\n"), few],
             "Network must contain a hypothesis (H)\n"
             "tarnwick: cross-validation stopped in fold 1 of 2\n"),
        ]
        for args, err in cases:
            with self.subTest(args=args):
                self.assertEqual((1, "", err), run("crossval", "-q", *args))


if __name__ == "__main__":
    main()
