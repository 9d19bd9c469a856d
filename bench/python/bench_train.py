"""What one machine trains per minute: Engine.train on a generated sample file of 1,000,000
tests lines (H=10, T=30, S=3), the library's output dropped, beside the time to read the
same file as the reference.

    /usr/bin/python3 bench/python/bench_train.py [--lines 1000000] [--runs 3]
"""

import argparse

import workload


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lines", type=int, default=1_000_000)
    parser.add_argument("--runs", type=int, default=3)
    arguments = parser.parse_args()
    workload.library_path()
    import tarnwick

    with workload.scratch() as folder:
        files = workload.generate(folder, 1, arguments.lines)
        samples = files / "samples.txt"
        trained = files / "trained.net"
        engine = tarnwick.Engine(output="quiet")

        def read():
            with open(samples, "rb") as file:
                while file.read(1 << 20):
                    pass

        def train():
            engine.train(files / "declarations.def", samples, trained)

        reading = []
        training = []
        for _ in range(arguments.runs):
            reading.append(workload.timed(read))
            training.append(workload.timed(train))
        size = samples.stat().st_size
    seconds = sorted(training)[len(training) // 2]
    reference = sorted(reading)[len(reading) // 2]
    print(f"{arguments.lines} sample lines ({size / 1e6:.1f} MB), median of {arguments.runs}")
    print(f"train  {seconds:7.3f} s  {arguments.lines / seconds / 1e6:6.2f} M lines/s  {arguments.lines / seconds * 60 / 1e6:7.1f} M lines/min")
    print(f"read   {reference:7.3f} s  (the same file, 1 MiB reads, as the reference)")


if __name__ == "__main__":
    main()
