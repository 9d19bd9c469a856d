"""Why a value got its kind (``Model.explain``), and the figures a model's build measured."""

import ctypes
import dataclasses
import math
from typing import TYPE_CHECKING, Any, List, NamedTuple, Optional, Tuple

from tarnwick import _kinds_native as _native
from tarnwick._kinds_native import NO_KIND

if TYPE_CHECKING:
    from tarnwick._kinds_model import Model

# The spellings of the background of no kind where a kind id is asked for, as the tool takes them.
_NO_KIND_IDS = ("-", "none")


class Accuracy(NamedTuple):
    """A kind's held-out values as the model's build measured them."""

    right: int
    held_out: int

    @property
    def accuracy(self) -> float:
        """right / held_out (NaN when nothing was held out)."""
        return self.right / self.held_out if self.held_out else math.nan


class TestWeight(NamedTuple):
    """One test of an explanation: its name, the value's state of it, its weight (the natural
    log of the ratio of the two kinds' probabilities of that state, positive for the kind) and
    the kinds it rules out (ids; None is no kind)."""

    name: str
    state: str
    weight: float
    rules: Tuple[Optional[str], ...]


@dataclasses.dataclass(frozen=True)
class Explanation:
    """Why a value got its kind: its test-result string, its kind and the kind weighed against
    it (None: no kind) with their confidences, and every test's weight, largest first."""

    value: str
    results: str
    kind: Optional[str]
    against: Optional[str]
    tests: List[TestWeight]
    confidence: float
    against_confidence: float

    def __str__(self) -> str:
        shown = lambda kind: "- (no kind)" if kind is None else kind
        lines = [
            f"Value: {self.value}",
            f"Test results: {self.results}",
            f"Kind: {shown(self.kind)} (confidence {self.confidence:.6f}) against "
            f"{shown(self.against)} ({self.against_confidence:.6f})",
        ]
        if not self.tests:
            return "\n".join(lines + ["An empty value has no tests to weigh."])
        weights = ["0" if test.weight == 0 else f"{test.weight:+.3f}" for test in self.tests]
        width = max(len("weight"), *map(len, weights))
        name_width = max(len(test.name) for test in self.tests)
        lines += ["", "weight".rjust(width) + "  state  test"]
        for weight, test in zip(weights, self.tests):
            line = f"{weight.rjust(width)}  {test.state}      {test.name}"
            if test.rules:
                ruled = "both" if len(test.rules) == 2 else shown(test.rules[0])
                line = f"{line.ljust(width + 9 + name_width)}  rules out {ruled}"
            lines.append(line)
        return "\n".join(lines)


def explained(model: "Model", value: Any, against: Optional[str] = None) -> Explanation:
    """``model.explain(value, against)``: each test's weight for the value's likeliest kind
    against the runner-up, or against the kind ``against`` names."""
    encoded = _native.encoded(value)
    entries = len(model._ids) + 1
    kinds = (ctypes.c_int * entries)()
    confidences = (ctypes.c_double * entries)()
    written = ctypes.c_int(entries)
    results = ctypes.c_char_p()
    tests = ctypes.c_int()
    with model._using() as handle:
        other = None if against is None else _kind_index(model, handle, against)
        model._call("TarnwickKindsClassify", handle, encoded, len(encoded), kinds, confidences, ctypes.byref(written))
        model._call("TarnwickKindsResults", handle, encoded, len(encoded), ctypes.byref(results))
        results_text = results.value.decode("utf-8", "surrogateescape")
        model._call("TarnwickKindsTestCount", handle, ctypes.byref(tests))
        ranking = list(zip(kinds[: written.value], confidences[: written.value]))
        if other is None:
            (kind, confidence), (other, other_confidence) = ranking[0], ranking[1]
        else:
            kind, confidence = next(entry for entry in ranking if entry[0] != other)
            other_confidence = next(share for entry, share in ranking if entry == other)
        weights = (_native.Weight * max(tests.value, 1))()
        weighed = ctypes.c_int(tests.value)
        model._call("TarnwickKindsExplain", handle, encoded, len(encoded), kind, other, weights, ctypes.byref(weighed))
        explained = []
        for weight in weights[: weighed.value]:
            name = ctypes.c_char_p()
            model._call("TarnwickKindsTest", handle, weight.test, ctypes.byref(name))
            ruled = tuple(model._id(side) for side, bit in ((kind, 1), (other, 2)) if weight.rules & bit)
            explained.append(TestWeight(name.value.decode("utf-8", "surrogateescape"), weight.state.decode("latin-1"), weight.weight, ruled))
    return Explanation(
        value=encoded.decode("utf-8", "surrogateescape"),
        results=results_text,
        kind=model._id(kind),
        against=model._id(other),
        tests=explained,
        confidence=confidence,
        against_confidence=other_confidence,
    )


def _kind_index(model: Any, handle: ctypes.c_void_p, kind_id: str) -> int:
    if not isinstance(kind_id, str):
        raise TypeError(f"against must be a kind id (str) or None, not {type(kind_id).__name__}")
    if kind_id in _NO_KIND_IDS:
        return NO_KIND
    index = ctypes.c_int()
    model._call("TarnwickKindsFind", handle, kind_id.encode("utf-8", "surrogateescape"), ctypes.byref(index))
    if index.value == NO_KIND:
        raise ValueError(f"the model has no kind {kind_id!r} (- or none is no kind)")
    return index.value


for _public in (Accuracy, TestWeight, Explanation):
    # Named as where the package documents them.
    _public.__module__ = "tarnwick.kinds"
