"""What to do about the common mistakes that the library's messages show."""

_SAMPLE_LINE = b"String: ;TESTS\t"
_NO_PROBABILITIES = b"Hypothesis does not contain state: H="
_WRONG_LENGTH = b"Expected "


def hint_for(function, written, declared):
    """A hint for the message ``written`` by a failed call of ``function``, or None;
    ``declared`` is what the engine knows of its network (or None)."""
    if written.startswith(_SAMPLE_LINE):
        if function == "Train":
            return "the definition file looks like a sample file: the definition comes first"
        return "this looks like a sample or test file, not a network definition"
    if function in ("Analyze", "AnalyzeFile") and written.startswith(_NO_PROBABILITIES):
        state = written[len(_NO_PROBABILITIES) :].rstrip(b"\n").decode("utf-8", "replace")
        return f"the definition has no probabilities for H={state}: train it first, or load the trained file"
    if function == "Analyze" and written.startswith(_WRONG_LENGTH) and declared is not None:
        names = declared.test_names
        return f"the network's {len(names)} tests, in order: {', '.join(names)}"
    return None
