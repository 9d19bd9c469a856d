"""`tarnwick columns` beside DuckDB, polars and `cat` on the same files, in one run.

Three inputs, generated once into --data (kept there for the next run; the same bytes every
time): kinds_data.py's 1,000,000 rows of eight mixed columns; a file of about 1 GB, those
rows' body repeated ten times under one header; 1,000 columns x 10,000 rows of
distinct-looking numbers (bench_memory.py's wide table). Every command of an input is run as
a whole process once a round, the rounds one after the other (the first one uncounted, to
warm the page cache and the libraries), in turn A B C ... and every other round in reverse,
so that drift of the shared machine falls on each alike. Each ratio is taken round by round
and its median reported, beside the median wall time of each command.

DuckDB and polars come from bench/compare/install (npm ci) and run under Node through
engines.js, which also reports the time of the job inside the process (after Node and the
library have started).

    bench/compare/install
    /usr/bin/python3 bench/compare/compare.py [--tool build/default/tools/tarnwick] [--rounds 5]
"""

import argparse
import json
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "kinds"))
import bench_memory  # noqa: E402
import kinds_data  # noqa: E402

REPEATS_OF_1M = 10


def make_inputs(folder):
    """The three files, made where they are missing."""
    folder.mkdir(parents=True, exist_ok=True)
    mixed = folder / "mixed-1m.csv"
    big = folder / "mixed-1g.csv"
    wide = folder / "wide-1000x10k.csv"
    if not mixed.exists():
        kinds_data.generate(str(mixed) + ".part", 1000000)
        os.replace(str(mixed) + ".part", mixed)
    if not big.exists():
        with open(mixed, "rb") as source, open(str(big) + ".part", "wb") as target:
            header = source.readline()
            target.write(header)
            for _ in range(REPEATS_OF_1M):
                source.seek(len(header))
                shutil.copyfileobj(source, target, 1 << 20)
        os.replace(str(big) + ".part", big)
    if not wide.exists():
        bench_memory.wide(str(wide) + ".part", 1000, 10000)
        os.replace(str(wide) + ".part", wide)
    return mixed, big, wide


def run_once(command, scratch):
    """Wall and CPU seconds of one whole process, and what it printed (a JSON line for the
    engines); any status but 0 stops the run."""
    with tempfile.TemporaryFile(dir=scratch) as out, tempfile.TemporaryFile(dir=scratch) as err:
        start = time.perf_counter()
        child = subprocess.Popen(command, stdout=out, stderr=err)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            err.seek(0)
            raise SystemExit(f"{' '.join(command)} ended with {child.returncode}: "
                             f"{err.read().decode(errors='replace')}")
        out.seek(0)
        printed = out.read(4096).decode(errors="replace")
    inside = None
    if printed.startswith("{"):
        inside = json.loads(printed.splitlines()[0]).get("seconds")
    return wall, usage.ru_utime + usage.ru_stime, inside


def measure(commands, rounds, scratch):
    """{name: [(wall, cpu, inside), ...]} over the counted rounds."""
    names = list(commands)
    times = {name: [] for name in names}
    for number in range(rounds + 1):
        order = names if number % 2 == 0 else names[::-1]
        for name in order:
            measured = run_once(commands[name], scratch)
            if number > 0:
                times[name].append(measured)
        print(f"  round {number}{' (warm-up)' if number == 0 else ''} done", file=sys.stderr)
    return times


def ratio(times, top, bottom):
    per_round = [a[0] / b[0] for a, b in zip(times[top], times[bottom])]
    return statistics.median(per_round), min(per_round), max(per_round)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tool", help="the tarnwick program (default: build/rel's, then "
                        "build/default's)")
    parser.add_argument("--rounds", type=int, default=5, help="counted rounds (default 5)")
    parser.add_argument("--data", default=str(kinds_data.ROOT / "build" / "compare"),
                        help="folder of the generated inputs (default build/compare)")
    parser.add_argument("--inputs", nargs="+", default=["1m", "1g", "wide"],
                        choices=["1m", "1g", "wide"])
    options = parser.parse_args()
    tool = kinds_data.tool_path(options.tool)
    if not tool or not kinds_data.has_columns(tool):
        raise SystemExit("no tarnwick program with the columns command: build one or give --tool")
    engines = HERE / "engines.js"
    if not (HERE / "node_modules" / "@duckdb" / "node-api").exists():
        raise SystemExit("DuckDB and polars are not installed: run bench/compare/install")
    node = shutil.which("node") or "node"
    mixed, big, wide = make_inputs(pathlib.Path(options.data))
    versions = json.loads(subprocess.run([node, str(engines), "versions"], check=True,
                                         capture_output=True, text=True).stdout)

    def tarnwick(path, *extra):
        return [tool, "columns", "--format", "json", *extra, str(path)]

    def engine(job, path, *extra):
        return [node, str(engines), job, str(path), *extra]

    def cat(path):
        return ["sh", "-c", 'exec cat "$0" > /dev/null', str(path)]

    plans = {
        "1m": (mixed, {
            "tarnwick, all threads": tarnwick(mixed),
            "tarnwick, 1 thread": tarnwick(mixed, "--threads", "1"),
            "DuckDB load, default threads": engine("load", mixed),
            "DuckDB load, 1 thread": engine("load", mixed, "1"),
            "DuckDB load, default sample": engine("sampled", mixed),
            "polars readCSV + describe": engine("describe", mixed),
            "cat": cat(mixed),
        }, [("tarnwick, all threads", "DuckDB load, default threads", 0.5),
            ("tarnwick, all threads", "cat", 10.0),
            ("tarnwick, 1 thread", "DuckDB load, 1 thread", 0.8),
            ("tarnwick, all threads", "DuckDB load, default sample", None),
            ("tarnwick, all threads", "polars readCSV + describe", None)]),
        "1g": (big, {
            "tarnwick, all threads": tarnwick(big),
            "DuckDB SUMMARIZE, default threads": engine("summarize", big),
            "DuckDB load, default threads": engine("load", big),
            "DuckDB load, default sample": engine("sampled", big),
            "polars readCSV + describe": engine("describe", big),
            "cat": cat(big),
        }, [("tarnwick, all threads", "DuckDB SUMMARIZE, default threads", 1.0),
            ("tarnwick, all threads", "DuckDB load, default threads", None),
            ("tarnwick, all threads", "DuckDB load, default sample", None),
            ("tarnwick, all threads", "cat", None),
            ("tarnwick, all threads", "polars readCSV + describe", None)]),
        "wide": (wide, {
            "tarnwick, all threads": tarnwick(wide),
            "DuckDB load, default threads": engine("load", wide),
            "DuckDB SUMMARIZE, default threads": engine("summarize", wide),
            "polars readCSV + describe": engine("describe", wide),
            "cat": cat(wide),
        }, [("tarnwick, all threads", "DuckDB load, default threads", 1.0),
            ("tarnwick, all threads", "DuckDB SUMMARIZE, default threads", None),
            ("tarnwick, all threads", "cat", None),
            ("tarnwick, all threads", "polars readCSV + describe", None)]),
    }

    cores = len(os.sched_getaffinity(0))
    print(f"tool {tool}; DuckDB {versions['duckdb']}, nodejs-polars {versions['polars']}, "
          f"Node {versions['node']}; {cores} cores; load average {os.getloadavg()[0]:.1f} "
          f"at the start; {options.rounds} rounds after a warm-up")
    with tempfile.TemporaryDirectory(prefix="tarnwick-compare-") as scratch:
        for key in options.inputs:
            path, commands, goals = plans[key]
            size = path.stat().st_size / 1e6
            print(f"\n{path.name} ({size:,.0f} MB)", flush=True)
            times = measure(commands, options.rounds, scratch)
            print("| command | wall s, median (min-max) | CPU / wall | in the process, s |")
            print("|---|---|---|---|")
            for name, runs in times.items():
                walls = [run[0] for run in runs]
                cpu = statistics.median(run[1] / run[0] for run in runs)
                inside = [run[2] for run in runs if run[2] is not None]
                inside = f"{statistics.median(inside):.3f}" if inside else ""
                print(f"| {name} | {statistics.median(walls):.3f} ({min(walls):.3f}-"
                      f"{max(walls):.3f}) | {cpu:.2f} | {inside} |")
            print("\n| ratio, wall time | median (min-max) of the rounds | goal | |")
            print("|---|---|---|---|")
            for top, bottom, goal in goals:
                middle, low, high = ratio(times, top, bottom)
                verdict = "" if goal is None else ("met" if middle <= goal else "not met")
                bound = "" if goal is None else f"at most {goal:g}"
                print(f"| {top} ÷ {bottom} | {middle:.2f} ({low:.2f}-{high:.2f}) | {bound} | "
                      f"{verdict} |", flush=True)
    print(f"\nload average {os.getloadavg()[0]:.1f} at the end")


if __name__ == "__main__":
    main()
