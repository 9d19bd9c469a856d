"""tarnwick kind, run as a user runs it: values as arguments and as lines of standard input,
every output format parsed back, keys and the failures."""

import csv
import io
import json
import subprocess
import unittest

from toolrun import TIMEOUT, TOOL, WorkFolder

# Values whose kind no model of the shipped kinds can doubt, and values of every sort.
UNAMBIGUOUS = {"ada.lovelace@example.org": "email", "2023-01-15": "date"}
VALUES = ["ada.lovelace@example.org", "2023-01-15", "GB", "Smith, John", 'say "hi"', "12",
          "-5", "Lucía Pérez", "k9#x"]


def kind(*args, stdin=""):
    """Runs tarnwick kind; returns (status, standard output, standard error)."""
    done = subprocess.run([TOOL, "kind", *args], input=stdin.encode(), capture_output=True,
                          timeout=TIMEOUT, check=False)
    return done.returncode, done.stdout.decode("utf-8", "surrogateescape"), done.stderr.decode()


def rankings(*args, stdin=""):
    """The JSON Lines of a run that must succeed silently, as (key, value, [(kind, confidence)])."""
    status, out, err = kind("--format", "json", *args, stdin=stdin)
    if (status, err) != (0, ""):
        raise AssertionError(f"kind {args} gave {status}: {err}")
    found = []
    for line in out.splitlines():
        item = json.loads(line)
        assert list(item) == ["key", "value", "ranking"], item
        found.append((item["key"], item["value"],
                      [(entry["kind"], entry["confidence"]) for entry in item["ranking"]]))
    return found


def unescape_tsv(field):
    return (field.replace("\\\\", "\0").replace("\\t", "\t").replace("\\n", "\n")
            .replace("\\r", "\r").replace("\0", "\\"))


def from_rows(rows, keyed):
    """The rankings rebuilt from the rows of the TSV or CSV format."""
    heading, *body = rows
    top = (len(heading) - 1 - keyed) // 2
    expected = (["key"] if keyed else []) + ["value"] + [
        name for place in range(1, top + 1) for name in (f"kind_{place}", f"confidence_{place}")]
    assert heading == expected, heading
    found = []
    for row in body:
        key = row.pop(0) if keyed else None
        pairs = [(None if row[i] == "-" else row[i], float(row[i + 1])) for i in range(1, len(row), 2)]
        found.append((key, row[0], pairs))
    return found


def parsed(fmt, out, keyed=False):
    if fmt == "csv":
        return from_rows(list(csv.reader(io.StringIO(out, newline=""))), keyed)
    return from_rows([[unescape_tsv(field) for field in line.split("\t")]
                      for line in out.split("\n")[:-1]], keyed)


class KindTest(WorkFolder):
    def test_each_value_gets_its_likeliest_kinds_best_first(self):
        found = rankings("--", *VALUES)
        self.assertEqual(VALUES, [value for _, value, _ in found])
        for key, value, ranking in found:
            with self.subTest(value=value):
                self.assertIsNone(key)
                self.assertEqual(3, len(ranking))
                confidences = [confidence for _, confidence in ranking]
                self.assertEqual(sorted(confidences, reverse=True), confidences)
                self.assertLessEqual(sum(confidences), 1 + 1e-9)
                self.assertEqual(len(ranking), len({kind for kind, _ in ranking}))
                if value in UNAMBIGUOUS:
                    self.assertEqual(UNAMBIGUOUS[value], ranking[0][0])

    def test_top_shows_as_many_kinds_as_asked_and_at_most_all_of_them(self):
        every = rankings("--top", "1000", "GB")[0][2]
        self.assertGreater(len(every), 3)
        self.assertIn(None, [kind for kind, _ in every])
        self.assertAlmostEqual(1, sum(confidence for _, confidence in every))
        for top in (1, 2, 5):
            with self.subTest(top=top):
                self.assertEqual(every[:top], rankings("--top", str(top), "GB")[0][2])

    def test_an_empty_value_has_no_kind(self):
        self.assertEqual((None, 1), rankings("")[0][2][0])
        status, out, err = kind("", " ")
        self.assertEqual(["", "-", "1"], out.split("\n")[1].split("\t")[:3])

    def test_lines_of_standard_input_rank_as_the_same_values_given_as_arguments(self):
        self.assertEqual(rankings("--", *VALUES), rankings(stdin="\n".join(VALUES) + "\n"))
        self.assertEqual(rankings("a", "", "b"), rankings(stdin="a\r\n\r\nb"))

    def test_tsv_and_csv_read_back_as_the_json_lines(self):
        values = VALUES + ["tab\there", "back\\slash", "line\nbreak"]
        for top in ("1", "3"):
            expected = rankings("--top", top, "--", *values)
            for fmt in ("tsv", "csv"):
                with self.subTest(format=fmt, top=top):
                    status, out, err = kind("--format", fmt, "--top", top, "--", *values)
                    self.assertEqual((0, ""), (status, err))
                    self.assertEqual(expected, parsed(fmt, out))
        self.assertEqual(parsed("tsv", kind("GB")[1]), parsed("tsv", kind("--format", "tsv", "GB")[1]))

    def test_keyed_values_print_their_key_first(self):
        lines = "id\t7\tada.lovelace@example.org\nrow 2\t2023-01-15\n"
        found = rankings("--keyed", stdin=lines)
        self.assertEqual([("id\t7", "ada.lovelace@example.org"), ("row 2", "2023-01-15")],
                         [(key, value) for key, value, _ in found])
        plain = rankings("ada.lovelace@example.org", "2023-01-15")
        self.assertEqual([ranking for _, _, ranking in plain], [ranking for _, _, ranking in found])
        for fmt in ("tsv", "csv"):
            with self.subTest(format=fmt):
                status, out, err = kind("--keyed", "--format", fmt, stdin=lines)
                self.assertEqual(found, parsed(fmt, out, keyed=True))

    def test_bytes_that_are_not_utf8_come_back_exactly_from_json(self):
        done = subprocess.run([TOOL, "kind", "--format", "json"], input=b"caf\xe9\n",
                              capture_output=True, timeout=TIMEOUT, check=False)
        self.assertEqual(0, done.returncode)
        self.assertEqual(b"caf\xe9", json.loads(done.stdout)["value"].encode("utf-8", "surrogateescape"))

    def test_failures_and_wrong_usage(self):
        # (arguments, standard input, status, a part of the message)
        cases = [
            (["--keyed"], "no tab here\n", 1,
             "tarnwick: stopped at a line without a tab between key and value: no tab here"),
            (["--kinds", self.path("no-model"), "GB"], "", 1, self.path("no-model")),
            (["--top", "0", "GB"], "", 2, "N must be a whole number of at least 1, not 0"),
            (["--format", "table", "GB"], "", 2, "table"),
            (["--frobnicate", "GB"], "", 2, "unknown option: --frobnicate"),
        ]
        for args, stdin, status, message in cases:
            with self.subTest(args=args):
                done = kind(*args, stdin=stdin)
                self.assertEqual(status, done[0])
                self.assertIn(message, done[2])
                self.assertEqual(1, len(done[2].splitlines()), done[2])
                if status == 2:
                    self.assertEqual("", done[1])
                    self.assertIn("see 'tarnwick kind --help'", done[2])

    def test_quiet_and_progress_are_taken_before_or_after_the_command_as_by_every_command(self):
        expected = kind("GB")
        for words in (["-q", "kind", "GB"], ["kind", "--quiet", "GB"], ["--progress", "kind", "GB"]):
            with self.subTest(words=words):
                done = subprocess.run([TOOL, *words], capture_output=True, timeout=TIMEOUT, check=False)
                self.assertEqual(expected, (done.returncode, done.stdout.decode(), done.stderr.decode()))
        done = subprocess.run([TOOL, "-q", "columns", "--format", "json", "-"], input=b"code\nGB\n",
                              capture_output=True, timeout=TIMEOUT, check=False)
        self.assertEqual((0, b""), (done.returncode, done.stderr))

    def test_a_value_that_begins_with_a_dash_follows_a_double_dash(self):
        found = rankings("--", "--not-an-option", "-x")
        self.assertEqual(["--not-an-option", "-x"], [value for _, value, _ in found])


if __name__ == "__main__":
    unittest.main()
