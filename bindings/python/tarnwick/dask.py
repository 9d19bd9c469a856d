"""Analysis and evaluation of Dask collections, spread over a cluster's worker processes.

::

    import dask.bag
    import tarnwick.dask

    strings = dask.bag.read_text("fields-*.txt").map(str.strip)
    rankings = tarnwick.dask.analyze(strings, "kinds.trained", top=3)   # a bag of rankings
    frame = tarnwick.dask.analyze_files("fields-*.txt", "kinds.trained")  # state, confidence
    report = tarnwick.dask.evaluate(cases, "kinds.trained")             # an EvaluationReport
    columns = tarnwick.dask.profile(dask.dataframe.read_csv("people-*.csv", dtype=str))

The network (a path, read here, or definition text) travels with the tasks as bytes, so
the workers need no shared file system, only the library and this package. Each worker
process keeps one engine per network, made the first time one of its tasks needs it.
Training stays on one machine: ``tarnwick.Engine().train(...)``, then ship the trained file.

Importing this module needs Dask (Debian: python3-dask, python3-distributed); the rest of
the package does not.
"""

import math
import os
from collections import Counter
from typing import Optional, Union

try:
    import dask
    import dask.bag
except ImportError as error:
    raise ImportError(
        "tarnwick.dask needs Dask (Debian: python3-dask and python3-distributed); the rest of tarnwick does not"
    ) from error

import tarnwick
from tarnwick import EvaluationReport
from tarnwick._partitions import analyze_bag, analyze_block, analyze_series, combined_reports, evaluate_bag_part, evaluate_part, frame_meta, shipped
from tarnwick._profile_parts import block_parities, block_stretch, frame_stretch, merged_stretches, quote_parity, read_whole, sniffed_delimiter, table_profile

try:
    import dask.dataframe as _dataframe
except ImportError:  # dask without pandas: bags only
    _dataframe = None

Network = Union[str, bytes, "os.PathLike[str]"]
# A dask.bag.Bag, or a dask.dataframe Series or DataFrame.
Collection = object


def _check_top(top):
    if top is not None and (not isinstance(top, int) or isinstance(top, bool) or top < 1):
        raise ValueError(f"top must be a positive int or None, not {top!r}")



def analyze(collection: Collection, network: Network, top: Optional[int] = 1, errors: str = "raise") -> Collection:
    """Ranks the hypothesis states for every test-result string of a Dask collection.

    ``collection`` is a ``dask.bag.Bag`` of strings, or a ``dask.dataframe.Series`` of them;
    ``network`` a path of a definition or trained file (read here) or definition text.
    Returns a lazy collection:

    - for a bag, a bag of rankings: the first ``top`` (letter, confidence) pairs of each
      string's ranking (all of them for ``top=None``), as ``Engine.analyze`` gives them;
    - for a Series, a DataFrame with the same index and, for ``top=1``, the columns
      ``state`` (the letter) and ``confidence``; for a larger ``top`` the columns
      ``state_1``, ``confidence_1``, ``state_2``, ... (None and NaN past the last state).

    A string the library refuses raises ``TarnwickError`` with the library's message when
    ``errors`` is "raise"; with "skip" it is left out (a Series keeps the other rows' index)
    and its message is logged as a warning on the worker's "tarnwick" logger.
    """
    _check_top(top)
    if errors not in ("raise", "skip"):
        raise ValueError(f'errors must be "raise" or "skip", not {errors!r}')
    text, digest = shipped(network)
    if isinstance(collection, dask.bag.Bag):
        return collection.map_partitions(analyze_bag, text, digest, top, errors)
    if _dataframe is not None and isinstance(collection, _dataframe.Series):
        if top is None:
            raise ValueError("a Series needs a top: the number of (state, confidence) columns")
        meta = frame_meta(collection, top)
        return collection.map_partitions(analyze_series, text, digest, top, errors, meta=meta)
    raise TypeError(f"collection must be a dask.bag.Bag or dask.dataframe.Series, not {type(collection).__name__}")


def analyze_files(urlpath, network: Network, top: int = 1, errors: str = "raise", blocksize="auto") -> Collection:
    """Ranks the hypothesis states for every line of text files, read by the workers.

    ``urlpath`` is a path, a pattern such as "fields-*.txt", or a list of them (as
    ``dask.bytes.read_bytes`` takes them, uncompressed); each file is read in blocks of about
    ``blocksize`` bytes (None: whole; "auto": eight blocks a worker's thread of the active
    distributed client, or a core's without one, each of 16 to 256 MiB), cut at line breaks,
    each by the task that analyses it. Every line, without its line break ("\\n" or "\\r\\n"), is
    one test-result string; empty lines are passed over. Returns a lazy
    ``dask.dataframe.DataFrame`` with the columns of :func:`analyze` for a Series, one
    partition a block, each indexed by the places of its strings in the block (0, 1, ...).
    ``errors`` is as for :func:`analyze`.

    This is the road for large collections: a block goes to the library as one buffer and
    its rankings come back as columns, so no string and no ranking becomes a Python object
    of its own (a bag of rankings makes a list and a tuple a ranking, and sending them
    between processes costs far more than the analyses).
    """
    _check_top(top)
    if top is None:
        raise ValueError("analyze_files needs a top: the number of (state, confidence) columns")
    if errors not in ("raise", "skip"):
        raise ValueError(f'errors must be "raise" or "skip", not {errors!r}')
    if _dataframe is None:
        raise ImportError("tarnwick.dask.analyze_files needs dask.dataframe (Debian: python3-pandas)")
    import pandas

    from fsspec.core import get_fs_token_paths

    text, digest = shipped(network)
    files, _, paths = get_fs_token_paths(urlpath, mode="rb")
    sizes = [files.info(path)["size"] for path in paths]
    # Some blocks a worker, so that a slow one holds up little, each with some hundreds of
    # thousands of strings, so that Dask's cost per task stays a few per cent of its work.
    blocksize = _block_size(blocksize, sizes, 8, 16 << 20, 256 << 20)
    parts = []
    for path, size in zip(paths, sizes):
        step = blocksize or max(size, 1)
        # Each block is read by the task that analyses it: a block read by a task of its
        # own could be analysed on another worker, and would travel there first.
        parts += [dask.delayed(analyze_block)(files, path, offset, step, text, digest, top, errors) for offset in range(0, max(size, 1), step)]
    meta = frame_meta(None, top).set_index(pandas.RangeIndex(0))
    if not parts:
        return _dataframe.from_pandas(meta, npartitions=1)
    return _dataframe.from_delayed(parts, meta=meta, verify_meta=False)


def evaluate(collection: Collection, network: Network, keep_cases: bool = False) -> EvaluationReport:
    """Evaluates expected answers against the rankings, across the collection's partitions.

    ``collection`` is a ``dask.bag.Bag`` of (expected letters, test-result string) pairs, or
    a ``dask.dataframe.DataFrame`` with the columns ``expected`` and ``results``. Each case
    is judged as the library's test-file evaluation judges a tests line (correct when the
    expected letters contain the top-ranked state). Computes at once (on the active
    distributed client, if any) and returns one ``tarnwick.EvaluationReport`` for all
    partitions; its ``cases`` are kept only with ``keep_cases=True``, since a cluster's
    collection may hold more of them than the client's memory. A refused string raises
    ``TarnwickError``.
    """
    text, digest = shipped(network)
    if isinstance(collection, dask.bag.Bag) or (_dataframe is not None and isinstance(collection, _dataframe.DataFrame)):
        # Each partition's report is made by the task that makes the partition (read_csv's,
        # say), not by a task of its own after it: half the tasks, and no partition moved.
        if isinstance(collection, dask.bag.Bag):
            reports = collection.map_partitions(evaluate_bag_part, text, digest, keep_cases)
        else:
            reports = collection.map_partitions(evaluate_part, text, digest, keep_cases, meta=(None, object))
        return dask.delayed(combined_reports)(reports.to_delayed()).compute()
    raise TypeError(f"collection must be a dask.bag.Bag or dask.dataframe.DataFrame, not {type(collection).__name__}")


def profile(collection, kinds=None, values_only=False, delimiter=None, header=True, blocksize="auto", threads=1):
    """The kind and figures of each column of a ``dask.dataframe.DataFrame``, or of CSV files
    read in blocks by the workers, equal to ``tarnwick.kinds.profile`` in one process.

    ``collection`` is a DataFrame, or a path, a pattern such as "people-*.csv" or a list of
    them (as ``dask.bytes.read_bytes`` takes them): the files are one table whose first
    record of each file is its header (``header=False``: none), and each is cut into blocks
    of about ``blocksize`` bytes (None: whole; "auto": one block a worker's thread of the
    active distributed client, or a core's without one, each of 32 MiB to 1 GiB) at the
    beginnings of records (line breaks outside quotes, the quotes counted by the workers
    first). A worker reads its block, hands it to the library's CSV reader behind the file's
    header, on ``threads`` threads (None: as many as its cores), and keeps each column's
    state; a compressed file, or one in UTF-16 or UTF-32, is read whole by one worker. ``delimiter`` (None: sniffed on the
    first file's start, as one reading of it sniffs it) applies to every block.

    A DataFrame's columns are matched by label in each partition (a partition lacking a
    column counts as many empty values as it has rows; one holding a column the collection
    does not have gives it to none) and fed to accumulators.

    The parts' states are merged on the workers in a tree in the table's order, neighbours
    with neighbours, wherever merging loses nothing; where it would (past what a column
    keeps) the states stay apart and the client loads them into the column one by one, in
    the table's order, as one process meets their rows. The figures equal those of one
    process to the last bit, for every number of workers and blocks, when no block or
    partition holds more distinct values of a column than a column keeps (65,536, within its
    memory), and for a column whose values do not come again beyond that (an id); otherwise
    they are estimates of the same rule. ``kinds`` is the model folder (None: the shipped model), which each worker
    opens by its path; ``values_only`` as for ``tarnwick.kinds.profile``. Computes at once
    (on the active distributed client, if any) and returns what ``tarnwick.kinds.profile``
    returns.
    """
    import tarnwick.kinds

    if isinstance(collection, (str, bytes, os.PathLike, list, tuple)):
        return _profile_files(collection, kinds, values_only, delimiter, header, blocksize, threads)
    if _dataframe is None or not isinstance(collection, _dataframe.DataFrame):
        raise TypeError(f"collection must be a dask.dataframe.DataFrame or CSV files, not {type(collection).__name__}")
    if delimiter is not None or header is not True:
        raise ValueError("delimiter and header apply to CSV files, not to a DataFrame")
    labels = list(collection.columns)
    # A float or datetime column is spelt as integers or dates when the whole column may be,
    # as in one process: that is asked of every partition first.
    typed = [index for index, dtype in enumerate(collection.dtypes) if dtype.kind in "fM"]
    respell = {}
    if typed:
        parts = dask.compute(*[dask.delayed(tarnwick.kinds.respelt_columns)(part, labels, typed) for part in collection.to_delayed()])
        respell = {index: all(part[place] for part in parts) for place, index in enumerate(typed)}
    stretches = [
        dask.delayed(frame_stretch)(part, labels, kinds, values_only, respell) for part in collection.to_delayed()
    ]
    (stretch,) = dask.compute(_merged_tree(stretches, kinds))
    return table_profile(stretch, labels, kinds)


def _merged_tree(stretches, kinds):
    """The stretches merged pairwise, neighbours with neighbours, level by level."""
    while len(stretches) > 1:
        paired = [dask.delayed(merged_stretches)(stretches[at], stretches[at + 1], kinds) for at in range(0, len(stretches) - 1, 2)]
        stretches = paired + stretches[len(paired) * 2 :]
    return stretches[0]


def _profile_files(urlpath, kinds, values_only, delimiter, header, blocksize, threads):
    import tarnwick.kinds

    from fsspec.core import get_fs_token_paths

    if threads is not None and (not isinstance(threads, int) or isinstance(threads, bool) or threads < 1):
        raise ValueError(f"threads must be a positive int or None, not {threads!r}")
    files, _, paths = get_fs_token_paths(urlpath, mode="rb")
    if not paths:
        raise FileNotFoundError(f"no file matches {urlpath!r}")
    sizes = [files.info(path)["size"] for path in paths]
    # A block a worker's thread: each block classifies anew the values a column kept past
    # what it keeps, a cost that more blocks only repeat.
    blocksize = _block_size(blocksize, sizes, 1, 32 << 20, 1 << 30)
    if delimiter is None:
        delimiter = sniffed_delimiter(files, paths[0], kinds)
    options = {"delimiter": delimiter, "header": bool(header), "values_only": values_only, "threads": threads}
    blocks = []
    for path, size in zip(paths, sizes):
        with files.open(path, "rb") as file:
            whole = read_whole(file.read(8))
        step = max(size, 1) if blocksize is None or whole else blocksize
        blocks += [(path, (offset, min(offset + step, size)), size) for offset in range(0, max(size, 1), step)]
    # The quotes of each block, counted by the workers in the same graph: a block is read as
    # soon as the counts of the blocks before it in its file are in. A file of one block
    # needs none.
    alone = Counter(path for path, _, _ in blocks)
    stretches, counts, last = [], [], None
    for path, (start, stop), size in blocks:
        counts = [] if path != last else counts
        count = dask.delayed(quote_parity)(files, path, start, stop - start) if alone[path] > 1 else 0
        parities = dask.delayed(block_parities)(counts, count) if alone[path] > 1 else (0, 0)
        stretches.append(dask.delayed(block_stretch)(files, path, (start, stop), parities, size, options, kinds))
        counts, last = counts + [count], path
    (stretch,) = dask.compute(_merged_tree(stretches, kinds))
    return table_profile(stretch, stretch["headers"], kinds)


def _block_size(blocksize, sizes, per_slot, smallest, largest):
    """The block size in bytes (None: whole files). "auto" sizes the blocks to the cluster:
    per_slot blocks a task the workers run at once (more, as many a task, where they would
    pass largest), of at least smallest bytes where the files are small."""
    from dask.utils import parse_bytes

    if blocksize is None:
        return None
    if blocksize == "auto":
        total, slots = sum(sizes), _task_slots()
        per = max(per_slot, math.ceil(total / (slots * largest)))
        # Fewer blocks a thread where they would be smaller than smallest, but as many for
        # every thread, so that the last round of blocks keeps every worker busy.
        per = min(per, max(1, total // (slots * smallest)))
        blocks = slots * per if total >= slots * smallest else max(1, total // smallest)
        return max(1, math.ceil(total / blocks))
    blocksize = parse_bytes(blocksize) if isinstance(blocksize, str) else int(blocksize)
    if blocksize < 1:
        raise ValueError(f'blocksize must be positive, "auto" or None, not {blocksize!r}')
    return blocksize


def _task_slots():
    """How many tasks the active distributed client's workers run at once; without a client
    (Dask's own schedulers), this machine's cores."""
    try:
        from distributed import default_client

        client = default_client()
    except (ImportError, ValueError):
        return os.cpu_count() or 1
    workers = client.scheduler_info().get("workers", {})
    return max(1, sum(worker.get("nthreads", 1) for worker in workers.values()))
