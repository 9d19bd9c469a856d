"""Throughput of tarnwick.dask over 1,000,000 distinct test-result strings of the benchmark
network (H=10, T=30, S=3), on local clusters of 1, 2 and 4 single-threaded worker processes,
against one process doing the same work.

    /usr/bin/python3 bench/python/bench_dask.py [--strings 1000000] [--workers 1 2 4] [--runs 3]

The strings are in a file that the workers read themselves (dask.bag.read_text, 16
partitions), as they would read a data lake's files; the rankings (top=1) stay on the
workers, which send back only their number, as when they write the rankings out there. One process: the same file read and
split, and the same per-partition work (the first place of every ranking) in this process.
Each figure is the median of the runs, after one run that warms the cluster up.
"""

import argparse
import logging
import os
import statistics
import time

import workload


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--strings", type=int, default=1_000_000)
    parser.add_argument("--workers", type=int, nargs="+", default=[1, 2, 4])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--partitions", type=int, default=16)
    arguments = parser.parse_args()
    workload.library_path()
    # The workers import the package from the same tree.
    os.environ["PYTHONPATH"] = os.pathsep.join(filter(None, [str(workload.ROOT / "bindings" / "python"), os.environ.get("PYTHONPATH")]))
    import dask.bag
    import distributed

    import tarnwick
    import tarnwick.dask

    with workload.scratch() as folder:
        files = workload.generate(folder, arguments.strings, 0)
        path = str(files / "strings.txt")
        network = (files / "definition.def").read_bytes()
        size = os.path.getsize(path)

        def one_process():
            with open(path) as file:
                strings = file.read().split()
            text, digest = tarnwick.dask._shipped(network)
            return len(tarnwick.dask._analyze_bag(strings, network, digest, 1, "raise"))

        serial = []
        for _ in range(arguments.runs):
            start = time.perf_counter()
            assert one_process() == arguments.strings
            serial.append(time.perf_counter() - start)
        results = [("one process", statistics.median(serial))]

        for workers in arguments.workers:
            with distributed.LocalCluster(
                n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None, silence_logs=logging.ERROR
            ) as cluster, distributed.Client(cluster) as client:
                client.wait_for_workers(workers)

                def forgotten():
                    # The keys are the same in every run: wait until the scheduler has let go
                    # of the last run's results, so that none is answered from memory.
                    waited = time.perf_counter()
                    while client.run_on_scheduler(lambda dask_scheduler: len(dask_scheduler.tasks)):
                        time.sleep(0.01)
                    return time.perf_counter() - waited

                def on_cluster():
                    strings = dask.bag.read_text(path, blocksize=max(1, size // arguments.partitions)).map(str.rstrip)
                    return tarnwick.dask.analyze(strings, network).count().compute()

                on_cluster()
                times = []
                for _ in range(arguments.runs):
                    forgotten()
                    start = time.perf_counter()
                    assert on_cluster() == arguments.strings
                    times.append(time.perf_counter() - start)
                results.append((f"{workers} worker process" + ("es" if workers > 1 else ""), statistics.median(times)))

    base = results[0][1]
    print(f"{arguments.strings} strings ({size / 1e6:.1f} MB), top=1, median of {arguments.runs} runs")
    for name, seconds in results:
        print(f"{name:20s} {seconds:6.3f} s  {arguments.strings / seconds / 1e6:5.2f} M strings/s  {base / seconds:4.2f} x one process")


if __name__ == "__main__":
    main()
