"""Helpers for the package's tests: fixture paths and output captured at the descriptors."""

import contextlib
import ctypes
import os
import pathlib
import sys
import tempfile

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "fixtures")
KIND = os.path.join(FIXTURES, "kind.def")
EXAMPLES = pathlib.Path(__file__).resolve().parents[3] / "examples"

_libc = ctypes.CDLL(None)
_libc.fflush.argtypes = [ctypes.c_void_p]


class Output:
    out = ""
    err = ""


def _flush():
    sys.stdout.flush()
    sys.stderr.flush()
    _libc.fflush(None)


@contextlib.contextmanager
def captured():
    """Captures what reaches standard output and standard error, the library's writes
    included; the texts are in the yielded object's ``out`` and ``err`` after the block."""
    output = Output()
    _flush()
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        saved = [(fd, os.dup(fd)) for fd in (1, 2)]
        os.dup2(out.fileno(), 1)
        os.dup2(err.fileno(), 2)
        try:
            yield output
        finally:
            _flush()
            for fd, copy in saved:
                os.dup2(copy, fd)
                os.close(copy)
            for name, file in (("out", out), ("err", err)):
                file.seek(0)
                setattr(output, name, file.read().decode("utf-8", "replace"))


def definition(states, priors=None):
    """The text of a one-test network whose hypothesis has the given states; the test
    does not tell them apart, so the ranking follows the priors (uniform by default)."""
    priors = priors or [1.0 / len(states)] * len(states)
    lines = ['H = "Kind" ' + ", ".join(states), 'T1 = "Digit" y, n']
    lines += [f"P(H={state}) = {prior!r}" for state, prior in zip(states, priors)]
    for state in states:
        lines += [f"P(T1=y|H={state}) = 0.5", f"P(T1=n|H={state}) = 0.5"]
    return "\n".join(lines) + "\n"
