"""The tarnwick tool's usage: help, version, wrong usage and the command line's rules."""

import unittest

from toolrun import (
    KINDS,
    VERSION,
    main,
    ranking_line,
    run,
)


class UsageTest(unittest.TestCase):
    def test_version_before_and_after_a_command(self):
        for args in [["--version"], ["analyze", "--version"], ["train", "--version"],
                     ["crossval", "--version"], ["features", "--version"]]:
            with self.subTest(args=args):
                self.assertEqual((0, "tarnwick %s\n" % VERSION, ""), run(*args))

    def test_arguments_that_begin_with_the_byte_1a_are_plain_arguments(self):
        """The words after -- were once handed to the parser as stand-ins that began with this
        byte; a word of the user's that began with it aborted the tool (status 134)."""
        missing = "\x1a0"
        cases = [
            (["analyze", KINDS, "\x1a"], 1, "stopped at the test-result string: \x1a\n"),
            (["analyze", KINDS, "yy", "--", "\x1a0"], 1,
             "stopped at the test-result string: \x1a0\n"),
            (["analyze", KINDS, "--", "\x1a99"], 1, "stopped at the test-result string: \x1a99\n"),
            (["features", missing], 1,
             "cannot open NETWORK '%s': No such file or directory\n" % missing),
            (["\x1a"], 2, "unknown command: \x1a (see 'tarnwick --help')\n"),
            (["train", "d", "s", "t", "\x1a"], 2,
             "unexpected argument: \x1a (see 'tarnwick train --help')\n"),
        ]
        for args, status, err_end in cases:
            with self.subTest(args=args):
                done, out, err = run(*args)
                self.assertEqual(status, done)
                self.assertTrue(err.endswith("tarnwick: " + err_end), err)

    def test_help_of_the_tool_and_every_command(self):
        cases = [
            ([], "Usage: tarnwick [OPTIONS] SUBCOMMAND",
             ["train", "analyze", "evaluate", "crossval", "features"]),
            (["train"], "Usage: tarnwick train [OPTIONS] DEFINITION SAMPLES TRAINED",
             ["--quiet", "--progress"]),
            (["analyze"], "Usage: tarnwick analyze [OPTIONS] NETWORK [RESULTS...]",
             ["--top N", "--keyed", "--format", "--skip-errors", "--quiet", "--progress"]),
            (["evaluate"], "Usage: tarnwick evaluate [OPTIONS] NETWORK TESTS RESULT",
             ["--format", "--quiet"]),
            (["crossval"], "Usage: tarnwick crossval [OPTIONS] DEFINITION SAMPLES",
             ["--folds K", "--seed N", "--format", "--quiet"]),
            (["features"], "Usage: tarnwick features [OPTIONS] NETWORK", ["--format"]),
        ]
        for command, usage, mentioned in cases:
            for flag in ["--help", "-h"]:
                with self.subTest(command=command, flag=flag):
                    status, out, err = run(*command, flag)
                    self.assertEqual((0, ""), (status, err))
                    self.assertIn(usage + "\n", out)
                    for text in mentioned:
                        self.assertIn(text, out)

    def test_wrong_usage_is_one_line_that_names_the_offender_with_status_2(self):
        # (arguments, the command the hint names, the message between "tarnwick: " and the hint)
        dash_hint = "put -- before the test-result strings when one begins with -; "
        cases = [
            ([], "tarnwick",
             "a command is required: train, analyze, evaluate, crossval, features, columns, kind or kinds"),
            (["classify", "x"], "tarnwick", "unknown command: classify"),
            (["analyse", "x"], "tarnwick", "unknown command: analyse: did you mean analyze?"),
            (["trian", "x"], "tarnwick", "unknown command: trian: did you mean train?"),
            (["evalute", "x"], "tarnwick", "unknown command: evalute: did you mean evaluate?"),
            (["feature", "x"], "tarnwick", "unknown command: feature: did you mean features?"),
            (["crossvalidate", "x"], "tarnwick", "unknown command: crossvalidate ("),
            (["--frobnicate"], "tarnwick", "unknown option: --frobnicate"),
            (["--bogus", "analyze", KINDS, "yy"], "tarnwick", "unknown option: --bogus"),
            (["--top", "3", "analyze", KINDS, "yy"], "tarnwick analyze",
             "--top is an option of analyze and goes after the command name: "
             "tarnwick analyze --top ..."),
            (["--folds=3", "crossval", "d", "s"], "tarnwick crossval",
             "--folds is an option of crossval and goes after the command name: "
             "tarnwick crossval --folds ..."),
            (["train"], "tarnwick train", "DEFINITION is required"),
            (["train", "d", "s"], "tarnwick train", "TRAINED is required"),
            (["train", "d", "s", "t", "extra"], "tarnwick train", "unexpected argument: extra"),
            (["train", "d", "s", "t", "--", "-x"], "tarnwick train", "unexpected argument: -x"),
            (["train", "--frobnicate", "d", "s", "t"], "tarnwick train",
             "unknown option: --frobnicate"),
            (["train", "-", "-", "t"], "tarnwick train",
             "DEFINITION and SAMPLES cannot both be - (standard input)"),
            (["train", "-q", "--progress", "d", "s", "t"], "tarnwick train",
             "--quiet excludes --progress"),
            (["analyze"], "tarnwick analyze", "NETWORK is required"),
            (["analyze", KINDS, "--top"], "tarnwick analyze", "--top: 1 required N missing"),
            (["analyze", KINDS, "--top", "0", "yy"], "tarnwick analyze",
             "--top: N must be a whole number of at least 1, not 0"),
            (["analyze", KINDS, "--top", "two", "yy"], "tarnwick analyze",
             "--top: N must be a whole number of at least 1, not two"),
            (["analyze", KINDS, "--top", "2.5", "yy"], "tarnwick analyze",
             "--top: N must be a whole number of at least 1, not 2.5"),
            (["analyze", KINDS, "--bogus"], "tarnwick analyze", "unknown option: --bogus"),
            (["analyze", KINDS, "-y"], "tarnwick analyze", "unknown option: -y (" + dash_hint),
            (["analyze", KINDS, "yy", "-yn"], "tarnwick analyze",
             "unknown option: -yn (" + dash_hint),
            (["analyze", KINDS, "--format", "xml", "yy"], "tarnwick analyze",
             "--format: xml not in {tsv,csv,json}"),
            (["analyze", "-"], "tarnwick analyze",
             "NETWORK is - (standard input), so the test-result strings must be arguments"),
            (["analyze", "-", "yy", "-"], "tarnwick analyze",
             "NETWORK and RESULTS cannot both be - (standard input)"),
            (["train", "--verbose", "-q", "d", "s", "t"], "tarnwick train",
             "--quiet excludes --verbose"),
            (["analyze", "--verbose", KINDS, "yy"], "tarnwick analyze",
             "unknown option: --verbose"),
            (["crossval", "--seed", "-1", "d", "s"], "tarnwick crossval",
             "--seed: N must be a whole number from 0 to 18446744073709551615, not -1"),
            (["evaluate", "n", "t"], "tarnwick evaluate", "RESULT is required"),
            (["evaluate", "-", "-", "r"], "tarnwick evaluate",
             "NETWORK and TESTS cannot both be - (standard input)"),
            (["evaluate", "--format", "tsv", "n", "t", "r"], "tarnwick evaluate",
             "--format: tsv not in {text,json}"),
            (["crossval", "d"], "tarnwick crossval", "SAMPLES is required"),
            (["crossval", "--folds", "1", "d", "s"], "tarnwick crossval",
             "--folds: K must be a whole number of at least 2, not 1"),
            (["crossval", "-", "-"], "tarnwick crossval",
             "DEFINITION and SAMPLES cannot both be - (standard input)"),
            (["features"], "tarnwick features", "NETWORK is required"),
            # A misspelt option is named with the one it most likely meant, as a command is.
            (["columns", "--delimter", ";", "x.csv"], "tarnwick columns",
             "unknown option: --delimter: did you mean --delimiter? ("),
            (["columns", "--delimter=;", "x.csv"], "tarnwick columns",
             "unknown option: --delimter=;: did you mean --delimiter? ("),
            (["columns", "-delimiter", ";", "x.csv"], "tarnwick columns",
             "unknown option: -delimiter: did you mean --delimiter? ("),
            (["columns", "--skiprows", "2", "x.csv"], "tarnwick columns",
             "unknown option: --skiprows: did you mean --skip-rows? ("),
            (["--quite", "columns", "x.csv"], "tarnwick",
             "unknown option: --quite: did you mean --quiet? ("),
            (["crossval", "--fold", "3", "d", "s"], "tarnwick crossval",
             "unknown option: --fold: did you mean --folds? ("),
            # It is named even where it leaves an argument missing.
            (["kind", "--explian"], "tarnwick kind",
             "unknown option: --explian: did you mean --explain? ("),
            # A sub-command's own option; nothing near is no guess.
            (["kinds", "build", "--lsit", "a=b", "out"], "tarnwick kinds build",
             "unknown option: --lsit: did you mean --list? ("),
            (["kinds", "build", "--frob", "out"], "tarnwick kinds build",
             "unknown option: --frob ("),
        ]
        for args, command, message in cases:
            with self.subTest(args=args):
                status, out, err = run(*args)
                self.assertEqual((2, ""), (status, out))
                self.assertTrue(err.startswith("tarnwick: " + message), err)
                self.assertTrue(err.endswith("see '%s --help')\n" % command), err)
                self.assertEqual(1, err.count("\n"), err)

    def test_the_dash_hint_is_only_for_test_result_strings(self):
        for args in [["train", "-y", "d", "s", "t"], ["analyze", KINDS, "--bogus"],
                     ["analyze", KINDS, "--yn"]]:
            with self.subTest(args=args):
                status, _, err = run(*args)
                self.assertEqual(2, status)
                self.assertNotIn("put --", err)

    def test_options_of_every_command_may_stand_before_it(self):
        for args in [["--quiet", "analyze", KINDS, "yy"], ["-q", "analyze", KINDS, "yy"],
                     ["--progress", "analyze", KINDS, "yy"]]:
            with self.subTest(args=args):
                self.assertEqual((0, ranking_line("yy", "A", "0.638298", "C", "0.255319",
                                                  "B", "0.106383"), ""), run(*args))


if __name__ == "__main__":
    main()
