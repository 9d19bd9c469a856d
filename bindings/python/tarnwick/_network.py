"""What an engine knows of its network (where it came from, what it declares), and the
library's jobs on files: training into a trained file, evaluating into a result file, each
written whole or not at all."""

import os
from typing import Optional

from tarnwick import _arguments as arguments
from tarnwick._capture import Routed
from tarnwick._definition import Declarations
from tarnwick._outputs import Output, refuse_inputs


class Network:
    """What the engine knows of its network: where it came from, the file it was loaded
    from (None for a text) and what it declares."""

    def __init__(self, source: str, declared: Optional[Declarations], failed: bool = False, path: Optional[bytes] = None):
        self.source = source
        self.declared = declared
        self.failed = failed
        self.path = path


def described(engine):
    """The engine's repr: what is loaded, and its output setting."""
    if engine._handle is None:
        return "<tarnwick.Engine (closed)>"
    output = "" if engine._output is None else f", output={engine._output!r}"
    network = engine._network
    if network is None:
        return f"<tarnwick.Engine: no network loaded{output}>"
    if network.failed:
        return f"<tarnwick.Engine: loading {network.source} failed{output}>"
    declared = network.declared
    if declared is None:
        return f"<tarnwick.Engine: {network.source}{output}>"
    shown = ", ".join(engine.states[:10]) + (", ..." if len(declared.states) > 10 else "")
    tests = f"{declared.tests} test" + ("" if declared.tests == 1 else "s")
    return (
        f"<tarnwick.Engine: {network.source}, hypothesis {declared.label!r} with"
        f" {len(declared.states)} states ({shown}), {tests}{output}>"
    )


def trained(engine, definition_file, sample_file, trained_file):
    """Trains ``engine`` and loads the trained file (see Engine.train); returns the engine."""
    definition = arguments.path(definition_file, "definition_file")
    samples = arguments.path(sample_file, "sample_file")
    target = arguments.path(trained_file, "trained_file")
    source = f"{os.fsdecode(target)!r} (trained from {os.fsdecode(definition)!r})"

    def load(routed):
        refuse_inputs("Train", target, (definition, samples))
        with Output(target, "Train") as output:
            engine._call(routed, "Train", definition, samples, output.path, output=output)
            # The trained file is the definition that the engine loaded last.
            return output.finish()

    return engine._load(source, load, target)


def evaluated(engine, test_file, result_file):
    """Runs AnalyzeFile on ``engine``; returns what it wrote into the result file."""
    tests = arguments.path(test_file, "test_file")
    result = None if result_file is None else arguments.path(result_file, "result_file")
    with Routed() as routed, engine._lock:
        engine._open_handle()
        network = engine._network
        refuse_inputs("AnalyzeFile", result, (tests, network.path if network else None))
        with Output(result, "AnalyzeFile") as output:
            engine._call(routed, "AnalyzeFile", tests, output.path, output=output)
            return output.finish()


def read_file(path):
    """The bytes of the file at path, or None when it cannot be read."""
    try:
        with open(path, "rb") as file:
            return file.read()
    except OSError:
        return None
