"""The table the kinds benchmarks profile, and where they find the tool and the libraries.

generate(path, rows) writes a seeded CSV of eight columns of different kinds, the same bytes
on every machine for the same row count and seed:

    id       integer    a growing number with gaps
    amount   decimal    two places, some negative
    day      date       ISO dates from 2000 to 2027
    email    email      first.last@host.tld from small word lists
    country  country-alpha2
    token    uuid       version 4, lower case
    word     (no kind)  one lower-case word
    active   boolean    true or false
"""

import csv
import os
import pathlib
import random
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
HEADER = ["id", "amount", "day", "email", "country", "token", "word", "active"]

_FIRST = ["ada", "ben", "chloe", "dan", "eva", "finn", "greta", "hugo", "ines", "jonas", "kira",
          "lars", "mia", "noah", "olga", "paul", "rosa", "sven", "tara", "ugo"]
_LAST = ["meyer", "novak", "silva", "brown", "rossi", "kowal", "dubois", "hansen", "ito", "khan",
         "lopez", "moreau", "nagy", "olsen", "park", "quinn", "reyes", "smith", "tanaka", "weber"]
_HOSTS = ["mail.example.org", "post.example.net", "example.com", "inbox.example.de",
          "users.example.fr"]
_COUNTRIES = ["DE", "FR", "IT", "ES", "PT", "NL", "BE", "AT", "CH", "PL", "CZ", "SE", "NO", "DK",
              "FI", "IE", "GB", "US", "CA", "MX", "BR", "AR", "JP", "CN", "IN", "AU", "NZ", "ZA",
              "EG", "KE"]
_WORDS = ["amber", "basalt", "cedar", "delta", "ember", "fjord", "granite", "harbor", "island",
          "juniper", "kestrel", "lagoon", "meadow", "nectar", "orchard", "pebble", "quarry",
          "river", "summit", "thistle", "umber", "valley", "willow", "yarrow", "zephyr"]


def _rows(count, seed):
    rng = random.Random(seed)
    number = 0
    emails = [f"{f}.{l}@{h}" for f in _FIRST for l in _LAST for h in _HOSTS]
    days = [f"{y:04d}-{m:02d}-{d:02d}" for y in range(2000, 2028) for m in range(1, 13)
            for d in range(1, 29)]
    for _ in range(count):
        number += rng.randint(1, 9)
        bits = rng.getrandbits(128)
        token = f"{bits:032x}"
        token = (f"{token[:8]}-{token[8:12]}-4{token[13:16]}-"
                 f"{'89ab'[bits & 3]}{token[17:20]}-{token[20:]}")
        yield (number, f"{rng.uniform(-500, 5000):.2f}", rng.choice(days), rng.choice(emails),
               rng.choice(_COUNTRIES), token, rng.choice(_WORDS), rng.choice(("true", "false")))


def generate(path, rows, seed=7):
    with open(path, "w", newline="", encoding="ascii") as stream:
        writer = csv.writer(stream, lineterminator="\n")
        writer.writerow(HEADER)
        writer.writerows(_rows(rows, seed))
    return path


def head(source, target, rows):
    """The first rows of source (after its header) as a file of its own."""
    with open(source, encoding="ascii") as inp, open(target, "w", encoding="ascii") as out:
        for number, line in enumerate(inp):
            if number > rows:
                break
            out.write(line)
    return target


def scratch():
    return tempfile.TemporaryDirectory(prefix="tarnwick-kindsbench-")


def tool_path(option):
    """The tool of --tool, TARNWICK_TOOL, or the Release (then default) build's."""
    for candidate in (option, os.environ.get("TARNWICK_TOOL"),
                      ROOT / "build" / "rel" / "tools" / "tarnwick",
                      ROOT / "build" / "default" / "tools" / "tarnwick"):
        if candidate and os.path.exists(candidate):
            return str(candidate)
    return None


def has_columns(tool):
    """Whether the tool has the columns command (it answers --help with status 0)."""
    try:
        done = subprocess.run([tool, "columns", "--help"], capture_output=True, timeout=60)
    except OSError:
        return False
    return done.returncode == 0


def use_build_libraries():
    """Points TARNWICK_LIBRARY and TARNWICK_KINDS_LIBRARY at the Release (then default)
    build's libraries where they are not set, and, unless PYTHONPATH is set, imports the
    package from bindings/python (worker processes inherit both)."""
    for setting, name in (("TARNWICK_LIBRARY", "libTarnwick.so"),
                          ("TARNWICK_KINDS_LIBRARY", "libTarnwickKinds.so")):
        if os.environ.get(setting):
            continue
        found = [ROOT / "build" / build / folder / name for build in ("rel", "default")
                 for folder in ("lib", "src", "src/kinds")]
        found = [path for path in found if path.exists()]
        if found:
            os.environ[setting] = str(found[0])
    if not os.environ.get("PYTHONPATH"):
        package = str(ROOT / "bindings" / "python")
        sys.path.insert(0, package)
        os.environ["PYTHONPATH"] = package
