"""The kinds model's generator: the same seed gives the same bytes, and what it writes is usable.

Run with Debian's interpreter (it has python3-fake-factory):
    /usr/bin/python3 -m unittest src/kinds/model/shipped/test_make_values.py
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

GENERATOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "make_values.py")

KINDS = ["country-name", "country-alpha2", "country-alpha3", "country-numeric", "subdivision-code",
         "currency-code", "language-alpha2", "language-alpha3", "script-code", "time-zone",
         "mime-type", "port-protocol", "domain-name", "phone-number", "version", "email", "url",
         "ipv4", "ipv6", "mac-address", "uuid", "date", "time", "datetime", "integer", "decimal",
         "boolean", "hex-color", "hash", "iban", "city", "person-name", "text", "none"]
LISTS = ["cities", "country-alpha2", "country-alpha3", "country-names", "country-numeric",
         "currency-codes", "family-names", "given-names", "language-alpha2", "language-alpha3",
         "mac-prefixes", "media-types", "public-suffixes", "script-codes", "subdivision-codes",
         "time-zones", "words", "name-words", "subdivision-names"]
PACKAGES = ["ieee-data", "iso-codes", "media-types", "miscfiles", "netbase", "publicsuffix",
            "python3-fake-factory", "tzdata", "wamerican", "weather-util-data"]

# The IBAN registry's total lengths of a few countries, written down apart from the generator.
IBAN_LENGTHS = {"DE": 22, "GB": 22, "FR": 27, "NL": 18, "NO": 15, "BE": 16, "CH": 21, "IT": 27,
                "ES": 24, "MT": 31, "PL": 28, "AT": 20}


def run_generator(out, seed=None, hash_seed="0"):
    command = [sys.executable, GENERATOR, "--out", out]
    if seed is not None:
        command += ["--seed", str(seed)]
    environment = dict(os.environ, PYTHONHASHSEED=hash_seed)
    return subprocess.run(command, env=environment, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          universal_newlines=True)


def files_under(folder):
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def read_tsv(data):
    return [line.split("\t") for line in data.decode("utf-8").split("\n")[:-1]]


def iban_mod97(value):
    compact = value.replace(" ", "").upper()
    return int("".join(str(int(c, 36)) for c in compact[4:] + compact[:4])) % 97


class Output(unittest.TestCase):
    """One run's files, shared by every check: the generator takes seconds, the checks do not."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        first = os.path.join(cls.folder.name, "first")
        second = os.path.join(cls.folder.name, "second")
        # Different string-hash seeds: no output may depend on the order of a set.
        for out, hash_seed in ((first, "1"), (second, "2")):
            result = run_generator(out, hash_seed=hash_seed)
            if result.returncode != 0:
                raise AssertionError("make_values.py failed: %s" % result.stderr)
        cls.files = files_under(first)
        cls.again = files_under(second)
        result = run_generator(os.path.join(cls.folder.name, "other"), seed=2)
        if result.returncode != 0:
            raise AssertionError("make_values.py --seed 2 failed: %s" % result.stderr)
        cls.other_seed = files_under(os.path.join(cls.folder.name, "other"))
        cls.values = read_tsv(cls.files["values.tsv"])
        cls.heldout = read_tsv(cls.files["heldout.tsv"])

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_same_seed_gives_the_same_bytes(self):
        self.assertEqual(sorted(self.files), sorted(self.again))
        for name in sorted(self.files):
            with self.subTest(file=name):
                self.assertTrue(self.files[name] == self.again[name], "%s differs between runs" % name)

    def test_writes_exactly_the_expected_files(self):
        expected = {"values.tsv", "heldout.tsv", "packages.tsv", "LICENSES"}
        expected |= {os.path.join("lists", name + ".txt") for name in LISTS}
        self.assertEqual(set(self.files), expected)

    def test_every_kind_has_its_count(self):
        for name, rows, per_kind in (("values.tsv", self.values, 3000), ("heldout.tsv", self.heldout, 300)):
            counts = {}
            for row in rows:
                counts[row[0]] = counts.get(row[0], 0) + 1
            expected = {kind: per_kind * (5 if kind == "none" else 1) for kind in KINDS}
            with self.subTest(file=name):
                self.assertEqual(counts, expected)

    def test_value_lines_are_a_kind_and_one_clean_value(self):
        for name, rows in (("values.tsv", self.values), ("heldout.tsv", self.heldout)):
            for row in rows:
                with self.subTest(file=name, row=row):
                    self.assertEqual(len(row), 2)
                    self.assertIn(row[0], KINDS)
                    self.assertTrue(row[1])
                    self.assertEqual(row[1], row[1].strip())
                    self.assertNotRegex(row[1], "[\r\u2028\u2029\x00-\x1f]")

    def test_lists_are_sorted_unique_and_clean(self):
        for name in LISTS:
            data = self.files[os.path.join("lists", name + ".txt")]
            with self.subTest(list=name):
                self.assertTrue(data.endswith(b"\n"))
                lines = data.split(b"\n")[:-1]
                self.assertGreater(len(lines), 100)
                self.assertEqual(lines, sorted(set(lines)))
                for line in lines:
                    self.assertTrue(line.strip() and line == line.strip(), line)
                    self.assertNotRegex(line.decode("utf-8"), "[\t\r\x00-\x1f]")

    def test_list_entries_have_their_shape(self):
        cases = [
            ("country-alpha2", r"[A-Z]{2}", ["DE", "US", "JP"]),
            ("country-alpha3", r"[A-Z]{3}", ["DEU", "USA"]),
            ("country-numeric", r"\d{3}", ["276", "004"]),
            ("country-names", r".+", ["Germany", "Bolivia", "Plurinational State of Bolivia"]),
            ("subdivision-codes", r"[A-Z]{2}-[A-Z0-9]{1,3}", ["US-CA", "GB-ENG"]),
            ("currency-codes", r"[A-Z]{3}", ["EUR", "USD"]),
            ("language-alpha2", r"[a-z]{2}", ["en", "de"]),
            ("language-alpha3", r"[a-z]{3}", ["eng", "deu", "ger"]),
            ("script-codes", r"[A-Z][a-z]{3}", ["Latn", "Cyrl"]),
            ("time-zones", r"[A-Za-z0-9_+\-/]+", ["Europe/Berlin", "US/Pacific", "UTC"]),
            ("media-types", r"[A-Za-z0-9.+\-]+/[^\s/]+", ["text/html", "application/json"]),
            ("public-suffixes", r"[^A-Z!\s]+", ["com", "co.uk", "*.ck"]),
            ("mac-prefixes", r"[0-9A-F]{6}", []),
            ("cities", r"[^\t]+", ["Berlin", "Los Angeles", "New York"]),
            ("given-names", r"[^\t]+", ["John", "Maria"]),
            ("family-names", r"[^\t]+", ["Smith", "Müller"]),
            ("words", r"(?![^\t]*'s$)[^A-Z\s]+", ["house", "zebra", "bo's'n"]),
            ("name-words", r"[^A-Z\s]+", ["chicago", "boston"]),
            ("subdivision-names", r"[^\t]+", ["Noord-Holland", "Guangdong", "Bayern"]),
        ]
        for name, shape, members in cases:
            entries = self.files[os.path.join("lists", name + ".txt")].decode("utf-8").split("\n")[:-1]
            with self.subTest(list=name):
                bad = [e for e in entries if not re.fullmatch(shape, e)]
                self.assertEqual(bad, [])
                for member in members:
                    self.assertIn(member, entries)

    def test_lists_leave_out_what_is_not_theirs(self):
        cases = [("public-suffixes", "!www.ck"), ("cities", "NSW"), ("cities", "Queensland"),
                 ("words", "house's"), ("name-words", "male"), ("name-words", "white")]
        for name, outsider in cases:
            with self.subTest(list=name, outsider=outsider):
                entries = self.files[os.path.join("lists", name + ".txt")].decode("utf-8").split("\n")
                self.assertNotIn(outsider, entries)

    def test_ibans_are_valid(self):
        ibans = [value for kind, value in self.values + self.heldout if kind == "iban"]
        for value in ibans:
            with self.subTest(iban=value):
                compact = value.replace(" ", "").upper()
                self.assertRegex(compact, r"^[A-Z]{2}\d{2}[A-Z0-9]{11,30}$")
                self.assertEqual(iban_mod97(value), 1)
                if compact[:2] in IBAN_LENGTHS:
                    self.assertEqual(len(compact), IBAN_LENGTHS[compact[:2]])
                if " " in value:
                    self.assertTrue(all(len(g) == 4 for g in value.split(" ")[:-1]))
        self.assertTrue(any(" " in v for v in ibans) and any(" " not in v for v in ibans))

    def test_format_kinds_parse_as_their_kind(self):
        import ipaddress
        import uuid

        def ipv6(value):
            ipaddress.IPv6Address(value.split("%")[0])

        def uuid_value(value):
            uuid.UUID(value)

        checks = {
            "ipv4": ipaddress.IPv4Address,
            "ipv6": ipv6,
            "uuid": uuid_value,
            "integer": lambda v: int(v.replace(",", "")),
            "hex-color": lambda v: self.assertRegex(v, r"^#?(?:[0-9a-fA-F]{3,4}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"),
            "hash": lambda v: self.assertRegex(v, r"^(?:[0-9a-f]+|[0-9A-F]+)$") or self.assertIn(len(v), (32, 40, 64, 128)),
            "mac-address": lambda v: self.assertEqual(len(re.sub(r"[^0-9a-fA-F]", "", v)), 12),
            "email": lambda v: self.assertRegex(v, r"^[^@\s]+@[^@\s]+\.[^@\s]+$"),
            "url": lambda v: self.assertRegex(v, r"^[A-Za-z]+://\S+$"),
            "port-protocol": lambda v: self.assertRegex(v, r"^\d+/[a-zA-Z]+$"),
        }
        for kind, value in self.values + self.heldout:
            if kind in checks:
                with self.subTest(kind=kind, value=value):
                    checks[kind](value)

    def test_the_background_holds_no_bare_numbers(self):
        numbers = [v for kind, v in self.values if kind == "none" and re.fullmatch(r"[+-]?[\d,.]+", v)]
        self.assertEqual(numbers, [])

    def test_held_out_list_values_come_from_entries_training_never_saw(self):
        # The large lists give held-out values from their own share of the entries.
        for kind in ("subdivision-code", "language-alpha3", "mac-address", "city"):
            def key(value):
                value = value.lower()
                return re.sub(r"[^0-9a-f]", "", value)[:6] if kind == "mac-address" else value
            trained = {key(v) for k, v in self.values if k == kind}
            held = [key(v) for k, v in self.heldout if k == kind]
            with self.subTest(kind=kind):
                overlap = [v for v in held if v in trained]
                # A random MAC prefix may fall on a trained one.
                self.assertLessEqual(len(overlap), len(held) // 5 if kind == "mac-address" else 0, overlap[:5])

    def test_another_seed_gives_other_values_and_the_same_lists(self):
        for name in ("values.tsv", "heldout.tsv"):
            self.assertNotEqual(self.files[name], self.other_seed[name], name)
        for name in LISTS:
            path = os.path.join("lists", name + ".txt")
            self.assertEqual(self.files[path], self.other_seed[path], path)

    def test_records_the_packages_it_read_and_their_licences(self):
        rows = read_tsv(self.files["packages.tsv"])
        self.assertEqual([row[0] for row in rows], PACKAGES)
        self.assertTrue(all(len(row) == 2 and row[1] for row in rows))
        licences = self.files["LICENSES"].decode("utf-8")
        for name in LISTS:
            self.assertIn(name + ".txt", licences)


class BadInput(unittest.TestCase):
    def test_refuses_with_a_message(self):
        with tempfile.TemporaryDirectory() as folder:
            blocker = os.path.join(folder, "file")
            with open(blocker, "w") as f:
                f.write("x")
            cases = [
                (["--out", blocker], 1, "make_values: "),
                (["--out", folder, "--seed", "many"], 2, "invalid int value"),
                ([], 2, "--out"),
            ]
            for arguments, status, message in cases:
                with self.subTest(arguments=arguments):
                    result = subprocess.run([sys.executable, GENERATOR] + arguments, stdout=subprocess.PIPE,
                                            stderr=subprocess.PIPE, universal_newlines=True)
                    self.assertEqual(result.returncode, status)
                    self.assertIn(message, result.stderr)
                    self.assertEqual(result.stdout, "")


if __name__ == "__main__":
    unittest.main()
