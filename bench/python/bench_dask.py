"""Throughput of tarnwick.dask over distinct test-result strings of the benchmark network
(H=10, T=30, S=3), on local clusters of single-threaded worker processes, against one
process doing the same work.

    /usr/bin/python3 bench/python/bench_dask.py [--strings 4000000] [--workers 1 2 4 8] [--runs 5]
        [--roads files column evaluate bag]

The strings are in files that the workers read themselves, as they would read a data lake's
files; the results stay on the workers, which send back only their number of rows, as when
they write them out there. Each road is set beside one process doing the same work on the
same file in this process (the read included):

- files: ``tarnwick.dask.analyze_files`` on the strings file (a frame of state and
  confidence); one process: the file read whole and analysed as one block the same way;
- column: ``tarnwick.dask.analyze`` of a ``dask.dataframe.read_csv`` column; one process:
  ``pandas.read_csv`` and the same partition function over the whole column;
- evaluate: ``tarnwick.dask.evaluate`` of a ``read_csv`` frame of the sample file's
  expected letters and strings; one process: ``pandas.read_csv`` and the same partition
  function over the whole frame;
- bag: the bag of rankings (``dask.bag.read_text``), the road for small collections.

Each file is cut into ``--partitions`` blocks. Each figure is the median of the runs, after
one run that warms the cluster up; between runs the script waits until the scheduler has
forgotten the last run's keys, so that nothing is answered from memory.
"""

import argparse
import logging
import os
import statistics
import time

import workload

ROADS = ("files", "column", "evaluate", "bag")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--strings", type=int, default=4_000_000)
    parser.add_argument("--workers", type=int, nargs="+", default=[1, 2, 4, 8])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--partitions", type=int, default=64)
    parser.add_argument("--roads", nargs="+", choices=ROADS, default=["files", "column", "evaluate"])
    arguments = parser.parse_args()
    workload.library_path()
    # The workers import the package from the same tree.
    os.environ["PYTHONPATH"] = os.pathsep.join(filter(None, [str(workload.ROOT / "bindings" / "python"), os.environ.get("PYTHONPATH")]))
    import dask.bag
    import dask.dataframe
    import distributed
    import pandas

    import tarnwick
    import tarnwick.dask

    with workload.scratch() as folder:
        files = workload.generate(folder, arguments.strings, arguments.strings if "evaluate" in arguments.roads else 0)
        strings_path = str(files / "strings.txt")
        samples_path = str(files / "samples.txt")
        network = (files / "definition.def").read_bytes()
        text, digest = tarnwick._partitions.shipped(network)
        sizes = {path: os.path.getsize(path) for path in (strings_path, samples_path) if os.path.exists(path)}

        def blocks(path):
            return max(1, sizes[path] // arguments.partitions + 1)

        def read_column():
            return pandas.read_csv(strings_path, header=None, names=["results"], dtype=str)["results"]

        def read_samples():
            return pandas.read_csv(samples_path, sep="\t", header=None, names=["tag", "expected", "results"], dtype=str)

        serial = {
            "files": lambda: len(tarnwick._partitions.analyze_lines(open(strings_path, "rb").read(), text, digest, 1, "raise")),
            "column": lambda: len(tarnwick._partitions.analyze_series(read_column(), text, digest, 1, "raise")),
            "evaluate": lambda: tarnwick._partitions.evaluate_part(read_samples(), text, digest, False).total,
            "bag": lambda: len(tarnwick._partitions.analyze_bag(open(strings_path).read().split(), text, digest, 1, "raise")),
        }
        clustered = {
            "files": lambda: len(tarnwick.dask.analyze_files(strings_path, network, blocksize=blocks(strings_path))),
            "column": lambda: len(
                tarnwick.dask.analyze(
                    dask.dataframe.read_csv(strings_path, header=None, names=["results"], dtype=str, blocksize=blocks(strings_path))["results"],
                    network,
                )
            ),
            "evaluate": lambda: tarnwick.dask.evaluate(
                dask.dataframe.read_csv(samples_path, sep="\t", header=None, names=["tag", "expected", "results"], dtype=str, blocksize=blocks(samples_path)),
                network,
            ).total,
            "bag": lambda: tarnwick.dask.analyze(
                dask.bag.read_text(strings_path, blocksize=blocks(strings_path)).map(str.rstrip), network
            ).count().compute(),
        }

        results = {road: [] for road in arguments.roads}
        tarnwick._partitions.engine_of(text, digest)
        for road in arguments.roads:
            times = []
            for _ in range(arguments.runs):
                start = time.perf_counter()
                assert serial[road]() == arguments.strings
                times.append(time.perf_counter() - start)
            results[road].append(("one process", statistics.median(times)))

        for workers in arguments.workers:
            with distributed.LocalCluster(
                n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None, silence_logs=logging.ERROR
            ) as cluster, distributed.Client(cluster) as client:
                client.wait_for_workers(workers)

                def forgotten():
                    # The keys are the same in every run: wait until the scheduler has let go
                    # of the last run's results, so that none is answered from memory.
                    while client.run_on_scheduler(lambda dask_scheduler: len(dask_scheduler.tasks)):
                        time.sleep(0.01)

                for road in arguments.roads:
                    clustered[road]()
                    times = []
                    for _ in range(arguments.runs):
                        forgotten()
                        start = time.perf_counter()
                        assert clustered[road]() == arguments.strings
                        times.append(time.perf_counter() - start)
                    results[road].append((f"{workers} worker process" + ("es" if workers > 1 else ""), statistics.median(times)))

    print(f"{arguments.strings} strings, top=1, {arguments.partitions} partitions, median of {arguments.runs} runs")
    for road, rows in results.items():
        base = rows[0][1]
        print(f"{road}:")
        for (name, seconds), workers in zip(rows, [1] + arguments.workers):
            times = base / seconds
            print(
                f"  {name:20s} {seconds:7.3f} s  {arguments.strings / seconds / 1e6:5.2f} M strings/s"
                f"  {times:5.2f} x one process  {times / workers:4.2f} a worker"
            )


if __name__ == "__main__":
    main()
