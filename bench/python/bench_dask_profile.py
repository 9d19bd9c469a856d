"""tarnwick.dask.profile of a CSV file read in blocks by the workers, on local clusters of
single-threaded worker processes, beside tarnwick.kinds.profile of the same file in one
process on one thread.

    /usr/bin/python3 bench/python/bench_dask_profile.py [--rows 10000000] [--workers 1 2 4 8]
        [--runs 3] [--blocks-per-worker 1] [--folder DIR]

The file (an id, a price in cents, a country code, one of 5,000 mail addresses, a date and a
note that is now and then quoted over two lines) is written in stripes by tasks on the workers
and joined by one of them, so that
nothing of it comes from this process. For each number of workers the one-process profile
and the cluster's are measured in turn, every other run the other way round, after one
cluster run that opens the model on every worker; each figure is the median of the runs.
A worker's share is one process's time / (workers x the cluster's time). The script also
says whether the cluster's profile is the one process's, value for value.
"""

import argparse
import logging
import math
import os
import statistics
import tempfile
import time

import workload


def generate(path, rows, seed=11, chunk=1_000_000, first=0, header=True):
    """Writes the benchmark's table of rows rows (ids from first on) to path (run on a worker)."""
    import numpy
    import pandas

    random = numpy.random.default_rng(seed)
    codes = numpy.array(["GB", "FR", "DE", "US", "SE", "DK", "NL", "PL"])
    mails = numpy.array([f"user{number}@example.org" for number in range(5000)])
    days = numpy.array([f"2024-{month:02d}-{day:02d}" for month in range(1, 13) for day in range(1, 29)])
    with open(path, "w", newline="") as file:
        for start in range(0, rows, chunk):
            count = min(chunk, rows - start)
            cents = random.integers(0, 10**7, count)
            ids = numpy.arange(first + start, first + start + count)
            notes = numpy.where(ids % 997 == 5, "see below,\nthen call", numpy.where(ids % 3 == 0, "", "plain"))
            frame = pandas.DataFrame({
                "id": ids,
                "price": [f"{value // 100}.{value % 100:02d}" for value in cents.tolist()],
                "code": codes[random.integers(0, len(codes), count)],
                "email": mails[random.integers(0, len(mails), count)],
                "day": days[random.integers(0, len(days), count)],
                "note": notes,
            })
            frame.to_csv(file, index=False, header=header and start == 0, lineterminator="\n")
    return os.path.getsize(path)


def joined(path, parts):
    """Appends the part files to path in order and removes them (run on a worker)."""
    import shutil

    with open(path, "wb") as out:
        for part in parts:
            with open(part, "rb") as file:
                shutil.copyfileobj(file, out, 16 << 20)
            os.remove(part)
    return os.path.getsize(path)


def written_table(path, folder, rows, writers):
    """Writes the table to path in stripes on a cluster's workers, joined by one of them."""
    import distributed

    cluster = distributed.LocalCluster(n_workers=writers, threads_per_worker=1, processes=True, dashboard_address=None, silence_logs=logging.ERROR)
    with cluster, distributed.Client(cluster) as client:
        started = time.perf_counter()
        step = math.ceil(rows / writers)
        parts = [os.path.join(folder, f"part-{place}.csv") for place in range(writers)]
        written = [
            client.submit(generate, part, min(step, rows - place * step), 11 + place, 1_000_000, place * step, place == 0, pure=False)
            for place, part in enumerate(parts)
            if place * step < rows
        ]
        distributed.wait(written)
        size = client.submit(joined, path, parts[: len(written)], pure=False).result()
        print(f"{rows} rows, {size / 2**20:.0f} MiB, written on {len(written)} workers in {time.perf_counter() - started:.1f} s")
    return size


def staged(run):
    """Where one cluster run's time goes: per kind of task its number, total and longest
    time on the workers, and the time before the first task and after the last."""
    import distributed

    started = time.time()
    with distributed.get_task_stream() as stream:
        run()
    ended = time.time()
    kinds = {}
    first, last = ended, started
    for task in stream.data:
        for span in task["startstops"]:
            if span["action"] != "compute":
                continue
            name = task["key"].split("-")[0] if isinstance(task["key"], str) else str(task["key"][0]).split("-")[0]
            count, total, longest = kinds.get(name, (0, 0.0, 0.0))
            took = span["stop"] - span["start"]
            kinds[name] = (count + 1, total + took, max(longest, took))
            first, last = min(first, span["start"]), max(last, span["stop"])
    lines = [f"  wall {ended - started:.3f} s: {first - started:.3f} s to the first task, {last - first:.3f} s of tasks, {ended - last:.3f} s after the last"]
    for name, (count, total, longest) in sorted(kinds.items(), key=lambda item: -item[1][1]):
        lines.append(f"  {name:24s} {count:4d} tasks {total:8.3f} s in all, longest {longest:.3f} s")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rows", type=int, default=10_000_000)
    parser.add_argument("--workers", type=int, nargs="+", default=[1, 2, 4, 8])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--blocks-per-worker", type=int, default=1)
    parser.add_argument("--folder", help="where to write the file (default: a scratch folder)")
    parser.add_argument("--keep", help="the table's path: written there if missing, kept for the next run")
    parser.add_argument("--stages", action="store_true", help="also print where one cluster run's time goes")
    parser.add_argument("--no-every-core", action="store_true", help="leave out one process on every core")
    arguments = parser.parse_args()
    workload.library_path()
    kinds_library = workload.ROOT / "build" / "rel" / "lib" / "libTarnwickKinds.so.1"
    if not kinds_library.exists():
        kinds_library = workload.ROOT / "build" / "default" / "lib" / "libTarnwickKinds.so.1"
    os.environ.setdefault("TARNWICK_KINDS_LIBRARY", str(kinds_library))
    os.environ["PYTHONPATH"] = os.pathsep.join(filter(None, [str(workload.ROOT / "bindings" / "python"), os.environ.get("PYTHONPATH")]))
    import distributed

    import tarnwick.dask
    import tarnwick.kinds

    with tempfile.TemporaryDirectory(prefix="tarnwick-profile-bench-", dir=arguments.folder) as folder:
        path = arguments.keep or os.path.join(folder, "table.csv")
        if os.path.exists(path):
            size = os.path.getsize(path)
        else:
            size = written_table(path, folder, arguments.rows, max(arguments.workers))

        def one_process():
            return tarnwick.kinds.profile(path, threads=1)

        expected = one_process().to_dict("records")
        print("columns past what a column keeps:", [row["column"] for row in expected if row["distinct_capped"]])
        all_threads = []
        for _ in range(0 if arguments.no_every_core else arguments.runs):
            started = time.perf_counter()
            tarnwick.kinds.profile(path)
            all_threads.append(time.perf_counter() - started)
        if all_threads:
            print(f"one process, every core (threads=None): {statistics.median(all_threads):.3f} s")
        print("| workers | blocks | one process, one thread | the cluster | x one process | a worker | same profile |")
        print("|---|---|---|---|---|---|---|")
        for workers in arguments.workers:
            blocksize = math.ceil(size / (workers * arguments.blocks_per_worker))
            cluster = distributed.LocalCluster(
                n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None, silence_logs=logging.ERROR
            )
            with cluster, distributed.Client(cluster):
                got = tarnwick.dask.profile(path, blocksize=blocksize)
                same = got.to_dict("records") == expected
                single, clustered = [], []
                for run in range(arguments.runs):
                    for road in (("one", "cluster") if run % 2 == 0 else ("cluster", "one")):
                        started = time.perf_counter()
                        if road == "one":
                            one_process()
                        else:
                            tarnwick.dask.profile(path, blocksize=blocksize)
                        (single if road == "one" else clustered).append(time.perf_counter() - started)
                if arguments.stages:
                    stages = staged(lambda: tarnwick.dask.profile(path, blocksize=blocksize))
            one, many = statistics.median(single), statistics.median(clustered)
            blocks = math.ceil(size / blocksize)
            if arguments.stages:
                print(stages)
            print(f"| {workers} | {blocks} | {one:.3f} s | {many:.3f} s | {one / many:.2f} | {one / many / workers:.2f} | {'yes' if same else 'no'} |", flush=True)


if __name__ == "__main__":
    main()
