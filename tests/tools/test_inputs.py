"""tarnwick columns on every kind of input a user has: compressed files and standard input,
text in other encodings, comment lines and rows to skip before the header, and files of other
formats, each with its whole outcome (status, standard output, standard error), the files made
here and small."""

import bz2
import gzip
import io
import lzma
import os
import pathlib
import pty
import select
import signal
import subprocess
import sys
import tarfile
import time
import unittest
import zipfile

from toolrun import TIMEOUT, TOOL, WorkFolder

TEXT = "code,city\nGB,London\nFR,Paris\nDE,Berlin\n"
# Whether the kinds library was built with its compression libraries (TARNWICK_BUILD_COMPRESSION).
COMPRESSION = os.environ.get("TARNWICK_COMPRESSION", "ON").upper() not in ("OFF", "0", "FALSE")
COMPRESSED = (b"\x1f\x8b", b"BZh", b"\xfd7zXZ", b"\x28\xb5\x2f\xfd")


def readable(data):
    """Whether this build reads data: compressed data only with the compression libraries."""
    return COMPRESSION or not data.startswith(COMPRESSED)


def columns(*args, stdin=b""):
    done = subprocess.run([TOOL, "columns", *args], input=stdin, capture_output=True,
                          timeout=TIMEOUT, check=False)
    return done.returncode, done.stdout, done.stderr.decode()


def zstd(data):
    return subprocess.run(["zstd", "-q", "-c"], input=data, capture_output=True, check=True).stdout


def zipped(entries):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for name, text in entries:
            archive.writestr(name, text)
    return buffer.getvalue()


def tarred(name, data):
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w") as archive:
        info = tarfile.TarInfo(name)
        info.size = len(data)
        archive.addfile(info, io.BytesIO(data))
    return buffer.getvalue()


class InputTest(WorkFolder):
    def save(self, name, data):
        path = self.folder / name
        path.write_bytes(data)
        return str(path)

    def test_compressed_and_encoded_inputs_give_the_plain_files_profile(self):
        plain = TEXT.encode()
        expected = columns("--format", "tsv", self.save("plain.csv", plain))
        self.assertEqual(0, expected[0])
        cases = [
            ("tips.csv.gz", gzip.compress(plain), []),
            ("tips.csv.bz2", bz2.compress(plain), []),
            ("tips.csv.xz", lzma.compress(plain), []),
            ("tips.csv.zst", zstd(plain), []),
            # Known by their bytes, whatever the name says.
            ("tips.csv", gzip.compress(plain), []),
            ("two-members.gz", gzip.compress(plain[:12]) + gzip.compress(plain[12:]), []),
            ("utf16le.csv", b"\xff\xfe" + TEXT.encode("utf-16-le"), []),
            ("utf16be.csv", b"\xfe\xff" + TEXT.encode("utf-16-be"), []),
            ("utf32le.csv", b"\xff\xfe\x00\x00" + TEXT.encode("utf-32-le"), []),
            ("utf16.csv.gz", gzip.compress(b"\xff\xfe" + TEXT.encode("utf-16-le")), []),
            ("no-bom.csv", TEXT.encode("utf-16-le"), ["--encoding", "UTF-16LE"]),
            ("titled.csv", b"Export of 2026-05-01\n\n" + plain, ["--skip-rows", "2"]),
        ]
        for name, data, args in cases:
            with self.subTest(name=name):
                path = self.save(name, data)
                if readable(data):
                    self.assertEqual(expected, columns("--format", "tsv", *args, path))
                else:
                    compression = {b"\x1f": "gzip", b"B": "bzip2", b"\xfd": "xz", b"\x28": "zstd"}[data[:1]]
                    self.assertEqual((1, b"", f"{path} is compressed with {compression}, which this build of "
                                              "the kinds library cannot read: decompress it first\n"),
                                     columns("--format", "tsv", *args, path))
        for name, data in [("gzip", gzip.compress(plain)), ("xz", lzma.compress(plain)),
                           ("zstd", zstd(plain))]:
            with self.subTest(stdin=name):
                if readable(data):
                    self.assertEqual(expected, columns("--format", "tsv", "-", stdin=data))

    def test_a_named_encoding_gives_the_profile_of_the_text_in_utf8(self):
        text = "name,city\nZoë,Köln\nJosé,Málaga\n"
        expected = columns("--format", "json", self.save("utf8.csv", text.encode()))
        for encoding, codec in [("latin1", "latin-1"), ("CP1252", "cp1252"),
                                ("UTF-16BE", "utf-16-be")]:
            with self.subTest(encoding=encoding):
                path = self.save(encoding + ".csv", text.encode(codec))
                self.assertEqual(expected, columns("--format", "json", "--encoding", encoding, path))

    def test_comment_lines_before_the_header_are_skipped_with_a_note(self):
        plain = columns("--format", "tsv", self.save("plain.csv", TEXT.encode()))
        commented = self.save("commented.csv",
                              b"# Data source: a survey of 2026\n#\n# columns: code, city\n" +
                              TEXT.encode())
        note = ("the reading of 3 rows met 3 comment lines (#) before the header (skipped)")
        self.assertEqual((0, plain[1], f"tarnwick: note: {note}\n"),
                         columns("--format", "tsv", commented))
        status, out, err = columns(commented)
        self.assertEqual((0, ""), (status, err))
        self.assertTrue(out.decode().endswith(f"\nNote: {note}.\n"), out)
        # Kept, the first comment is the header (and the rows after it ragged).
        status, out, err = columns("--format", "json", "--keep-comments", commented)
        self.assertEqual(0, status)
        self.assertNotIn("comment", err)
        self.assertIn(b'"column":"# Data source: a survey of 2026"', out)
        # A header whose first column is named # is no comment.
        status, out, err = columns("--format", "tsv", self.save("hash.csv", b"#,name\n1,Ada\n"))
        self.assertEqual((0, ""), (status, err))
        self.assertEqual(["#", "name"], [line.split("\t")[1] for line in out.decode().splitlines()[1:]])

    def test_files_that_are_no_csv_are_refused_with_what_they_look_like(self):
        export = "export or save it as CSV and profile that"
        unpack = "unpack it and profile the CSV file inside"
        data = "give the CSV file of the data instead"
        json_advice = "convert it to CSV first, one object a row"
        workbook = zipped([("[Content_Types].xml", "<Types/>"), ("xl/workbook.xml", "<workbook/>")])
        cases = [
            ("tips.xlsx", workbook, [], f"looks like an Excel workbook (xlsx), not CSV: {export}"),
            ("tips.zip", zipped([("tips.csv", TEXT)]), [], f"looks like a zip archive, not CSV: {unpack}"),
            ("tips.tar.gz", gzip.compress(tarred("tips.csv", TEXT.encode())), [],
             f"looks like a tar archive compressed with gzip, not CSV: {unpack}"),
            ("tips.xls", b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + bytes(504), [],
             f"looks like an Excel 97-2003 workbook (xls) or another Office document, not CSV: {export}"),
            ("tips.parquet", b"PAR1\x15\x04\x15\x10PAR1", [],
             "looks like a Parquet file, not CSV: convert it to CSV first"),
            ("tarnwick", pathlib.Path(TOOL).read_bytes()[:4096], [],
             f"looks like a program or library (ELF), not CSV: {data}"),
            ("report.pdf", b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n", [],
             "looks like a PDF document, not CSV: export its tables as CSV"),
            ("chart.png", b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", [], f"looks like a PNG image, not CSV: {data}"),
            ("photo.jpg", b"\xff\xd8\xff\xe0\x00\x10JFIF\x00", [], f"looks like a JPEG image, not CSV: {data}"),
            ("tips.json", b'[\n  {"code": "GB", "city": "London"}\n]\n', [], f"looks like JSON, not CSV: {json_advice}"),
            ("tips.jsonl", b'{"code": "GB"}\n{"code": "FR"}\n', [], f"looks like JSON, not CSV: {json_advice}"),
            ("tips.json.gz", gzip.compress(b'{"code": "GB"}\n'), [],
             f"looks like JSON compressed with gzip, not CSV: {json_advice}"),
            ("zeros.bin", b"a,b\n1,\x00\x00\x00\x002\n", [],
             "looks like binary data (it holds zero bytes), not CSV: if it is text in UTF-16 or UTF-32 "
             "without a byte order mark, name its encoding (such as UTF-16LE)"),
        ]
        for name, content, args, message in cases:
            if not readable(content):
                continue
            for fmt in ("table", "json"):
                with self.subTest(name=name, format=fmt):
                    path = self.save(name, content)
                    self.assertEqual((1, b"", f"{path} {message}\n"),
                                     columns("--format", fmt, *args, path))
        with self.subTest(stdin="xlsx"):
            self.assertEqual((1, b"", f"Standard input looks like an Excel workbook (xlsx), not CSV: {export}\n"),
                             columns("-", stdin=workbook))

    def test_damaged_data_and_unknown_encodings_fail_with_status_1(self):
        plain = (TEXT * 200).encode()
        cut = self.save("cut.csv.gz", gzip.compress(plain)[:60])
        cut_xz = self.save("cut.csv.xz", lzma.compress(plain)[:60])
        odd = self.save("odd.csv", b"\xff\xfe" + "a\n".encode("utf-16-le") + b"b")
        plain_path = self.save("plain.csv", plain)
        cases = [
            ([cut], f"The gzip data of {cut} is damaged or cut short"),
            ([cut_xz], f"The xz data of {cut_xz} is damaged or cut short"),
            ([odd], f"Cannot decode {odd} as UTF-16LE: invalid bytes at byte 4"),
            (["--encoding", "klingon", plain_path], "Unknown encoding: klingon"),
        ]
        for args, message in cases:
            if not COMPRESSION and "data of" in message:
                continue
            with self.subTest(args=args):
                self.assertEqual((1, b"", message + "\n"), columns("--format", "tsv", *args))

    def test_an_unterminated_quote_keeps_the_rows_before_it_with_a_note(self):
        path = self.save("open.csv", b'code,note\nSE,"fine"\nDK,"not closed\nFI,x\n')
        before = self.save("before.csv", b'code,note\nSE,"fine"\n')
        note = ("the reading of 1 row met a quote opened at line 3 that never closes (the rest of "
                "the file from its row on is left out)")
        self.assertEqual((0, columns("--format", "tsv", before)[1], f"tarnwick: note: {note}\n"),
                         columns("--format", "tsv", path))
        status, out, err = columns(path)
        self.assertEqual((0, ""), (status, err))
        self.assertTrue(out.decode().endswith(f"\nNote: {note}.\n"), out)
        # Lines taken before the header count in the line it names.
        commented = self.save("commented.csv", b'# a\n# b\ncode,note\n"open\n')
        self.assertIn("met 2 comment lines (#) before the header (skipped); a quote opened at line 4 ",
                      columns("--format", "tsv", commented)[2])


ROWS = b"".join(b"%d,GB,user%d@example.org\n" % (i % 1000, i % 997) for i in range(150000))


class ProgressTest(WorkFolder):
    """The reading's progress on standard error: shown on a terminal or with --progress,
    cleared at the end, and stopped by Ctrl-C."""

    def run_slowly(self, args, stderr, interrupt=None):
        """Runs columns on standard input fed in three parts 0.6 s apart, so that the second
        part's blocks come after a display is due; interrupt "busy" sends SIGINT before the
        third part, "idle" sends it instead, the pipe held open without a byte more. Returns
        the status and standard output."""
        third = len(ROWS) // 3
        parts = [b"id,country,email\n" + ROWS[:third], ROWS[third:2 * third], ROWS[2 * third:]]
        with subprocess.Popen([TOOL, "columns", *args, "-"], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, stderr=stderr) as process:
            for index, part in enumerate(parts):
                if index == 2 and interrupt:
                    process.send_signal(signal.SIGINT)
                    time.sleep(0.2)
                    if interrupt == "idle":
                        status = process.wait(timeout=TIMEOUT)
                        process.stdin.close()
                        return status, process.stdout.read()
                try:
                    process.stdin.write(part)
                    process.stdin.flush()
                except BrokenPipeError:
                    break
                time.sleep(0.6)
            try:
                process.stdin.close()
            except BrokenPipeError:
                pass
            out = process.stdout.read()
            return process.wait(timeout=TIMEOUT), out

    def terminal(self):
        try:
            ours, theirs = pty.openpty()
        except OSError as error:
            raise unittest.SkipTest(f"no terminal to be had: {error}")
        return ours, theirs

    def shown(self, ours):
        text = b""
        while select.select([ours], [], [], 0.5)[0]:
            try:
                piece = os.read(ours, 65536)
            except OSError:
                break
            if not piece:
                break
            text += piece
        os.close(ours)
        return text.decode()

    def test_a_terminal_shows_the_reading_and_the_display_is_cleared(self):
        expected = columns("--format", "tsv", "-", stdin=b"id,country,email\n" + ROWS)[1]
        for args in ([], ["--progress"]):
            with self.subTest(args=args):
                ours, theirs = self.terminal()
                status, out = self.run_slowly(["--format", "tsv", *args], theirs)
                os.close(theirs)
                self.assertEqual((0, expected), (status, out))
                shown = self.shown(ours)
                self.assertRegex(shown, r"^\rReading: [0-9.]+ (B|KiB|MiB), \d+ rows\x1b\[K")
                self.assertTrue(shown.endswith("\r\x1b[K"), repr(shown[-200:]))
        with self.subTest("--progress off a terminal"):
            progress = self.path("progress.txt")
            with open(progress, "wb") as err:
                self.assertEqual(0, self.run_slowly(["--progress"], err)[0])
            self.assertIn("Reading: ", pathlib.Path(progress).read_text())

    def test_no_display_off_a_terminal_nor_with_quiet(self):
        for args, stderr in (([], subprocess.PIPE), (["--quiet"], None)):
            with self.subTest(args=args):
                if stderr is None:
                    ours, theirs = self.terminal()
                    self.assertEqual(0, self.run_slowly(["--quiet", "--format", "tsv"], theirs)[0])
                    os.close(theirs)
                    self.assertEqual("", self.shown(ours))
                else:
                    process = subprocess.run([TOOL, "columns", "--format", "tsv", "-"],
                                             input=b"id,country,email\n" + ROWS,
                                             capture_output=True, timeout=TIMEOUT, check=False)
                    self.assertEqual((0, b""), (process.returncode, process.stderr))

    def test_ctrl_c_stops_the_reading_cleanly(self):
        # At the next block, or at once where the reading waits on a pipe that gives nothing.
        for interrupt in ("busy", "idle"):
            with self.subTest(interrupt=interrupt):
                ours, theirs = self.terminal()
                status, out = self.run_slowly(["--format", "tsv"], theirs, interrupt=interrupt)
                os.close(theirs)
                shown = self.shown(ours)
                self.assertEqual((-signal.SIGINT, b""), (status, out))
                self.assertIn("Reading: ", shown)
                self.assertTrue(shown.endswith("\r\x1b[KThe profile of - was stopped\r\n"),
                                repr(shown[-200:]))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:])
