"""The tarnwick tool's features, run as a user runs it."""

import json
import pathlib

from toolrun import (
    EXAMPLES,
    KINDS,
    WorkFolder,
    main,
    run,
)


class FeaturesTest(WorkFolder):
    TABLE = (
        "Rank  Test   DP   CP  Label\n"
        "   1  T2     99   99  Length\n"
        "   2  T3     99   99  Digits\n"
        "   3  T4     99   98  Upper case\n"
        "   4  T5     97   97  Separator\n"
        "   5  T6     93   93  Last character\n"
        "   6  T1     49   49  First character\n"
    )

    def trained(self):
        trained = self.path("kinds.trained")
        status = run("train", "-q", str(EXAMPLES / "kinds.def"), str(EXAMPLES / "kinds.samples"),
                     trained)[0]
        self.assertEqual(0, status)
        return trained

    def test_the_tests_are_ranked_by_dp_then_cp(self):
        trained = self.trained()
        self.assertEqual((0, self.TABLE, ""), run("features", trained))
        self.assertEqual((0, self.TABLE, ""), run("features", "-", stdin=self.read("kinds.trained")))
        status, out, err = run("features", "--format", "json", trained)
        self.assertEqual((0, ""), (status, err))
        tests = json.loads(out)["tests"]
        self.assertEqual({"rank": 3, "test": "T4", "label": "Upper case", "dp": 99, "cp": 98},
                         tests[2])
        self.assertEqual(["T2", "T3", "T4", "T5", "T6", "T1"], [t["test"] for t in tests])

    def test_equal_dp_values_are_ordered_by_cp_then_by_the_file(self):
        trained = self.write("t", "H = \"K\" A, B\n#\tDP values:\n#\t-----------\n"
                                  "#\t50\tT1\tOne\n#\t50\tT2\tTwo\n#\t50\tT3\tThree\n#\n#\n"
                                  "#\tCP values:\n#\t-----------\n#\t40\tT2\tTwo\n"
                                  "#\t30\tT1\tOne\n#\t30\tT3\tThree\n")
        self.assertEqual((0, "Rank  Test   DP   CP  Label\n"
                             "   1  T2     50   40  Two\n"
                             "   2  T1     50   30  One\n"
                             "   3  T3     50   30  Three\n", ""), run("features", trained))

    def test_a_network_trained_again_shows_its_last_figures(self):
        first = self.trained()
        samples = self.write("one.samples", ";TESTS\tC\tudnonl\n;TESTS\tT\tuananu\n")
        second = self.path("second.trained")
        self.assertEqual(0, run("train", "-q", first, samples, second)[0])
        text = pathlib.Path(second).read_text()
        self.assertEqual(4, text.count("values:\n"))
        status, out, err = run("features", second)
        self.assertEqual((0, ""), (status, err))
        self.assertNotEqual(self.TABLE, out)
        last = text[text.rindex("#\tDP values:"):]
        first_line = last.splitlines()[2].split("\t")
        self.assertEqual(first_line[1], out.splitlines()[1].split()[2])

    def test_a_trained_file_cut_inside_its_figures_is_incomplete(self):
        """A file cut inside its CP section used to show - for the missing figures, status 0."""
        text = pathlib.Path(self.trained()).read_text()
        cp = text.rindex("#\tCP values:")
        dp = text.rindex("#\tDP values:")
        last = text.rindex("#\t49\tT1\tFirst character")
        cuts = {
            "inside the CP figures": text[:text.index("#\t97\tT5", cp)],
            "after the CP heading": text[:cp + len("#\tCP values:\n")],
            "inside the DP figures": text[:text.index("#\t97\tT5", dp)],
            "inside the last figure line": text[:last + len("#\t49\tT1\tFirst")],
            "inside the last figure": text[:last + len("#\t4")],
        }
        for name, cut in cuts.items():
            with self.subTest(cut=name):
                path = self.write("cut", cut)
                self.assertEqual(
                    (1, "", "tarnwick: NETWORK '%s' is incomplete: its DP and CP values stop "
                            "short (a trained file cut off?)\n" % path),
                    run("features", path))
        self.assertEqual((0, self.TABLE, ""), run("features", self.write("whole", text)))

    def test_a_file_without_figures_is_refused(self):
        missing = self.path("missing")
        cases = [
            ([KINDS], "tarnwick: no DP and CP values in NETWORK '%s': training writes them into "
                      "the trained network file\n" % KINDS),
            ([missing], "tarnwick: cannot open NETWORK '%s': No such file or directory\n"
             % missing),
            (["/dev/zero"], "tarnwick: line 1 of NETWORK '/dev/zero' is too long\n"),
        ]
        for args, err in cases:
            with self.subTest(args=args):
                self.assertEqual((1, "", err), run("features", *args))


if __name__ == "__main__":
    main()
