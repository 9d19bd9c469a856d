"""Throughput of tarnwick.dask over distinct test-result strings of the benchmark network
(H=10, T=30, S=3), on local clusters of single-threaded worker processes, against one
process doing the same work.

    /usr/bin/python3 bench/python/bench_dask.py [--strings 4000000] [--workers 1 2 4 8] [--runs 5]
        [--roads files column evaluate bag] [--blocks-per-worker 8] [--reference-runs N]

The strings are in files (one stripe a worker of the largest cluster) that the workers write
and read themselves, as they would read a data lake's files: a task on a worker draws up to
4,000,000 distinct strings and tests lines of the network, and each stripe repeats them
from its own place on (the network's caches hold some hundreds of answers, so a string met
again millions of strings later costs what a new one costs). The results stay on the
workers, which send back only their number of rows, as when they write them out there.
Each road is set beside one process doing the same work on the same stripes, one after the
other, in this process (the reads included):

- files: ``tarnwick.dask.analyze_files`` on the strings file (a frame of state and
  confidence); one process: the file read whole and analysed as one block the same way;
- column: ``tarnwick.dask.analyze`` of a ``dask.dataframe.read_csv`` column; one process:
  ``pandas.read_csv`` and the same partition function over the whole column;
- evaluate: ``tarnwick.dask.evaluate`` of a ``read_csv`` frame of the sample file's
  expected letters and strings; one process: ``pandas.read_csv`` and the same partition
  function over the whole frame;
- bag: the bag of rankings (``dask.bag.read_text``), the road for small collections.

The files are cut into ``--blocks-per-worker`` blocks a worker of each cluster (or
``--partitions`` blocks, whatever the workers). Each figure is the median of the runs, after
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
    parser.add_argument("--partitions", type=int)
    parser.add_argument("--blocks-per-worker", type=int, default=8)
    parser.add_argument("--reference-runs", type=int, help="runs of one process (default: --runs)")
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
        stripes = max(arguments.workers)
        with distributed.LocalCluster(
            n_workers=stripes, threads_per_worker=1, processes=True, dashboard_address=None, silence_logs=logging.ERROR
        ) as cluster, distributed.Client(cluster) as client:
            started = time.perf_counter()
            written = written_stripes(client, folder, arguments.strings, stripes, "evaluate" in arguments.roads)
            print(f"{arguments.strings} strings in {stripes} stripes, written on the workers in {time.perf_counter() - started:.1f} s", flush=True)
        strings_paths = [path for path, _ in written["strings"]]
        samples_paths = [path for path, _ in written.get("samples", [])]
        network = written["network"]
        text, digest = tarnwick._partitions.shipped(network)
        total = {"strings": sum(size for _, size in written["strings"]), "samples": sum(size for _, size in written.get("samples", []))}

        def blocks(kind, workers):
            parts = arguments.partitions or workers * arguments.blocks_per_worker
            return max(1, total[kind] // parts + 1)

        def read_column(path):
            return pandas.read_csv(path, header=None, names=["results"], dtype=str)["results"]

        def read_samples(path):
            return pandas.read_csv(path, sep="\t", header=None, names=["tag", "expected", "results"], dtype=str)

        def stripe_by_stripe(each, paths):
            return sum(each(path) for path in paths)

        serial = {
            "files": lambda: stripe_by_stripe(lambda path: len(tarnwick._partitions.analyze_lines(open(path, "rb").read(), text, digest, 1, "raise")), strings_paths),
            "column": lambda: stripe_by_stripe(lambda path: len(tarnwick._partitions.analyze_series(read_column(path), text, digest, 1, "raise")), strings_paths),
            "evaluate": lambda: stripe_by_stripe(lambda path: tarnwick._partitions.evaluate_part(read_samples(path), text, digest, False).total, samples_paths),
            "bag": lambda: stripe_by_stripe(lambda path: len(tarnwick._partitions.analyze_bag(open(path).read().split(), text, digest, 1, "raise")), strings_paths),
        }

        def clustered(road, workers):
            if road == "files":
                size = blocks("strings", workers) if arguments.partitions else "auto"
                return len(tarnwick.dask.analyze_files(strings_paths, network, blocksize=size))
            if road == "column":
                column = dask.dataframe.read_csv(strings_paths, header=None, names=["results"], dtype=str, blocksize=blocks("strings", workers))["results"]
                return len(tarnwick.dask.analyze(column, network))
            if road == "evaluate":
                frame = dask.dataframe.read_csv(
                    samples_paths, sep="\t", header=None, names=["tag", "expected", "results"], dtype=str, blocksize=blocks("samples", workers)
                )
                return tarnwick.dask.evaluate(frame, network).total
            bag = dask.bag.read_text(strings_paths, blocksize=blocks("strings", workers)).map(str.rstrip)
            return tarnwick.dask.analyze(bag, network).count().compute()

        results = {road: [] for road in arguments.roads}
        tarnwick._partitions.engine_of(text, digest)
        for road in arguments.roads:
            times = []
            for _ in range(arguments.reference_runs or arguments.runs):
                start = time.perf_counter()
                assert serial[road]() == arguments.strings
                times.append(time.perf_counter() - start)
            results[road].append(("one process", statistics.median(times)))
            print(f"{road}: one process {statistics.median(times):.3f} s", flush=True)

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
                    clustered(road, workers)
                    times = []
                    for _ in range(arguments.runs):
                        forgotten()
                        start = time.perf_counter()
                        assert clustered(road, workers) == arguments.strings
                        times.append(time.perf_counter() - start)
                    results[road].append((f"{workers} worker process" + ("es" if workers > 1 else ""), statistics.median(times)))
                    print(f"{road}: {workers} workers {statistics.median(times):.3f} s", flush=True)

    shown = f"{arguments.partitions} partitions" if arguments.partitions else f"{arguments.blocks_per_worker} blocks a worker"
    print(f"{arguments.strings} strings, top=1, {shown}, median of {arguments.runs} runs (one process: {arguments.reference_runs or arguments.runs})")
    for road, rows in results.items():
        base = rows[0][1]
        print(f"{road}:")
        for (name, seconds), workers in zip(rows, [1] + arguments.workers):
            times = base / seconds
            print(
                f"  {name:20s} {seconds:7.3f} s  {arguments.strings / seconds / 1e6:5.2f} M strings/s"
                f"  {times:5.2f} x one process  {times / workers:4.2f} a worker"
            )


def written_stripes(client, folder, strings, stripes, samples):
    """The network and the stripes of strings (and of tests lines), written by the workers:
    {"network": bytes, "strings": [(path, size)], "samples": [(path, size)]}."""
    import distributed

    program = workload.generator(folder)
    distinct = min(strings, 4_000_000)
    base = client.submit(drawn, program, folder, distinct, distinct if samples else 0, pure=False).result()
    step = -(-strings // stripes)
    counts = [min(step, strings - place * step) for place in range(stripes) if place * step < strings]
    kinds = ["strings"] + (["samples"] if samples else [])
    futures = {
        kind: [client.submit(stripe, base[kind], os.path.join(folder, f"{kind}-{place:02d}.txt"), place * step, count, pure=False) for place, count in enumerate(counts)]
        for kind in kinds
    }
    distributed.wait([future for each in futures.values() for future in each])
    written = {kind: [future.result() for future in each] for kind, each in futures.items()}
    written["network"] = open(base["network"], "rb").read()
    return written


def drawn(program, folder, strings, sample_lines):
    """The generator's distinct strings and tests lines (run on a worker)."""
    import subprocess

    subprocess.run([program, folder, str(strings), str(sample_lines), "10", "30", "3"], check=True)
    return {"network": os.path.join(folder, "definition.def"), "strings": os.path.join(folder, "strings.txt"), "samples": os.path.join(folder, "samples.txt")}


def stripe(source, path, first, count):
    """count lines of source from line first on (modulo its lines) written to path (run on a worker)."""
    with open(source, "rb") as file:
        lines = file.read().splitlines(keepends=True)
    with open(path, "wb") as out:
        at = first % len(lines)
        while count > 0:
            taken = lines[at : at + count]
            out.write(b"".join(taken))
            count -= len(taken)
            at = 0
    return path, os.path.getsize(path)


if __name__ == "__main__":
    main()
