"""Resident memory of Python classifying on 1 and on 16 threads: one kinds model a process.

Each run is a fresh interpreter that opens the model through tarnwick.kinds.classify, classifies
the model's 11,400 held-out values three times over on T threads at once, and
prints its peak resident set (ru_maxrss) and the rise from before the threads started.

    /usr/bin/python3 bench/kinds/bench_python_threads.py --build build/default
"""
import argparse
import os
import statistics
import subprocess
import sys

CHILD = r"""
import resource, sys, threading
import tarnwick.kinds as kinds
threads = int(sys.argv[1])
values = [line.rstrip("\n").split("\t", 1)[1] for line in open(sys.argv[2], encoding="utf-8")
          if "\t" in line]
kinds.classify("warm up")
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
def work():
    # Batches of 200, so that what stays is the model's and the threads' and not the answers.
    for _ in range(3):
        for at in range(0, len(values), 200):
            kinds.classify(values[at:at + 200])
pool = [threading.Thread(target=work) for _ in range(threads)]
for t in pool:
    t.start()
for t in pool:
    t.join()
after = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
print(before, after)
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/default")
    parser.add_argument("--rounds", type=int, default=3)
    options = parser.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    env = dict(os.environ, PYTHONPATH=os.path.join(root, "bindings", "python"),
               TARNWICK_KINDS_LIBRARY=os.path.join(options.build, "lib", "libTarnwickKinds.so"),
               TARNWICK_LIBRARY=os.path.join(options.build, "lib", "libTarnwick.so"))
    values = os.path.join(options.build, "share", "tarnwick", "kinds", "training", "heldout.tsv")
    results = {1: [], 16: []}
    for _ in range(options.rounds):
        for threads in results:
            out = subprocess.run([sys.executable, "-c", CHILD, str(threads), values], env=env,
                                 check=True, capture_output=True, text=True).stdout.split()
            results[threads].append((int(out[0]) / 1024, int(out[1]) / 1024))
    print("| threads | peak RSS, MiB (median) | rise while classifying, MiB |")
    print("|---|---|---|")
    for threads, runs in results.items():
        print(f"| {threads} | {statistics.median(a for _, a in runs):.1f} | "
              f"{statistics.median(a - b for b, a in runs):.1f} |")


if __name__ == "__main__":
    main()
