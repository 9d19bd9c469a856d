"""Categorise short text fields with a naive Bayes network.

A thin ctypes layer over the Tarnwick shared library::

    import tarnwick

    with tarnwick.Engine() as engine:
        engine.load_file("kinds.def")
        ranking = engine.analyze("yn-")  # [(letter, confidence), ...], best first

The library is looked for at the path in the ``TARNWICK_LIBRARY`` environment setting,
then next to this package, then on the system's library path.
"""

from tarnwick._engine import Engine
from tarnwick._native import TarnwickError
from tarnwick._report import Case, EvaluationReport, StateFigures

__all__ = ["Case", "Engine", "EvaluationReport", "StateFigures", "TarnwickError"]
