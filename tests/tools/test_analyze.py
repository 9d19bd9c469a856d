"""The tarnwick tool's analyze, run as a user runs it."""

import json
import subprocess

from toolrun import (
    FIXTURES,
    KINDS,
    KINDS_TESTS,
    LENGTH,
    PLAIN,
    TIMEOUT,
    TOOL,
    WorkFolder,
    main,
    ranking_line,
    run,
)


# The tool's hint after the library refused a string of the wrong length for the fixture.
LENGTH_HINT = ("tarnwick: the network has 2 tests, one result each in this order: "
               "T1 (Starts with a digit), T2 (Contains a slash)\n")


class AnalyzeTest(WorkFolder):
    # Posteriors of the fixture network, worked out by hand from its probabilities.
    RANKINGS = {
        "yn": ("A", "0.949868", "B", "0.0395778", "C", "0.0105541"),
        "yy": ("A", "0.638298", "C", "0.255319", "B", "0.106383"),
        "ny": ("C", "0.49827", "B", "0.467128", "A", "0.0346021"),
        "nn": ("B", "0.706806", "A", "0.209424", "C", "0.0837696"),
        "-y": ("C", "0.418605", "B", "0.348837", "A", "0.232558"),
        "--": ("A", "0.5", "B", "0.3", "C", "0.2"),
    }

    def expected(self, strings, top=3, keys=None):
        return "".join(
            ranking_line(*([] if keys is None else [keys[i]]), text,
                         *self.RANKINGS[text.replace(".", "")][: 2 * top])
            for i, text in enumerate(strings)
        )

    def test_strings_given_as_arguments_are_ranked_in_their_order(self):
        strings = ["yn", "yy", "ny", "nn"]
        self.assertEqual((0, self.expected(strings), ""), run("analyze", KINDS, *strings))

    def test_strings_that_begin_with_a_dash_follow_a_double_dash(self):
        cases = [
            (["--", "-y", "yy", "--"], ["-y", "yy", "--"]),
            (["yy", "--", "-y"], ["yy", "-y"]),
            (["yy", "--top", "3", "--", "-y", "--"], ["yy", "-y", "--"]),
        ]
        for args, strings in cases:
            with self.subTest(args=args):
                self.assertEqual((0, self.expected(strings), ""), run("analyze", KINDS, *args))

    def test_dots_are_kept_in_the_echo_and_ignored_by_the_analysis(self):
        expected = self.expected(["y.n", ".n.y."])
        self.assertEqual((0, expected, ""), run("analyze", KINDS, "y.n", ".n.y."))

    def test_top_limits_the_states_shown(self):
        for top in [1, 2, 3, 4, 1000]:
            with self.subTest(top=top):
                expected = self.expected(["yy", "nn"], min(top, 3))
                args = ["analyze", "--top", str(top), KINDS, "yy", "nn"]
                self.assertEqual((0, expected, ""), run(*args))

    def test_without_strings_every_line_of_standard_input_is_analysed_and_blank_ones_skipped(
            self):
        cases = [
            ("yn\nyy\n-y\n", ["yn", "yy", "-y"]),
            ("nn\r\ny.y\r\n", ["nn", "y.y"]),
            ("ny", ["ny"]),
            ("", []),
            ("\n", []),
            ("yn\n\nnn\n", ["yn", "nn"]),
            ("\n \n\t\n\r\nyy\n\n", ["yy"]),
        ]
        for stdin, strings in cases:
            with self.subTest(stdin=stdin):
                expected = self.expected(strings)
                self.assertEqual((0, expected, ""), run("analyze", KINDS, stdin=stdin))

    def test_top_applies_to_standard_input(self):
        expected = self.expected(["nn"], 1)
        self.assertEqual((0, expected, ""), run("analyze", KINDS, "--top", "1", stdin="nn\n"))

    def test_keyed_lines_carry_their_key_in_the_first_column(self):
        cases = [
            ([], "Germany\tyn\nDE\tnn\n", ["yn", "nn"], ["Germany", "DE"]),
            ([], "\tyy\n", ["yy"], [""]),
            (["x\tyy", "y\tnn"], "", ["yy", "nn"], ["x", "y"]),
        ]
        for args, stdin, strings, keys in cases:
            with self.subTest(args=args, stdin=stdin):
                expected = self.expected(strings, keys=keys)
                self.assertEqual((0, expected, ""),
                                 run("analyze", "--keyed", KINDS, *args, stdin=stdin))

    def test_formats_and_their_header_rows(self):
        csv_header = "key,results,state1,confidence1,state2,confidence2,state3,confidence3\n"
        tsv_header = csv_header.replace(",", "\t")
        # (format and options, standard input, standard output)
        cases = [
            (["tsv"], "k,1\tyy\n", 'k,1\tyy\tA\t0.638298\tC\t0.255319\tB\t0.106383\n'),
            (["tsv", "--header"], "k\tyy\n",
             tsv_header + 'k\tyy\tA\t0.638298\tC\t0.255319\tB\t0.106383\n'),
            (["tsv", "--no-header"], "k\tyy\n",
             'k\tyy\tA\t0.638298\tC\t0.255319\tB\t0.106383\n'),
            (["csv"], "k,1\tyy\n", csv_header + '"k,1",yy,A,0.638298,C,0.255319,B,0.106383\n'),
            (["csv"], 'say "hi"\tnn\n',
             csv_header + '"say ""hi""",nn,B,0.706806,A,0.209424,C,0.0837696\n'),
            (["csv"], "a key\twith tabs\tyy\n",
             csv_header + 'a key\twith tabs,yy,A,0.638298,C,0.255319,B,0.106383\n'),
            (["csv", "--top", "1"], "x\ty.y\n", "key,results,state1,confidence1\nx,y.y,A,0.638298\n"),
            (["csv", "--no-header"], "x\ty.y\ny\tnn\n",
             "x,y.y,A,0.638298,C,0.255319,B,0.106383\n"
             "y,nn,B,0.706806,A,0.209424,C,0.0837696\n"),
            # No line to take the number of states from: no header either.
            (["csv"], "", ""),
        ]
        for options, stdin, out in cases:
            with self.subTest(options=options, stdin=stdin):
                self.assertEqual((0, out, ""), run("analyze", "--keyed", "--format", *options,
                                                   KINDS, stdin=stdin))
        self.assertEqual((0, "results,state1,confidence1,state2,confidence2,state3,confidence3\n"
                             "yy,A,0.638298,C,0.255319,B,0.106383\n", ""),
                         run("analyze", "--format", "csv", KINDS, "yy"))
        self.assertEqual((2, ""), run("analyze", "--header", "--no-header", KINDS, "yy")[:2])

    def test_json_lines_hold_key_results_and_the_whole_ranking(self):
        status, out, err = run("analyze", "--format", "json", "--keyed", KINDS,
                               stdin="Zürich\tyn\n\n\"q\"\\\t--\n")
        self.assertEqual((0, ""), (status, err))
        lines = out.splitlines()
        self.assertEqual(2, len(lines))
        first = json.loads(lines[0])
        self.assertEqual(["key", "results", "ranking"], list(first))
        self.assertEqual(("Zürich", "yn"), (first["key"], first["results"]))
        # The confidences in full: six significant digits of them are those of the TSV line.
        shown = [(state["state"], "%.6g" % state["confidence"]) for state in first["ranking"]]
        self.assertEqual(list(zip(*[iter(self.RANKINGS["yn"])] * 2)), shown)
        self.assertAlmostEqual(1.0, sum(state["confidence"] for state in first["ranking"]),
                               places=14)
        self.assertEqual(
            {"key": "\"q\"\\", "results": "--", "ranking": [
                {"state": "A", "confidence": 0.5}, {"state": "B", "confidence": 0.3},
                {"state": "C", "confidence": 0.2}]},
            json.loads(lines[1]))
        status, out, _ = run("analyze", "--format", "json", "--top", "1", KINDS, "nn")
        # 0.3 * 0.9 * 0.5 against the sum of the three products: 0.135 / 0.191.
        self.assertEqual((0, '{"key":null,"results":"nn","ranking":[{"state":"B","confidence":'),
                         (status, out[:64]))
        self.assertAlmostEqual(0.135 / 0.191, json.loads(out)["ranking"][0]["confidence"],
                               places=15)

    def test_json_escapes_control_characters_and_carries_utf8_keys_exactly(self):
        done = subprocess.run([TOOL, "analyze", "--format", "json", "--keyed", KINDS],
                              input="\x01\x7fk\u00ff\u00fe\u20ac\tyy\n".encode(),
                              capture_output=True, timeout=TIMEOUT)
        self.assertEqual(0, done.returncode)
        self.assertIn('{"key":"\\u0001\\u007fk\u00ff\u00fe\u20ac","results":"yy"'.encode(),
                      done.stdout)
        self.assertEqual("\x01\x7fk\u00ff\u00fe\u20ac", json.loads(done.stdout)["key"])

    def test_keys_an_output_format_cannot_carry_are_refused_with_their_line(self):
        """JSON read b"k\xff\xfe" as "k\u00ff\u00fe", the key of another line; TSV broke its
        line at a LF inside a key, and passed a CR or a tab that shifts the columns."""
        json_problem = "the key is not valid UTF-8, which JSON output cannot carry"
        tsv_problem = ("the key holds a tab, CR or LF, which TSV output cannot carry "
                       "(--format csv or json can)")
        yy = ["A", "0.638298", "C", "0.255319", "B", "0.106383"]
        # (options, standard input or None, arguments, standard output, the refused place and
        # why)
        cases = [
            (["--format", "json"], b"k\xff\xfe\tyy\nok\tyy\n", [], None,
             "line 1 of standard input", json_problem),
            (["--format", "json"], b"ok\tyy\n\xc3\tyy\n", [], None,
             "line 2 of standard input", json_problem),
            ([], b"k\rx\tyy\nok\tyy\n", [], None, "line 1 of standard input", tsv_problem),
            ([], b"a\tb\tyy\nok\tyy\n", [], None, "line 1 of standard input", tsv_problem),
            ([], None, ["ok\tyy", "k\nx\tyy"], None, "RESULTS argument 2", tsv_problem),
        ]
        for options, stdin, args, _, where, why in cases:
            for skip in [[], ["--skip-errors"]]:
                with self.subTest(options=options, stdin=stdin, args=args, skip=skip):
                    done = subprocess.run(
                        [TOOL, "analyze", "--keyed", *skip, *options, KINDS, *args],
                        input=stdin or b"", capture_output=True, timeout=TIMEOUT)
                    verb = "skipped" if skip else "stopped at"
                    self.assertEqual((1, "tarnwick: %s %s: %s\n" % (verb, where, why)),
                                     (done.returncode, done.stderr.decode()))
                    lines = done.stdout.decode().splitlines()
                    # Only the good line is written; without --skip-errors only before the bad.
                    good_first = where.startswith("line 2") or where.endswith("2")
                    self.assertEqual(1 if skip or good_first else 0, len(lines), lines)
                    if lines and options:
                        self.assertEqual("ok", json.loads(lines[0])["key"])
                    elif lines:
                        self.assertEqual("\t".join(["ok", "yy", *yy]), lines[0])

    def test_a_nul_inside_a_line_is_refused_with_its_line(self):
        """The string used to be cut at the NUL and its prefix ranked with status 0."""
        cases = [
            ([], b"yy\nyn\x00garbage\nnn\n", ["yy"], ["yy", "nn"]),
            (["--keyed"], b"a\tyy\nb\tyn\x00x\nc\tnn\n", ["a"], ["a", "c"]),
            (["--keyed"], b"a\tyy\nb\x00x\tyn\nc\tnn\n", ["a"], ["a", "c"]),
        ]
        for options, stdin, stopped, skipped in cases:
            for skip, firsts in [([], stopped), (["--skip-errors"], skipped)]:
                with self.subTest(options=options, stdin=stdin, skip=skip):
                    done = subprocess.run([TOOL, "analyze", *options, *skip, KINDS], input=stdin,
                                          capture_output=True, timeout=TIMEOUT)
                    verb = "skipped" if skip else "stopped at"
                    self.assertEqual(
                        (1, "tarnwick: %s line 2 of standard input: it holds a NUL byte\n" % verb),
                        (done.returncode, done.stderr.decode()))
                    self.assertEqual(firsts, [line.split("\t")[0]
                                              for line in done.stdout.decode().splitlines()])

    def test_a_refused_string_stops_the_run_with_status_1(self):
        stopped = LENGTH_HINT + "tarnwick: stopped at the test-result string: %s\n"
        cases = [
            ([], ["yn", "yyy", "nn"], "", self.expected(["yn"]),
             LENGTH % (3, "yyy") + stopped % "yyy"),
            ([], [], "yy\ny\nnn\n", self.expected(["yy"]), LENGTH % (1, "y") + stopped % "y"),
            (["--keyed"], [], "a\tyy\nb\ty\nc\tnn\n", self.expected(["yy"], keys=["a"]),
             LENGTH % (1, "y") + stopped % "y (key: b)"),
            (["--keyed"], [], "a\tyy\nno tab\nc\tnn\n", self.expected(["yy"], keys=["a"]),
             "tarnwick: stopped at a line without a tab between key and test-result string: "
             "no tab\n"),
        ]
        for options, args, stdin, out, err in cases:
            with self.subTest(args=args, stdin=stdin):
                self.assertEqual((1, out, err),
                                 run("analyze", *options, KINDS, *args, stdin=stdin))

    def test_skip_errors_reports_each_refused_string_and_goes_on(self):
        skipped = "tarnwick: skipped the test-result string: %s\n"
        # The hint comes once, after the library's first message.
        cases = [
            ([], ["yn", "yyy", "nn", "y"], "", self.expected(["yn", "nn"]),
             LENGTH % (3, "yyy") + LENGTH_HINT + skipped % "yyy" + LENGTH % (1, "y") +
             skipped % "y"),
            (["--keyed"], [], "a\tyy\nb\ty\nno tab\nc\tnn\n",
             self.expected(["yy", "nn"], keys=["a", "c"]),
             LENGTH % (1, "y") + LENGTH_HINT + skipped % "y (key: b)" +
             "tarnwick: skipped a line without a tab between key and test-result string: "
             "no tab\n"),
        ]
        for options, args, stdin, out, err in cases:
            with self.subTest(args=args, stdin=stdin):
                self.assertEqual((1, out, err), run("analyze", "--skip-errors", *options, KINDS,
                                                    *args, stdin=stdin))
        self.assertEqual((0, self.expected(["yy"]), ""),
                         run("analyze", "--skip-errors", KINDS, "yy"))

    def test_a_network_that_cannot_be_used_gives_status_1_and_a_hint(self):
        missing = self.path("missing.def")
        samples = str(FIXTURES / "plain.samples")
        # (network, standard error)
        cases = [
            (missing, "tarnwick: cannot open NETWORK '%s': No such file or directory\n" % missing),
            (str(self.folder), "tarnwick: cannot open NETWORK '%s': Is a directory\n"
             % self.folder),
            (PLAIN, "Hypothesis does not contain state: H=A\n"
                    "tarnwick: the definition has no probabilities for H=A: train it first, or "
                    "give the trained file\n"
                    "tarnwick: stopped at the test-result string: y\n"),
            (samples, "String: ;TESTS\tA\ty does not contain: =\n"
                      "tarnwick: NETWORK '%s' looks like a sample file: the network comes first\n"
                      % samples),
            (KINDS_TESTS, "String: ;TESTS\tA\tyn does not contain: =\n"
                          "tarnwick: NETWORK '%s' looks like a sample file: the network comes "
                          "first\n" % KINDS_TESTS),
        ]
        for network, err in cases:
            with self.subTest(network=network):
                results = "y" if network == PLAIN else "yy"
                self.assertEqual((1, "", err), run("analyze", network, results))

    def test_endless_inputs_end_with_a_message(self):
        # (arguments, standard input, standard error)
        cases = [
            ([KINDS], "/dev/zero", "tarnwick: line 1 of standard input is too long\n"),
            ([KINDS, "--skip-errors"], "/dev/zero",
             "tarnwick: line 1 of standard input is too long\n"),
            (["/dev/zero", "yy"], "/dev/null", "Line too long in file: /dev/zero\n"),
        ]
        for args, source, err in cases:
            with self.subTest(args=args, source=source):
                with open(source, "rb") as stdin:
                    done = subprocess.run([TOOL, "analyze", *args], stdin=stdin,
                                          capture_output=True, timeout=TIMEOUT)
                self.assertEqual((1, b"", err.encode()),
                                 (done.returncode, done.stdout, done.stderr))

    def test_a_state_named_by_the_empty_text_has_an_empty_letter_field(self):
        definition = self.write(
            "empty-state.def",
            'H = "Kind" A, ,N\nT1 = "Digit" y, n\nP(H=A) = 0.5\nP(H=) = 0.3\nP(H=N) = 0.2\n'
            + "".join(
                "P(T1=%s|H=%s) = 0.5\n" % (state, kind) for kind in ["A", "", "N"] for state in "yn"
            ),
        )
        expected = ranking_line("y", "A", "0.5", "", "0.3", "N", "0.2")
        self.assertEqual((0, expected, ""), run("analyze", definition, "y"))

    def test_a_dash_among_the_strings_reads_standard_input_there(self):
        cases = [
            (["yy", "-", "nn"], "yn\n\n-y\n", ["yy", "yn", "-y", "nn"]),
            (["-"], "ny\n", ["ny"]),
        ]
        for args, stdin, strings in cases:
            with self.subTest(args=args):
                self.assertEqual((0, self.expected(strings), ""),
                                 run("analyze", KINDS, *args, stdin=stdin))
        # After --, a lone - is a test-result string (its one test not observed) like any other.
        self.assertEqual(
            (1, self.expected(["yy"]), LENGTH % (1, "-") + LENGTH_HINT +
             "tarnwick: stopped at the test-result string: -\n"),
            run("analyze", KINDS, "yy", "--", "-", "nn", stdin="nn\n"))
        self.assertEqual((2, ""), run("analyze", "-", "yy", "-", stdin="")[:2])

    def test_a_network_read_from_standard_input_needs_no_file_size(self):
        definition = (FIXTURES / "kinds.def").read_text()
        for network in ["/dev/stdin", "-"]:
            with self.subTest(network=network):
                self.assertEqual((0, self.expected(["yy"]), ""),
                                 run("analyze", network, "yy", stdin=definition))


if __name__ == "__main__":
    main()
