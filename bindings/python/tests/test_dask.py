"""tarnwick.dask on a local cluster of worker processes, against a serial run in this one."""

import itertools
import logging
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import unittest

import tarnwick
from support import EXAMPLES

try:
    import dask
    import dask.bag
    import dask.dataframe
    import distributed
    import pandas
    import pandas.testing

    import tarnwick.dask
except ImportError as error:
    MISSING = f"tarnwick.dask needs dask, distributed and pandas ({error})"
else:
    MISSING = None


def example_strings():
    """The test-result strings of the example's sample and test files, with their kinds."""
    cases = []
    for name in ("kinds.samples", "kinds.tests"):
        for line in (EXAMPLES / name).read_text().splitlines():
            if line.startswith(";TESTS\t"):
                cases.append(tuple(line.split("\t")[1:3]))
    return cases


@unittest.skipIf(MISSING, MISSING)
class ClusterTestCase(unittest.TestCase):
    """One cluster of two single-threaded worker processes for the whole class."""

    @classmethod
    def setUpClass(cls):
        cls.folder = pathlib.Path(tempfile.mkdtemp())
        cls.trained = cls.folder / "kinds.trained"
        cls.serial = tarnwick.Engine(output="quiet").train(EXAMPLES / "kinds.def", EXAMPLES / "kinds.samples", cls.trained)
        cls.network = cls.trained.read_bytes()
        cls.cases = example_strings()
        cls.strings = [results for _, results in cls.cases]
        cls.cluster = distributed.LocalCluster(
            n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None, silence_logs=logging.ERROR
        )
        cls.client = distributed.Client(cls.cluster)
        # The refusals that errors="skip" logs on the workers are expected here.
        cls.client.run(lambda: logging.getLogger("tarnwick").setLevel(logging.ERROR))

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.cluster.close()
        cls.serial.close()
        for path in cls.folder.iterdir():
            path.unlink()
        cls.folder.rmdir()

    @staticmethod
    def bag(parts):
        return dask.bag.from_delayed([dask.delayed(list)(part) for part in parts])

    @staticmethod
    def series(parts):
        pieces = [pandas.Series(part, index=[f"v{offset}" for offset in offsets], dtype=object) for part, offsets in parts]
        return dask.dataframe.from_delayed([dask.delayed(piece) for piece in pieces], meta=pandas.Series(dtype=object))

    def partitioned(self, strings):
        """Several partitions of different sizes, one of them empty."""
        return [strings[:7], [], strings[7:100], strings[100:]]

    def expected_frame(self, strings, index, top):
        rows = []
        for ranking in self.serial.analyze_many(strings):
            row = [item for pair in ranking[:top] for item in pair]
            rows.append(row + [None, float("nan")] * (top - len(ranking[:top])))
        columns = ["state", "confidence"] if top == 1 else [f"{name}_{place}" for place in range(1, top + 1) for name in ("state", "confidence")]
        frame = pandas.DataFrame(rows, index=pandas.Index(index, dtype=object), columns=columns)
        return frame.astype({name: "float64" for name in columns if name.startswith("confidence")})


class AnalysisTest(ClusterTestCase):
    def test_bags_give_the_rankings_of_a_serial_run_bit_for_bit(self):
        serial = self.serial.analyze_many(self.strings)
        bags = {
            "partitions with an empty one": self.bag(self.partitioned(self.strings)),
            "from_sequence": dask.bag.from_sequence(self.strings, npartitions=5),
        }
        for name, bag in bags.items():
            for top in (1, 3, None):
                with self.subTest(bag=name, top=top):
                    self.assertEqual([ranking[:top] for ranking in serial], tarnwick.dask.analyze(bag, self.network, top=top).compute())

    def test_a_series_gives_a_frame_with_its_index_and_the_serial_figures(self):
        offsets = list(range(len(self.strings)))
        parts = [(part, offsets[start : start + len(part)]) for part, start in zip(self.partitioned(self.strings), (0, 7, 7, 100))]
        series = self.series(parts)
        # Eight states: top=9 shows the padding after the last.
        for top in (1, 2, 9):
            with self.subTest(top=top):
                frame = tarnwick.dask.analyze(series, self.network, top=top).compute()
                expected = self.expected_frame(self.strings, [f"v{offset}" for offset in offsets], top)
                pandas.testing.assert_frame_equal(expected, frame, check_exact=True)

    def test_a_series_of_bytes_or_of_what_is_no_string_is_taken_as_analyze_many_takes_it(self):
        strings = self.strings[:40]
        expected = self.expected_frame(strings, [f"v{offset}" for offset in range(40)], 1)
        as_bytes = self.series([([text.encode("ascii") for text in strings], range(40))])
        pandas.testing.assert_frame_equal(expected, tarnwick.dask.analyze(as_bytes, self.network).compute(), check_exact=True)
        for item, error in ((None, TypeError), (3.5, TypeError), ("udn\0onl", ValueError)):
            with self.subTest(item=item):
                series = self.series([(strings[:5] + [item] + strings[5:9], range(10))])
                self.assertRaises(error, tarnwick.dask.analyze(series, self.network).compute)

    def test_text_files_give_a_frame_of_every_line_by_its_place_in_its_block(self):
        lines = self.strings[:150]
        # Line breaks of both kinds, empty lines, no break after the last line.
        texts = {
            "a.txt": "".join(f"{line}\n" for line in lines[:70]),
            "b.txt": "\n\n" + "".join(f"{line}\r\n" for line in lines[70:120]) + "\r\n",
            "c.txt": "\n".join(lines[120:]),
            "d.txt": "",
        }
        for name, content in texts.items():
            (self.folder / name).write_bytes(content.encode("utf-8"))
        paths = [str(self.folder / name) for name in sorted(texts)]
        for blocksize, top in ((None, 1), (300, 2), (100, 9)):
            with self.subTest(blocksize=blocksize, top=top):
                frame = tarnwick.dask.analyze_files(paths, self.network, top=top, blocksize=blocksize)
                self.assertEqual(list(frame.columns), list(frame.compute().columns))
                parts = [part.compute() for part in frame.to_delayed()]
                for part in parts:
                    self.assertEqual(list(range(len(part))), list(part.index))
                whole = pandas.concat(parts).reset_index(drop=True)
                pandas.testing.assert_frame_equal(self.expected_frame(lines, range(len(lines)), top).reset_index(drop=True), whole, check_exact=True)

    def test_text_files_are_cut_into_blocks_sized_to_the_cluster(self):
        # Eight blocks a worker's thread (two threads here), each of 16 to 256 MiB, and as many
        # for every thread. The files are sparse: nothing is read until the frame is computed.
        cases = {
            "one byte": ([1], 1),
            "less than a smallest block a thread": ([20 << 20], 1),
            "two smallest blocks a thread": ([70 << 20], 4),
            "eight blocks a thread": ([300 << 20], 16),
            "two files, one table": ([300 << 20, 20 << 20], 16),
            "past the largest blocks": ([5 << 30], 20),
        }
        for name, (sizes, blocks) in cases.items():
            with self.subTest(name):
                paths = []
                for place, size in enumerate(sizes):
                    path = self.folder / f"sparse-{place}.txt"
                    with open(path, "wb") as file:
                        file.truncate(size)
                    paths.append(str(path))
                self.assertEqual(blocks, tarnwick.dask.analyze_files(paths, self.network).npartitions)
        with self.assertRaises(ValueError):
            tarnwick.dask.analyze_files(paths, self.network, blocksize="lots")

    def test_text_files_refuse_a_string_or_leave_it_out(self):
        path = self.folder / "refused.txt"
        path.write_text("".join(f"{line}\n" for line in self.strings[:20] + ["udnon"] + self.strings[20:40]))
        with self.assertRaises(tarnwick.TarnwickError) as raised:
            tarnwick.dask.analyze_files(str(path), self.network).compute()
        self.assertEqual(("udnon", "Expected 6 test results but got 5. Test results:\nudnon"), (raised.exception.results, raised.exception.message))
        frame = tarnwick.dask.analyze_files(str(path), self.network, errors="skip").compute()
        expected = self.expected_frame(self.strings[:40], [place for place in range(41) if place != 20], 1)
        pandas.testing.assert_frame_equal(expected.set_index(pandas.Index(expected.index, dtype="int64")), frame, check_exact=True)
        path.write_bytes(b"udnonl\nud\0nonl\n")
        self.assertRaises(ValueError, tarnwick.dask.analyze_files(str(path), self.network).compute)

    def test_a_network_given_as_a_path_or_as_text_gives_the_same_results(self):
        bag = dask.bag.from_sequence(self.strings[:50], npartitions=2)
        expected = [ranking[:1] for ranking in self.serial.analyze_many(self.strings[:50])]
        for network in (self.trained, str(self.trained), self.network, self.network.decode("utf-8")):
            with self.subTest(network=type(network).__name__):
                self.assertEqual(expected, tarnwick.dask.analyze(bag, network).compute())

    def test_a_refused_string_raises_with_the_librarys_message_or_is_left_out(self):
        strings = self.strings[:120]
        refused = strings[:60] + ["udnon", "udnonz"] + strings[60:]
        messages = ["Expected 6 test results but got 5. Test results:\nudnon", "Test: T6 does not contain state: T6=z|H=C"]
        bag = self.bag(self.partitioned(refused))
        with self.assertRaises(tarnwick.TarnwickError) as raised:
            tarnwick.dask.analyze(bag, self.network).compute()
        self.assertEqual(("Analyze", "udnon", messages[0]), (raised.exception.function, raised.exception.results, raised.exception.message))
        self.assertEqual([ranking[:1] for ranking in self.serial.analyze_many(strings)], tarnwick.dask.analyze(bag, self.network, errors="skip").compute())

        index = [f"v{offset}" for offset in range(len(refused))]
        series = self.series([(refused[:50], range(50)), ([], []), (refused[50:], range(50, len(refused)))])
        self.assertRaises(tarnwick.TarnwickError, tarnwick.dask.analyze(series, self.network).compute)
        frame = tarnwick.dask.analyze(series, self.network, errors="skip").compute()
        kept = [name for name in index if name not in ("v60", "v61")]
        pandas.testing.assert_frame_equal(self.expected_frame(strings, kept, 1), frame, check_exact=True)

    def test_arguments_that_cannot_be_analysed_are_refused_at_once(self):
        bag = dask.bag.from_sequence(self.strings[:3])
        cases = [
            (lambda: tarnwick.dask.analyze(self.strings, self.network), TypeError),
            (lambda: tarnwick.dask.analyze(bag, self.network, top=0), ValueError),
            (lambda: tarnwick.dask.analyze(bag, self.network, errors="ignore"), ValueError),
            (lambda: tarnwick.dask.analyze(bag, 42), TypeError),
            (lambda: tarnwick.dask.analyze(bag, self.folder / "missing.net"), FileNotFoundError),
        ]
        for call, error in cases:
            with self.subTest(error=error.__name__):
                self.assertRaises(error, call)


class EvaluationTest(ClusterTestCase):
    def test_the_report_combines_the_partitions_into_the_serial_evaluation(self):
        tests = self.folder / "all.tests"
        tests.write_text("".join(f";TESTS\t{expected}\t{results}\n" for expected, results in self.cases))
        serial = self.serial.evaluate_report(tests, self.folder / "all.result")
        frame = pandas.DataFrame(self.cases, columns=["expected", "results"])
        collections = {
            "bag": self.bag(self.partitioned(self.cases)),
            "frame": dask.dataframe.from_pandas(frame, npartitions=4),
        }
        for (name, collection), keep_cases in itertools.product(collections.items(), (True, False)):
            with self.subTest(collection=name, keep_cases=keep_cases):
                report = tarnwick.dask.evaluate(collection, self.network, keep_cases=keep_cases)
                self.assertEqual(
                    (serial.labels, serial.confusion_matrix, serial.total, serial.correct, str(serial)),
                    (report.labels, report.confusion_matrix, report.total, report.correct, str(report)),
                )
                if not keep_cases:
                    self.assertIsNone(report.cases)
                    continue
                # The rankings at full precision; the result file has four digits.
                self.assertEqual(
                    [(case.expected, case.results, case.top, case.correct) for case in serial.cases],
                    [(case.expected, case.results, case.top, case.correct) for case in report.cases],
                )

    def test_a_refused_string_raises_with_the_librarys_message(self):
        cases = self.cases[:30] + [("C", "udnonz")] + self.cases[30:60]
        collections = {
            "bag": self.bag(self.partitioned(cases)),
            "frame": dask.dataframe.from_pandas(pandas.DataFrame(cases, columns=["expected", "results"]), npartitions=3),
        }
        for (name, collection), keep_cases in itertools.product(collections.items(), (True, False)):
            with self.subTest(collection=name, keep_cases=keep_cases):
                with self.assertRaises(tarnwick.TarnwickError) as raised:
                    tarnwick.dask.evaluate(collection, self.network, keep_cases=keep_cases)
                self.assertEqual(("udnonz", "Test: T6 does not contain state: T6=z|H=C"), (raised.exception.results, raised.exception.message))


class EngineCountTest(ClusterTestCase):
    def test_each_worker_makes_one_engine_per_network(self):
        # The same network under another text is another network to the workers.
        other = self.network + b"# a copy\n"
        bag = dask.bag.from_sequence(self.strings, npartitions=12)
        for network in (self.network, other, self.network, other):
            tarnwick.dask.analyze(bag, network).compute()
        tarnwick.dask.evaluate(dask.bag.from_sequence(self.cases, npartitions=6), self.network)
        creations = self.client.run(lambda: dict(tarnwick._partitions.creations))
        self.assertEqual(2, len(creations))
        for worker, counts in creations.items():
            with self.subTest(worker=worker):
                self.assertLessEqual(set(counts.values()), {1})
        self.assertEqual(2, len(set().union(*creations.values())))


class WorkerRestartTest(ClusterTestCase):
    def test_a_worker_killed_mid_run_still_gives_complete_and_correct_results(self):
        strings = self.strings * 200
        bag = dask.bag.from_sequence(strings, npartitions=40)
        futures = self.client.compute(tarnwick.dask.analyze(bag, self.network, top=2).to_delayed())
        distributed.wait(futures, return_when="FIRST_COMPLETED")
        before = self.client.run(os.getpid)
        # The worker that holds a finished partition, so that work already done is lost too.
        done = next(future for future in futures if future.done())
        holder = next(iter(self.client.who_has([done]).values()))[0]
        os.kill(before[holder], signal.SIGKILL)
        results = self.client.gather(futures)
        self.assertEqual([ranking[:2] for ranking in self.serial.analyze_many(strings)], [ranking for part in results for ranking in part])
        self.client.wait_for_workers(2, timeout=60)
        self.assertNotIn(before[holder], self.client.run(os.getpid).values())


@unittest.skipIf(MISSING, MISSING)
class ExampleTest(unittest.TestCase):
    def test_the_cluster_example_agrees_with_its_serial_run(self):
        script = EXAMPLES / "dask" / "kinds_on_dask.py"
        run = subprocess.run(
            [sys.executable, str(script), "--workers", "2", "--copies", "3"], capture_output=True, text=True, timeout=300
        )
        self.assertEqual(0, run.returncode, run.stderr)
        self.assertIn("1080 of 1080 answers equal to the serial run's, bit for bit\n", run.stdout)
        self.assertIn("    accuracy                           0.98       120\n", run.stdout)


if __name__ == "__main__":
    unittest.main()
