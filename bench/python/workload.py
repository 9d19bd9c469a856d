"""The benchmark workload for the Python benchmarks, written by the seeded generator that
tarnwick_bench uses (bench/NetworkGenerator.cpp), so that the figures compare.

The generator is compiled on first use with the C++ compiler ($CXX, else c++) into the
scratch folder; the package is imported from bindings/python and the library is taken from
TARNWICK_LIBRARY, else from build/rel or build/default.
"""

import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "bindings" / "python"))


def library_path():
    configured = os.environ.get("TARNWICK_LIBRARY")
    if configured:
        return configured
    for build in ("rel", "default"):
        candidate = ROOT / "build" / build / "src" / "libTarnwick.so"
        if candidate.exists():
            os.environ["TARNWICK_LIBRARY"] = str(candidate)
            return str(candidate)
    sys.exit("no library: build it (cmake -S . -B build/rel -DCMAKE_BUILD_TYPE=Release) or set TARNWICK_LIBRARY")


def generate(folder, strings, sample_lines, shape=(10, 30, 3)):
    """Writes definition.def, declarations.def, strings.txt (distinct test-result strings)
    and samples.txt (sample_lines tests lines) into folder."""
    program = generator(folder)
    subprocess.run([program, str(folder), str(strings), str(sample_lines), *map(str, shape)], check=True)
    return pathlib.Path(folder)


def generator(folder):
    """The generator's program, compiled into folder on first use."""
    program = pathlib.Path(folder) / "GenerateWorkload"
    if not program.exists():
        compiler = os.environ.get("CXX") or shutil.which("c++") or "g++"
        subprocess.run(
            [compiler, "-std=c++17", "-O2", str(ROOT / "bench" / "python" / "GenerateWorkload.cpp"),
             str(ROOT / "bench" / "NetworkGenerator.cpp"), "-o", str(program)],
            check=True,
        )
    return str(program)


def scratch():
    """A fresh folder under $TMPDIR, removed at exit by the caller's with block."""
    return tempfile.TemporaryDirectory(prefix="tarnwick-pybench-")


def median_of(runs, measure):
    """The median of runs measurements, each measure() returning seconds."""
    return statistics.median(measure() for _ in range(runs))


def timed(call):
    start = time.perf_counter()
    call()
    return time.perf_counter() - start
