"""tarnwick kinds build, kind --explain and columns --explain, run as a user runs them: a model
of the shipped kinds plus a list of branch names and example product codes, built once for the
file; what it finds, how it refuses bad input, and explanations checked against the trained
network's own probabilities."""

import collections
import csv
import fcntl
import json
import math
import os
import pathlib
import re
import shutil
import signal
import subprocess
import tempfile
import time

from toolrun import FIXTURES, NO_SPACE, TIMEOUT, TOOL, WorkFolder, main, without_date

SHOP = FIXTURES / "kinds"
BRANCHES = str(SHOP / "branches.txt")
PRODUCT_CODES = str(SHOP / "product-codes.txt")
ORDERS = str(SHOP / "orders.csv")
STOCK = str(SHOP / "stock.csv")
USER_KINDS = ["--list", "branch=" + BRANCHES, "--values", "product-code=" + PRODUCT_CODES,
              "--name", "branch=branch of the shop", "--name", "product-code=product code"]
# Builds can take a few seconds on a loaded machine.
BUILD_TIMEOUT = 120

# One value per kind of the built model, the new kinds with values none of their files hold.
ONE_PER_KIND = {
    "France": "country-name", "FR": "country-alpha2", "FRA": "country-alpha3",
    "250": "country-numeric", "US-CA": "subdivision-code", "EUR": "currency-code",
    "fr": "language-alpha2", "fra": "language-alpha3", "Latn": "script-code",
    "Europe/Paris": "time-zone", "application/json": "mime-type", "443/tcp": "port-protocol",
    "www.example.org": "domain-name", "+44 20 7946 0958": "phone-number",
    "2.36-9+deb12u15": "version", "ada@example.org": "email", "https://example.org/a": "url",
    "192.168.1.20": "ipv4", "2001:db8::1": "ipv6", "00:1a:2b:3c:4d:5e": "mac-address",
    "123e4567-e89b-12d3-a456-426614174000": "uuid", "2023-01-15": "date", "14:30:00": "time",
    "2023-01-15T14:30:00": "datetime", "12,345": "integer", "3.14159": "decimal",
    "true": "boolean", "#ff8800": "hex-color", "d41d8cd98f00b204e9800998ecf8427e": "hash",
    "GB82WEST12345698765432": "iban", "Manchester": "city", "Ada Lovelace": "person-name",
    "the quick brown fox jumps over the lazy dog": "text",
    "Kestrel Heights": "branch", "TW-7311-QX": "product-code",
}


def tool(*args, stdin="", timeout=TIMEOUT, **options):
    done = subprocess.run([TOOL, *args], input=stdin.encode(), capture_output=True,
                          timeout=timeout, check=False, **options)
    return done.returncode, done.stdout.decode("utf-8", "surrogateescape"), done.stderr.decode()


def succeeded(*args):
    status, out, err = tool(*args)
    if (status, err) != (0, ""):
        raise AssertionError(f"{args} gave {status}: {err}")
    return out


def json_lines(*args):
    return [json.loads(line) for line in succeeded(*args).splitlines()]


def manifest(folder):
    """The records of a model folder's manifest: (record, fields) pairs."""
    records = []
    for line in (pathlib.Path(folder) / "manifest.tsv").read_text().splitlines():
        if line and not line.startswith("#"):
            record, *fields = line.split("\t")
            records.append((record, fields))
    return records


def accuracy_file(folder):
    """accuracy.tsv as {id or None: (right, held out)}."""
    figures = {}
    for line in (pathlib.Path(folder) / "accuracy.tsv").read_text().splitlines():
        if not line.startswith("#"):
            kind, right, held = line.split("\t")
            figures[None if kind == "none" else kind] = (int(right), int(held))
    return figures


def probabilities(folder):
    """The trained network's conditional probabilities: {(test number, state, letter): p}."""
    found = {}
    pattern = re.compile(r"^P\(T(\d+)=(.)\|H=(.)\) = (\S+)$")
    for line in (pathlib.Path(folder) / "kinds.trained").read_text().splitlines():
        match = pattern.match(line)
        if match:
            found[(int(match[1]), match[2], match[3])] = float(match[4])
    return found


class Shop:
    """The model built once for the file: its folder and what the build printed."""

    folder = None

    @classmethod
    def build(cls):
        if cls.folder is None:
            cls.work = tempfile.TemporaryDirectory()
            cls.folder = os.path.join(cls.work.name, "shop")
            cls.built = tool("kinds", "build", cls.folder, *USER_KINDS, timeout=BUILD_TIMEOUT)
            if cls.built[0] != 0:
                raise AssertionError("the shop model was not built: " + cls.built[2])
            cls.letters = {fields[1]: fields[0] for record, fields in manifest(cls.folder)
                           if record == "kind"}
            cls.letters[None] = dict(manifest(cls.folder))["background"][0]
            cls.tests = [fields[0] for record, fields in manifest(cls.folder) if record == "test"]
            cls.probabilities = probabilities(cls.folder)
        return cls.folder


class ShopTest(WorkFolder):
    @classmethod
    def setUpClass(cls):
        cls.model = Shop.build()


def tearDownModule():
    if Shop.folder is not None:
        Shop.work.cleanup()


class BuildTest(ShopTest):
    def test_a_list_that_takes_values_of_a_shipped_kind_is_noted_with_both_accuracies(self):
        states = self.folder / "states.txt"
        states.write_text("\n".join("AL AK AZ AR CA CO CT DE FL GA HI ID IL IN IA KS KY LA ME MD MA "
                                    "MI MN MS MO MT NE NV NH NJ NM NY NC ND OH OK OR PA RI SC SD TN "
                                    "TX UT VT VA WA WV WI WY".split()) + "\n")
        out = self.folder / "states"
        status, _, err = tool("kinds", "build", str(out), "--list", f"us-state={states}",
                              timeout=BUILD_TIMEOUT)
        self.assertEqual(0, status, err)
        shipped = accuracy_file(os.path.join(os.path.dirname(TOOL), "..", "share", "tarnwick",
                                             "kinds"))
        now = accuracy_file(str(out))
        was, became = shipped["country-alpha2"], now["country-alpha2"]
        self.assertLess(became[0] / became[1], was[0] / was[1] - 0.02)
        percent = lambda right, held: f"{100 * right / held:.2f} %"
        self.assertIn(f"tarnwick: note: your kinds lowered the held-out accuracy of country-alpha2 "
                      f"from {percent(*was)} to {percent(*became)}", err)
        # The shop's kinds lower none: its build writes nothing on standard error.
        self.assertEqual("", Shop.built[2])

    def test_the_build_sums_up_its_training_and_shows_each_kind_held_out_accuracy(self):
        status, out, err = Shop.built
        self.assertEqual((0, ""), (status, err))
        summary, heading, table = out.split("\n\n")
        self.assertRegex(summary, r"^Trained on 1 sample list with \d+ samples; (no zero counts|"
                                  r"\d+ zero counts? raised to the minimum \(--verbose lists them\))"
                                  r"\.\nKinds model written to OUT '.*/shop'\.$")
        columns, *rows = table.splitlines()
        self.assertEqual(f"Held-out accuracy of each kind of OUT '{self.model}'", heading)
        self.assertEqual(["kind", "from", "right", "held", "out", "accuracy"], columns.split())
        figures = accuracy_file(self.model)
        kinds = [fields[1] for record, fields in manifest(self.model) if record == "kind"]
        cells = [re.split(r"\s{2,}", row) for row in rows]
        self.assertEqual(kinds + ["(no kind)", "all"], [row[0] for row in cells])
        for row in cells[:-1]:
            kind, source, right, held, percent = row
            kind = None if kind == "(no kind)" else kind
            with self.subTest(kind=kind):
                expected = {"branch": "list", "product-code": "values"}.get(kind, "shipped")
                self.assertEqual((expected, figures[kind]), (source, (int(right), int(held))))
                self.assertEqual("%.2f %%" % (100 * int(right) / int(held)), percent)
        total = [sum(pair) for pair in zip(*figures.values())]
        self.assertEqual(["all", str(total[0]), str(total[1])], rows[-1].split()[:3])
        # One value in five of each new kind is held out.
        self.assertEqual((16, 16), figures["product-code"])
        self.assertEqual(9, figures["branch"][1])

    def test_json_gives_the_same_figures_and_the_build_is_deterministic(self):
        again = self.path("again")
        status, out, err = tool("kinds", "build", again, "--format", "json", *USER_KINDS,
                                timeout=BUILD_TIMEOUT)
        self.assertEqual(0, status, err)
        self.assertRegex(err, r"^Trained on 1 sample list with \d+ samples; .*\n"
                              r"Kinds model written to OUT '.*/again'\.\n$")
        report = json.loads(out)
        self.assertEqual(["folder", "kinds", "right", "held_out", "accuracy"], list(report))
        self.assertEqual(again, report["folder"])
        figures = accuracy_file(again)
        self.assertEqual(list(figures), [entry["kind"] for entry in report["kinds"]])
        for entry in report["kinds"]:
            with self.subTest(kind=entry["kind"]):
                self.assertEqual(figures[entry["kind"]], (entry["right"], entry["held_out"]))
                self.assertEqual(entry["right"] / entry["held_out"], entry["accuracy"])
        names = {entry["kind"]: entry["name"] for entry in report["kinds"]}
        self.assertEqual(("branch of the shop", "product code", None),
                         (names["branch"], names["product-code"], names[None]))
        for name in ("manifest.tsv", "accuracy.tsv", "lists/branch.txt", "training/values.tsv",
                     "training/heldout.tsv"):
            with self.subTest(file=name):
                self.assertEqual((pathlib.Path(self.model) / name).read_bytes(),
                                 (pathlib.Path(again) / name).read_bytes())
        self.assertEqual(without_date((pathlib.Path(self.model) / "kinds.trained").read_text()),
                         without_date((pathlib.Path(again) / "kinds.trained").read_text()))

    def test_the_manifest_names_the_new_kinds_and_their_list_and_the_list_is_copied(self):
        records = manifest(self.model)
        kinds = {fields[1]: fields[2] for record, fields in records if record == "kind"}
        self.assertEqual("branch of the shop", kinds["branch"])
        self.assertEqual("product code", kinds["product-code"])
        self.assertIn(["branch", "lists/branch.txt"], [f for r, f in records if r == "list"])
        self.assertEqual(pathlib.Path(BRANCHES).read_bytes(),
                         (pathlib.Path(self.model) / "lists" / "branch.txt").read_bytes())
        self.assertEqual(len(Shop.tests), len(set(Shop.tests)))

    def test_every_kind_shipped_and_new_is_found_on_one_value_of_it(self):
        found = json_lines("kind", "--kinds", self.model, "--top", "1", "--format", "json",
                           "--", *ONE_PER_KIND)
        self.assertEqual(set(Shop.letters) - {None}, set(ONE_PER_KIND.values()))
        for line in found:
            with self.subTest(value=line["value"]):
                self.assertEqual(ONE_PER_KIND[line["value"]], line["ranking"][0]["kind"])

    def test_the_new_kinds_are_found_on_real_looking_columns_of_values_they_never_saw(self):
        expected = {"order": "integer", "placed": "date", "branch": "branch",
                    "product": "product-code", "quantity": "integer", "contact": "email"}
        codes = set(pathlib.Path(PRODUCT_CODES).read_text().split())
        with open(ORDERS, newline="") as orders:
            self.assertFalse(codes & {row["product"] for row in csv.DictReader(orders)})
        for files in ([ORDERS], [STOCK]):
            for row in json_lines("columns", "--kinds", self.model, "--format", "json", *files):
                if row["column"] in expected:
                    with self.subTest(file=files[0], column=row["column"]):
                        self.assertEqual(expected[row["column"]], row["kind"])
        # The shipped model has no such kinds.
        shipped = {row["column"]: row["kind"] for row in
                   json_lines("columns", "--format", "json", ORDERS)}
        self.assertEqual((None, None), (shipped["branch"], shipped["product"]))

    def test_a_model_built_on_a_model_folder_replaces_it_and_drops_kinds(self):
        folder = self.path("replaced")
        shutil.copytree(self.model, folder)
        status, out, err = tool("kinds", "build", folder, "--kinds", folder, "--drop",
                                "product-code", "--drop", "iban", "-q", timeout=BUILD_TIMEOUT)
        # Quiet: neither the summary nor the table.
        self.assertEqual((0, "", ""), (status, out, err))
        kinds = [fields[1] for record, fields in manifest(folder) if record == "kind"]
        self.assertNotIn("product-code", kinds)
        self.assertNotIn("iban", kinds)
        self.assertIn("branch", kinds)
        self.assertEqual(len(Shop.letters) - 3, len(kinds))
        self.assertEqual([], [name for name in os.listdir(self.folder) if name != "replaced"])


class FailureTest(ShopTest):
    def bad_base(self, name, change):
        """A copy of the shop model with one thing wrong."""
        folder = self.path(name)
        shutil.copytree(self.model, folder)
        change(pathlib.Path(folder))
        return folder

    def test_the_library_refuses_with_its_message_status_1_and_no_model(self):
        few = self.write("few.txt", "".join(f"value {i}\n" for i in range(19)))
        empty = self.write("empty.txt", "\n  \n")
        cases = [
            ("duplicate id", ["--list", "branch=" + BRANCHES, "--values", "branch=" + PRODUCT_CODES],
             "Kind id given twice: branch\n"),
            ("id of a shipped kind", ["--values", "email=" + PRODUCT_CODES],
             "Kind id given twice: email\n"),
            ("malformed id", ["--list", "Branch=" + BRANCHES],
             "Malformed kind id (lower-case letters, digits and hyphens): Branch\n"),
            ("empty list", ["--list", "shelf=" + empty],
             "Kind shelf has 0 values; it needs at least 20\n"),
            ("too few values", ["--values", "bin=" + few],
             "Kind bin has 19 values; it needs at least 20\n"),
            ("unknown drop", ["--drop", "nothing"], "No kind to drop: nothing\n"),
            ("unknown name", ["--name", "shelf=Shelf"], "No kind to name: shelf\n"),
            ("missing file", ["--list", "shelf=" + self.path("missing.txt")],
             f"tarnwick: cannot open FILE of --list shelf '{self.path('missing.txt')}': "
             "No such file or directory\n"),
            ("folder as file", ["--values", "shelf=" + self.folder.as_posix()],
             f"tarnwick: cannot open FILE of --values shelf '{self.folder}': Is a directory\n"),
        ]
        for name, args, message in cases:
            with self.subTest(name):
                out = self.path("out")
                self.assertEqual((1, "", message), tool("kinds", "build", out, *args))
                self.assertFalse(os.path.exists(out))
                self.assertEqual([], [n for n in os.listdir(self.folder) if n.startswith(".")])

    def test_a_kind_of_yours_needs_20_values_16_to_train_and_4_held_out(self):
        codes = pathlib.Path(PRODUCT_CODES).read_text().splitlines()
        self.assertEqual((1, "", "Kind bin has 19 values; it needs at least 20\n"),
                         tool("kinds", "build", self.path("out"), "--values",
                              "bin=" + self.write("19.txt", "\n".join(codes[:19]) + "\n")))
        status, out, err = tool("kinds", "build", "-q", self.path("out"), "--format", "json",
                                "--values", "bin=" + self.write("20.txt", "\n".join(codes[:20])),
                                timeout=BUILD_TIMEOUT)
        self.assertEqual((0, ""), (status, err))
        [held_out] = [entry["held_out"] for entry in json.loads(out)["kinds"]
                      if entry["kind"] == "bin"]
        self.assertEqual(4, held_out)

    def test_bad_base_models_are_refused_with_what_is_wrong(self):
        def version(folder):
            text = (folder / "manifest.tsv").read_text().replace("format\t1\n", "format\t99\n")
            (folder / "manifest.tsv").write_text(text)

        def no_tests(folder):
            lines = (folder / "manifest.tsv").read_text().splitlines(keepends=True)
            (folder / "manifest.tsv").write_text("".join(l for l in lines if not l.startswith("test\t")))

        cases = [
            ("format version", version,
             "Kinds model {0} is of format version 99; this library reads version 1\n"),
            ("no manifest", lambda f: (f / "manifest.tsv").unlink(),
             "Not a kinds model folder (no manifest.tsv): {0}\n"),
            ("no tests", no_tests, "Kinds model {0} is incomplete: no tests\n"),
            ("no training values", lambda f: (f / "training" / "values.tsv").unlink(),
             "Cannot open file: {0}/training/values.tsv\n"),
            ("no list file", lambda f: (f / "lists" / "branch.txt").unlink(),
             "Cannot open file: {0}/lists/branch.txt\n"),
        ]
        for name, change, message in cases:
            with self.subTest(name):
                base = self.bad_base(name.replace(" ", "-"), change)
                out = self.path("out")
                self.assertEqual((1, "", message.format(base)),
                                 tool("kinds", "build", out, "--kinds", base))
                self.assertFalse(os.path.exists(out))

    def test_endless_or_huge_files_of_a_model_or_a_build_end_naming_the_cap(self):
        line = "Line %d of %s is longer than 1048576 bytes\n"
        endless = self.path("endless.txt")
        os.mkfifo(endless)
        long_line = self.write("long.txt", "a\nb\n" + "c" * (1 << 20) + "d\n")
        at_cap = self.write("cap.txt", "".join(f"{i:06d}\n" for i in range(30)) + "c" * (1 << 20))

        def linked(name):
            def change(folder):
                (folder / name).unlink()
                (folder / name).symlink_to("/dev/zero")
            return change

        manifest_zero = self.bad_base("manifest-zero", linked("manifest.tsv"))
        list_zero = self.bad_base("list-zero", linked("lists/branch.txt"))
        cases = [
            (["kind", "--kinds", manifest_zero, "GB"], None,
             line % (1, manifest_zero + "/manifest.tsv")),
            (["kinds", "build", self.path("out"), "--kinds", list_zero], None,
             line % (1, list_zero + "/lists/branch.txt")),
            (["kinds", "build", self.path("out"), "--values", "x=/dev/zero"], None,
             line % (1, "/dev/zero")),
            (["kinds", "build", self.path("out"), "--values", "x=" + long_line], None,
             line % (3, long_line)),
            (["kinds", "build", self.path("out"), "--list", "x=" + endless],
             "exec cat /dev/zero", line % (1, endless)),
            (["kinds", "build", self.path("out"), "--list", "x=" + endless], "exec yes",
             endless + " is longer than 67108864 bytes\n"),
        ]
        for args, writer, message in cases:
            with self.subTest(args=args, writer=writer):
                if writer is not None:
                    feeding = subprocess.Popen(["sh", "-c", writer + ' >"$0"', endless],
                                               stderr=subprocess.DEVNULL)
                    self.addCleanup(feeding.wait)
                    self.addCleanup(feeding.kill)
                self.assertEqual((1, "", message), tool(*args))
                self.assertFalse(os.path.exists(self.path("out")))
        # A line of the cap is no error.
        self.assertEqual(0, tool("kinds", "build", self.path("out"), "-q", "--values",
                                 "x=" + at_cap, timeout=BUILD_TIMEOUT)[0])

    def test_a_model_folder_with_a_file_missing_is_refused_where_it_is_used(self):
        for name in ("kinds.trained", "lists/branch.txt"):
            with self.subTest(missing=name):
                base = self.bad_base("missing-" + name.replace("/", "-"),
                                     lambda f: (f / name).unlink())
                for args in (["kind", "--kinds", base, "GB"],
                             ["columns", "--kinds", base, ORDERS]):
                    status, out, err = tool(*args)
                    self.assertEqual((1, ""), (status, out))
                    self.assertIn(base, err)
                    self.assertEqual(1, err.count("\n"), err)

    def test_wrong_usage_is_one_line_with_status_2(self):
        cases = [
            (["kinds"], "tarnwick: A subcommand is required (see 'tarnwick kinds --help')\n"),
            (["kinds", "build"], "tarnwick: OUT is required (see 'tarnwick kinds build --help')\n"),
            (["kinds", "build", "out", "--list", "branch"],
             "tarnwick: --list: expected ID=FILE, not branch (see 'tarnwick kinds build --help')\n"),
            (["kinds", "build", "out", "--values", "=x"],
             "tarnwick: --values: expected ID=FILE, not =x (see 'tarnwick kinds build --help')\n"),
            (["kinds", "build", "out", "--list", "branch=-"],
             "tarnwick: --list: the FILE of branch must be a file, not standard input "
             "(see 'tarnwick kinds build --help')\n"),
            (["kinds", "build", "out", "--name", "branch="],
             "tarnwick: --name: expected ID=TEXT, not branch= (see 'tarnwick kinds build --help')\n"),
            (["-q", "kinds", "build", "out", "--verbose"],
             "tarnwick: --quiet excludes --progress and --verbose "
             "(see 'tarnwick kinds build --help')\n"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                self.assertEqual((2, "", message), tool(*args, cwd=self.folder))
                self.assertEqual([], os.listdir(self.folder))
        status, out, err = tool("kinds", "build", "out", "--format", "xml")
        self.assertEqual((2, ""), (status, out))
        self.assertIn("--format", err)

    def test_help_names_every_option(self):
        out = succeeded("kinds", "build", "--help")
        for option in ("OUT", "--list", "--values", "--drop", "--name", "--kinds", "--format",
                       "--quiet", "--verbose", "--progress"):
            with self.subTest(option=option):
                self.assertIn(option, out)
        self.assertIn("build", succeeded("kinds", "--help"))


def snapshot(path):
    """What a path holds, below it too, without following links: {relative path: bytes, a
    link's target or None for a folder}, a file's bytes, a link's target, or None when there
    is nothing."""
    path = pathlib.Path(path)
    if not os.path.lexists(path):
        return None
    if path.is_symlink() or path.is_file():
        return os.readlink(path) if path.is_symlink() else path.read_bytes()
    found = {}
    for root, folders, files in os.walk(path):
        for name in folders + files:
            entry = pathlib.Path(root) / name
            found[str(entry.relative_to(path))] = (
                os.readlink(entry) if entry.is_symlink() else None if entry.is_dir()
                else entry.read_bytes())
    return found


def kinds_of(folder):
    return [fields[1] for record, fields in manifest(folder) if record == "kind"]


class OutTest(ShopTest):
    """Where a build may write: OUT new, empty or a model folder holding nothing but a
    model's files, replaced only by a whole model; everything else left as it was."""

    def setUp(self):
        super().setUp()
        self.codes = self.write("codes.txt", "".join(f"QX-{i:04d}\n" for i in range(40)))
        self.few = self.write("few.txt", "one\ntwo\n")

    def layout(self, name, out):
        def foreign_manifest():
            os.mkdir(out)
            pathlib.Path(out, "manifest.tsv").write_text("a\tb\n")
            pathlib.Path(out, "invoice.pdf").write_text("keep\n")

        def model_and_mine():
            shutil.copytree(self.model, out)
            pathlib.Path(out, "lists", "mine.txt").write_text("keep\n")

        def link():
            shutil.copytree(self.model, out + ".target")
            os.symlink(os.path.basename(out) + ".target", out)

        def foreign():
            os.mkdir(out)
            pathlib.Path(out, "notes.txt").write_text("mine\n")

        {
            "missing": lambda: None,
            "empty": lambda: os.mkdir(out),
            "model": lambda: shutil.copytree(self.model, out),
            "foreign with a manifest": foreign_manifest,
            "model and a file of mine": model_and_mine,
            "foreign": foreign,
            "file": lambda: pathlib.Path(out).write_text("mine\n"),
            "link to a model": link,
        }[name]()

    def build(self, out, args, stdout):
        """Runs the build with standard output on a pipe, /dev/full or closed; (status,
        standard error)."""
        command = [TOOL, "kinds", "build", out, *args]
        if stdout == "closed":
            command = ["sh", "-c", 'exec "$@" >&-', "sh", *command]
        with open("/dev/full" if stdout == "full" else os.devnull, "w") as sink:
            done = subprocess.run(command, stdout=sink, stderr=subprocess.PIPE,
                                  timeout=BUILD_TIMEOUT, check=False)
        return done.returncode, done.stderr.decode()

    def test_out_is_replaced_by_a_whole_model_or_left_as_it_was(self):
        replaceable = {"missing", "empty", "model"}
        give = "give a new folder, an empty one or a model folder"
        refusals = {
            "foreign with a manifest": "{0} holds files and is no kinds model folder (its "
                "manifest.tsv is not that of a kinds model of format version 1): %s to "
                "replace\n" % give,
            "model and a file of mine": "{0} holds files and is no kinds model folder (it holds "
                "lists/mine.txt, which is no file of a kinds model): %s to replace\n" % give,
            "foreign": "{0} holds files and is no kinds model folder (no manifest.tsv): %s to "
                "replace\n" % give,
            "file": "{0} is not a folder: %s\n" % give,
            "link to a model": "{0} is a symbolic link: %s itself\n" % give,
        }
        runs = [
            ("success", ["--values", "code=" + self.codes], "null", None),
            ("too few values", ["--values", "bin=" + self.few], "null",
             "Kind bin has 2 values; it needs at least 20\n"),
            ("standard output full", ["--values", "code=" + self.codes], "full", NO_SPACE),
            ("standard output closed", ["--values", "code=" + self.codes], "closed",
             "tarnwick: cannot write to standard output: Bad file descriptor\n"),
        ]
        for layout in sorted(replaceable | set(refusals)):
            for run, args, stdout, message in runs:
                with self.subTest(layout=layout, run=run), tempfile.TemporaryDirectory() as work:
                    out = os.path.join(work, "out")
                    self.layout(layout, out)
                    before = snapshot(out), sorted(os.listdir(work))
                    status, err = self.build(out, args, stdout)
                    if layout in refusals and stdout == "null":
                        message = refusals[layout].format(out)
                    if message is None:
                        self.assertEqual((0, ""), (status, err))
                        self.assertIn("code", kinds_of(out))
                        self.assertEqual(["out"], os.listdir(work))
                    else:
                        self.assertEqual((1, message), (status, err))
                        self.assertEqual(before, (snapshot(out), sorted(os.listdir(work))))

    def test_a_standard_output_that_fails_after_the_build_leaves_the_new_model(self):
        out = self.path("out")
        shutil.copytree(self.model, out)
        with subprocess.Popen([TOOL, "kinds", "build", out, "--values", "code=" + self.codes],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE) as process:
            process.stdout.close()
            err = process.stderr.read()
            status = process.wait(timeout=BUILD_TIMEOUT)
        # The reader went away: the end comes by SIGPIPE, without a word, the model written.
        self.assertEqual((-signal.SIGPIPE, b""), (status, err))
        self.assertIn("code", kinds_of(out))
        self.assertEqual(["codes.txt", "few.txt", "out"], sorted(os.listdir(self.folder)))

    def test_the_next_build_removes_the_staging_folders_it_can_prove_stale(self):
        out = self.path("out")
        marker = ".building"

        def staging(name, *files, model=False):
            folder = self.folder / name
            if model:
                shutil.copytree(self.model, folder)
            else:
                folder.mkdir()
            for file in files:
                (folder / file).parent.mkdir(exist_ok=True)
                (folder / file).write_text("")
            return folder

        # Killed while building, killed while settling (the old OUT, whole or empty): gone.
        staging(".out.building-Killed", marker, "kinds.def", "lists/branch.txt",
                "training/values.tsv")
        staging(".out.building-Whole0", model=True)
        staging(".out.building-Empty0")
        # A live build's, one holding a file of mine, another OUT's, and no staging name: kept.
        live = staging(".out.building-Live00", marker, "kinds.def")
        staging(".out.building-Mine00", marker, "notes.txt")
        staging(".other.building-Killed", marker)
        staging(".out.building-toolong", marker)
        held = open(live / marker)
        self.addCleanup(held.close)
        fcntl.flock(held, fcntl.LOCK_EX)
        kept = {name: snapshot(self.folder / name) for name in os.listdir(self.folder)}
        self.assertEqual((0, ""), self.build(out, ["--values", "code=" + self.codes], "null"))
        for name in (".out.building-Killed", ".out.building-Whole0", ".out.building-Empty0"):
            del kept[name]
        kept["out"] = snapshot(out)
        self.assertEqual(kept, {name: snapshot(self.folder / name)
                                for name in os.listdir(self.folder)})

    def test_a_build_killed_at_any_point_leaves_what_the_next_build_removes(self):
        out = self.path("out")
        shutil.copytree(self.model, out)
        for delay in (0.02, 0.1, 0.2, 0.3, 0.45, 0.6):
            with self.subTest(delay=delay):
                with subprocess.Popen([TOOL, "kinds", "build", out, "--values",
                                       "code=" + self.codes], stdout=subprocess.DEVNULL) as process:
                    time.sleep(delay)
                    process.kill()
                # OUT is the old model or the new one, whole.
                self.assertEqual(0, tool("kind", "--kinds", out, "GB")[0])
        self.assertEqual((0, ""), self.build(out, ["--values", "code=" + self.codes], "null"))
        self.assertEqual(["codes.txt", "few.txt", "out"], sorted(os.listdir(self.folder)))
        self.assertIn("code", kinds_of(out))


class ValueExplanationTest(ShopTest):
    def explain(self, *args):
        return json_lines("kind", "--kinds", self.model, "--explain", "--format", "json", *args)

    def test_weights_are_the_log_ratios_of_the_trained_probabilities_largest_first(self):
        values = list(ONE_PER_KIND) + ["Kestrel Lows", "TW-0000", "GB", "Smith, John"]
        rankings = {line["value"]: line["ranking"] for line in
                    json_lines("kind", "--kinds", self.model, "--format", "json", "--top", "2",
                               "--", *values)}
        for explained in self.explain("--", *values):
            value = explained["value"]
            with self.subTest(value=value):
                ranking = rankings[value]
                self.assertEqual([(ranking[0]["kind"], ranking[0]["confidence"]),
                                  (ranking[1]["kind"], ranking[1]["confidence"])],
                                 [(explained["kind"], explained["confidence"]),
                                  (explained["against"], explained["against_confidence"])])
                self.assertWeighed(explained)

    def assertWeighed(self, explained):
        tests = explained["tests"]
        results = explained["results"]
        self.assertEqual(len(Shop.tests), len(results))
        self.assertEqual(list(range(len(Shop.tests))), sorted(t["test"] for t in tests))
        kind, against = Shop.letters[explained["kind"]], Shop.letters[explained["against"]]
        for test in tests:
            state = results[test["test"]]
            self.assertEqual((Shop.tests[test["test"]], state), (test["name"], test["state"]))
            number = test["test"] + 1
            expected = (math.log(Shop.probabilities[(number, state, kind)]) -
                        math.log(Shop.probabilities[(number, state, against)]))
            self.assertAlmostEqual(expected, test["weight"], places=9, msg=test["name"])
        magnitudes = [abs(test["weight"]) for test in tests]
        self.assertEqual(sorted(magnitudes, reverse=True), magnitudes)
        for first, second in zip(tests, tests[1:]):
            if abs(first["weight"]) == abs(second["weight"]):
                self.assertLess(first["test"], second["test"])

    def test_against_weighs_the_likeliest_other_kind_against_the_one_named(self):
        cases = [
            # The winner named: the runner-up is weighed against it.
            ("GB", "country-alpha2", None, "country-alpha2"),
            ("GB", "currency-code", "country-alpha2", "currency-code"),
            ("Kestrel Heights", "-", "branch", None),
            ("Kestrel Heights", "none", "branch", None),
        ]
        for value, against, kind, expected_against in cases:
            with self.subTest(value=value, against=against):
                [explained] = self.explain("--against", against, value)
                self.assertEqual((kind, expected_against),
                                 (explained["kind"], explained["against"]))
                self.assertWeighed(explained)

    def test_a_list_the_value_is_in_none_of_rules_its_kind_out(self):
        [explained] = self.explain("--against", "branch", "Kestrel Lows")
        self.assertEqual("branch", explained["against"])
        ruling = [test for test in explained["tests"] if test["rules_out"]]
        self.assertEqual([("in the list branch", "n", ["branch"])],
                         [(test["name"], test["state"], test["rules_out"]) for test in ruling])
        self.assertEqual("in the list branch", explained["tests"][0]["name"])
        [member] = self.explain("--against", "-", "Kestrel Heights")
        self.assertEqual([], [test for test in member["tests"] if test["rules_out"]])

    def test_the_text_shows_the_json_figures_and_says_what_rules_out(self):
        values = ["Kestrel Lows", "TW-7311-QX", ""]
        text = succeeded("kind", "--kinds", self.model, "--explain", "--against", "branch",
                         "--", *values)
        blocks = text.split("\n\n")
        explained = self.explain("--against", "branch", "--", *values)
        self.assertEqual(5, len(blocks))
        for (head, table), each in zip([blocks[0:2], blocks[2:4]], explained[:2]):
            with self.subTest(value=each["value"]):
                confidence = lambda kind, figure: "%s (%s%.6f)" % (
                    "- (no kind)" if kind is None else kind, "confidence " if figure is
                    each["confidence"] else "", figure)
                self.assertEqual(
                    [f"Value: {each['value']}", f"Test results: {each['results']}",
                     "Kind: %s against %s" % (confidence(each["kind"], each["confidence"]),
                                              confidence(each["against"],
                                                         each["against_confidence"]))],
                    head.splitlines())
                lines = table.splitlines()
                self.assertEqual(["weight", "state", "test"], lines[0].split())
                for line, test in zip(lines[1:], each["tests"]):
                    weight = "0" if test["weight"] == 0 else "%+.3f" % test["weight"]
                    rules = "  rules out " + test["rules_out"][0] if test["rules_out"] else ""
                    self.assertEqual(f"{weight} {test['state']} {test['name']}{rules}".split(),
                                     line.split())
                self.assertEqual(len(each["tests"]), len(lines) - 1)
        self.assertIn("rules out branch", blocks[1])
        self.assertEqual("Value: \nTest results: %s\nKind: - (no kind) (confidence 1.000000) "
                         "against branch (0.000000)\nAn empty value has no tests to weigh.\n"
                         % explained[2]["results"], blocks[4])

    def test_values_from_standard_input_with_keys_are_explained_as_arguments_are(self):
        status, out, err = tool("kind", "--kinds", self.model, "--explain", "--format", "json",
                                "--keyed", stdin="k\tone\tGB\nsecond\tTW-7311-QX\n")
        self.assertEqual((0, ""), (status, err))
        keyed = [json.loads(line) for line in out.splitlines()]
        plain = self.explain("GB", "TW-7311-QX")
        self.assertEqual(["k\tone", "second"], [line.pop("key") for line in keyed])
        self.assertEqual([line.pop("key") for line in plain], [None, None])
        self.assertEqual(plain, keyed)
        text = tool("kind", "--kinds", self.model, "--explain", "--keyed", stdin="k\tGB\n")[1]
        self.assertTrue(text.startswith("Key: k\nValue: GB\n"), text)
        self.assertEqual((1, ""), tool("kind", "--kinds", self.model, "--explain", "--keyed",
                                       stdin="no tab\n")[:2])

    def test_wrong_usage_is_one_line_with_status_2(self):
        cases = [
            (["--against", "branch", "GB"],
             "tarnwick: --against goes with --explain (see 'tarnwick kind --help')\n"),
            (["--explain", "--against", "shelf", "GB"],
             "tarnwick: --against: the model has no kind shelf (- or none is no kind; see "
             "'tarnwick kind --help')\n"),
            (["--explain", "--format", "csv", "GB"],
             "tarnwick: --explain writes text, or JSON Lines with --format json "
             "(see 'tarnwick kind --help')\n"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                self.assertEqual((2, "", message), tool("kind", "--kinds", self.model, *args))


class ColumnExplanationTest(ShopTest):
    def explain(self, column, path=STOCK):
        [explained] = json_lines("columns", "--kinds", self.model, "--explain", column,
                                 "--format", "json", path)
        return explained

    def test_the_kinds_of_the_distinct_values_add_up_to_the_column_figures(self):
        for path in (STOCK, ORDERS):
            for row in json_lines("columns", "--kinds", self.model, "--format", "json", path):
                with self.subTest(file=path, column=row["column"]):
                    explained = self.explain(row["column"], path)
                    self.assertEqual(explained, self.explain(str(row["index"]), path))
                    for key in ("index", "column", "kind", "share", "confidence", "values",
                                "empty", "distinct", "distinct_capped"):
                        self.assertEqual(row[key], explained[key], key)
                    kinds = explained["kinds"]
                    self.assertEqual(row["distinct"], sum(k["distinct"] for k in kinds))
                    self.assertEqual(row["values"], sum(k["values"] for k in kinds))
                    self.assertEqual(sorted((k["values"] for k in kinds), reverse=True),
                                     [k["values"] for k in kinds])
                    for kind in kinds:
                        self.assertEqual(kind["values"] / row["values"], kind["share"])
                        # A column of no kind has the figures of the kind that fell short.
                        if kind["kind"] is not None and kind["kind"] == row["kind"]:
                            self.assertAlmostEqual(row["share"], kind["share"])

    def test_a_header_names_a_closed_set_of_yours_by_its_id(self):
        self.assertEqual(["branch"], self.explain("branch", ORDERS)["named"])
        # Open kinds, made from values alone, are not named: a header cannot make them.
        self.assertEqual([], self.explain("product", ORDERS)["named"])

    def test_whole_numbers_agree_with_a_column_of_decimals(self):
        heights = self.folder / "heights.csv"
        heights.write_text("height\n" + "5.5\n6.1\n5.9\n167\n165\n169\n6.2\n5.8\n\"5' 4\"\"\"\n165cm\n")
        [explained] = json_lines("columns", "--explain", "height", "--format", "json", str(heights))
        self.assertEqual("decimal", explained["kind"])
        self.assertEqual(["5' 4\"", "165cm"], sorted((v["value"] for v in explained["disagreeing"]),
                                                     reverse=True))

    def test_the_values_that_disagree_most_are_the_ten_least_confident_in_the_column_kind(self):
        explained = self.explain("product")
        self.assertEqual("product-code", explained["kind"])
        with open(STOCK, newline="") as stock:
            counts = collections.Counter(row["product"] for row in csv.DictReader(stock)
                                         if row["product"].strip())
        rankings = json_lines("kind", "--kinds", self.model, "--format", "json", "--top", "100",
                              "--", *counts)
        others = []
        for line in rankings:
            confidences = {entry["kind"]: entry["confidence"] for entry in line["ranking"]}
            top = line["ranking"][0]
            if top["kind"] != "product-code":
                others.append({"value": line["value"], "count": counts[line["value"]],
                               "confidence": confidences["product-code"],
                               "likeliest": top["kind"], "likeliest_confidence": top["confidence"]})
        self.assertGreater(len(others), 10)
        others.sort(key=lambda other: other["confidence"])
        self.assertEqual(others[:10], explained["disagreeing"])
        counted = collections.Counter()
        for line in rankings:
            counted[line["ranking"][0]["kind"]] += counts[line["value"]]
        self.assertEqual(dict(counted), {k["kind"]: k["values"] for k in explained["kinds"]})

    def test_the_table_shows_the_json_figures(self):
        explained = self.explain("product")
        text = succeeded("columns", "--kinds", self.model, "--explain", "product", STOCK)
        head, kinds, values = text.split("\n\n")
        self.assertEqual(
            f"Column 0 'product' of FILE '{STOCK}': product-code, share %.3f, confidence %.3f; "
            "%d values, %d empty, %d distinct" % (
                explained["share"], explained["confidence"], explained["values"],
                explained["empty"], explained["distinct"]), head)
        kind_lines = kinds.splitlines()
        self.assertEqual(["The kinds of its distinct values", "kind  distinct  values  share"],
                         [kind_lines[0], " ".join(kind_lines[1].split()).replace(" ", "  ")])
        self.assertEqual([[k["kind"] or "-", str(k["distinct"]), str(k["values"]),
                           "%.3f" % k["share"]] for k in explained["kinds"]],
                         [line.split() for line in kind_lines[2:]])
        value_lines = values.splitlines()
        self.assertEqual("The values that disagree most with product-code", value_lines[0])
        self.assertEqual(len(explained["disagreeing"]), len(value_lines) - 2)
        for line, value in zip(value_lines[2:], explained["disagreeing"]):
            shown = value["value"] if len(value["value"]) <= 24 else value["value"][:21] + "..."
            self.assertEqual(" ".join([shown, str(value["count"]), "%.3f" % value["confidence"],
                                       value["likeliest"] or "-",
                                       "%.3f" % value["likeliest_confidence"]]),
                             " ".join(line.split()))

    def test_a_column_of_no_kind_and_one_that_fully_agrees(self):
        shipped = json_lines("columns", "--explain", "branch", "--format", "json", ORDERS)[0]
        self.assertIsNone(shipped["kind"])
        # A column of no kind is explained against the kind that came closest.
        closest = shipped["closest"]
        self.assertIsNotNone(closest)
        self.assertTrue(all(value["likeliest"] != closest for value in shipped["disagreeing"]))
        text = succeeded("columns", "--explain", "branch", ORDERS)
        self.assertIn(f": no kind (confidence {1 - shipped['closest_probability']:.3f}); closest "
                      f"{closest} at {shipped['closest_probability']:.3f} (against it: header)",
                      text)
        self.assertIn(f"The values that disagree most with {closest}\n", text)
        agreeing = succeeded("columns", "--kinds", self.model, "--explain", "placed", ORDERS)
        self.assertTrue(agreeing.endswith("\nNo value's likeliest kind is other than date.\n"))

    def test_failures(self):
        self.assertEqual(
            (1, "", f"tarnwick: no column shelf (by header or 0-based index) in FILE '{STOCK}'; "
                    "its columns: product, branch, note\n"),
            tool("columns", "--explain", "shelf", STOCK))
        self.assertEqual((1, ""), tool("columns", "--explain", "3", STOCK)[:2])
        self.assertEqual(
            (2, "", "tarnwick: --explain writes a table, or JSON with --format json "
                    "(see 'tarnwick columns --help')\n"),
            tool("columns", "--explain", "product", "--format", "tsv", STOCK))


if __name__ == "__main__":
    main()
