#!/usr/bin/env python3
"""Field kinds: the example's feature extractor and the generator of its sample and test files.

  kinds.py features [--keyed] [VALUE ...]
                                  print the test-result string of each value (or of each line
                                  of standard input), in the order of the tests of kinds.def;
                                  with --keyed, each line is the value, a tab and its string,
                                  as `tarnwick analyze --keyed` reads them
  kinds.py generate               rewrite kinds.samples and kinds.tests from the public lists
                                  that Debian's iso-codes, tzdata and netbase packages install,
                                  and kinds.demo, the values that the demo analyses

The generated files are checked in, so that the example runs without these packages; the
generator is deterministic and gives the same files from the same lists.
"""

import json
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
ISO_CODES = pathlib.Path("/usr/share/iso-codes/json")
ZONES = pathlib.Path("/usr/share/zoneinfo/zone1970.tab")
SERVICES = pathlib.Path("/etc/services")

# How many values of each kind the example uses; every third goes to the test file.
PER_KIND = 45

# One value of each kind for the demo, and one made up: a country that is in no list.
DEMO_VALUES = ["Germany", "DE", "276", "EUR", "deu", "Europe/Berlin", "ssh", "443/tcp", "Atlantis"]


def character_class(character):
    if character.isdigit():
        return "d"
    if character.isupper():
        return "u"
    if character.islower():
        return "l"
    return "o"


def length_band(value):
    for band, longest in (("a", 2), ("b", 3), ("c", 6), ("d", 12)):
        if len(value) <= longest:
            return band
    return "e"


def digits(value):
    count = sum(character.isdigit() for character in value)
    if count == 0:
        return "n"
    return "a" if count == len(value) else "s"


def upper_case(value):
    letters = [character for character in value if character.isalpha()]
    upper = [character for character in letters if character.isupper()]
    if not upper:
        return "n"
    if len(upper) == len(letters):
        return "a"
    return "o" if len(upper) == 1 and value[0].isupper() else "m"


# The first separator found in this order names the state.
SEPARATORS = (("/", "s"), (",", "c"), (" ", "b"), ("-", "h"), ("_", "u"))


def separator(value):
    for character, state in SEPARATORS:
        if character in value:
            return state
    if any(not character.isalnum() for character in value):
        return "o"
    return "n"


def features(value):
    """The test-result string of one value: one state per test of kinds.def, in its order."""
    if not value:
        return "-" * 6
    return "".join(
        [
            character_class(value[0]),
            length_band(value),
            digits(value),
            upper_case(value),
            separator(value),
            character_class(value[-1]),
        ]
    )


def iso(standard):
    return json.loads((ISO_CODES / ("iso_%s.json" % standard)).read_text())[standard]


def time_zones():
    for line in ZONES.read_text().splitlines():
        if line and not line.startswith("#"):
            yield line.split("\t")[2]


def services():
    for line in SERVICES.read_text().splitlines():
        fields = line.split("#")[0].split()
        if len(fields) >= 2:
            yield fields


def kinds():
    """Each kind's letter, its name, and every value of it in the lists."""
    countries = iso("3166-1")
    return [
        ("C", "country name", [country["name"] for country in countries]),
        ("T", "two-letter country code", [country["alpha_2"] for country in countries]),
        ("N", "numeric country code", [country["numeric"] for country in countries]),
        ("M", "currency code", [currency["alpha_3"] for currency in iso("4217")]),
        ("L", "language code", [language["alpha_3"] for language in iso("639-2")]),
        ("Z", "time-zone name", list(time_zones())),
        ("S", "service name", [fields[0] for fields in services()]),
        ("P", "port and protocol", [fields[1] for fields in services()]),
    ]


def spread(values, count):
    """count values spread evenly over the sorted distinct values."""
    values = sorted(set(values))
    if len(values) <= count:
        return values
    return [values[index * len(values) // count] for index in range(count)]


def case(letter, value):
    return "# %s\n;TESTS\t%s\t%s\n" % (value, letter, features(value))


def generate():
    samples = ["# Sample file of the field-kinds example, written by kinds.py generate.\n"]
    tests = ["# Test file of the field-kinds example, written by kinds.py generate.\n"]
    for letter, name, values in kinds():
        samples.append("\n# %s: %s\n" % (letter, name))
        tests.append("\n# %s: %s\n" % (letter, name))
        for index, value in enumerate(spread(values, PER_KIND)):
            (tests if index % 3 == 2 else samples).append(case(letter, value))
    (HERE / "kinds.samples").write_text("".join(samples))
    (HERE / "kinds.tests").write_text("".join(tests))
    demo = "".join("%s\t%s\n" % (value, features(value)) for value in DEMO_VALUES)
    (HERE / "kinds.demo").write_text(demo)


def main(arguments):
    if arguments[:1] == ["generate"] and len(arguments) == 1:
        generate()
        return 0
    if arguments[:1] == ["features"]:
        keyed = arguments[1:2] == ["--keyed"]
        values = arguments[1 + keyed:] or [line.rstrip("\r\n") for line in sys.stdin]
        for value in values:
            print("%s\t%s" % (value, features(value)) if keyed else features(value))
        return 0
    sys.stderr.write("usage: kinds.py features [--keyed] [VALUE ...] | kinds.py generate\n")
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
