"""Peak resident memory of `tarnwick columns` on tables of 8, 100, 1,000 and 4,096 columns and
on one record of 4,096 fields of 4,000 bytes and of 64 KiB (both cut to the record's share),
beside the model alone (a file of one value), with the default
--memory of 64 MiB, on one thread and on the default threads. The peak is GNU time's (Debian
package time) maximum resident set size, the median of --runs runs; with --beside, a reference
tool's (another build) in the same run, the two tools' runs in turn.

    /usr/bin/python3 bench/kinds/bench_memory.py --tool build/default/tools/tarnwick \
        --beside /tmp/main/build/default/tools/tarnwick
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


def peaks_mib(tools, command, folder, runs):
    """For each tool, the median peak of runs runs of the command's arguments on one thread and
    on the default threads, the tools' runs in turn; and the refusals met."""
    refusals = set()
    peaks = {tool: {threads: [] for threads in ("1", "all")} for tool in tools}
    for _ in range(runs):
        for tool in tools:
            for threads, extra in (("1", ["--threads", "1"]), ("all", [])):
                peaks[tool][threads].append(
                    peak_kib([tool, "columns", "--format", "json", *extra, *command], folder, refusals))
    return ({tool: {t: statistics.median(kib) / 1024 for t, kib in by.items()} for tool, by in peaks.items()},
            refusals)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool")
    parser.add_argument("--beside", help="a reference tool measured in the same run, in turn")
    parser.add_argument("--runs", type=int, default=3)
    options = parser.parse_args()
    tools = [kinds_data.tool_path(options.tool)] + ([options.beside] if options.beside else [])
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
        names = ["", " (beside)"][:len(tools)]
        print("| input | MB |" + "".join(f" 1 thread{n}: MiB | over the model | all threads{n}: MiB | "
                                         f"over the model |" for n in names))
        print("|---|---|" + "---|---|---|---|" * len(tools))
        base, _ = peaks_mib(tools, [model], folder, options.runs)
        print("| the model alone (one value) | 0 |" +
              "".join(f" {base[t]['1']:.1f} | | {base[t]['all']:.1f} | |" for t in tools))
        for name, make in tables:
            path = os.path.join(folder, "table.csv")
            make(path)
            size = os.path.getsize(path) / 1e6
            peaks, refusals = peaks_mib(tools, [path], folder, options.runs)
            print(f"| {name} | {size:.0f} |" +
                  "".join(f" {peaks[t]['1']:.1f} | {peaks[t]['1'] - base[t]['1']:.1f} | "
                          f"{peaks[t]['all']:.1f} | {peaks[t]['all'] - base[t]['all']:.1f} |"
                          for t in tools), flush=True)
            for refusal in sorted(refusals):
                print(f"  (refused: {refusal})", flush=True)
            os.remove(path)


if __name__ == "__main__":
    main()
