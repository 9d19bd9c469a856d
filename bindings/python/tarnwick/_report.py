"""The evaluation reader: the cases and the accuracy of a result file's text, their
confusion matrix and per-state figures."""

from typing import Dict, Iterable, List, NamedTuple, Optional, Tuple

_TESTS = b";TESTS\t"
# A result file ends with the accuracy on a line that starts with this.
_ACCURACY = b";Accuracy: "
_VERDICTS = ((b";OK\t", True), (b";ERROR\t", False))


class Case(NamedTuple):
    """One evaluated tests line."""

    #: The letters of every state that counts as a correct answer.
    expected: str
    #: The test-result string, without the dots.
    results: str
    #: (state, confidence) pairs in ranking order; a result file gives the confidences
    #: with four significant digits.
    ranking: List[Tuple[str, float]]
    #: The verdict: whether the expected letters contain the top-ranked state.
    correct: bool

    @property
    def top(self) -> str:
        """The top-ranked state."""
        return self.ranking[0][0] if self.ranking else ""


class StateFigures(NamedTuple):
    """Precision, recall, F1 score and support of one state, or an average of them."""

    precision: float
    recall: float
    f1: float
    support: int


def _ratio(part, whole):
    # An undefined share counts as 0.0, as scikit-learn's figures do by default.
    return part / whole if whole else 0.0


class EvaluationReport:
    """The figures of an evaluation, with the states as labels.

    The confusion matrix counts the cases by expected state (rows) and top-ranked state
    (columns). A case may name several expected letters: a correct case is counted in the
    row of the state it chose, a wrong one in the row of its first expected letter, so the
    diagonal holds exactly the correct verdicts; every expected letter is a label.

    ``accuracy`` is the share of correct verdicts (0.75 for three of four; None without
    cases); per-state figures are in ``figures``, averaged in ``macro_avg`` (plain mean over
    the labels) and ``weighted_avg`` (weighted by support). An undefined precision or
    recall (nothing predicted or expected) counts as 0.0. ``cases`` lists every case, or is
    None for a report combined without them.
    """

    def __init__(self, cases: Iterable[Case] = (), keep_cases: bool = True):
        self._counts: Dict[Tuple[str, str], int] = {}
        self._labels = set()
        self.total = 0
        self.correct = 0
        self.cases: Optional[List[Case]] = [] if keep_cases else None
        for case in cases:
            self.add(case)

    def add(self, case: Case, times: int = 1) -> None:
        """Counts one more case (or ``times`` cases like it)."""
        top = case.top
        row = top if case.correct or not case.expected else case.expected[0]
        self._labels.update(case.expected)
        self._labels.update((row, top))
        self._counts[row, top] = self._counts.get((row, top), 0) + times
        self.total += times
        self.correct += case.correct * times
        if self.cases is not None:
            self.cases.extend([case] * times)

    @classmethod
    def combine(cls, reports: Iterable["EvaluationReport"]) -> "EvaluationReport":
        """One report of the cases of several (the cases are kept when all kept them)."""
        reports = list(reports)
        combined = cls(keep_cases=all(report.cases is not None for report in reports))
        for report in reports:
            for key, count in report._counts.items():
                combined._counts[key] = combined._counts.get(key, 0) + count
            combined._labels |= report._labels
            combined.total += report.total
            combined.correct += report.correct
            if combined.cases is not None:
                combined.cases.extend(report.cases)
        return combined

    def __eq__(self, other) -> bool:
        if not isinstance(other, EvaluationReport):
            return NotImplemented
        return (self._counts, self._labels, self.total, self.correct, self.cases) == (
            other._counts,
            other._labels,
            other.total,
            other.correct,
            other.cases,
        )

    @property
    def labels(self) -> Tuple[str, ...]:
        """The states of the matrix's rows and columns, sorted."""
        return tuple(sorted(self._labels))

    @property
    def accuracy(self) -> Optional[float]:
        """The share of correct verdicts, or None when there were no cases."""
        return self.correct / self.total if self.total else None

    @property
    def confusion_matrix(self) -> List[List[int]]:
        """Counts by expected state (rows) and top-ranked state (columns), in the order
        of ``labels``."""
        labels = self.labels
        return [[self._counts.get((row, column), 0) for column in labels] for row in labels]

    @property
    def figures(self) -> Dict[str, StateFigures]:
        """Precision, recall, F1 and support of every label."""
        matrix = self.confusion_matrix
        figures = {}
        for index, label in enumerate(self.labels):
            right = matrix[index][index]
            support = sum(matrix[index])
            precision = _ratio(right, sum(row[index] for row in matrix))
            recall = _ratio(right, support)
            f1 = _ratio(2 * precision * recall, precision + recall)
            figures[label] = StateFigures(precision, recall, f1, support)
        return figures

    @property
    def macro_avg(self) -> StateFigures:
        """The unweighted mean of the per-state figures."""
        return self._average(lambda figures: 1)

    @property
    def weighted_avg(self) -> StateFigures:
        """The mean of the per-state figures weighted by their support."""
        return self._average(lambda figures: figures.support)

    def _average(self, weight):
        figures = list(self.figures.values())
        weights = [weight(item) for item in figures]
        whole = sum(weights)
        return StateFigures(
            *(_ratio(sum(w * getattr(item, name) for w, item in zip(weights, figures)), whole) for name in StateFigures._fields[:3]),
            support=self.total,
        )

    def __repr__(self) -> str:
        accuracy = "no cases" if self.accuracy is None else f"accuracy {self.accuracy:.4f}"
        return f"<tarnwick.EvaluationReport: {self.total} cases, {accuracy}, states {', '.join(self.labels)}>"

    def __str__(self) -> str:
        """The figures as a table like scikit-learn's classification_report, then the
        confusion matrix."""
        if not self.total:
            return "No test cases.\n"
        labels = self.labels
        width = max(len(name) for name in labels + ("weighted avg",))
        lines = ["{:>{w}s} ".format("", w=width) + "".join(f" {name:>9}" for name in ("precision", "recall", "f1-score", "support")), ""]
        row = "{:>{w}s} " + " {:>9.2f}" * 3 + " {:>9}"
        for label, item in self.figures.items():
            lines.append(row.format(label, *item, w=width))
        lines.append("")
        lines.append("{:>{w}s} ".format("accuracy", w=width) + f" {'':>9} {'':>9} {self.accuracy:>9.2f} {self.total:>9}")
        lines.append(row.format("macro avg", *self.macro_avg, w=width))
        lines.append(row.format("weighted avg", *self.weighted_avg, w=width))
        lines += ["", "Confusion matrix (rows: expected, columns: top-ranked):"]
        cell = max(len(str(self.total)), max(len(name) for name in labels))
        lines.append(" " * cell + "".join(f" {name:>{cell}}" for name in labels))
        for label, counts in zip(labels, self.confusion_matrix):
            lines.append(f"{label:>{cell}}" + "".join(f" {count:>{cell}}" for count in counts))
        return "\n".join(lines) + "\n"


def _decoded(text):
    return text.decode("utf-8", "surrogateescape")


def _ranking(verdict_rest):
    ranking = []
    for item in verdict_rest.split(b"  "):
        name, colon, confidence = item.rpartition(b":")
        if colon:
            ranking.append((_decoded(name), float(confidence)))
    return ranking


def parse_result_file(content: bytes) -> List[Case]:
    """The cases of a result file: every tests line with the verdict line after it.

    Verdict lines that a result file copied from its test file (a result file evaluated
    again) do not follow a tests line directly and are passed over.
    """
    cases = []
    lines = content.split(b"\n")
    for line, following in zip(lines, lines[1:]):
        if not line.startswith(_TESTS):
            continue
        fields = [field for field in line.split(b"\t") if field]
        for mark, correct in _VERDICTS:
            if len(fields) >= 3 and following.startswith(mark):
                results = fields[2].replace(b".", b"")
                cases.append(Case(_decoded(fields[1]), _decoded(results), _ranking(following[len(mark) :]), correct))
    return cases


def accuracy_of(content: bytes) -> Optional[float]:
    """The accuracy in percent that a result file states last, or None without one."""
    lines = [line for line in content.splitlines() if line.startswith(_ACCURACY)]
    figure = lines[-1][len(_ACCURACY) :].split()[0] if lines else b""
    try:
        return float(figure)
    except ValueError:
        return None
