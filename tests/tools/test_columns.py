"""tarnwick columns, run as a user runs it: every output format parsed back, the reading's
options, what the reading met and the failures."""

import csv
import io
import json
import os
import pathlib
import re
import subprocess
import unittest

from toolrun import TIMEOUT, TOOL, WorkFolder

FIXTURES = pathlib.Path(__file__).resolve().parent / "fixtures" / "kinds"
PEOPLE = str(FIXTURES / "people.csv")
HEADERS = str(FIXTURES / "headers.csv")
SEMICOLON = str(FIXTURES / "semicolon.csv")

KEYS = ["index", "column", "kind", "name", "share", "confidence", "values", "empty", "distinct",
        "distinct_capped", "alternatives", "examples", "closest", "closest_probability", "against"]
STATISTICS_KEYS = ["empty_markers", "distinct_estimated", "order", "ordered", "minimum", "maximum",
                   "mean", "std", "q1", "median", "q3", "quartiles_estimated", "min_length",
                   "max_length", "top_values", "top_estimated", "shapes", "spellings",
                   "decimal_separator", "group_separator", "histogram"]
STATISTICS_HEADINGS = ["#", "column", "minimum", "maximum", "mean", "std", "median", "length",
                       "empty as", "top values", "shape", "format"]
TABLE_HEADINGS = ["#", "column", "kind", "share", "confidence", "values", "empty", "distinct",
                  "runners-up", "examples", "why"]


def columns(*args, stdin=b""):
    """Runs tarnwick columns; returns (status, standard output as bytes, standard error)."""
    done = subprocess.run([TOOL, "columns", *args], input=stdin, capture_output=True,
                          timeout=TIMEOUT, check=False)
    return done.returncode, done.stdout, done.stderr.decode()


def profiled(*args, stdin=b""):
    """The JSON Lines profile of a run that must succeed without a word on standard error."""
    status, out, err = columns("--format", "json", *args, stdin=stdin)
    if (status, err) != (0, ""):
        raise AssertionError(f"columns {args} gave {status}: {err}")
    return [json.loads(line) for line in out.decode("utf-8").splitlines()]


def unescape_tsv(field):
    out, i = [], 0
    while i < len(field):
        if field[i] == "\\":
            out.append({"\\": "\\", "t": "\t", "n": "\n", "r": "\r"}[field[i + 1]])
            i += 2
        else:
            out.append(field[i])
            i += 1
    return "".join(out)


def statistic(key, field):
    """A statistics field of TSV or CSV as JSON gives it: texts as they are, lists as JSON."""
    if key in ("order", "minimum", "maximum", "decimal_separator", "group_separator"):
        return None if field == "" and key != "order" else field
    return None if field == "" else json.loads(field)


def from_rows(rows):
    """The objects of the JSON format rebuilt from the rows of the TSV or CSV format."""
    heading, *body = rows
    assert heading == ["index", "column", "kind", "name", "share", "confidence", "values",
                       "empty", "distinct", "distinct_capped", "alternative_1",
                       "alternative_1_share", "alternative_2", "alternative_2_share",
                       "example_1", "example_2", "example_3", "closest",
                       "closest_probability", "against"] + STATISTICS_KEYS, heading
    objects = []
    for row in body:
        fields = dict(zip(heading, row))
        objects.append({
            "index": int(fields["index"]),
            "column": fields["column"],
            "kind": None if fields["kind"] == "-" else fields["kind"],
            "name": fields["name"] or None,
            "share": float(fields["share"]),
            "confidence": float(fields["confidence"]),
            "values": int(fields["values"]),
            "empty": int(fields["empty"]),
            "distinct": int(fields["distinct"]),
            "distinct_capped": {"true": True, "false": False}[fields["distinct_capped"]],
            "alternatives": [
                {"kind": None if fields[f"alternative_{i}"] == "-" else fields[f"alternative_{i}"],
                 "share": float(fields[f"alternative_{i}_share"])}
                for i in (1, 2) if fields[f"alternative_{i}_share"]
            ],
            "examples": [fields[f"example_{i}"] for i in (1, 2, 3) if fields[f"example_{i}"]],
            "closest": None if fields["closest"] == "-" else fields["closest"],
            "closest_probability": float(fields["closest_probability"]),
            "against": fields["against"].split(";") if fields["against"] else [],
            **{key: statistic(key, fields[key]) for key in STATISTICS_KEYS},
        })
    return objects


def parsed(fmt, out):
    text = out.decode("utf-8", "surrogateescape")
    if fmt == "csv":
        return from_rows(list(csv.reader(io.StringIO(text, newline=""))))
    return from_rows([[unescape_tsv(field) for field in line.split("\t")]
                      for line in text.split("\n")[:-1]])


class FormatsTest(WorkFolder):
    def test_the_json_lines_name_the_unambiguous_kinds_and_agree_with_their_counts(self):
        profile = profiled(PEOPLE)
        self.assertEqual(["name", "email", "country", "joined", "reference"],
                         [column["column"] for column in profile])
        for place, column in enumerate(profile):
            with self.subTest(column=column["column"]):
                self.assertEqual(KEYS + STATISTICS_KEYS, list(column))
                self.assertEqual(place, column["index"])
                self.assertEqual((10, 0, 10), (column["values"], column["empty"], column["distinct"]))
                self.assertIs(False, column["distinct_capped"])
                self.assertEqual(3, len(column["examples"]))
                self.assertLessEqual(len(column["alternatives"]), 2)
                for figure in [column["share"], column["confidence"]] + [
                        alternative["share"] for alternative in column["alternatives"]]:
                    self.assertTrue(0 <= figure <= 1, figure)
                self.assertEqual(column["kind"] is None, column["name"] is None)
        kinds = {column["column"]: column["kind"] for column in profile}
        self.assertEqual({"email": "email", "country": "country-alpha2", "joined": "date",
                          "reference": None},
                         {name: kinds[name] for name in ("email", "country", "joined", "reference")})
        self.assertEqual(["Ada Lovelace", "Smith, John", "Marie Curie"], profile[0]["examples"])

    def test_tsv_and_csv_read_back_as_the_json_lines_headers_and_examples_included(self):
        for path in (PEOPLE, HEADERS):
            expected = profiled(path)
            for fmt in ("tsv", "csv"):
                with self.subTest(path=path, format=fmt):
                    status, out, err = columns("--format", fmt, path)
                    self.assertEqual((0, ""), (status, err))
                    self.assertEqual(expected, parsed(fmt, out))

    def test_headers_with_commas_quotes_and_line_breaks_come_back_as_they_were(self):
        expected = ["Full name, as written", 'Quote "this"', "Two\nlines", "plain"]
        self.assertEqual(expected, [column["column"] for column in profiled(HEADERS)])
        self.assertEqual(["Ada Lovelace", "Smith, John"], profiled(HEADERS)[0]["examples"])

    def test_bytes_that_are_not_utf8_round_trip_through_json_and_are_reported(self):
        path = self.folder / "latin1.csv"
        path.write_bytes(b"caf\xe9,plain\nna\xefve,1\nx\xff,2\n")
        status, out, err = columns("--format", "json", str(path))
        self.assertEqual(0, status)
        profile = [json.loads(line) for line in out.decode("ascii").splitlines()]
        self.assertEqual(b"caf\xe9", profile[0]["column"].encode("utf-8", "surrogateescape"))
        self.assertEqual([b"na\xefve", b"x\xff"],
                         [example.encode("utf-8", "surrogateescape") for example in profile[0]["examples"]])
        self.assertIn(b'"column":"caf\\udce9"', out)
        self.assertRegex(err, r"^tarnwick: note: the reading of 2 rows met \d+ fields? of invalid UTF-8 \(profiled as bytes\)\n$")
        for fmt in ("tsv", "csv"):
            with self.subTest(format=fmt):
                status, out, err = columns("--format", fmt, str(path))
                self.assertEqual(profile, parsed(fmt, out))

    def test_the_table_has_one_aligned_line_per_column_with_the_json_figures(self):
        status, out, err = columns(PEOPLE)
        self.assertEqual((0, ""), (status, err))
        kinds, statistics = out.decode("utf-8").split("\n\n")
        heading, *lines = kinds.split("\n")
        self.assertEqual(TABLE_HEADINGS, heading.split())
        self.assertEqual(STATISTICS_HEADINGS, re.split(r"  +", statistics.split("\n")[0].strip()))
        # Text columns start where their heading starts, numbers end where theirs ends.
        starts = {name: (heading + " ").index(" " + name + " ") + 1 for name in TABLE_HEADINGS[1:]}
        ends = {name: starts[name] + len(name) for name in TABLE_HEADINGS[1:]}
        ends["#"] = 1
        profile = profiled(PEOPLE)
        self.assertEqual(len(profile), len(lines))
        for line, column in zip(lines, profile):
            with self.subTest(column=column["column"]):
                self.assertEqual(line, line.rstrip())
                right = {"#": str(column["index"]), "share": f"{column['share']:.3f}",
                         "confidence": f"{column['confidence']:.3f}",
                         "values": str(column["values"]), "empty": str(column["empty"]),
                         "distinct": str(column["distinct"])}
                for name, cell in right.items():
                    self.assertEqual(" " + cell, (" " + line)[ends[name] - len(cell):ends[name] + 1])
                left = {"column": column["column"], "kind": column["kind"] or "-"}
                for name, cell in left.items():
                    self.assertEqual(cell + " ", line[starts[name]:starts[name] + len(cell) + 1])
                # Long examples are cut, and the cut is marked.
                shown = line[starts["examples"]:starts["why"]].rstrip().split(" | ")
                self.assertEqual(len(column["examples"]), len(shown))
                for example, cell in zip(column["examples"], shown):
                    self.assertTrue(cell == example or cell.endswith("...") and example.startswith(cell[:-3]), cell)
                runners_up = ", ".join(f"{alternative['kind'] or '-'} {alternative['share']:.3f}"
                                       for alternative in column["alternatives"])
                self.assertIn(runners_up, line[starts["runners-up"]:starts["examples"]])
                # A column of no kind says which kind came closest and what counted against it.
                why = ""
                if column["kind"] is None and column["closest"] is not None:
                    why = f"{column['closest']} {column['closest_probability']:.3f}" + (
                        ": " + ", ".join(column["against"]) if column["against"] else "")
                self.assertEqual(why, line[starts["why"]:])

    def test_the_table_shows_line_breaks_as_escapes_and_says_what_the_reading_met(self):
        path = self.folder / "ragged.csv"
        path.write_bytes(b"code,note\nSE,a\nDK\nFI,b,extra\n")
        status, out, err = columns(str(path))
        self.assertEqual((0, ""), (status, err))
        lines = out.decode("utf-8").split("\n")
        self.assertEqual(["#", "column"], lines[0].split()[:2])
        self.assertEqual(["0", "code"], lines[1].split()[:2])
        self.assertEqual(["2", "2"], lines[3].split()[:2])
        # The statistics follow the kinds after a blank line, one line per column.
        self.assertEqual(["", "#", "0", "1", "2"], [line.split("  ")[0] for line in lines[4:9]])
        self.assertEqual("Note: the reading of 3 rows met 2 ragged rows (missing fields count as "
                         "empty, extra fields make columns of their own).", lines[9])
        self.assertEqual("", lines[10])
        status, out, err = columns(HEADERS)
        self.assertIn("  Two\\nlines  ", out.decode("utf-8"))


    def test_what_the_reading_met_is_one_note_after_the_table_or_on_standard_error(self):
        # (file content, rows, what the note says it met)
        cases = [
            (b"code,note\n" + b"x" * 70000 + b",a\nSE,b\n", 2,
             "1 field over 64 KiB (profiled by the first 64 KiB)"),
            (b"code,note\nSE," + b",".join([b"a"] * 4099) + b"\n", 1,
             "1 ragged row (missing fields count as empty, extra fields make columns of their own); "
             "4 fields beyond the 4,096th of a row (left out)"),
            (b"code,note\nSE,\xff\nDK,b\n", 2, "1 field of invalid UTF-8 (profiled as bytes)"),
            (b"code,id\n" + b"".join(b"SE,%d\n" % row for row in range(70000)), 70000,
             "more distinct values than are kept in column 1 (its distinct count is a lower bound)"),
            (b"id,other\n" + b"".join(b"%d,x%d\n" % (row, row) for row in range(70000)), 70000,
             "more distinct values than are kept in columns 0, 1 (their distinct counts are lower bounds)"),
        ]
        for content, rows, met in cases:
            path = self.folder / "met.csv"
            path.write_bytes(content)
            note = f"the reading of {rows} row{'s' if rows > 1 else ''} met {met}"
            with self.subTest(met=met):
                status, out, err = columns(str(path))
                self.assertEqual((0, ""), (status, err))
                self.assertTrue(out.decode("utf-8").endswith(f"\nNote: {note}.\n"))
                status, out, err = columns("--format", "json", str(path))
                self.assertEqual((0, f"tarnwick: note: {note}\n"), (status, err))
                self.assertTrue(all(json.loads(line) for line in out.splitlines()))

    def test_a_wide_tables_capped_columns_are_one_short_list(self):
        # Even columns and the last three are distinct in every row, the other odd ones not.
        width = 30
        distinct = [c for c in range(width) if c % 2 == 0 or c >= 27]
        rows = b"".join(b",".join(b"v%d_%d" % (r, c) if c in distinct else b"x" for c in range(width)) + b"\n"
                        for r in range(3000))
        path = self.folder / "wide.csv"
        path.write_bytes(b",".join(b"c%d" % c for c in range(width)) + b"\n" + rows)
        status, out, err = columns("--memory", "1", "--format", "json", str(path))
        self.assertEqual((0, "tarnwick: note: the reading of 3000 rows met more distinct values than are kept "
                             "in columns 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22 and 5 more "
                             "(their distinct counts are lower bounds)\n"), (status, err))

    def test_a_distinct_count_that_reached_the_cap_is_marked_as_a_lower_bound(self):
        path = self.folder / "many.csv"
        path.write_bytes(b"code,id\n" + b"".join(b"SE,%d\n" % row for row in range(70000)))
        status, out, err = columns("--format", "json", str(path))
        self.assertEqual(0, status)
        self.assertIn("more distinct values than are kept in column 1", err)
        profile = [json.loads(line) for line in out.splitlines()]
        self.assertEqual([(1, False), (65536, True)],
                         [(column["distinct"], column["distinct_capped"]) for column in profile])
        self.assertEqual([70000, 70000], [column["values"] for column in profile])
        status, out, err = columns(str(path))
        self.assertRegex(out.decode("utf-8").split("\n")[2], r"^1  id .*  70000  +0  +65536\+  ")


class ReadingTest(WorkFolder):
    def test_no_header_names_columns_by_index_and_profiles_the_first_row(self):
        profile = profiled("--no-header", SEMICOLON)
        self.assertEqual(["0", "1", "2"], [column["column"] for column in profile])
        self.assertEqual([5, 5, 5], [column["values"] + column["empty"] for column in profile])
        self.assertIn("country", profile[0]["examples"])

    def test_sample_profiles_the_first_rows_as_a_file_of_them_alone(self):
        lines = pathlib.Path(PEOPLE).read_text().splitlines(keepends=True)
        for rows in (1, 4, 10, 50):
            with self.subTest(rows=rows):
                head = self.write(f"head{rows}.csv", "".join(lines[:rows + 1]))
                sampled = profiled("--sample", str(rows), PEOPLE)
                self.assertEqual(profiled(head), sampled)
                self.assertEqual(min(rows, 10), sampled[0]["values"])

    def test_a_delimiter_given_or_sniffed_reads_the_same_columns(self):
        sniffed = profiled(SEMICOLON)
        self.assertEqual(["country", "joined", "email"], [column["column"] for column in sniffed])
        self.assertEqual(sniffed, profiled("--delimiter", ";", SEMICOLON))
        tab = self.write("tab.tsv", pathlib.Path(SEMICOLON).read_text().replace(";", "\t"))
        for spelling in ("\t", "\\t", "tab"):
            with self.subTest(delimiter=spelling):
                self.assertEqual(sniffed, profiled("--delimiter", spelling, tab))
        # A delimiter that leaves one column is kept, with a hint of the one that splits it.
        status, out, err = columns("--format", "json", "--delimiter", ",", SEMICOLON)
        self.assertEqual((0, "tarnwick: note: --delimiter ',' leaves one column; --delimiter ';' "
                             "would give 3\n"), (status, err))
        self.assertEqual(["country;joined;email"],
                         [json.loads(line)["column"] for line in out.decode().splitlines()])

    def test_standard_input_reads_as_the_file(self):
        data = pathlib.Path(PEOPLE).read_bytes()
        self.assertEqual(profiled(PEOPLE), profiled("-", stdin=data))
        self.assertEqual(profiled("--no-header", PEOPLE), profiled("--no-header", "-", stdin=data))

    def test_any_number_of_threads_gives_the_output_of_one_from_a_file_or_a_pipe(self):
        rows = ["id,city,note,amount"]
        for i in range(6000):
            note = ['"two\nlines"', "plain", '"a ""quote"""', ""][i % 4]
            rows.append(f"{i * 7919 % 10007},{['Paris', 'Oslo', 'Lima'][i % 3]},{note},{i % 13}.5")
        data = "\r\n".join(rows).encode()
        path = self.write("many.csv", data.decode())
        expected = columns("--format", "json", "--threads", "1", path)
        self.assertEqual(0, expected[0], expected[2])
        for threads in ("2", "3", "8"):
            with self.subTest(threads=threads):
                self.assertEqual(expected, columns("--format", "json", "--threads", threads, path))
                self.assertEqual(expected, columns("--format", "json", "--threads", threads, "-", stdin=data))
        self.assertEqual(expected, columns("--format", "json", path))

    def test_the_memory_bounds_each_column_and_each_record_and_the_output_says_so(self):
        # 10,000 distinct ids need more than a column's share of 1 MiB, not of 64.
        ids = self.write("ids.csv", "id,flag\n" + "".join(f"{i * 7919 % 10007},yes\n" for i in range(10000)))
        wide = profiled(ids)
        self.assertEqual([False, False], [column["distinct_capped"] for column in wide])
        status, out, err = columns("--format", "json", "--memory", "1", ids)
        self.assertEqual(0, status, err)
        narrow = [json.loads(line) for line in out.decode().splitlines()]
        self.assertEqual([True, False], [column["distinct_capped"] for column in narrow])
        self.assertEqual(10000, narrow[0]["values"])
        self.assertIn("more distinct values than are kept in column 0", err)
        # Rows of 64 fields of 4 KiB: 1 MiB keeps 128 KiB of a record, 32 fields.
        header = ",".join(f"c{i}" for i in range(64))
        rows = "".join(",".join("x" * 4094 + f"{field + row:02d}" for field in range(64)) + "\n" for row in range(3))
        long = self.write("long.csv", header + "\n" + rows)
        status, out, err = columns("--format", "json", "--memory", "1", long)
        self.assertEqual(0, status, err)
        cut = [json.loads(line) for line in out.decode().splitlines()]
        self.assertEqual(([3] * 32, [3] * 32), ([c["values"] for c in cut[:32]], [c["empty"] for c in cut[32:]]))
        # A column's share of 1 MiB over 64 columns, 8 KiB, holds one such value.
        self.assertTrue(err.startswith("tarnwick: note: the reading of 3 rows met 3 records longer than an eighth "
                                       "of --memory (the fields after it left out, as missing); more distinct "
                                       "values than are kept in columns 0-31 "), err)
        self.assertEqual("", columns("--format", "json", long)[2])

    def test_a_record_longer_than_the_reader_takes_is_cut_with_a_note(self):
        # 300 fields of 64 KiB, past the 16 MiB a record of a stream may take: the first 8 MiB
        # of fields are kept, the rest count as missing, and the next row is read as usual.
        header = ",".join(f"c{i}" for i in range(300))
        wide = ",".join(chr(ord("a") + field % 26) * 65536 for field in range(300))
        path = self.write("wide.csv", header + "\n" + wide + "\n" + ",".join(["7"] * 300) + "\n")
        for threads in ("1", "4"):
            status, out, err = columns("--format", "json", "--threads", threads, path)
            self.assertEqual(0, status, err)
            cut = [json.loads(line) for line in out.decode().splitlines()]
            self.assertEqual(([2] * 128, [1] * 172), ([c["values"] for c in cut[:128]],
                                                      [c["values"] for c in cut[128:]]))
            self.assertEqual("tarnwick: note: the reading of 2 rows met 1 record longer than an eighth "
                             "of --memory (the fields after it left out, as missing)\n", err)

    def test_a_header_alone_gives_its_columns_without_values(self):
        path = self.write("header.csv", "name,email\n")
        profile = profiled(path)
        self.assertEqual(["name", "email"], [column["column"] for column in profile])
        for column in profile:
            self.assertEqual((None, 0, 0, 0, []),
                             (column["kind"], column["values"], column["empty"], column["distinct"], column["examples"]))

    def test_crlf_line_ends_and_a_bom_read_as_plain_lines(self):
        plain = profiled(SEMICOLON)
        text = pathlib.Path(SEMICOLON).read_bytes()
        path = self.folder / "crlf.csv"
        path.write_bytes(b"\xef\xbb\xbf" + text.replace(b"\n", b"\r\n"))
        self.assertEqual(plain, profiled(str(path)))


class HeaderTest(WorkFolder):
    DATES = "date,id\n19580329,19580329\n19600101,19600101\n19720415,19720415\n"

    def test_a_header_that_names_a_kind_makes_it_likelier_unless_values_only(self):
        path = self.write("dates.csv", self.DATES)
        self.assertEqual(["date", "integer"], [column["kind"] for column in profiled(path)])
        self.assertEqual(["integer", "integer"],
                         [column["kind"] for column in profiled("--values-only", path)])

    def test_the_explanation_says_what_the_header_names(self):
        path = self.write("dates.csv", self.DATES)
        status, out, err = columns("--explain", "date", path)
        self.assertEqual((0, ""), (status, err))
        lines = out.decode().splitlines()
        self.assertEqual("Its header names date: each value is taken to be 1000 times likelier "
                         "of those kinds its checks and lists allow", lines[1])
        self.assertEqual("The kinds of its distinct values (weighed by the header)", lines[3])
        self.assertEqual(["date", "3", "3", "1.000"], lines[5].split())
        status, out, err = columns("--explain", "id", "--format", "json", path)
        explained = json.loads(out)
        self.assertEqual(([], [{"kind": "integer", "distinct": 3, "values": 3, "share": 1}]),
                         (explained["named"], explained["kinds"]))


class FailureTest(WorkFolder):
    def test_the_library_refuses_with_its_message_and_status_1_and_nothing_on_standard_output(self):
        missing = self.path("missing.csv")
        cases = [
            ([missing], f"Cannot open file: {missing} (No such file or directory)"),
            ([self.path("")], f"Cannot open file: {self.path('')} (Is a directory)"),
            (["--kinds", self.path("no-model"), PEOPLE], self.path("no-model")),
        ]
        for fmt in ("table", "json"):
            for args, message in cases:
                with self.subTest(args=args, format=fmt):
                    status, out, err = columns("--format", fmt, *args)
                    self.assertEqual((1, b""), (status, out))
                    self.assertIn(message, err)
                    self.assertEqual(1, len(err.splitlines()), err)

    def test_endless_inputs_end_with_status_1_naming_the_cap(self):
        record = "Record %d (line %d) of %s is longer than 16777216 bytes"
        fifo = str(self.folder / "endless.csv")
        os.mkfifo(fifo)
        binary = ("%s looks like binary data (it holds zero bytes), not CSV: if it is text in UTF-16 "
                  "or UTF-32 without a byte order mark, name its encoding (such as UTF-16LE)")
        cases = [
            # Zero bytes are refused at once as no text; endless text ends at the cap.
            (["/dev/zero"], None, binary % "/dev/zero"),
            (["--sample", "10", "/dev/zero"], None, binary % "/dev/zero"),
            (["-"], "cat /dev/zero", binary % "Standard input"),
            (["-"], 'exec tr "\\0" x </dev/zero', record % (1, 1, "-")),
            (["-"], r'printf "a,b\n1,\"x"; exec tr "\0" x </dev/zero',
             record % (2, 2, "-") + ": its quote opened at line 2 is not closed"),
            (["--sample", "5", "-"], r'printf "a\n\"b\n"; exec tr -d "\0" </dev/urandom',
             None),
            ([fifo], 'exec tr "\\0" x </dev/zero >"$0"', record % (1, 1, fifo)),
        ]
        for args, writer, message in cases:
            with self.subTest(args=args, writer=writer):
                feeding = None
                if writer is not None:
                    to_tool = args != ["-"] and args[-1] != "-"
                    feeding = subprocess.Popen(["sh", "-c", writer, fifo],
                                               stdout=subprocess.DEVNULL if to_tool else subprocess.PIPE,
                                               stderr=subprocess.DEVNULL)
                    self.addCleanup(feeding.wait)
                    self.addCleanup(feeding.kill)
                done = subprocess.run([TOOL, "columns", "--format", "json", *args],
                                      stdin=feeding.stdout if feeding and feeding.stdout else subprocess.DEVNULL,
                                      capture_output=True, timeout=TIMEOUT, check=False)
                if feeding is not None and feeding.stdout is not None:
                    feeding.stdout.close()
                if message is None:
                    # Random bytes make rows: the reading stops after the sample.
                    self.assertEqual(0, done.returncode, done.stderr)
                    self.assertTrue(all(json.loads(line) for line in done.stdout.splitlines()))
                else:
                    self.assertEqual((1, b"", message + "\n"),
                                     (done.returncode, done.stdout, done.stderr.decode()))

    def test_explain_finds_the_empty_header_and_refuses_a_header_of_two_columns(self):
        path = self.folder / "headers.csv"
        path.write_text("code,,code\nGB,ada@example.org,FR\nUS,bob@example.org,DE\n")
        status, out, err = columns("--explain", "", str(path))
        self.assertEqual((0, ""), (status, err))
        self.assertTrue(out.decode().startswith(f"Column 1 '' of FILE '{path}': "), out)
        self.assertEqual(
            (1, b"", f"tarnwick: columns 0 and 2 of FILE '{path}' are headed 'code': give the "
                     "0-based index of the one to explain\n"),
            columns("--explain", "code", str(path)))
        self.assertTrue(columns("--explain", "2", str(path))[1].decode().startswith(
            f"Column 2 'code' of FILE '{path}': "))
        self.assertEqual(
            (2, b"", "tarnwick: --explain writes a table, or JSON with --format json (see "
                     "'tarnwick columns --help')\n"),
            columns("--explain", "", "--format", "tsv", str(path)))

    def test_wrong_usage_is_one_line_with_status_2(self):
        cases = [
            ([], "FILE is required"),
            (["--format", "xml", PEOPLE], "xml"),
            (["--sample", "0", PEOPLE], "N must be a whole number of at least 1, not 0"),
            (["--sample", "-3", PEOPLE], "-3"),
            (["--threads", "0", PEOPLE], "N must be a whole number of at least 1, not 0"),
            (["--memory", "0", PEOPLE], "MB must be a whole number from 1 to 1048576, not 0"),
            (["--delimiter", '"', PEOPLE], "the delimiter must be one character other than a quote"),
            (["--delimiter", ";;", PEOPLE], ";;"),
            ([PEOPLE, SEMICOLON], SEMICOLON),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                status, out, err = columns(*args)
                self.assertEqual((2, b""), (status, out))
                self.assertTrue(err.startswith("tarnwick: "), err)
                self.assertIn(message, err)
                self.assertIn("see 'tarnwick columns --help'", err)
                self.assertEqual(1, len(err.splitlines()), err)

    def test_help_names_every_option(self):
        status, out, err = columns("--help")
        self.assertEqual((0, ""), (status, err))
        for text in ["Usage: tarnwick columns [OPTIONS] FILE", "--format", "--delimiter C",
                     "--no-header", "--values-only", "--sample N", "--threads N", "--memory MB", "--kinds FOLDER"]:
            self.assertIn(text, out.decode())


if __name__ == "__main__":
    unittest.main()
