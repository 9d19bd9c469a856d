"""Speed and peak memory of `tarnwick columns` on a generated CSV of 1,000,000 rows and eight
columns of mixed kinds (kinds_data.py), against references measured in the same run:

- a plain read of the file (Python, 1 MiB blocks, nothing parsed): the floor of any job,
- pandas.read_csv(path, dtype=str): parsing the file into a frame of strings,
- csvkit's csvstat: a command that profiles every column of a CSV, run on the first
  --csvstat-rows rows (100,000 by default; it takes minutes on a million) and scaled up
  linearly to the full row count, which the report says.

    /usr/bin/python3 bench/kinds/bench_columns.py [--tool build/rel/tools/tarnwick]
        [--rows 1000000] [--runs 5] [--csvstat-rows 100000] [--memory-rows 100000 1000000]

The jobs run in turn, --runs times, and each figure is the median; the tool and csvstat run
as child processes with their output captured, pandas and the plain read in this process
(pandas imported beforehand). Peak memory is the child's maximum resident set size (as
GNU time, Debian package time, reports it) for `tarnwick columns` on --memory-rows rows, to
show that it stays flat.
Without a tool that has the columns command, the references are measured alone.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

import kinds_data


def run_child(command):
    """Seconds and standard output of one child, which must succeed."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    output, errors = child.communicate()
    seconds = time.perf_counter() - start
    if child.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({child.returncode}): {errors.decode()[:500]}")
    return seconds, output


def measure_peak(command, folder):
    """The child's maximum resident set size in KiB, as GNU time reports it. The rusage of a
    child of this process would not do: a child starts as a copy of this process (which holds
    pandas and its frames), and its peak counts that copy before it runs the program."""
    report = os.path.join(folder, "peak.txt")
    with open(os.devnull, "wb") as sink:
        done = subprocess.run(["/usr/bin/time", "-o", report, "-f", "%M"] + command,
                              stdout=sink, stderr=subprocess.PIPE)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({done.returncode}): {done.stderr.decode()[:500]}")
    with open(report, encoding="ascii") as stream:
        return int(stream.read().split()[-1])


def plain_read(path):
    start = time.perf_counter()
    with open(path, "rb", buffering=0) as stream:
        while stream.read(1 << 20):
            pass
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", help="the tarnwick program (default: $TARNWICK_TOOL or the "
                                       "build's)")
    parser.add_argument("--rows", type=int, default=1_000_000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--csvstat-rows", type=int, default=100_000,
                        help="rows of the csvstat file (0: leave csvstat out)")
    parser.add_argument("--memory-rows", type=int, nargs="*", default=[100_000, 1_000_000])
    parser.add_argument("--tool-arg", action="append", default=[],
                        help="one more argument for `tarnwick columns` (repeatable)")
    options = parser.parse_args()

    import pandas

    tool = kinds_data.tool_path(options.tool)
    if tool and not kinds_data.has_columns(tool):
        print(f"{tool} has no columns command: measuring the references alone")
        tool = None
    elif not tool:
        print("no tarnwick tool found (--tool, TARNWICK_TOOL, build/rel, build/default): "
              "measuring the references alone")
    csvstat = shutil.which("csvstat") if options.csvstat_rows else None
    if options.csvstat_rows and not csvstat:
        print("no csvstat (Debian package csvkit): left out")

    with kinds_data.scratch() as folder:
        path = kinds_data.generate(os.path.join(folder, "mixed.csv"), options.rows)
        size = os.path.getsize(path)
        small = None
        if csvstat:
            rows = min(options.csvstat_rows, options.rows)
            small = kinds_data.head(path, os.path.join(folder, "mixed-small.csv"), rows)
            scale = options.rows / rows

        jobs = [("plain read of the file (reference)", lambda: plain_read(path), 1.0),
                ("pandas.read_csv(path, dtype=str)",
                 lambda: timed(lambda: pandas.read_csv(path, dtype=str)), 1.0)]
        if tool:
            command = [tool, "columns"] + options.tool_arg + [path]
            jobs.append(("tarnwick columns", lambda: run_child(command)[0], 1.0))
            print(run_child(command)[1].decode(errors="replace"))
        if csvstat:
            label = f"csvstat ({rows:,} rows, times {scale:g})"
            jobs.append((label, lambda: run_child([csvstat, small])[0] * scale, scale))

        times = {name: [] for name, _, _ in jobs}
        for _ in range(options.runs):
            for name, job, _ in jobs:
                times[name].append(job())

        peaks = []
        if tool:
            for count in options.memory_rows:
                file = os.path.join(folder, f"mixed-{count}.csv")
                if count == options.rows:
                    file = path
                elif count < options.rows:
                    kinds_data.head(path, file, count)
                else:
                    kinds_data.generate(file, count)
                peaks.append((count, measure_peak([tool, "columns"] + options.tool_arg + [file],
                                                   folder)))

    report(options, size, times, peaks)


def timed(call):
    start = time.perf_counter()
    call()
    return time.perf_counter() - start


def report(options, size, times, peaks):
    medians = {name: statistics.median(values) for name, values in times.items()}
    read = medians["plain read of the file (reference)"]
    pandas_time = medians["pandas.read_csv(path, dtype=str)"]
    print(f"{options.rows:,} rows, 8 columns, {size / 1e6:.1f} MB; median of {options.runs} runs")
    print(f"{'job':44} {'seconds':>8} {'k rows/s':>9} {'MB/s':>7} {'x read':>8} {'x pandas':>8}")
    for name, seconds in medians.items():
        print(f"{name:44} {seconds:8.3f} {options.rows / seconds / 1e3:9,.0f} "
              f"{size / seconds / 1e6:7.1f} {seconds / read:8.1f} {seconds / pandas_time:8.2f}")
    if peaks:
        print()
        print("tarnwick columns, peak resident memory")
        for rows, kib in peaks:
            print(f"  {rows:>10,} rows  {kib / 1024:7.1f} MiB")


if __name__ == "__main__":
    main()
