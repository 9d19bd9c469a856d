"""tarnwick.dask.profile on a local cluster of worker processes, against the profile of the
whole frame in this one process and the tool's."""

import json
import logging
import math
import os
import pathlib
import re
import subprocess
import signal
import sys
import tempfile
import threading
import time
import unittest

import tarnwick
import tarnwick.kinds

try:
    import dask
    import dask.bag
    import dask.dataframe
    import distributed
    import pandas

    import tarnwick.dask
except ImportError as error:
    MISSING = f"tarnwick.dask needs dask, distributed and pandas ({error})"
else:
    MISSING = None

KINDS_FIXTURES = pathlib.Path(__file__).resolve().parents[3] / "tests" / "tools" / "fixtures" / "kinds"
PEOPLE = str(KINDS_FIXTURES / "people.csv")


@unittest.skipIf(MISSING, MISSING)
class DaskProfileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cluster = distributed.LocalCluster(
            n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None, silence_logs=logging.ERROR
        )
        cls.client = distributed.Client(cls.cluster)
        cls.frame = pandas.read_csv(PEOPLE, dtype=str, keep_default_na=False)

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.cluster.close()

    @staticmethod
    def pieces(frame, cuts):
        """The frame cut at the given rows into partitions, empty ones included."""
        bounds = [0, *cuts, len(frame)]
        parts = [frame.iloc[start:end] for start, end in zip(bounds, bounds[1:])]
        return dask.dataframe.from_delayed([dask.delayed(part) for part in parts], meta=frame.iloc[:0])

    def assertSameProfile(self, expected, profile):
        self.assertEqual(expected.to_dict("records"), profile.to_dict("records"))

    def test_partitions_merged_in_order_give_the_profile_of_the_whole_frame(self):
        expected = tarnwick.kinds.profile(self.frame)
        collections = {
            "one partition": dask.dataframe.from_pandas(self.frame, npartitions=1),
            "three partitions": dask.dataframe.from_pandas(self.frame, npartitions=3),
            "uneven with empty ones": self.pieces(self.frame, [0, 1, 1, 7]),
        }
        for name, collection in collections.items():
            with self.subTest(collection=name):
                self.assertSameProfile(expected, tarnwick.dask.profile(collection))

    def test_the_cluster_profile_is_the_tool_profile_of_the_file(self):
        tool = os.environ.get("TARNWICK_TOOL")
        if not tool:
            self.skipTest("TARNWICK_TOOL names no tool to compare with")
        done = subprocess.run([tool, "columns", "--format", "json", PEOPLE], capture_output=True, timeout=60, check=True)
        expected = [json.loads(line) for line in done.stdout.decode("utf-8").splitlines()]
        profile = tarnwick.dask.profile(dask.dataframe.from_pandas(self.frame, npartitions=4))
        self.assertEqual(expected, profile.to_dict("records"))

    def test_missing_values_and_repeated_values_across_partitions(self):
        # Repeats across partitions test the merged counts; the first values seen stay the
        # examples whichever partition holds them.
        frame = pandas.DataFrame({
            "country": ["SE", None, "DK", "SE", math.nan, "DK", "FI", "SE"],
            "amount": [1.5, math.nan, 2.0, 1.5, 3.25, 2.0, 1.5, math.nan],
        })
        expected = tarnwick.kinds.profile(frame)
        self.assertEqual([2, 2], expected["empty"].tolist())
        self.assertSameProfile(expected, tarnwick.dask.profile(self.pieces(frame, [2, 3, 6])))

    def test_typed_columns_spell_and_give_their_schema_as_in_one_process(self):
        # Partitions of whole numbers only, or of dates only, beside others that are not.
        frame = pandas.DataFrame({
            "count": [1.0, math.nan, 3.0, 4.5, 5.0, 6.0],
            "day": pandas.to_datetime(["2024-01-05", None, "2024-01-07", "2024-01-08 10:00", "2024-01-09", "2024-01-10"]),
        })
        expected = tarnwick.kinds.profile(frame)
        profile = tarnwick.dask.profile(self.pieces(frame, [3, 5]))
        self.assertSameProfile(expected, profile)
        self.assertEqual(expected.to_schema(), profile.to_schema())

    def test_the_example_finds_the_tool_python_and_dask_in_agreement(self):
        if not os.environ.get("TARNWICK_TOOL"):
            self.skipTest("TARNWICK_TOOL names no tool to compare with")
        script = pathlib.Path(__file__).resolve().parents[3] / "examples" / "kinds_columns" / "profile_columns.py"
        done = subprocess.run([sys.executable, str(script), PEOPLE, "--workers", "1"], capture_output=True, text=True, timeout=300, check=False)
        self.assertEqual(0, done.returncode, done.stderr)
        self.assertIn("The tool, Python and Dask (workers: 1, partitions: 2) give the same profile.", done.stdout)

    def test_columns_past_the_cap_of_distinct_values_merge_as_in_one_process(self):
        frame = pandas.DataFrame({"id": [str(row) for row in range(70000)], "code": ["SE", "DK"] * 35000})
        expected = tarnwick.kinds.profile(frame)
        self.assertEqual([True, False], expected["distinct_capped"].tolist())
        for partitions in (2, 5):
            with self.subTest(partitions=partitions):
                self.assertSameProfile(expected, tarnwick.dask.profile(dask.dataframe.from_pandas(frame, npartitions=partitions)))

    @staticmethod
    def varied(parts, meta):
        """A collection of the given partitions, which may hold the meta's columns in another
        order, lack some or hold more, as files of other layouts read by one read_csv give."""
        return dask.dataframe.from_delayed([dask.delayed(part) for part in parts], meta=meta, verify_meta=False)

    def test_partitions_are_matched_by_column_label_as_compute_matches_them(self):
        frame = self.frame
        labels = list(frame.columns)
        halves = [frame.iloc[:5], frame.iloc[5:]]
        cases = {
            "reordered": [halves[0], halves[1][labels[::-1]]],
            "a column missing": [halves[0], halves[1].drop(columns=[labels[1]])],
            "a column more": [halves[0].assign(note="x"), halves[1]],
            "all at once": [halves[0][labels[::-1]].assign(note="x"), frame.iloc[5:7].drop(columns=[labels[0]]), frame.iloc[7:]],
        }
        for name, parts in cases.items():
            collection = self.varied(parts, frame.iloc[:0])
            # compute() gives the missing values as NaN, which a profile counts as empty.
            whole = collection.compute()[labels]
            for values_only in (False, True):
                with self.subTest(name, values_only=values_only):
                    expected = tarnwick.kinds.profile(whole, values_only=values_only)
                    self.assertSameProfile(expected, tarnwick.dask.profile(collection, values_only=values_only))
        missing = tarnwick.dask.profile(self.varied(cases["a column missing"], frame.iloc[:0]))
        self.assertEqual(len(halves[1]), missing["empty"][1] - tarnwick.kinds.profile(frame)["empty"][1])

    def test_files_of_one_set_of_columns_in_another_order_read_by_one_read_csv(self):
        with tempfile.TemporaryDirectory() as folder:
            pathlib.Path(folder, "p1.csv").write_text("code,mail\nGB,ada@example.org\nFR,bob@example.org\n")
            pathlib.Path(folder, "p2.csv").write_text("mail,code\ncy@example.org,DE\ndi@example.org,US\n")
            collection = dask.dataframe.read_csv(os.path.join(folder, "p*.csv"), dtype=str)
            whole = collection.compute()
            for values_only in (False, True):
                with self.subTest(values_only=values_only):
                    profile = tarnwick.dask.profile(collection, values_only=values_only)
                    self.assertSameProfile(tarnwick.kinds.profile(whole, values_only=values_only), profile)
                    self.assertEqual(["country-alpha2", "email"], profile["kind"].tolist())

    def test_a_million_rows_in_sixteen_varied_partitions_equal_one_process_to_the_last_bit(self):
        import numpy

        rows = 1_000_000
        random = numpy.random.default_rng(29)
        frame = pandas.DataFrame({
            "id": numpy.arange(rows).astype(str),
            "price": [f"{cents // 100}.{cents % 100:02d}" for cents in random.integers(0, 10**7, rows).tolist()],
            "code": numpy.array(["GB", "FR", "DE", "US", "xx"])[random.integers(0, 5, rows)],
        })
        labels = list(frame.columns)
        step = rows // 16
        parts = []
        for index in range(16):
            part = frame.iloc[index * step:(index + 1) * step]
            if index % 3 == 1:
                part = part[labels[::-1]]
            elif index % 5 == 2:
                part = part.drop(columns=["code"])
            elif index % 7 == 3:
                part = part.assign(extra="1")
            parts.append(part)
        collection = self.varied(parts, frame.iloc[:0])
        expected = tarnwick.kinds.profile(collection.compute()[labels])
        self.assertEqual([True, True, False], expected["distinct_capped"].tolist())
        profile = tarnwick.dask.profile(collection)
        self.assertSameProfile(expected, profile)
        for column in ("share", "confidence"):
            self.assertTrue(all(0 <= figure <= 1 for figure in profile[column]), profile[column])
        # A worker killed while it profiles: its tasks run again elsewhere, to the same figures.
        done = {}
        running = threading.Thread(target=lambda: done.update(profile=tarnwick.dask.profile(collection)))
        running.start()
        time.sleep(0.5)
        os.kill(next(iter(self.client.run(os.getpid).values())), signal.SIGKILL)
        running.join(300)
        self.assertSameProfile(expected, done["profile"])

    @staticmethod
    def generated(rows, line_end="\n", bom=False):
        """A CSV text of an id beyond what a column keeps, codes, mails, dates and notes that
        hold quotes, delimiters and line breaks inside quotes."""
        lines = ["id,code,mail,day,note"]
        for row in range(rows):
            note = f'"says ""hi"",{line_end}then {row % 7}"' if row % 53 == 5 else ("" if row % 11 == 0 else f"plain {row % 5}")
            lines.append(f"{row},{'GB FR DE US SE'.split()[row % 5]},user{row % 97}@example.org,2024-03-{row % 28 + 1:02d},{note}")
        return ("\ufeff" if bom else "") + line_end.join(lines) + line_end

    def assertSameRows(self, expected, profile):
        self.assertEqual(expected.to_dict("records"), profile.to_dict("records"))
        self.assertEqual(expected.attrs["reading"], profile.attrs["reading"])

    def test_files_read_in_blocks_by_the_workers_give_the_profile_of_one_process(self):
        # Blocks from one that cuts most records (and many quoted fields) to one block, over
        # files of LF and of CRLF with a byte order mark, and past what a column keeps.
        files = {
            "crlf": (self.generated(300, "\r\n", bom=True), (97, 1000, None)),
            "lf": (self.generated(70000), (150_000, 1_000_000, None)),
        }
        with tempfile.TemporaryDirectory() as folder:
            for name, (text, blocksizes) in files.items():
                path = os.path.join(folder, f"{name}.csv")
                pathlib.Path(path).write_bytes(text.encode("utf-8"))
                expected = tarnwick.kinds.profile(path)
                for blocksize in blocksizes:
                    with self.subTest(name, blocksize=blocksize):
                        self.assertSameRows(expected, tarnwick.dask.profile(path, blocksize=blocksize))

    def test_several_files_are_one_table_of_the_first_ones_header(self):
        with tempfile.TemporaryDirectory() as folder:
            text = self.generated(2000)
            header, _, body = text.partition("\n")
            rows = body.splitlines(True)
            pathlib.Path(folder, "whole.csv").write_text(text)
            pathlib.Path(folder, "part-1.csv").write_text(header + "\n" + "".join(rows[:700]))
            pathlib.Path(folder, "part-2.csv").write_text(header + "\n" + "".join(rows[700:]))
            expected = tarnwick.kinds.profile(os.path.join(folder, "whole.csv"), values_only=True)
            for blocksize in (5000, None):
                with self.subTest(blocksize=blocksize):
                    profile = tarnwick.dask.profile(os.path.join(folder, "part-*.csv"), blocksize=blocksize, values_only=True)
                    self.assertSameRows(expected, profile)

    def test_a_worker_killed_while_it_profiles_blocks_leaves_the_profile_as_it_was(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "table.csv")
            pathlib.Path(path).write_text(self.generated(150000))
            expected = tarnwick.kinds.profile(path)
            self.assertTrue(expected["distinct_capped"][0])
            done = {}
            running = threading.Thread(target=lambda: done.update(profile=tarnwick.dask.profile(path, blocksize=200_000)))
            running.start()
            time.sleep(0.5)
            os.kill(next(iter(self.client.run(os.getpid).values())), signal.SIGKILL)
            running.join(300)
            self.assertSameRows(expected, done["profile"])

    def test_files_that_cannot_be_profiled_in_blocks_are_refused_or_read_whole(self):
        with tempfile.TemporaryDirectory() as folder:
            with self.assertRaises(FileNotFoundError):
                tarnwick.dask.profile(os.path.join(folder, "none-*.csv"))
            path = os.path.join(folder, "table.csv")
            pathlib.Path(path).write_text(self.generated(100))
            for arguments, error in (({"blocksize": 0}, ValueError), ({"threads": 0}, ValueError)):
                with self.subTest(arguments):
                    self.assertRaises(error, tarnwick.dask.profile, path, **arguments)
            # Compressed: one worker reads the whole file, as one process does.
            import gzip

            packed = os.path.join(folder, "table.csv.gz")
            with gzip.open(packed, "wt") as file:
                file.write(self.generated(3000))
            self.assertSameRows(tarnwick.kinds.profile(packed), tarnwick.dask.profile(packed, blocksize=1000))
            with self.assertRaises(ValueError):
                tarnwick.dask.profile(dask.dataframe.from_pandas(self.frame, npartitions=2), delimiter=";")
            # A block the library refuses: its message names the file and where the block begins.
            long = os.path.join(folder, "long.csv")
            pathlib.Path(long).write_text("a,b\n" + "1,x\n" * 3000 + "2," + "y" * (16 << 20) + "\n" + "3,x\n" * 3000)
            with self.assertRaises(tarnwick.TarnwickError) as raised:
                tarnwick.dask.profile(long, blocksize=4 << 20)
            self.assertRegex(
                raised.exception.message,
                rf"^Record \d+ \(line \d+\) of the block of {re.escape(long)} from byte \d+ \(records and lines counted from its"
                r" start, the header first\) is longer than 16777216 bytes$",
            )

    def test_failures_reach_the_client_as_tarnwick_errors(self):
        collection = dask.dataframe.from_pandas(self.frame, npartitions=2)
        with self.assertRaises(tarnwick.TarnwickError) as raised:
            tarnwick.dask.profile(collection, kinds="/nonexistent/kinds-model")
        self.assertEqual("TarnwickKindsOpen", raised.exception.function)
        self.assertIn("/nonexistent/kinds-model", raised.exception.message)
        with self.assertRaises(TypeError):
            tarnwick.dask.profile(dask.bag.from_sequence(["GB"]))


if __name__ == "__main__":
    unittest.main()
