"""Categorise short text fields with a naive Bayes network.

A thin ctypes layer over the Tarnwick shared library::

    import tarnwick

    with tarnwick.Engine() as engine:
        engine.load_file("build/default/examples/kinds.trained")
        ranking = engine.analyze("lbnnnl")  # [(letter, confidence), ...], best first

The library is looked for at the path in the ``TARNWICK_LIBRARY`` environment setting, then
in the library folder of the prefix that ``cmake --install`` put this package into, then
next to this package, then on the system's library path.
"""

from typing import List

from tarnwick._engine import Engine
from tarnwick._native import TarnwickError
from tarnwick._report import Case, EvaluationReport, StateFigures

__version__: str = "1.0.0"
"""The version of the Tarnwick project this package belongs to."""

__all__: List[str] = ["Case", "Engine", "EvaluationReport", "StateFigures", "TarnwickError"]
