"""Peak resident memory of `tarnwick columns` on tables of 8, 100, 1,000 and 4,096 columns and
on one record of 4,096 fields of 4,000 bytes and of 64 KiB (both cut to the record's share),
beside the model alone (a file of one value), with the default
--memory of 64 MiB, on one thread and on the default threads. The peak is GNU time's (Debian
package time) maximum resident set size, the median of --runs runs.

    /usr/bin/python3 bench/kinds/bench_memory.py --tool build/default/tools/tarnwick
"""

import argparse
import os
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kinds_data  # noqa: E402


def peak_kib(command, folder, refusals):
    """The peak; a refusal (status 1) is measured too, and its message kept in refusals."""
    report = os.path.join(folder, "time.txt")
    done = subprocess.run(["/usr/bin/time", "-o", report, "-f", "%M"] + command,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
    if done.returncode == 1:
        refusals.add(done.stderr.decode().strip().splitlines()[-1])
    elif done.returncode != 0:
        raise SystemExit(f"{command} failed: {done.stderr.decode()}")
    with open(report, encoding="ascii") as stream:
        return int(stream.read().split()[-1])


def wide(path, columns, rows):
    """columns of distinct-looking numbers, rows of them."""
    with open(path, "w", encoding="ascii") as stream:
        stream.write(",".join(f"c{c}" for c in range(columns)) + "\n")
        for r in range(rows):
            stream.write(",".join(str((r * columns + c) * 2654435761 % 1000000007)
                                  for c in range(columns)) + "\n")


def one_record(path, columns, field):
    with open(path, "w", encoding="ascii") as stream:
        stream.write(",".join(f"c{c}" for c in range(columns)) + "\n")
        value = "x" * (field - 6)
        stream.write(",".join(f"{value}{c:06d}" for c in range(columns)) + "\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool")
    parser.add_argument("--runs", type=int, default=3)
    options = parser.parse_args()
    tool = kinds_data.tool_path(options.tool)
    with kinds_data.scratch() as folder:
        model = os.path.join(folder, "model.csv")
        with open(model, "w", encoding="ascii") as stream:
            stream.write("a\n1\n")
        tables = [("8 columns x 300,000 rows", lambda p: kinds_data.generate(p, 300000)),
                  ("100 columns x 70,000 rows", lambda p: wide(p, 100, 70000)),
                  ("1,000 columns x 10,000 rows", lambda p: wide(p, 1000, 10000)),
                  ("4,096 columns x 2,500 rows", lambda p: wide(p, 4096, 2500)),
                  ("one record of 4,096 fields of 4,000 bytes", lambda p: one_record(p, 4096, 4000)),
                  ("one record of 4,096 fields of 64 KiB", lambda p: one_record(p, 4096, 65536))]
        print("| input | MB | peak, 1 thread: MiB | over the model | peak, all threads: MiB | over the model |")
        print("|---|---|---|---|---|---|")
        refusals = set()
        base = [statistics.median(peak_kib([tool, "columns", "--format", "json", *t, model], folder, refusals)
                                  for _ in range(options.runs)) / 1024
                for t in (["--threads", "1"], [])]
        print(f"| the model alone (one value) | 0 | {base[0]:.1f} | | {base[1]:.1f} | |")
        for name, make in tables:
            path = os.path.join(folder, "table.csv")
            make(path)
            size = os.path.getsize(path) / 1e6
            refusals = set()
            peaks = [statistics.median(peak_kib([tool, "columns", "--format", "json", *t, path], folder, refusals)
                                       for _ in range(options.runs)) / 1024
                     for t in (["--threads", "1"], [])]
            print(f"| {name} | {size:.0f} | {peaks[0]:.1f} | {peaks[0] - base[0]:.1f} | "
                  f"{peaks[1]:.1f} | {peaks[1] - base[1]:.1f} |", flush=True)
            for refusal in sorted(refusals):
                print(f"  (refused: {refusal})", flush=True)
            os.remove(path)


if __name__ == "__main__":
    main()
