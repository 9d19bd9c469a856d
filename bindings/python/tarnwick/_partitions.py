"""What a worker does with one partition of tarnwick.dask's analyses and evaluations: the
engine of each network, made once in each process, and the partition functions, which hand
a partition to the library as one buffer of its strings and take the rankings back as
columns."""

import hashlib
import math
import os
import threading
from collections import Counter

import tarnwick
from tarnwick import _batch
from tarnwick._batch import CollectorPaused
from tarnwick._rankings import letter_states, top_places, top_rows
from tarnwick._report import Case, EvaluationReport


def _pandas_here():
    try:
        import pandas  # noqa: F401
    except ImportError:
        return False
    return True


# The engines of this process by the digest of their network's text, and how many each
# digest ever made (the count tells a test that no task made a second one).
engines = {}
creations = Counter()
engines_lock = threading.Lock()


def network_text(network):
    """The definition as bytes: a text (it has a line break) as it is, a path read here."""
    if isinstance(network, bytes) and (b"\n" in network or b"\r" in network):
        return network
    if isinstance(network, str) and ("\n" in network or "\r" in network):
        return network.encode("utf-8")
    if not isinstance(network, (str, bytes, os.PathLike)):
        raise TypeError(f"network must be a path or definition text, not {type(network).__name__}")
    with open(network, "rb") as file:
        return file.read()


def shipped(network):
    # The text goes into every partition's task, not into a node of its own: a second
    # dependency would keep Dask from fusing each partition's chain of tasks, and the
    # partitions' data would then travel between workers (a trained file is small beside
    # a partition of strings).
    text = network_text(network)
    return text, hashlib.sha256(text).hexdigest()


def engine_of(text, digest):
    """This process's engine for the network, made on first use."""
    with engines_lock:
        engine = engines.get(digest)
        if engine is None:
            engine = tarnwick.Engine(output="quiet").load_text(text)
            engines[digest] = engine
            creations[digest] += 1
        return engine



def place_columns(top):
    if top == 1:
        return ["state", "confidence"]
    return [f"{name}_{place}" for place in range(1, top + 1) for name in ("state", "confidence")]


def analyze_bag(strings, text, digest, top, errors):
    with CollectorPaused():
        return rankings_of(list(strings), text, digest, top, errors)


def rankings_of(strings, text, digest, top, errors):
    engine = engine_of(text, digest)
    if top is None:
        return [ranking for ranking in engine.analyze_many(strings, errors=errors) if ranking is not None]
    letters, values, shown, refused = top_places(engine, strings, top, errors)
    refused = set(refused)
    if shown == 1 and not refused:
        return [[pair] for pair in zip(letters, values)]
    return [
        list(zip(letters[offset : offset + shown], values[offset : offset + shown]))
        for place, offset in enumerate(range(0, len(values), shown))
        if place not in refused
    ]


def analyze_series(series, text, digest, top, errors):
    # The partition goes to the library as one buffer of its strings' bytes, and comes back
    # as columns: no string and no ranking becomes an object of its own on the way.
    return frame_of(engine_of(text, digest), _batch.Joined.of(series.tolist()), top, errors, series.index)


def analyze_block(files, path, offset, length, text, digest, top, errors):
    from fsspec.utils import read_block

    with files.open(path, "rb") as file:
        block = read_block(file, offset, length, b"\n")
    return analyze_lines(block, text, digest, top, errors)


def analyze_lines(block, text, digest, top, errors):
    joined = _batch.Joined.of_lines(block)
    return frame_of(engine_of(text, digest), joined, top, errors, None)


def frame_of(engine, joined, top, errors, index):
    """The frame of the first ``top`` places of each string's ranking (index: the strings'
    own, or None for their places)."""
    import numpy
    import pandas

    with CollectorPaused():
        letters, values, refused = top_rows(engine, joined, top, errors)
    strings = len(joined)
    shown = letters.shape[1]
    names = place_columns(top)
    columns = {}
    for place in range(top):
        state, confidence = names[2 * place : 2 * place + 2]
        if place < shown:
            found = numpy.empty(strings, dtype=object)
            found[:] = list(letters[:, place].tobytes().decode("latin-1"))
            columns[state] = found
            columns[confidence] = values[:, place].copy()
        else:
            columns[state] = numpy.full(strings, None, dtype=object)
            columns[confidence] = numpy.full(strings, math.nan)
    frame = pandas.DataFrame(columns, columns=names, index=index if index is not None else pandas.RangeIndex(strings), copy=False)
    if refused:
        kept = numpy.ones(strings, dtype=bool)
        kept[refused] = False
        frame = frame[kept]
    return frame


def frame_meta(series, top):
    import pandas

    frame = pandas.DataFrame({name: pandas.Series(dtype="float64" if name.startswith("confidence") else "object") for name in place_columns(top)})
    return frame if series is None else frame.set_index(series._meta.index[:0])



def evaluate_part(part, text, digest, keep_cases):
    if hasattr(part, "columns"):
        expected, strings = part["expected"].tolist(), part["results"].tolist()
    else:
        expected, strings = [], []
        for letters, results in part:
            expected.append(letters)
            strings.append(results)
    engine = engine_of(text, digest)
    names = letter_states(engine)
    report = EvaluationReport(keep_cases=keep_cases)
    if not strings:
        return report
    if keep_cases:
        for letters, results, ranking in zip(expected, strings, engine.analyze_many(strings)):
            named = [(names[letter], confidence) for letter, confidence in ranking]
            top = named[0][0]
            report.add(Case(letters, results.replace(".", ""), named, top in letters))
        return report
    # Without the cases only the top state of each counts: the strings go to the library in
    # one buffer, and the cases are counted by their (expected, top) pair.
    tops, _, _ = top_rows(engine, _batch.Joined.of(strings), 1, "raise")
    for (letters, top), times in pair_counts(expected, tops[:, 0]):
        name = names[top]
        report.add(Case(letters, "", [(name, 1.0)], name in letters), times)
    return report


def evaluate_bag_part(part, text, digest, keep_cases):
    """A bag partition's report, as the one item of the partition of reports."""
    return [evaluate_part(part, text, digest, keep_cases)]


def combined_reports(parts):
    """One report of the partitions' reports (a bag's each in a list of one)."""
    return EvaluationReport.combine([part[0] if isinstance(part, list) else part for part in parts])


def pair_counts(expected, tops):
    """How many times each (expected letters, top letter) pair occurs: counted by numpy over
    the codes of the distinct expected texts, or by a Counter for what pandas cannot code."""
    if _pandas_here():
        import numpy
        import pandas

        texts = numpy.empty(len(expected), dtype=object)
        try:
            texts[:] = expected
            codes, uniques = pandas.factorize(texts)
        except (TypeError, ValueError):
            codes = ()
        if len(codes) and codes.min() >= 0 and len(uniques) <= 4096:
            counts = numpy.bincount(codes.astype(numpy.int64) * 256 + tops, minlength=len(uniques) * 256)
            found = numpy.flatnonzero(counts)
            return [((uniques[key // 256], chr(key % 256)), times) for key, times in zip(found.tolist(), counts[found].tolist())]
    return Counter(zip(expected, tops.tobytes().decode("latin-1"))).items()


