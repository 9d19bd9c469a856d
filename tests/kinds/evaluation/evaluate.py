#!/usr/bin/python3
"""Judges `tarnwick columns` against columns of real tables labelled by hand.

The labels (labels.tsv beside this script) name, per line, a source, a column of it, the kind
a careful reader gives that column ("-" for no kind) and a note. A source is either the
absolute path of a CSV file (gzip-compressed or not) or JSON file of records that a Debian
package installs, or the name of one of the converters below, each of which reads files that
packages install and writes one CSV table. None of these tables comes from the packages whose
lists the kinds model learns from.

Each source is turned into CSV in a temporary folder, the tool profiles it
(`tarnwick columns --format json FILE`), and every labelled column is set beside the tool's
answer. The figures: accuracy, the share of no-kind columns the tool answered with no kind,
and the column-level macro-F1 over every class that occurs in the labels or in the answers,
no kind counted as a class of its own (the macro-F1 over the named kinds alone is printed
beside it). With --min-macro-f1 and --min-abstain the script exits 1 when a figure falls
below its floor; it also exits 1 when the tool fails on a table, and 77, naming the file,
when a source's file is missing.

    evaluate.py --tool build/default/tools/tarnwick [--min-macro-f1 X] [--min-abstain Y]
"""

import argparse
import csv
import email.parser
import glob
import gzip
import json
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from collections import Counter, defaultdict

HERE = os.path.dirname(os.path.abspath(__file__))
NO_KIND = "-"
SKIPPED = 77

# Where each converter's files come from, so that a missing file names its package.
VEGA = "/usr/lib/python3/dist-packages/vega_datasets/_data/"
SHARE_UNICODE = "/usr/share/unicode/"
STOCKS = "/usr/share/matplotlib/mpl-data/sample_data/Stocks.csv"
ROOT_HINTS = "/usr/share/dns/root.hints"
ROOT_DS = "/usr/share/dns/root.ds"
NMAP_SERVICES = "/usr/share/nmap/nmap-services"
APNS = "/usr/share/mobile-broadband-provider-info/apns-conf.xml"
XKB_BASE = "/usr/share/X11/xkb/rules/base.xml"
MIME_XML = "/usr/share/mime/packages/freedesktop.org.xml"
VIM_COLORS = "/usr/share/vim/vim90/colors/lists/csscolors.vim"
PNP_IDS = "/usr/share/hwdata/pnp.ids"
USB_IDS = "/usr/share/hwdata/usb.ids"
XKB_CHANGELOG = "/usr/share/doc/xkb-data/changelog.Debian.gz"
GWEATHER = "/usr/share/libgweather-4/Locations.xml"
MIME_CHANGELOG = "/usr/share/doc/shared-mime-info/changelog.Debian.gz"
VIM_X11_COLORS = "/usr/share/vim/vim90/colors/lists/default.vim"
DEBIAN_MIRRORS = "/usr/share/python-apt/templates/Debian.mirrors"
PYTHON_PACKAGES = "/usr/lib/python3/dist-packages"
MD5SUMS = "/var/lib/dpkg/info/vim-runtime.md5sums"
LINNERUD = "/usr/lib/python3/dist-packages/sklearn/datasets/data/linnerud_exercise.csv"
BOSTON = "/usr/lib/python3/dist-packages/sklearn/datasets/data/boston_house_prices.csv"
SPECTOR = "/usr/lib/python3/dist-packages/statsmodels/datasets/spector/spector.csv"
MODECHOICE = "/usr/lib/python3/dist-packages/statsmodels/datasets/modechoice/modechoice.csv"

PACKAGES = [
    ("/usr/lib/python3/dist-packages/vega_datasets/", "python3-vega-datasets"),
    ("/usr/lib/python3/dist-packages/statsmodels/", "python3-statsmodels"),
    ("/usr/lib/python3/dist-packages/sklearn/", "python3-sklearn"),
    ("/usr/share/python3-plotly/", "python3-plotly"),
    ("/usr/share/matplotlib/", "python3-matplotlib"),
    ("/usr/share/distro-info/", "distro-info-data"),
    ("/usr/share/unicode/", "unicode-data"),
    ("/usr/share/dns/", "dns-root-data"),
    ("/usr/share/nmap/", "nmap-common"),
    ("/usr/share/mobile-broadband-provider-info/", "mobile-broadband-provider-info"),
    ("/usr/share/X11/xkb/", "xkb-data"),
    ("/usr/share/doc/xkb-data/", "xkb-data"),
    ("/usr/share/mime/", "shared-mime-info"),
    ("/usr/share/vim/", "vim-runtime"),
    ("/usr/share/hwdata/", "hwdata"),
    ("/usr/share/gdal/", "gdal-data"),
    (MD5SUMS, "vim-runtime"),
    ("/usr/share/libgweather-4/", "libgweather-4-common"),
    ("/usr/share/doc/shared-mime-info/", "shared-mime-info"),
    ("/usr/share/python-apt/", "python-apt-common"),
    (PYTHON_PACKAGES, "the installed Python packages' metadata"),
]


def package_of(path):
    for prefix, package in PACKAGES:
        if path.startswith(prefix):
            return package
    return "?"


# ---------------------------------------------------------------------------------------------
# Converters: each returns (header, rows) from the files it names in CONVERTERS.


def read_text(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt", encoding="utf-8", errors="replace", newline="") as stream:
        return stream.read()


def json_records(path):
    records = json.loads(read_text(path))
    header = []
    for record in records:
        header.extend(key for key in record if key not in header)
    return header, [["" if r.get(k) is None else str(r.get(k)) for k in header] for r in records]


def csv_without_comments(path):
    lines = [line for line in read_text(path).splitlines() if not line.startswith("#")]
    table = list(csv.reader(lines))
    return table[0], table[1:]


def delimited(path, delimiter, skip=0):
    table = list(csv.reader(read_text(path).splitlines()[skip:], delimiter=delimiter,
                            skipinitialspace=True))
    return [name.strip("'\"") for name in table[0]], table[1:]


def whitespace_table(path, header, comment):
    rows = []
    for line in read_text(path).splitlines():
        if line.strip() and not line.startswith(comment):
            rows.append(line.split())
    return header, rows


def root_hints(path):
    """One row per root server: its name, addresses and the time to live of its records."""
    servers = {}
    for line in read_text(path).splitlines():
        fields = line.split()
        if line.startswith(";") or len(fields) != 4 or fields[0] == ".":
            continue
        server = servers.setdefault(fields[0], {"server": fields[0], "ttl": fields[1]})
        server[fields[2]] = fields[3]
    header = ["server", "ttl", "A", "AAAA"]
    return header, [[s.get(k, "") for k in header] for s in servers.values()]


def nmap_services(path):
    rows = []
    for line in read_text(path).splitlines():
        if line.startswith("#") or not line.strip():
            continue
        fields = line.split("\t")
        comment = fields[3].lstrip("# ").strip() if len(fields) > 3 else ""
        rows.append(fields[:3] + [comment])
    return ["service", "port", "frequency", "comment"], rows


def apns(path):
    header = ["carrier", "mcc", "mnc", "apn", "type", "user", "mmsc", "mmsproxy", "mmsport"]
    root = ElementTree.parse(path).getroot()
    return header, [[apn.get(k, "") for k in header] for apn in root.iter("apn")]


def xkb_layouts(path):
    rows = []
    for layout in ElementTree.parse(path).getroot().iter("layout"):
        item = layout.find("configItem")
        countries = [c.text for c in item.iter("iso3166Id")]
        languages = [l.text for l in item.iter("iso639Id")]
        rows.append([item.findtext("name", ""), item.findtext("shortDescription", ""),
                     item.findtext("description", ""), countries[0] if countries else "",
                     languages[0] if languages else ""])
    return ["layout", "short", "description", "country", "language"], rows


def mime_types(path):
    namespace = "{http://www.freedesktop.org/standards/shared-mime-info}"
    rows = []
    for mime in ElementTree.parse(path).getroot().iter(namespace + "mime-type"):
        comment = next((c.text for c in mime.findall(namespace + "comment")
                        if not c.attrib), "")
        globs = [g.get("pattern") for g in mime.findall(namespace + "glob")]
        icon = mime.find(namespace + "generic-icon")
        rows.append([mime.get("type"), comment, globs[0] if globs else "",
                     icon.get("name") if icon is not None else ""])
    return ["type", "comment", "glob", "icon"], rows


def unicode_scripts(path):
    rows = []
    for line in read_text(path).splitlines():
        fields = [f.strip() for f in line.split(";")]
        if fields[0] == "sc" and len(fields) >= 3:
            rows.append([fields[1], fields[2]])
    return ["code", "script"], rows


def unicode_blocks(path):
    rows = []
    for line in read_text(path).splitlines():
        if line and not line.startswith("#"):
            span, name = (f.strip() for f in line.split(";"))
            rows.append([span, name])
    return ["range", "block"], rows


def unicode_data(path):
    rows = [line.split(";")[:3] for line in read_text(path).splitlines() if line]
    return ["code", "name", "category"], rows


def vim_colors(path):
    pairs = re.findall(r"'([a-z_0-9 ]+)': '(#[0-9A-Fa-f]{6})'", read_text(path))
    return ["name", "color"], [list(p) for p in pairs]


def id_list(path, pattern):
    rows = [list(m.groups()) for m in re.finditer(pattern, read_text(path), re.MULTILINE)]
    return ["id", "vendor"], rows


def debian_changelog(path):
    header = ["package", "version", "distribution", "urgency", "change", "maintainer", "email",
              "date"]
    rows, entry = [], None
    for line in read_text(path).splitlines():
        head = re.match(r"^(\S+) \(([^)]+)\) ([^;]+); urgency=(\w+)", line)
        trailer = re.match(r"^ -- (.+?) <([^>]+)>  (.+)$", line)
        if head:
            entry = list(head.groups()) + [""]
        elif entry and line.strip().startswith("*") and not entry[4]:
            entry[4] = line.strip().lstrip("* ").strip()
        elif entry and trailer:
            rows.append(entry + list(trailer.groups()))
            entry = None
    return header, rows


def gweather_countries(path):
    rows = []
    for country in ElementTree.parse(path).getroot().iter("country"):
        rows.append([country.findtext("_name", ""), country.findtext("iso-code", ""),
                     country.findtext("fips-code", ""), country.findtext("tz-hint", "")])
    return ["country", "iso", "fips", "tz"], rows


def gweather_places(path, tag):
    """One row per city or weather station: its name, coordinates, country and state."""
    rows = []
    for country in ElementTree.parse(path).getroot().iter("country"):
        states = {id(place): state.findtext("_name", "") for state in country.iter("state")
                  for place in state.iter(tag)}
        for place in country.iter(tag):
            rows.append([place.findtext("_name", "") or place.findtext("name", ""),
                         place.findtext("code", ""), place.findtext("coordinates", ""),
                         country.findtext("_name", ""), states.get(id(place), "")])
    return ["name", "code", "coordinates", "country", "state"], rows


def apt_mirrors(path):
    """One row per mirror: the country of the #LOC line before it and its address."""
    rows, country = [], ""
    for line in read_text(path).splitlines():
        if line.startswith("#LOC:"):
            country = line[len("#LOC:"):].strip()
        elif line.strip() and not line.startswith("#"):
            rows.append([country, line.strip()])
    return ["country", "mirror"], rows


def python_metadata(folder):
    """One row per installed Python distribution, from its PKG-INFO or METADATA headers."""
    header = ["Name", "Version", "Summary", "Home-page", "Author", "Author-email", "License"]
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.egg-info", "PKG-INFO")) +
                       glob.glob(os.path.join(folder, "*.dist-info", "METADATA"))):
        fields = email.parser.Parser().parsestr(read_text(path), headersonly=True)
        rows.append([" ".join(str(fields.get(k, "")).split()) for k in header])
    return header, rows


CONVERTERS = {
    "vega-anscombe": ([VEGA + "anscombe.json"], json_records),
    "vega-barley": ([VEGA + "barley.json"], json_records),
    "vega-burtin": ([VEGA + "burtin.json"], json_records),
    "vega-cars": ([VEGA + "cars.json"], json_records),
    "vega-crimea": ([VEGA + "crimea.json"], json_records),
    "vega-driving": ([VEGA + "driving.json"], json_records),
    "vega-ohlc": ([VEGA + "ohlc.json"], json_records),
    "vega-wheat": ([VEGA + "wheat.json"], json_records),
    "matplotlib-stocks": ([STOCKS], csv_without_comments),
    "sklearn-linnerud": ([LINNERUD], lambda p: delimited(p, " ")),
    "sklearn-boston": ([BOSTON], lambda p: delimited(p, ",", skip=1)),
    "statsmodels-spector": ([SPECTOR], lambda p: delimited(p, " ")),
    "statsmodels-modechoice": ([MODECHOICE], lambda p: delimited(p, ";")),
    "dns-root-hints": ([ROOT_HINTS], root_hints),
    "dns-root-hints-records": (
        [ROOT_HINTS], lambda p: whitespace_table(p, ["name", "ttl", "type", "data"], ";")),
    "dns-root-ds": ([ROOT_DS], lambda p: whitespace_table(
        p, ["owner", "class", "type", "key_tag", "algorithm", "digest_type", "digest"], ";")),
    "nmap-services": ([NMAP_SERVICES], nmap_services),
    "broadband-apns": ([APNS], apns),
    "xkb-layouts": ([XKB_BASE], xkb_layouts),
    "mime-types": ([MIME_XML], mime_types),
    "unicode-scripts": ([SHARE_UNICODE + "PropertyValueAliases.txt"], unicode_scripts),
    "unicode-blocks": ([SHARE_UNICODE + "Blocks.txt"], unicode_blocks),
    "unicode-data": ([SHARE_UNICODE + "UnicodeData.txt"], unicode_data),
    "vim-css-colors": ([VIM_COLORS], vim_colors),
    "pnp-ids": ([PNP_IDS], lambda p: id_list(p, r"^([A-Z@]{3})\t(.+)$")),
    "usb-vendors": ([USB_IDS], lambda p: id_list(p, r"^([0-9a-f]{4})  (.+)$")),
    "xkb-changelog": ([XKB_CHANGELOG], debian_changelog),
    "gweather-countries": ([GWEATHER], gweather_countries),
    "gweather-cities": ([GWEATHER], lambda p: gweather_places(p, "city")),
    "gweather-stations": ([GWEATHER], lambda p: gweather_places(p, "location")),
    "shared-mime-info-changelog": ([MIME_CHANGELOG], debian_changelog),
    "vim-x11-colors": ([VIM_X11_COLORS], vim_colors),
    "python-metadata": ([PYTHON_PACKAGES], python_metadata),
    "debian-mirrors": ([DEBIAN_MIRRORS], apt_mirrors),
    "vim-runtime-md5sums": ([MD5SUMS], lambda p: whitespace_table(p, ["md5", "path"], "#")),
}


def source_files(source):
    return CONVERTERS[source][0] if source in CONVERTERS else [source]


def write_csv(source, folder, number):
    """The CSV file the tool profiles for the source: the file itself where it is one."""
    if source in CONVERTERS:
        files, convert = CONVERTERS[source]
        header, rows = convert(files[0])
    elif source.endswith(".csv"):
        return source
    elif source.endswith(".json"):
        header, rows = json_records(source)
    elif source.endswith(".csv.gz"):
        header, rows = delimited(source, ",")
    else:
        raise SystemExit(f"evaluate: source of unknown form: {source}")
    path = os.path.join(folder, f"{number:02d}-{os.path.basename(source)}.csv")
    with open(path, "w", encoding="utf-8", newline="") as stream:
        writer = csv.writer(stream, lineterminator="\n")
        writer.writerow(header)
        writer.writerows(rows)
    return path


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
            if len(fields) < 3:
                raise SystemExit(f"evaluate: {path}:{number}: want source, column, kind, note")
            labels.append({"source": fields[0], "column": fields[1], "kind": fields[2],
                           "note": fields[3] if len(fields) > 3 else ""})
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
    parser.add_argument("--min-macro-f1", type=float, default=None)
    parser.add_argument("--min-abstain", type=float, default=None)
    parser.add_argument("--keep", help="write the converted CSV files into this folder")
    parser.add_argument("--summary", action="store_true",
                        help="print the label table's size per kind and source, run nothing")
    options = parser.parse_args()

    labels = read_labels(options.labels)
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

    pairs, rows, failures = [], [], []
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
                pairs.append((label["kind"], answer))
                rows.append((label, answer, column or {}))

    print_columns(rows)
    return print_figures(pairs, failures, options)


def print_columns(rows):
    print(f"{'':2} {'source':44} {'column':22} {'expected':17} {'answer':17} share  conf")
    for label, answer, column in rows:
        mark = "ok" if answer == label["kind"] else "XX"
        share = column.get("share")
        confidence = column.get("confidence")
        print(f"{mark:2} {shorten(label['source'], 44):44} {shorten(label['column'], 22):22} "
              f"{label['kind']:17} {answer:17} {number(share):>5} {number(confidence):>5}")


def shorten(text, width):
    return text if len(text) <= width else "…" + text[-(width - 1):]


def number(value):
    return f"{value:.2f}" if isinstance(value, (int, float)) else "-"


def print_figures(pairs, failures, options):
    table = scores(pairs)
    print()
    print(f"{'class':17} {'labelled':>8} {'answered':>8} {'precision':>9} {'recall':>6} "
          f"{'F1':>5}")
    for name, (support, answered, precision, recall, f1) in table.items():
        print(f"{name:17} {support:8} {answered:8} {precision:9.2f} {recall:6.2f} {f1:5.2f}")
    macro = mean(f1 for *_, f1 in table.values())
    macro_kinds = mean(f1 for name, (*_, f1) in table.items() if name != NO_KIND)
    no_kind = [a for e, a in pairs if e == NO_KIND]
    abstain = sum(1 for a in no_kind if a == NO_KIND) / len(no_kind) if no_kind else 1.0
    accuracy = sum(1 for e, a in pairs if e == a) / len(pairs) if pairs else 0.0
    print()
    print(f"columns: {len(pairs)} ({len(no_kind)} of no kind), classes: {len(table)}")
    print(f"macro-F1 (no kind counted as a class of its own): {macro:.3f}")
    print(f"macro-F1 over the named kinds alone: {macro_kinds:.3f}")
    print(f"no-kind columns answered with no kind: {abstain:.3f}")
    print(f"accuracy: {accuracy:.3f}")
    # A real table the tool cannot profile is a fault whatever the figures say.
    failed = [f"the tool failed on {source}" for source in failures]
    if options.min_macro_f1 is not None and macro < options.min_macro_f1:
        failed.append(f"macro-F1 {macro:.3f} below {options.min_macro_f1}")
    if options.min_abstain is not None and abstain < options.min_abstain:
        failed.append(f"no-kind share {abstain:.3f} below {options.min_abstain}")
    for reason in failed:
        print(f"FAIL: {reason}")
    return 1 if failed else 0


def print_summary(labels):
    kinds = Counter(label["kind"] for label in labels)
    print("kind               columns")
    for kind, count in sorted(kinds.items(), key=lambda item: (-item[1], item[0])):
        print(f"{kind:18} {count:7}")
    print(f"{'all':18} {sum(kinds.values()):7}")
    packages = Counter(package_of(f) for label in labels for f in source_files(label["source"])[:1])
    print()
    print("package                          columns")
    for package, count in sorted(packages.items(), key=lambda item: (-item[1], item[0])):
        print(f"{package:32} {count:7}")


if __name__ == "__main__":
    sys.exit(main())
