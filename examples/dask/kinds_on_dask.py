#!/usr/bin/env python3
"""The field-kinds example on a local Dask cluster of worker processes.

Trains the network once, on this machine; starts a cluster of single-threaded worker
processes; analyses the example's values (those of kinds.samples and kinds.tests, each
repeated --copies times, as a partitioned Series indexed by value) with tarnwick.dask;
prints the throughput and how many answers agree with a serial run in this process, then
evaluates the test file's cases on the cluster.

    /usr/bin/python3 examples/dask/kinds_on_dask.py [--workers 2] [--copies 1000]

From a build tree the package is taken from bindings/python and the library from
build/default (or TARNWICK_LIBRARY); where both are installed, nothing needs setting.
"""

import argparse
import logging
import os
import pathlib
import sys
import tempfile
import time

EXAMPLES = pathlib.Path(__file__).resolve().parents[1]
ROOT = EXAMPLES.parent


def use_the_build_tree():
    """Lets this process and the workers it starts import the package of this tree and
    load the library built beside it, when neither is installed."""
    package = ROOT / "bindings" / "python"
    if package.is_dir():
        sys.path.insert(0, str(package))
        os.environ["PYTHONPATH"] = os.pathsep.join(filter(None, [str(package), os.environ.get("PYTHONPATH")]))
    library = ROOT / "build" / "default" / "src" / "libTarnwick.so"
    if "TARNWICK_LIBRARY" not in os.environ and library.exists():
        os.environ["TARNWICK_LIBRARY"] = str(library)


def example_values():
    """(value, kind letter) of every case of the sample and test files: each tests line
    follows a comment line that holds its value."""
    cases = []
    for name in ("kinds.samples", "kinds.tests"):
        previous = ""
        for line in (EXAMPLES / name).read_text().splitlines():
            if line.startswith(";TESTS\t"):
                cases.append((previous[2:], line.split("\t")[1]))
            previous = line
    return cases


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--workers", type=int, default=2, help="worker processes (default 2)")
    parser.add_argument("--copies", type=int, default=1000, help="times each value is analysed (default 1000)")
    arguments = parser.parse_args()
    use_the_build_tree()

    import dask.dataframe
    import distributed
    import pandas

    import tarnwick
    import tarnwick.dask

    sys.path.insert(0, str(EXAMPLES))
    from kinds import features

    with tempfile.TemporaryDirectory() as folder:
        trained = pathlib.Path(folder, "kinds.trained")
        # Training stays on one machine; the workers get the trained file's text.
        with tarnwick.Engine(output="quiet") as engine:
            engine.train(EXAMPLES / "kinds.def", EXAMPLES / "kinds.samples", trained)
        cases = example_values()
        values = [value for value, _ in cases] * arguments.copies
        series = pandas.Series([features(value) for value in values], index=values)
        partitions = 4 * arguments.workers
        strings = dask.dataframe.from_pandas(series, npartitions=partitions, sort=False)

        with distributed.LocalCluster(
            n_workers=arguments.workers,
            threads_per_worker=1,
            processes=True,
            dashboard_address=None,
            silence_logs=logging.ERROR,
        ) as cluster, distributed.Client(cluster) as client:
            client.wait_for_workers(arguments.workers)
            start = time.perf_counter()
            kinds = tarnwick.dask.analyze(strings, trained).compute()
            seconds = time.perf_counter() - start

            with tarnwick.Engine() as engine:
                start = time.perf_counter()
                serial = engine.load_file(trained).analyze_many(series.tolist())
                serial_seconds = time.perf_counter() - start
            agree = sum(
                (state, confidence) == ranking[0]
                for state, confidence, ranking in zip(kinds["state"], kinds["confidence"], serial)
            )

            print(kinds.drop_duplicates().head(8).to_string())
            print()
            print(f"{len(series)} values in {partitions} partitions on {arguments.workers} worker processes:")
            print(f"  {seconds:.2f} s, {len(series) / seconds / 1e3:.0f} k values/s on the cluster")
            print(f"  {serial_seconds:.2f} s, {len(series) / serial_seconds / 1e3:.0f} k values/s serially in this process (Engine.analyze_many)")
            print(f"  {agree} of {len(series)} answers equal to the serial run's, bit for bit")

            tests = [(kind, features(value)) for value, kind in example_values()[240:]]
            bag = dask.bag.from_sequence(tests, npartitions=partitions)
            print()
            print(f"The test file's {len(tests)} cases evaluated on the cluster:")
            print(tarnwick.dask.evaluate(bag, trained))
    return 0 if agree == len(series) else 1


if __name__ == "__main__":
    sys.exit(main())
