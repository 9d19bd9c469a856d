"""What a network definition declares, read the way the library's loader reads it.

The library's analysis reports only the first letter of each hypothesis state, so the
engine learns the states' full names from the definition text that it loaded.
"""

import re
from typing import NamedTuple, Optional, Tuple

# The loader cuts lines at every CR and LF and trims the C library's white space.
_LINE_BREAKS = re.compile(rb"[\r\n]+")
_WHITE_SPACE = b" \t\n\v\f\r"


class Declarations(NamedTuple):
    """The hypothesis of a definition and its tests."""

    label: str
    # The state names in the definition's order, decoded as UTF-8 (undecodable bytes kept
    # as surrogate escapes, so that each name encodes back to the bytes it was).
    states: Tuple[str, ...]
    tests: int
    # Each test as its tag and quoted label (T1 "Starts with a digit"), in the order of
    # the characters of a test-result string.
    test_names: Tuple[str, ...] = ()


def _tokens(text, separators):
    """The library's tokens: every separator splits, and empty tokens are dropped."""
    return [token for token in re.split(b"[" + re.escape(separators) + b"]", text) if token]


def _label_and_states(line):
    """The quoted label and the comma-separated states after the line's first "="."""
    rest = line.partition(b"=")[2].strip(_WHITE_SPACE)
    parts = _tokens(rest, b'"')
    if len(parts) != 2:
        return None
    return parts[0], [state.strip(_WHITE_SPACE) for state in _tokens(parts[1], b",")]


def _decoded(text):
    return text.decode("utf-8", "surrogateescape")


def read_declarations(definition: bytes) -> Optional[Declarations]:
    """The hypothesis and test count of a definition that the library loaded, or None
    when the text has no readable hypothesis line.

    A later hypothesis line replaces an earlier one, as in the loader.
    """
    hypothesis = None
    tests = []
    for line in _LINE_BREAKS.split(definition):
        line = line.strip(_WHITE_SPACE)
        if not line or line.startswith((b"#", b"P")):
            continue
        declared = _label_and_states(line)
        if line.startswith(b"H"):
            hypothesis = declared
        elif declared is not None:
            tag = line.partition(b"=")[0].strip(_WHITE_SPACE)
            tests.append(f'{_decoded(tag)} "{_decoded(declared[0])}"')
    if hypothesis is None:
        return None
    label, states = hypothesis
    return Declarations(_decoded(label), tuple(_decoded(state) for state in states), len(tests), tuple(tests))
