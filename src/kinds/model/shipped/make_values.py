#!/usr/bin/python3
"""Writes the kinds model's shipped lists and its labelled training values.

    make_values.py --out DIR [--seed N]

DIR/lists/<name>.txt   the lists the extractor tests membership against, one value a line
DIR/values.tsv         KIND<TAB>VALUE training lines
DIR/heldout.tsv        the same layout, for measuring per-kind accuracy
DIR/packages.tsv       PACKAGE<TAB>VERSION of every Debian package read
DIR/LICENSES           where each list comes from and under which licence

Everything is built from Debian's list packages and from synthetic values, never from tables of
real records: those are what the model is judged on. The same seed and the same package versions
give the same bytes: every iteration is sorted, every random source is seeded from a text (which
Python hashes with SHA-512, not with the per-process string hash), and nothing reads the clock.
"""

import argparse
import subprocess
import sys

# The build runs the generator in the source tree: it leaves no compiled files there.
sys.dont_write_bytecode = True

from kind_values.writer import write_folder


def main(argv=None):
    parser = argparse.ArgumentParser(description="Writes the kinds model's lists and training values.")
    parser.add_argument("--out", required=True, help="the folder to write into")
    parser.add_argument("--seed", type=int, default=1, help="the seed of every random choice (default 1)")
    args = parser.parse_args(argv)
    try:
        write_folder(args.out, args.seed)
    except (OSError, ValueError, KeyError, subprocess.CalledProcessError) as error:
        print("make_values: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
