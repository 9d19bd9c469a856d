#!/usr/bin/python3
"""Judges `tarnwick columns` against columns of real tables labelled by hand.

The labels (labels.tsv beside this script) name, per line, a source, a column of it, the kind
a careful reader gives that column ("-" for no kind), the half the table lies in (tune,
held-out or reserved) and a note. A source is either the absolute path of a CSV file
(gzip-compressed or not) or JSON file of records that a Debian package installs, or the name
of one of the converters of converters.py, each of which reads files that packages install
and writes one CSV table. None of these tables comes from the packages whose lists the kinds
model learns from.

Each source is turned into CSV in a temporary folder, the tool profiles it
(`tarnwick columns --format json FILE`), and every labelled column is set beside the tool's
answer. The figures, for each half apart and for tune and held-out together: accuracy, the
share of no-kind columns the tool answered with no kind, the column-level macro-F1 over every
class that occurs in the labels or in the answers, no kind counted as a class of its own (the
macro-F1 over the named kinds alone is printed beside it), and the calibration of the column's
confidence read as the chance that its answer is right: a reliability table of ten confidence
bins, the expected calibration error, the wrong answers at confidence 0.9 or more and the
AUROC of the confidence separating right answers from wrong ones, once for the non-numeric
columns answered with a kind and once for every answered column, no kind included.

The floors (--min-macro-f1, --min-abstain, and --max-ece, --max-wrong-at-09, --min-auroc on
the non-numeric columns answered with a kind) apply to tune and held-out together, or to the
half that --half names; the script exits 1 when a figure misses its floor or when the tool
fails on a table, and 77, naming the file, when a source's file is missing.

    evaluate.py --tool build/default/tools/tarnwick [--half tune|held-out|reserved]
                [--min-macro-f1 X] [--min-abstain Y] [--max-ece E] [--max-wrong-at-09 W]
                [--min-auroc A]
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
from collections import Counter, defaultdict

from converters import package_of, source_files, write_csv

HERE = os.path.dirname(os.path.abspath(__file__))
NO_KIND = "-"
# Each table's columns lie in one half: "tune" may be looked at while the model is changed,
# "held-out" only to report figures, "reserved" holds the tables read from the machine's own
# metadata or from packages kept for judging, reported apart and in neither half's figures.
HALVES = ("tune", "held-out", "reserved")
SKIPPED = 77



# ---------------------------------------------------------------------------------------------
# Labels, answers, figures.


def read_labels(path):
    labels = []
    with open(path, encoding="utf-8") as stream:
        for number, line in enumerate(stream, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) < 4 or fields[3] not in HALVES:
                raise SystemExit(f"evaluate: {path}:{number}: want source, column, kind, half "
                                 f"({', '.join(HALVES)}), note")
            labels.append({"source": fields[0], "column": fields[1], "kind": fields[2],
                           "half": fields[3], "note": fields[4] if len(fields) > 4 else ""})
    return labels


def profile(tool, csv_path, extra):
    """The tool's answer per column header, or the reason it gave none."""
    command = [tool, "columns", "--format", "json"] + extra + [csv_path]
    try:
        done = subprocess.run(command, capture_output=True, text=True, timeout=600)
    except (OSError, subprocess.TimeoutExpired) as error:
        return None, f"{command[0]}: {error}"
    if done.returncode != 0:
        return None, f"exit {done.returncode}: {done.stderr.strip()[:300]}"
    answers = {}
    try:
        for line in done.stdout.splitlines():
            if line.strip():
                column = json.loads(line)
                answers.setdefault(column["column"], column)
    except (ValueError, KeyError, TypeError) as error:
        return None, f"unreadable output: {error}"
    return answers, ""


def scores(pairs):
    """Per class (support, answered, precision, recall, F1) over (expected, answer) pairs."""
    classes = sorted({e for e, _ in pairs} | {a for _, a in pairs})
    table = {}
    for name in classes:
        hits = sum(1 for e, a in pairs if e == name and a == name)
        support = sum(1 for e, _ in pairs if e == name)
        answered = sum(1 for _, a in pairs if a == name)
        precision = hits / answered if answered else 0.0
        recall = hits / support if support else 0.0
        f1 = 2 * precision * recall / (precision + recall) if precision + recall else 0.0
        table[name] = (support, answered, precision, recall, f1)
    return table


def mean(values):
    values = list(values)
    return sum(values) / len(values) if values else 0.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tool", default=os.environ.get("TARNWICK_TOOL"),
                        help="the tarnwick program (default: $TARNWICK_TOOL)")
    parser.add_argument("--labels", default=os.path.join(HERE, "labels.tsv"))
    parser.add_argument("--kinds", help="passed to the tool as --kinds FOLDER")
    parser.add_argument("--sample", help="passed to the tool as --sample N")
    parser.add_argument("--half", choices=HALVES,
                        help="judge this half alone (default: every half, each apart; the floors "
                             "then apply to tune and held-out together)")
    parser.add_argument("--min-macro-f1", type=float, default=None)
    parser.add_argument("--min-abstain", type=float, default=None)
    parser.add_argument("--max-ece", type=float, default=None,
                        help="the highest expected calibration error of the non-numeric columns "
                             "answered with a kind")
    parser.add_argument("--max-wrong-at-09", type=float, default=None,
                        help="the highest share of wrong answers among the non-numeric columns "
                             "answered with a kind at confidence 0.9 or more")
    parser.add_argument("--min-auroc", type=float, default=None,
                        help="the lowest AUROC of the confidence of the non-numeric columns "
                             "answered with a kind, right against wrong")
    parser.add_argument("--keep", help="write the converted CSV files into this folder")
    parser.add_argument("--dump", help="write every judged column (half, source, column, label, "
                                       "answer, confidence, closest kind and its probability) "
                                       "into this TSV file, as the calibration is fitted from")
    parser.add_argument("--summary", action="store_true",
                        help="print the label table's size per kind, package and half, run "
                             "nothing")
    options = parser.parse_args()

    labels = read_labels(options.labels)
    if options.half:
        labels = [label for label in labels if label["half"] == options.half]
    if options.summary:
        print_summary(labels)
        return 0
    if not options.tool:
        parser.error("no tool: give --tool or set TARNWICK_TOOL")

    missing = sorted({f for label in labels for f in source_files(label["source"])
                      if not os.path.exists(f)})
    if missing:
        for path in missing:
            print(f"SKIP: missing source file {path} (Debian package {package_of(path)})")
        return SKIPPED

    extra = []
    if options.kinds:
        extra += ["--kinds", options.kinds]
    if options.sample:
        extra += ["--sample", options.sample]

    by_source = defaultdict(list)
    for label in labels:
        by_source[label["source"]].append(label)

    rows, failures = [], []
    with tempfile.TemporaryDirectory(prefix="tarnwick-eval-") as scratch:
        folder = options.keep or scratch
        os.makedirs(folder, exist_ok=True)
        for number, (source, group) in enumerate(by_source.items()):
            csv_path = write_csv(source, folder, number)
            answers, failure = profile(options.tool, csv_path, extra)
            if failure:
                print(f"FAILED on {source}: {failure}")
                failures.append(source)
            for label in group:
                column = (answers or {}).get(label["column"])
                if answers is None:
                    answer = "(failed)"
                elif column is None:
                    answer = "(no such column)"
                else:
                    answer = column.get("kind") or NO_KIND
                rows.append((label, answer, column or {}))

    if options.dump:
        with open(options.dump, "w", encoding="utf-8") as dump:
            for label, answer, column in rows:
                fields = [label["half"], label["source"], label["column"], label["kind"], answer,
                          column.get("confidence", ""), column.get("closest") or NO_KIND,
                          column.get("closest_probability", "")]
                dump.write("\t".join(str(f) for f in fields) + "\n")
    print_columns(rows)
    # A real table the tool cannot profile is a fault whatever the figures say.
    failed = [f"the tool failed on {source}" for source in failures]
    halves = [options.half] if options.half else [h for h in HALVES
                                                    if any(l["half"] == h for l, _, _ in rows)]
    for half in halves:
        print_figures(f"half {half}", [row for row in rows if row[0]["half"] == half])
    if options.half:
        judged = rows
    else:
        judged = [row for row in rows if row[0]["half"] != "reserved"]
        print_figures("tune and held-out together (the floors apply here)", judged)
    failed += missed_floors(figures(judged), options)
    for reason in failed:
        print(f"FAIL: {reason}")
    return 1 if failed else 0


def print_columns(rows):
    print(f"{'':2} {'half':8} {'source':40} {'column':22} {'expected':17} {'answer':17} "
          f"share  conf")
    for label, answer, column in rows:
        mark = "ok" if answer == label["kind"] else "XX"
        share = column.get("share")
        confidence = column.get("confidence")
        print(f"{mark:2} {label['half']:8} {shorten(label['source'], 40):40} "
              f"{shorten(label['column'], 22):22} {label['kind']:17} {answer:17} "
              f"{number(share):>5} {number(confidence):>5}")


def shorten(text, width):
    return text if len(text) <= width else "…" + text[-(width - 1):]


def number(value):
    return f"{value:.2f}" if isinstance(value, (int, float)) else "-"


# ---------------------------------------------------------------------------------------------
# Calibration: the column's confidence read as the probability that its answer (a kind or no
# kind) is right.

NUMERIC = ("integer", "decimal")
BINS = 10


def calibration(points):
    """Figures of (confidence, right) points: the reliability table, the expected calibration
    error, the wrong answers at confidence 0.9 or more, and the AUROC of the confidence
    separating right answers from wrong ones (None where one of the two is missing)."""
    bins = [[] for _ in range(BINS)]
    for confidence, right in points:
        bins[min(int(confidence * BINS), BINS - 1)].append((confidence, right))
    table = [(len(b), mean(c for c, _ in b), mean(1.0 if r else 0.0 for _, r in b)) for b in bins]
    ece = sum(n * abs(share - conf) for n, conf, share in table) / len(points) if points else 0.0
    high = [right for confidence, right in points if confidence >= 0.9]
    wrong_high = sum(1 for right in high if not right)
    return {"points": len(points), "table": table, "ece": ece, "high": len(high),
            "wrong_high": wrong_high, "wrong_high_share": wrong_high / len(high) if high else 0.0,
            "auroc": auroc(points)}


def auroc(points):
    """The chance that a right answer's confidence is above a wrong one's, ties counted half:
    ranks of the confidences, averaged over ties (the Mann-Whitney statistic)."""
    right = sum(1 for _, r in points if r)
    wrong = len(points) - right
    if not right or not wrong:
        return None
    ordered = sorted(points, key=lambda point: point[0])
    rank_sum, at = 0.0, 0
    while at < len(ordered):
        end = at
        while end < len(ordered) and ordered[end][0] == ordered[at][0]:
            end += 1
        average_rank = (at + 1 + end) / 2
        rank_sum += average_rank * sum(1 for _, r in ordered[at:end] if r)
        at = end
    return (rank_sum - right * (right + 1) / 2) / (right * wrong)


def confidence_points(rows, keep):
    """(confidence, right) of the answered rows that `keep` accepts; rows without a numeric
    confidence are counted apart."""
    points, without = [], 0
    for label, answer, column in rows:
        if answer.startswith("(") or not keep(answer):
            continue
        confidence = column.get("confidence")
        if isinstance(confidence, (int, float)) and not isinstance(confidence, bool):
            points.append((float(confidence), answer == label["kind"]))
        else:
            without += 1
    return points, without


def figures(rows):
    pairs = [(label["kind"], answer) for label, answer, _ in rows]
    table = scores(pairs)
    no_kind = [a for e, a in pairs if e == NO_KIND]
    kinds, kinds_without = confidence_points(
        rows, lambda answer: answer != NO_KIND and answer not in NUMERIC)
    every, every_without = confidence_points(rows, lambda answer: True)
    return {
        "pairs": pairs, "table": table,
        "macro": mean(f1 for *_, f1 in table.values()),
        "macro_kinds": mean(f1 for name, (*_, f1) in table.items() if name != NO_KIND),
        "no_kind": len(no_kind),
        "abstain": sum(1 for a in no_kind if a == NO_KIND) / len(no_kind) if no_kind else 1.0,
        "accuracy": sum(1 for e, a in pairs if e == a) / len(pairs) if pairs else 0.0,
        "kinds": calibration(kinds), "kinds_without": kinds_without,
        "every": calibration(every), "every_without": every_without,
    }


def print_figures(title, rows):
    result = figures(rows)
    print()
    print(f"== {title}: {len(rows)} columns ({result['no_kind']} of no kind)")
    print(f"{'class':17} {'labelled':>8} {'answered':>8} {'precision':>9} {'recall':>6} "
          f"{'F1':>5}")
    for name, (support, answered, precision, recall, f1) in result["table"].items():
        print(f"{name:17} {support:8} {answered:8} {precision:9.2f} {recall:6.2f} {f1:5.2f}")
    print(f"macro-F1 (no kind counted as a class of its own): {result['macro']:.3f}")
    print(f"macro-F1 over the named kinds alone: {result['macro_kinds']:.3f}")
    print(f"no-kind columns answered with no kind: {result['abstain']:.3f}")
    print(f"accuracy: {result['accuracy']:.3f}")
    print_calibration("non-numeric columns answered with a kind", result["kinds"],
                      result["kinds_without"])
    print_calibration("every answered column, no kind included", result["every"],
                      result["every_without"])
    return result


def print_calibration(title, figure, without):
    print(f"-- calibration, {title}: {figure['points']} columns"
          + (f" ({without} more without a confidence)" if without else ""))
    print(f"   {'confidence':>10} {'columns':>7} {'mean conf':>9} {'right':>6}")
    for index, (count, confidence, share) in enumerate(figure["table"]):
        low, high = index / BINS, (index + 1) / BINS
        cells = f"{confidence:9.3f} {share:6.3f}" if count else f"{'-':>9} {'-':>6}"
        print(f"   {low:4.1f}-{high:<5.1f} {count:7} {cells}")
    auc = figure["auroc"]
    print(f"   expected calibration error: {figure['ece']:.3f}")
    print(f"   wrong at confidence >= 0.9: {figure['wrong_high']} of {figure['high']} "
          f"({figure['wrong_high_share']:.3f})")
    print(f"   AUROC right against wrong: {'-' if auc is None else f'{auc:.3f}'}")


def missed_floors(result, options):
    failed = []
    if options.min_macro_f1 is not None and result["macro"] < options.min_macro_f1:
        failed.append(f"macro-F1 {result['macro']:.3f} below {options.min_macro_f1}")
    if options.min_abstain is not None and result["abstain"] < options.min_abstain:
        failed.append(f"no-kind share {result['abstain']:.3f} below {options.min_abstain}")
    kinds = result["kinds"]
    if options.max_ece is not None and kinds["ece"] > options.max_ece:
        failed.append(f"expected calibration error {kinds['ece']:.3f} above {options.max_ece}")
    if (options.max_wrong_at_09 is not None
            and kinds["wrong_high_share"] > options.max_wrong_at_09):
        failed.append(f"share wrong at confidence >= 0.9 {kinds['wrong_high_share']:.3f} above "
                      f"{options.max_wrong_at_09}")
    # With no wrong (or no right) answer there is nothing to separate and the floor holds.
    if (options.min_auroc is not None and kinds["auroc"] is not None
            and kinds["auroc"] < options.min_auroc):
        failed.append(f"AUROC {kinds['auroc']:.3f} below {options.min_auroc}")
    return failed


def print_summary(labels):
    present = [h for h in HALVES if any(label["half"] == h for label in labels)]

    def table(title, key):
        counts = defaultdict(Counter)
        for label in labels:
            counts[key(label)][label["half"]] += 1
        print(f"{title:40} " + " ".join(f"{h:>8}" for h in present) + f" {'all':>6}")
        for name, count in sorted(counts.items(), key=lambda item: (-sum(item[1].values()),
                                                                    item[0])):
            print(f"{name:40} " + " ".join(f"{count[h]:8}" for h in present)
                  + f" {sum(count.values()):6}")
        total = Counter(label["half"] for label in labels)
        print(f"{'all':40} " + " ".join(f"{total[h]:8}" for h in present) + f" {len(labels):6}")

    table("kind", lambda label: label["kind"])
    print()
    table("package", lambda label: package_of(source_files(label["source"])[0]))
    tables = {h: len({l["source"] for l in labels if l["half"] == h}) for h in present}
    print()
    print("tables: " + ", ".join(f"{tables[h]} {h}" for h in present))


if __name__ == "__main__":
    sys.exit(main())
