"""Per-string cost of the Python package's analyses on the benchmark workload (H=10, T=30,
S=3, 65,536 distinct strings), beside a bare ctypes loop over Analyze as the reference.

    /usr/bin/python3 bench/python/bench_batch.py [--runs 5] [--before FOLDER]

Each figure is the median of the runs, in microseconds per string; the measurements of one
run are interleaved, so that the machine's drift touches them alike. With --before, the
package in FOLDER/tarnwick (an earlier commit's, e.g. from
`git archive COMMIT bindings/python/tarnwick | tar -x --strip-components=2 -C FOLDER`)
is imported beside this one, on the same library, and its single and batch calls are
measured in the same runs.
"""

import argparse
import ctypes
import os
import statistics
import sys

import workload

STRINGS = 1 << 16


def imported_before(folder):
    """The package in folder, imported and then taken out of sys.modules, so that this
    tree's package can be imported under the same name; its modules keep their references
    to one another."""
    sys.path.insert(0, folder)
    try:
        import tarnwick
        import tarnwick._batch

        try:
            import tarnwick.dask
        except ImportError:
            pass
    finally:
        sys.path.remove(folder)
    for name in [name for name in sys.modules if name == "tarnwick" or name.startswith("tarnwick.")]:
        del sys.modules[name]
    return tarnwick


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--before", metavar="FOLDER", help="a folder holding an earlier tarnwick package")
    arguments = parser.parse_args()
    workload.library_path()
    before = imported_before(os.path.abspath(arguments.before)) if arguments.before else None
    import tarnwick
    import tarnwick._batch

    try:
        import tarnwick.dask

        dask_partition = tarnwick._batch.numpy is not None
    except ImportError:
        dask_partition = False

    with workload.scratch() as folder:
        files = workload.generate(folder, STRINGS, 0)
        strings = (files / "strings.txt").read_text().split()
        definition = (files / "definition.def").read_bytes()
    engine = tarnwick.Engine().load_text(definition)
    encoded = [text.encode() for text in strings]
    states = len(engine.states)

    def bare():
        # What a host writes by hand: one buffer pair, the capacity reset before each call.
        lib = engine._lib
        analyze = lib.Analyze
        handle = engine._handle
        letters = ctypes.create_string_buffer(states)
        values = (ctypes.c_double * states)()
        count = ctypes.c_int()
        capacity = ctypes.byref(count)
        for text in encoded:
            count.value = states
            if analyze(handle, text, letters, values, capacity):
                raise RuntimeError("Analyze failed")

    def bare_caught():
        # The same loop with descriptor 2 pointed at a scratch file around each call and its
        # size looked at after it: the system calls any caught single call pays.
        lib = engine._lib
        analyze = lib.Analyze
        handle = engine._handle
        letters = ctypes.create_string_buffer(states)
        values = (ctypes.c_double * states)()
        count = ctypes.c_int()
        capacity = ctypes.byref(count)
        scratch = os.open(os.devnull, os.O_WRONLY)
        try:
            for text in encoded:
                count.value = states
                saved = os.dup(2)
                os.dup2(scratch, 2)
                status = analyze(handle, text, letters, values, capacity)
                os.dup2(saved, 2)
                os.close(saved)
                os.lseek(scratch, 0, os.SEEK_END)
                if status:
                    raise RuntimeError("Analyze failed")
        finally:
            os.close(scratch)

    def partition():
        # tarnwick.dask's road for a Series partition: one buffer in, columns out.
        tarnwick._partitions.frame_of(engine, tarnwick._batch.Joined.of(strings), 1, "raise", None)

    def single():
        for text in strings:
            engine.analyze(text)

    measured = {
        "bare ctypes loop over Analyze": bare,
        "engine.analyze, one call per string": single,
        "engine.analyze_many": lambda: engine.analyze_many(strings),
        "engine.predict_proba": lambda: engine.predict_proba(strings),
        "bare loop, descriptor 2 caught per call": bare_caught,
    }
    if dask_partition:
        measured["tarnwick.dask partition (frame, top=1)"] = partition
    if before is not None:
        # Each beside its counterpart of this tree.
        earlier = before.Engine().load_text(definition)
        if earlier.analyze_many(strings) != engine.analyze_many(strings):
            sys.exit("the earlier package ranks the workload otherwise: the figures would not compare")
        def earlier_single():
            for text in strings:
                earlier.analyze(text)

        beside = {
            "engine.analyze, one call per string": ("before: engine.analyze", earlier_single),
            "engine.analyze_many": ("before: engine.analyze_many", lambda: earlier.analyze_many(strings)),
            "engine.predict_proba": ("before: engine.predict_proba", lambda: earlier.predict_proba(strings)),
        }
        if dask_partition and hasattr(before, "dask"):
            beside["tarnwick.dask partition (frame, top=1)"] = (
                "before: tarnwick.dask partition",
                lambda: before.dask._frame_of(earlier, before._batch.Joined.of(strings), 1, "raise", None),
            )
        paired = {}
        for name, call in measured.items():
            paired[name] = call
            if name in beside:
                paired.update([beside[name]])
        measured = paired
    times = {name: [] for name in measured}
    order = list(measured.items())
    for run in range(arguments.runs):
        # Every other run the other way round: what a call leaves behind (the heap it grew,
        # the caches) touches the next one, and this way each neighbour comes first as often.
        for name, call in order if run % 2 == 0 else reversed(order):
            times[name].append(workload.timed(call) / len(strings) * 1e6)
    predict = engine.predict_proba(strings[:1])
    print(f"{len(strings)} strings, {states} states; predict_proba returns {type(predict).__module__}.{type(predict).__name__}")
    for name, figures in times.items():
        print(f"{name:40s} {statistics.median(figures):6.2f} µs per string (median of {arguments.runs})")


if __name__ == "__main__":
    main()
