#!/usr/bin/env python3
"""What is in my columns: one CSV file profiled by the tool, by Python and on a local Dask
cluster, with the three answers checked against each other.

    /usr/bin/python3 examples/kinds_columns/profile_columns.py [FILE] [--workers 2]

FILE defaults to Debian's list of its releases (package distro-info-data). From a build
tree the package is taken from bindings/python, the kinds library and the tool from
build/default (or TARNWICK_KINDS_LIBRARY and TARNWICK_TOOL); where they are installed,
nothing needs setting. Exits 1 when the three profiles differ.
"""

import argparse
import json
import logging
import os
import pathlib
import shutil
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
DEFAULT_FILE = "/usr/share/distro-info/debian.csv"


def use_the_build_tree():
    """Lets this process and the workers it starts use the package, library and tool of this
    tree when they are not installed."""
    package = ROOT / "bindings" / "python"
    if package.is_dir():
        sys.path.insert(0, str(package))
        os.environ["PYTHONPATH"] = os.pathsep.join(filter(None, [str(package), os.environ.get("PYTHONPATH")]))
    library = ROOT / "build" / "default" / "lib" / "libTarnwickKinds.so.1"
    if "TARNWICK_KINDS_LIBRARY" not in os.environ and library.exists():
        os.environ["TARNWICK_KINDS_LIBRARY"] = str(library)
    tool = ROOT / "build" / "default" / "tools" / "tarnwick"
    if "TARNWICK_TOOL" not in os.environ:
        os.environ["TARNWICK_TOOL"] = str(tool) if tool.exists() else (shutil.which("tarnwick") or "tarnwick")


def tool_profile(path):
    """The tool's JSON Lines profile of the file."""
    done = subprocess.run([os.environ["TARNWICK_TOOL"], "columns", "--format", "json", path], capture_output=True, check=True)
    return [json.loads(line) for line in done.stdout.decode("utf-8").splitlines()]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("file", nargs="?", default=DEFAULT_FILE, help="CSV file (default: %(default)s)")
    parser.add_argument("--workers", type=int, default=2, help="Dask worker processes (default 2)")
    arguments = parser.parse_args()
    use_the_build_tree()

    import dask.dataframe
    import distributed
    import pandas

    import tarnwick.dask
    import tarnwick.kinds

    by_tool = tool_profile(arguments.file)
    by_python = tarnwick.kinds.profile(arguments.file)
    print(by_python[["column", "kind", "share", "confidence", "values", "empty", "distinct"]].to_string(index=False))

    frame = pandas.read_csv(arguments.file, dtype=str, keep_default_na=False)
    with distributed.LocalCluster(n_workers=arguments.workers, threads_per_worker=1, processes=True,
                                  dashboard_address=None, silence_logs=logging.ERROR) as cluster, distributed.Client(cluster):
        partitions = dask.dataframe.from_pandas(frame, npartitions=2 * arguments.workers)
        on_dask = tarnwick.dask.profile(partitions)

    profiles = {"the tool": by_tool, "a DataFrame on Dask": on_dask.to_dict("records")}
    differing = [name for name, profile in profiles.items() if profile != by_python.to_dict("records")]
    if differing:
        print("differs from the Python profile of the file: " + ", ".join(differing), file=sys.stderr)
        return 1
    print(f"\nThe tool, Python and Dask (workers: {arguments.workers}, partitions: {partitions.npartitions}) give the same profile.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
