"""The arguments of the engine's calls, checked and turned into what the library takes."""

import os

from tarnwick._capture import OUTPUT_MODES

ERRORS = ("raise", "skip")


def text(value, what):
    """A text argument as the zero-terminated bytes the library takes (str as UTF-8)."""
    if isinstance(value, str):
        value = value.encode("utf-8")
    elif isinstance(value, (bytes, bytearray, memoryview)):
        value = bytes(value)
    else:
        raise TypeError(f"{what} must be str or bytes, not {type(value).__name__}")
    return _without_zero(value, what)


def path(value, what):
    """A path argument (str, bytes or path-like) in the file system's encoding."""
    try:
        value = os.fsencode(value)
    except TypeError:
        raise TypeError(
            f"{what} must be a path (str, bytes or os.PathLike), not {type(value).__name__}"
        ) from None
    return _without_zero(value, what)


def _without_zero(value, what):
    # The library would stop reading at the first zero byte and see a shorter text.
    if b"\0" in value:
        raise ValueError(f"{what} contains an embedded null byte")
    return value


def texts(strings):
    """Many test-result strings as bytes; str items are encoded in one pass."""
    if isinstance(strings, (str, bytes, bytearray, memoryview)):
        # Iterated, one string would be taken as many one-character strings.
        kind = type(strings).__name__
        raise TypeError(
            f"strings must be a list (or other iterable) of test-result strings, not a single {kind};"
            " for one string, pass a list of one ([results]) or call analyze(results)"
        )
    strings = strings if isinstance(strings, (list, tuple)) else list(strings)
    if not strings:
        return []
    try:
        joined = "\0".join(strings)
    except TypeError:
        return [text(value, f"results[{index}]") for index, value in enumerate(strings)]
    if joined.count("\0") != len(strings) - 1:
        for index, value in enumerate(strings):
            _without_zero(value.encode("utf-8"), f"results[{index}]")
    return joined.encode("utf-8").split(b"\0")


def check_output(output):
    if output is None or callable(output) or output in OUTPUT_MODES:
        return
    raise ValueError(f"output must be one of {', '.join(OUTPUT_MODES)}, a callable or None, not {output!r}")


def check_errors(errors):
    if errors not in ERRORS:
        raise ValueError(f'errors must be "raise" or "skip", not {errors!r}')


def shown(results):
    """A test-result string as the exceptions show it."""
    return results.decode("utf-8", "replace")
