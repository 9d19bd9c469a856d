"""Throughput of tarnwick.dask.profile over the generated table of kinds_data.py (1,000,000
rows, eight columns), on local clusters of 1, 2 and 4 single-threaded worker processes,
against one process profiling the same table with tarnwick.kinds.profile.

    PYTHONPATH=bindings/python TARNWICK_LIBRARY=... TARNWICK_KINDS_LIBRARY=... \\
    /usr/bin/python3 bench/kinds/bench_profile_dask.py [--rows 1000000] [--workers 1 2 4]
        [--runs 5] [--partitions 16] [--kinds FOLDER]

(Without the settings the script looks for the libraries in build/rel, then build/default,
and imports the package from bindings/python.) The workers read the CSV file themselves
(dask.dataframe.read_csv, dtype=str, --partitions blocks), so each cluster figure includes
the read; beside it, in the same cluster, the same read alone (the partitions' row counts) is
measured as its reference. One process: pandas.read_csv of the same file (dtype=str), then
tarnwick.kinds.profile(frame); both are reported, and the cluster figures are set against
their sum. Each figure is the median of --runs runs, after one run that warms the cluster
up; between runs the script waits until the scheduler has forgotten the last run's keys.
The kinds each road names are compared, and any column they disagree on is reported.
"""

import argparse
import logging
import os
import statistics
import sys
import time

import kinds_data


def timed(call):
    start = time.perf_counter()
    result = call()
    return time.perf_counter() - start, result


def median_run(runs, call, before=None):
    times, result = [], None
    for _ in range(runs):
        if before:
            before()
        seconds, result = timed(call)
        times.append(seconds)
    return statistics.median(times), result


def kinds_of(profile):
    """Column name to kind (None for no kind) from a profile frame."""
    return {row["column"]: (row["kind"] if isinstance(row["kind"], str) else None)
            for _, row in profile.iterrows()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rows", type=int, default=1_000_000)
    parser.add_argument("--workers", type=int, nargs="+", default=[1, 2, 4])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--partitions", type=int, default=16)
    parser.add_argument("--kinds", help="the kinds folder (default: the shipped model)")
    options = parser.parse_args()
    kinds_data.use_build_libraries()

    import dask.dataframe
    import distributed
    import pandas

    try:
        import tarnwick.dask
        import tarnwick.kinds
        profile_frame, profile_ddf = tarnwick.kinds.profile, tarnwick.dask.profile
    except (ImportError, AttributeError, OSError) as error:
        print(f"no kinds profiling in the package yet ({error}): measuring the reads alone")
        profile_frame = profile_ddf = None

    results, kinds = [], {}
    with kinds_data.scratch() as folder:
        path = kinds_data.generate(os.path.join(folder, "mixed.csv"), options.rows)
        size = os.path.getsize(path)
        blocksize = max(1, size // options.partitions)

        read, frame = median_run(options.runs, lambda: pandas.read_csv(path, dtype=str))
        results.append(("one process: pandas.read_csv (reference)", read))
        if profile_frame:
            profile_frame(frame, kinds=options.kinds)
            alone, profile = median_run(options.runs,
                                        lambda: profile_frame(frame, kinds=options.kinds))
            kinds["one process"] = kinds_of(profile)
            results.append(("one process: tarnwick.kinds.profile(frame)", alone))
            results.append(("one process: read and profile", read + alone))
        del frame

        for workers in options.workers:
            with distributed.LocalCluster(
                n_workers=workers, threads_per_worker=1, processes=True,
                dashboard_address=":0", silence_logs=logging.ERROR
            ) as cluster, distributed.Client(cluster) as client:
                client.wait_for_workers(workers)

                def forgotten():
                    while client.run_on_scheduler(
                            lambda dask_scheduler: len(dask_scheduler.tasks)):
                        time.sleep(0.01)

                def frame_of_file():
                    return dask.dataframe.read_csv(path, dtype=str, blocksize=blocksize)

                def read_only():
                    return len(frame_of_file())

                def on_cluster():
                    return profile_ddf(frame_of_file(), kinds=options.kinds)

                name = f"{workers} worker process" + ("es" if workers > 1 else "")
                read_only()
                seconds, rows = median_run(options.runs, read_only, forgotten)
                assert rows == options.rows, rows
                results.append((f"{name}: dask read (reference)", seconds))
                if profile_ddf:
                    on_cluster()
                    seconds, profile = median_run(options.runs, on_cluster, forgotten)
                    kinds[name] = kinds_of(profile)
                    results.append((f"{name}: tarnwick.dask.profile(ddf)", seconds))

    report(options, size, results, kinds)


def report(options, size, results, kinds):
    base = dict(results).get("one process: read and profile")
    print(f"{options.rows:,} rows, 8 columns, {size / 1e6:.1f} MB, {options.partitions} "
          f"partitions; median of {options.runs} runs")
    print(f"{'':48} {'seconds':>8} {'k rows/s':>9} {'x one process':>14}")
    for name, seconds in results:
        against = f"{base / seconds:14.2f}" if base and ("ddf" in name or "read and" in name) else ""
        print(f"{name:48} {seconds:8.3f} {options.rows / seconds / 1e3:9,.0f} {against}")
    if kinds:
        reference = kinds.get("one process", {})
        print()
        print("kinds named: " + ", ".join(f"{c}={k}" for c, k in reference.items()))
        for road, answer in kinds.items():
            differing = {c: k for c, k in answer.items() if reference.get(c) != k}
            if differing:
                print(f"{road} names other kinds: {differing}")


if __name__ == "__main__":
    sys.exit(main())
