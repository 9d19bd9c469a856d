"""tarnwick.kinds: values and columns to kinds, with the same answers as the tool."""

import json
import math
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from unittest import mock

import tarnwick
import tarnwick.kinds
from support import captured

try:
    import pandas
except ImportError:
    pandas = None

try:
    import numpy
except ImportError:
    numpy = None

KINDS_FIXTURES = pathlib.Path(__file__).resolve().parents[3] / "tests" / "tools" / "fixtures" / "kinds"
PEOPLE = str(KINDS_FIXTURES / "people.csv")
HEADERS = str(KINDS_FIXTURES / "headers.csv")
SEMICOLON = str(KINDS_FIXTURES / "semicolon.csv")
TOOL = os.environ.get("TARNWICK_TOOL")

VALUES = ["ada.lovelace@example.org", "2023-01-15", "GB", "Smith, John", "12", "-5", "Lucía Pérez", "k9#x", ""]
UNAMBIGUOUS = {"ada.lovelace@example.org": "email", "2023-01-15": "date"}


def tool(*args, stdin=b""):
    """The JSON Lines of a tool run that must succeed."""
    if not TOOL:
        raise unittest.SkipTest("TARNWICK_TOOL names no tool to compare with")
    done = subprocess.run([TOOL, *args], input=stdin, capture_output=True, timeout=60, check=True)
    return [json.loads(line) for line in done.stdout.decode("utf-8").splitlines()]


def tool_profile(path, *options):
    return tool("columns", "--format", "json", *options, path)


def records(profile):
    """A profile as a list of dicts, whether pandas gave a DataFrame or not."""
    return profile.to_dict("records") if pandas is not None else profile


class ClassifyTest(unittest.TestCase):
    def test_rankings_are_those_of_the_tool_best_first(self):
        for top in (1, 3, 100):
            with self.subTest(top=top):
                expected = [[(entry["kind"], entry["confidence"]) for entry in line["ranking"]]
                            for line in tool("kind", "--format", "json", "--top", str(top), "--", *VALUES)]
                self.assertEqual(expected, tarnwick.kinds.classify(VALUES, top=top))

    def test_unambiguous_values_get_their_kind_and_empty_ones_none(self):
        rankings = tarnwick.kinds.classify(VALUES)
        for value, ranking in zip(VALUES, rankings):
            with self.subTest(value=value):
                self.assertEqual(3, len(ranking))
                confidences = [confidence for _, confidence in ranking]
                self.assertEqual(sorted(confidences, reverse=True), confidences)
                if value in UNAMBIGUOUS:
                    self.assertEqual(UNAMBIGUOUS[value], ranking[0][0])
        for empty in ("", "  ", None, math.nan):
            with self.subTest(empty=empty):
                self.assertEqual((None, 1.0), tarnwick.kinds.classify([empty])[0][0])

    def test_one_value_gives_one_ranking_and_every_spelling_of_a_value_the_same(self):
        ranking = tarnwick.kinds.classify("2023-01-15", top=2)
        self.assertEqual(2, len(ranking))
        self.assertEqual(ranking, tarnwick.kinds.classify(b"2023-01-15", top=2))
        self.assertEqual([ranking] * 2, tarnwick.kinds.classify(iter(["2023-01-15", b"2023-01-15"]), top=2))
        self.assertEqual(tarnwick.kinds.classify(["12", "1.5"]), tarnwick.kinds.classify([12, 1.5]))
        self.assertEqual([], tarnwick.kinds.classify([]))

    def test_bytes_that_are_not_utf8_classify_as_their_surrogate_escaped_text(self):
        self.assertEqual(tarnwick.kinds.classify(b"caf\xe9"), tarnwick.kinds.classify("caf\udce9"))
        expected = tool("kind", "--format", "json", stdin=b"caf\xe9\n")[0]
        self.assertEqual("caf\udce9", expected["value"])
        self.assertEqual([(entry["kind"], entry["confidence"]) for entry in expected["ranking"]],
                         tarnwick.kinds.classify(b"caf\xe9"))

    def test_a_batch_longer_than_one_call_ranks_as_its_values_one_by_one(self):
        values = [f"user{number}@example.org" if number % 3 else str(number) for number in range(5000)]
        together = tarnwick.kinds.classify(values, top=2)
        self.assertEqual([tarnwick.kinds.classify(values[place], top=2) for place in (0, 1, 4097, 4999)],
                         [together[place] for place in (0, 1, 4097, 4999)])

    def test_a_model_names_its_kinds_and_refuses_calls_once_closed(self):
        with tarnwick.kinds.Model() as model:
            kinds = model.kinds
            self.assertIn("email", kinds)
            self.assertIn("date", kinds)
            self.assertTrue(all(isinstance(name, str) and name for name in kinds.values()))
            self.assertEqual(tarnwick.kinds.classify(VALUES), model.classify(VALUES))
        for call in (lambda: model.classify("GB"), lambda: model.profile(PEOPLE)):
            with self.assertRaisesRegex(ValueError, "closed"):
                call()
        model.close()

    @unittest.skipIf(pandas is None, "needs pandas")
    def test_the_missing_values_of_pandas_and_numpy_are_empty_values(self):
        empty = tarnwick.kinds.classify("", top=2)
        missing = [None, math.nan, pandas.NA, pandas.NaT, numpy.nan, numpy.float32("nan"), numpy.datetime64("NaT"), numpy.timedelta64("NaT")]
        self.assertEqual([empty] * len(missing), tarnwick.kinds.classify(missing, top=2))
        # Values of those types that are there are their text.
        present = [pandas.Timestamp("2023-01-15"), numpy.float64(3.5), numpy.datetime64("2023-01-15")]
        self.assertEqual(tarnwick.kinds.classify([str(value) for value in present], top=2), tarnwick.kinds.classify(present, top=2))

    def test_top_must_be_a_positive_int(self):
        for top in (0, -1, 1.5, True, "3"):
            with self.subTest(top=top), self.assertRaises(ValueError):
                tarnwick.kinds.classify(["GB"], top=top)


class ForkTest(unittest.TestCase):
    # GCC 12's AddressSanitizer takes no lock of its allocator around fork, so a child forked
    # while another thread allocates may hang in malloc whatever this package does; the plain
    # build's run of this test is the one that speaks for the package.
    @unittest.skipIf("libasan" in os.environ.get("LD_PRELOAD", ""),
                     "the sanitizer's allocator is not fork-safe in a threaded process")
    def test_a_child_forked_while_another_thread_classifies_classifies_at_once(self):
        model = tarnwick.kinds.Model()
        self.addCleanup(model.close)
        expected = model.classify("GB", top=1)
        stop = threading.Event()

        def classify():
            while not stop.is_set():
                model.classify(VALUES * 20, top=3)

        worker = threading.Thread(target=classify)
        worker.start()
        self.addCleanup(worker.join)
        self.addCleanup(stop.set)
        for _ in range(20):
            child = os.fork()
            if child == 0:
                # The child's answer is its exit status; a lock copied held would hang it.
                os._exit(0 if model.classify("GB", top=1) == expected else 1)
            deadline = time.monotonic() + 20
            while True:
                pid, status = os.waitpid(child, os.WNOHANG)
                if pid != 0:
                    break
                if time.monotonic() > deadline:
                    os.kill(child, signal.SIGKILL)
                    os.waitpid(child, 0)
                    self.fail("the forked child's classify did not return")
                time.sleep(0.005)
            self.assertEqual(0, os.waitstatus_to_exitcode(status))


class ThreadsTest(unittest.TestCase):
    def test_threads_share_one_model_of_the_process_and_answer_as_one_thread(self):
        values = VALUES + [f"user{number}@example.org" if number % 3 else str(number) for number in range(300)]
        alone = (tarnwick.kinds.classify(values, top=3), records(tarnwick.kinds.profile(PEOPLE)))
        opened = []
        real_model = tarnwick.kinds.Model

        def opening(*args):
            opened.append(args)
            return real_model(*args)

        answers = [None] * 16
        barrier = threading.Barrier(len(answers))

        def work(place):
            barrier.wait()
            answers[place] = (tarnwick.kinds.classify(values, top=3), records(tarnwick.kinds.profile(PEOPLE)))

        with mock.patch.dict(tarnwick.kinds._models, clear=True), mock.patch.object(tarnwick.kinds, "Model", opening):
            threads = [threading.Thread(target=work, args=(place,)) for place in range(len(answers))]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join(timeout=120)
        self.assertEqual(len(opened), 1)
        for place, answer in enumerate(answers):
            self.assertEqual(answer, alone, f"thread {place}")


    def test_a_child_forked_while_the_models_lock_is_held_classifies(self):
        expected = tarnwick.kinds.classify("GB", top=1)
        with tarnwick.kinds._models_lock:
            child = os.fork()
            if child == 0:
                os._exit(0 if tarnwick.kinds.classify("GB", top=1) == expected else 1)
        for _ in range(300):
            done, status = os.waitpid(child, os.WNOHANG)
            if done:
                break
            time.sleep(0.1)
        else:
            os.kill(child, 9)
            os.waitpid(child, 0)
            self.fail("the forked child's classify did not return")
        self.assertEqual(os.waitstatus_to_exitcode(status), 0)


class ProfileTest(unittest.TestCase):
    def test_a_path_profiles_as_the_tool_with_every_reading_option(self):
        cases = [
            (PEOPLE, {}, []),
            (HEADERS, {}, []),
            (SEMICOLON, {}, []),
            (PEOPLE, {"sample": 4}, ["--sample", "4"]),
            (SEMICOLON, {"header": False}, ["--no-header"]),
            (SEMICOLON, {"delimiter": ","}, ["--delimiter", ","]),
            (SEMICOLON, {"delimiter": ";"}, ["--delimiter", ";"]),
            (SEMICOLON, {"values_only": True}, ["--values-only"]),
            (PEOPLE, {"threads": 1}, ["--threads", "1"]),
            (HEADERS, {"threads": 3}, ["--threads", "3"]),
        ]
        for path, options, arguments in cases:
            with self.subTest(path=pathlib.Path(path).name, options=options):
                profile = tarnwick.kinds.profile(path, **options)
                self.assertEqual(tool_profile(path, *arguments), records(profile))
                self.assertEqual(tarnwick.kinds.KEYS + tarnwick.kinds.STATISTICS_KEYS, list(profile.columns) if pandas is not None else list(profile[0]))

    def test_the_unambiguous_columns_get_their_kind(self):
        kinds = {row["column"]: row["kind"] for row in records(tarnwick.kinds.profile(PEOPLE))}
        self.assertEqual({"email": "email", "country": "country-alpha2", "joined": "date", "reference": None},
                         {name: kinds[name] for name in ("email", "country", "joined", "reference")})

    def test_a_path_object_and_bytes_name_the_same_file(self):
        expected = records(tarnwick.kinds.profile(PEOPLE))
        self.assertEqual(expected, records(tarnwick.kinds.profile(pathlib.Path(PEOPLE))))
        self.assertEqual(expected, records(tarnwick.kinds.profile(os.fsencode(PEOPLE))))

    @unittest.skipIf(pandas is None, "needs pandas")
    def test_a_frames_column_labels_are_its_headers_unless_values_only(self):
        frame = pandas.DataFrame({"date": ["19580329", "19600101"], "id": ["19580329", "19600101"]})
        self.assertEqual(["date", "integer"], list(tarnwick.kinds.profile(frame)["kind"]))
        self.assertEqual(["integer", "integer"], list(tarnwick.kinds.profile(frame, values_only=True)["kind"]))

    @unittest.skipIf(pandas is None, "needs pandas")
    def test_a_dataframe_profiles_as_its_csv_file(self):
        for path, delimiter in ((PEOPLE, ","), (HEADERS, ","), (SEMICOLON, ";")):
            with self.subTest(path=pathlib.Path(path).name):
                frame = pandas.read_csv(path, dtype=str, keep_default_na=False, sep=delimiter)
                self.assertEqual(tool_profile(path), records(tarnwick.kinds.profile(frame)))
                self.assertEqual(tool_profile(path, "--sample", "2"), records(tarnwick.kinds.profile(frame, sample=2)))

    @unittest.skipIf(pandas is None, "needs pandas")
    def test_a_dataframe_past_the_cap_of_distinct_values_profiles_as_its_file(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "many.csv")
            with open(path, "w") as file:
                file.write("id,code\n" + "".join(f"{row},SE\n" for row in range(70000)))
            frame = pandas.read_csv(path, dtype=str)
            expected = tool_profile(path)
            self.assertEqual([True, False], [column["distinct_capped"] for column in expected])
            self.assertEqual(expected, records(tarnwick.kinds.profile(frame)))
            self.assertEqual(expected, records(tarnwick.kinds.profile(path)))

    @unittest.skipIf(pandas is None, "needs pandas")
    def test_missing_values_of_a_dataframe_are_empty_and_labels_are_their_text(self):
        frame = pandas.DataFrame({0: ["SE", None, "DK", math.nan], 1: [1.5, math.nan, 2.0, 3.0], 2: ["a@b.se", "c@d.dk", pandas.NA, ""]})
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "missing.csv")
            with open(path, "w") as file:
                file.write("0,1,2\nSE,1.5,a@b.se\n,,c@d.dk\nDK,2.0,\n,3.0,\n")
            self.assertEqual(tool_profile(path), records(tarnwick.kinds.profile(frame)))
        self.assertEqual([2, 1, 2], tarnwick.kinds.profile(frame)["empty"].tolist())

    @unittest.skipIf(pandas is None, "needs pandas")
    def test_an_empty_dataframe_has_columns_without_values(self):
        profile = records(tarnwick.kinds.profile(pandas.DataFrame({"a": pandas.Series([], dtype=object)})))
        self.assertEqual([("a", None, 0, 0, [])], [(row["column"], row["kind"], row["values"], row["empty"], row["examples"]) for row in profile])

    def test_without_pandas_a_profile_is_a_list_of_dicts(self):
        with mock.patch.dict(sys.modules, {"pandas": None}):
            profile = tarnwick.kinds.profile(PEOPLE)
        self.assertIsInstance(profile, list)
        self.assertEqual(tool_profile(PEOPLE), profile)

    def test_failures_raise_tarnwick_error_with_the_library_message(self):
        with tempfile.TemporaryDirectory() as folder:
            missing = os.path.join(folder, "missing.csv")
            zero = os.path.join(folder, "zero")
            os.mkdir(zero)
            os.symlink("/dev/zero", os.path.join(zero, "manifest.tsv"))
            binary = "looks like binary data (it holds zero bytes), not CSV"
            cases = [
                # A profile is quiet: its message is in the exception alone.
                (lambda: tarnwick.kinds.profile(missing), "TarnwickProfileCsv", f"Cannot open file: {missing} (No such file or directory)", False),
                (lambda: tarnwick.kinds.profile(folder), "TarnwickProfileCsv", f"Cannot open file: {folder} (Is a directory)", False),
                # Opening a model leaves the library's message on standard error alone.
                (lambda: tarnwick.kinds.Model(os.path.join(folder, "no-model")), "TarnwickKindsOpen", os.path.join(folder, "no-model"), True),
                (lambda: tarnwick.kinds.classify("GB", kinds=os.path.join(folder, "no-model")), "TarnwickKindsOpen", "no-model", True),
                # Endless inputs end: zero bytes are refused at once, a model's line at a cap.
                (lambda: tarnwick.kinds.profile("/dev/zero"), "TarnwickProfileCsv", f"/dev/zero {binary}", False),
                (lambda: tarnwick.kinds.profile("/dev/zero", sample=10), "TarnwickProfileCsv", f"/dev/zero {binary}", False),
                (lambda: tarnwick.kinds.Model(zero), "TarnwickKindsOpen", f"Line 1 of {zero}/manifest.tsv is longer than 1048576 bytes", True),
            ]
            for call, function, message, written in cases:
                with self.subTest(function=function, message=message):
                    with captured() as output, self.assertRaises(tarnwick.TarnwickError) as raised:
                        call()
                    self.assertEqual(function, raised.exception.function)
                    self.assertIn(message, raised.exception.message)
                    self.assertNotIn("\n", raised.exception.message)
                    self.assertEqual(("", raised.exception.message + "\n" if written else ""), (output.out, output.err))

    def test_a_sample_is_a_whole_number_the_library_can_hold(self):
        whole = tool_profile(PEOPLE)
        two = tool_profile(PEOPLE, "--sample", "2")
        self.assertNotEqual(whole, two)
        cases = [(2**64 - 1, whole), (2, two), (numpy.int64(2) if numpy else 2, two)]
        for sample, expected in cases:
            with self.subTest(sample=sample):
                self.assertEqual(expected, records(tarnwick.kinds.profile(PEOPLE, sample=sample)))
        # ctypes would take 2^64 + 2 as 2.
        for sample in (2**64, 2**64 + 2, -1, 0, True, 2.0, "2"):
            with self.subTest(sample=sample), self.assertRaises(ValueError) as raised:
                tarnwick.kinds.profile(PEOPLE, sample=sample)
            self.assertEqual(f"sample must be a whole number of at least 1 and at most 18446744073709551615, or None, not {sample!r}", str(raised.exception))

    def test_wrong_arguments_raise_before_any_reading(self):
        cases = [
            (ValueError, lambda: tarnwick.kinds.profile(PEOPLE, sample=0)),
            (ValueError, lambda: tarnwick.kinds.profile(PEOPLE, delimiter=";;")),
            (ValueError, lambda: tarnwick.kinds.profile(PEOPLE, delimiter='"')),
            (ValueError, lambda: tarnwick.kinds.profile(PEOPLE, threads=0)),
            (ValueError, lambda: tarnwick.kinds.profile(PEOPLE, threads=True)),
            (TypeError, lambda: tarnwick.kinds.profile(42)),
        ]
        if pandas is not None:
            frame = pandas.DataFrame({"a": ["x"]})
            cases += [(ValueError, lambda: tarnwick.kinds.profile(frame, delimiter=";")),
                      (ValueError, lambda: tarnwick.kinds.profile(frame, header=False)),
                      (ValueError, lambda: tarnwick.kinds.profile(frame, threads=2))]
        for error, call in cases:
            with self.subTest(error=error.__name__), self.assertRaises(error):
                call()

    def test_a_library_that_cannot_be_loaded_is_named_in_the_error(self):
        code = ("import tarnwick, tarnwick.kinds\n"
                "try:\n    tarnwick.kinds.classify('GB')\n"
                "except tarnwick.TarnwickError as error:\n    print(error.function + ': ' + error.message)\n")
        environment = dict(os.environ, TARNWICK_KINDS_LIBRARY="/nonexistent/libTarnwickKinds.so.1")
        done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=environment, timeout=60, check=True)
        self.assertIn("loading the Tarnwick kinds library: /nonexistent/libTarnwickKinds.so.1: ", done.stdout)
        self.assertIn("set TARNWICK_KINDS_LIBRARY", done.stdout)

    def test_a_library_of_another_version_than_the_package_is_refused_at_load(self):
        code = ("import tarnwick, tarnwick.kinds\n"
                "tarnwick.__version__ = '0.9.9'\n"
                "try:\n    tarnwick.kinds.classify('GB')\n"
                "except tarnwick.TarnwickError as error:\n    print(error.function + ': ' + error.message)\n")
        done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60, check=True)
        version = tarnwick.kinds._native.library().TarnwickKindsVersion().decode()
        self.assertEqual(version, tarnwick.__version__)
        self.assertRegex(done.stdout, rf"^loading the Tarnwick kinds library: \S*libTarnwickKinds\S* is version {version}, "
                                      r"this package is version 0\.9\.9: install the library and the package of one version\n$")


class ProfileInputTest(unittest.TestCase):
    """profile(path) of compressed, encoded, commented and refused files, through the .so."""

    TEXT = "code,city\nGB,London\nFR,Paris\nDE,Berlin\n"

    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = pathlib.Path(folder.name)

    def save(self, name, data):
        (self.folder / name).write_bytes(data)
        return str(self.folder / name)

    def test_compressed_and_encoded_files_give_the_plain_profile_in_silence(self):
        import bz2
        import gzip
        import lzma

        plain = self.TEXT.encode()
        expected = records(tarnwick.kinds.profile(self.save("plain.csv", plain)))
        cases = [
            ("t.csv.gz", gzip.compress(plain), {}, "gzip", None, 0),
            ("t.csv.bz2", bz2.compress(plain), {}, "bzip2", None, 0),
            ("t.csv.xz", lzma.compress(plain), {}, "xz", None, 0),
            ("t16.csv", b"\xff\xfe" + self.TEXT.encode("utf-16-le"), {}, None, "UTF-16LE", 0),
            ("t1252.csv", plain, {"encoding": "CP1252"}, None, "CP1252", 0),
            ("c.csv", b"# exported by hand\n" + plain, {}, None, None, 1),
            ("s.csv", b"title\n" + plain, {"skip_rows": 1}, None, None, 0),
        ]
        for name, data, options, compression, encoding, comments in cases:
            # A build without its compression libraries refuses compressed files (the tool's tests show how).
            if compression and os.environ.get("TARNWICK_COMPRESSION", "ON").upper() in ("OFF", "0", "FALSE"):
                continue
            with self.subTest(name=name), captured() as output:
                profile = tarnwick.kinds.profile(self.save(name, data), **options)
            self.assertEqual(expected, records(profile))
            self.assertEqual(("", ""), (output.out, output.err))
            if pandas is not None:
                reading = profile.attrs["reading"]
                self.assertEqual((compression, encoding, comments, None),
                                 (reading["compression"], reading["encoding"], reading["comment_lines"], reading["unterminated_line"]))

    def test_files_of_other_formats_raise_with_what_they_look_like_and_write_nothing(self):
        cases = [
            ("r.pdf", b"%PDF-1.7\n", {}, "looks like a PDF document, not CSV: export its tables as CSV"),
            ("t.json", b'[{"code": "GB"}]', {}, "looks like JSON, not CSV: convert it to CSV first, one object a row"),
            ("t.csv", self.TEXT.encode(), {"encoding": "klingon"}, "Unknown encoding: klingon"),
        ]
        for name, data, options, message in cases:
            path = self.save(name, data)
            with self.subTest(name=name), captured() as output, self.assertRaises(tarnwick.TarnwickError) as raised:
                tarnwick.kinds.profile(path, **options)
            self.assertIn(message, raised.exception.message)
            self.assertEqual(("", ""), (output.out, output.err))

    def test_an_open_quote_keeps_the_rows_before_it_with_a_warning(self):
        path = self.save("open.csv", b'code,note\nSE,"fine"\nDK,"not closed\nFI,x\n')
        with self.assertWarnsRegex(UserWarning, "a quote opened at line 3 never closes"):
            profile = records(tarnwick.kinds.profile(path))
        self.assertEqual([1, 1], [row["values"] for row in profile])

    def test_progress_is_called_asked_for_and_stops_the_reading(self):
        path = self.save("long.csv", ("code\n" + "GB\n" * 600000).encode())
        size = os.path.getsize(path)
        seen = []
        tarnwick.kinds.profile(path, progress=lambda read, total, rows: seen.append((read, total, rows)))
        self.assertGreaterEqual(len(seen), 2)
        self.assertEqual((size, size), seen[-1][:2])
        with captured() as output, self.assertRaises(tarnwick.TarnwickError) as raised:
            tarnwick.kinds.profile(path, progress=lambda read, total, rows: False)
        self.assertEqual(f"The profile of {path} was stopped", raised.exception.message)
        self.assertEqual(("", ""), (output.out, output.err))

        def interrupt(read, total, rows):
            raise KeyboardInterrupt

        with self.assertRaises(KeyboardInterrupt):
            tarnwick.kinds.profile(path, progress=interrupt)
        # Shown, the display is cleared at the end.
        with captured() as output:
            tarnwick.kinds.profile(path, progress=True)
        self.assertEqual("", output.out)
        self.assertTrue(output.err == "" or output.err.endswith("\r\x1b[K"), repr(output.err))

    def test_wrong_reading_options_raise_before_any_reading(self):
        cases = [
            (ValueError, dict(encoding="")),
            (ValueError, dict(skip_rows=-1)),
            (ValueError, dict(progress="yes")),
            (TypeError, dict(skip_lines=1)),
        ]
        for error, options in cases:
            with self.subTest(options=options), self.assertRaises(error):
                tarnwick.kinds.profile(PEOPLE, **options)
        if pandas is not None:
            with self.assertRaises(ValueError):
                tarnwick.kinds.profile(pandas.DataFrame({"a": ["x"]}), encoding="latin1")


TYPED = str(KINDS_FIXTURES / "typed.csv")


def tool_text(*args):
    """Status and standard output of a tool run."""
    if not TOOL:
        raise unittest.SkipTest("TARNWICK_TOOL names no tool to compare with")
    done = subprocess.run([TOOL, *args], capture_output=True, timeout=60, check=False)
    return done.returncode, done.stdout.decode("utf-8")


class SchemaTest(unittest.TestCase):
    def test_a_profiles_schema_is_the_tools_and_checks_as_the_tool_does(self):
        with tempfile.TemporaryDirectory() as folder:
            changed = os.path.join(folder, "changed.csv")
            with open(TYPED) as source, open(changed, "w") as file:
                file.write(source.read().replace(",a,", ",c,").replace("\n6,", "\n5,"))
            for path in (PEOPLE, TYPED):
                with self.subTest(path=pathlib.Path(path).name):
                    schema = tarnwick.kinds.profile(path).to_schema()
                    status, text = tool_text("columns", "--schema", path)
                    self.assertEqual((0, json.loads(text)), (status, schema))
                    self.assertEqual([], tarnwick.kinds.check(schema, path))
                    schema_path = os.path.join(folder, "schema.json")
                    with open(schema_path, "w") as file:
                        file.write(text)
                    self.assertEqual([], tarnwick.kinds.check(schema_path, path))
            failures = tarnwick.kinds.check(tarnwick.kinds.profile(TYPED).to_schema(), changed)
            status, text = tool_text("columns", "--check", schema_path, changed)
            self.assertEqual((1, text.splitlines()), (status, failures))
            self.assertEqual(['column "id" repeats values; the schema says every value is unique',
                              'column "grade" has the value "c", which is not one of the schema\'s enum'], failures)

    @unittest.skipIf(pandas is None, "needs pandas")
    def test_a_dataframes_schema_checks_the_frame_and_its_file(self):
        frame = pandas.read_csv(TYPED, dtype=str, keep_default_na=False)
        schema = tarnwick.kinds.profile(frame).to_schema()
        self.assertEqual(tarnwick.kinds.profile(TYPED).to_schema(), schema)
        self.assertEqual([], tarnwick.kinds.check(schema, frame))
        self.assertEqual(['column "price" of the schema is missing'], tarnwick.kinds.check(schema, frame.drop(columns=["price"])))

    def test_a_schema_that_is_no_schema_raises(self):
        with self.assertRaises(TypeError):
            tarnwick.kinds.check(["fields"], PEOPLE)
        with captured() as output, self.assertRaises(tarnwick.TarnwickError) as raised:
            tarnwick.kinds.check({"fields": "none"}, PEOPLE)
        self.assertIn("The schema has no list of fields", str(raised.exception))
        # As a profile writes nothing, a check does not: the message is in the exception.
        self.assertEqual(("", ""), (output.out, output.err))


@unittest.skipIf(pandas is None, "needs pandas")
class TypedFrameTest(unittest.TestCase):
    def test_a_frame_pandas_typed_profiles_as_the_file_it_was_read_from(self):
        # Whole numbers with a missing one become floats, dates become Timestamps: their
        # column keeps the kind and figures of the file's own spellings.
        text = ("count,day,at,ratio\n"
                "1,2024-01-05,2024-01-05 10:00:00,0.5\n"
                ",2024-02-01,,1.25\n"
                "3,2024-03-01,2024-03-01 11:00:30,\n"
                "12,,2024-03-02 00:00:00,2.0\n")
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "typed.csv")
            with open(path, "w") as file:
                file.write(text)
            frame = pandas.read_csv(path, parse_dates=["day", "at"])
            self.assertEqual(["float64", "datetime64[ns]", "datetime64[ns]", "float64"], [str(t) for t in frame.dtypes])
            profile = records(tarnwick.kinds.profile(frame))
            self.assertEqual(["integer", "date", "datetime", "decimal"], [row["kind"] for row in profile])
            expected = tool_profile(path)
            # The ratio's whole 2.0 is pandas' own spelling, as the file has it.
            self.assertEqual(expected, profile)


if __name__ == "__main__":
    unittest.main()
