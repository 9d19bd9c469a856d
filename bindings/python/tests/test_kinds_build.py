"""tarnwick.kinds.build, Model.explain and Model.accuracy: a model of the shipped kinds plus a
list of branch names and example product codes, built once for the file, with the same answers
as the tool and explanations checked against the trained network's own probabilities."""

import json
import math
import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import unittest

import tarnwick
import tarnwick.kinds
from support import captured

try:
    import pandas
except ImportError:
    pandas = None

SHOP = pathlib.Path(__file__).resolve().parents[3] / "tests" / "tools" / "fixtures" / "kinds"
BRANCHES = SHOP / "branches.txt"
PRODUCT_CODES = SHOP / "product-codes.txt"
ORDERS = str(SHOP / "orders.csv")
TOOL = os.environ.get("TARNWICK_TOOL")

LISTS = {"branch": BRANCHES}
VALUES = {"product-code": str(PRODUCT_CODES)}
NAMES = {"branch": "branch of the shop"}
EXPLAINED = ["Kestrel Heights", "Kestrel Lows", "TW-7311-QX", "TW-0000", "GB", "2023-01-15",
             "ada@example.org", "Lucía Pérez", ""]


def tool(*args):
    if not TOOL:
        raise unittest.SkipTest("TARNWICK_TOOL names no tool to compare with")
    done = subprocess.run([TOOL, *args], capture_output=True, timeout=60, check=True)
    return done.stdout.decode("utf-8")


def records(profile):
    return profile.to_dict("records") if pandas is not None else profile


def manifest_records(folder, record):
    lines = (pathlib.Path(folder) / "manifest.tsv").read_text().splitlines()
    return [line.split("\t")[1:] for line in lines if line.startswith(record + "\t")]


class _Shop:
    """The model built once for the file, by the first class that needs it."""

    work = None


def tearDownModule():
    if _Shop.work is not None:
        _Shop.model.close()
        _Shop.work.cleanup()


class ShopModel(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if _Shop.work is None:
            work = tempfile.TemporaryDirectory()
            _Shop.folder = os.path.join(work.name, "shop")
            _Shop.printed = []
            try:
                _Shop.model = tarnwick.kinds.build(_Shop.folder, lists=LISTS, values=VALUES, names=NAMES,
                                                   output=_Shop.printed.append)
            except BaseException:
                work.cleanup()
                raise
            _Shop.work = work
        cls.folder, cls.model, cls.printed = _Shop.folder, _Shop.model, _Shop.printed

    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.scratch = pathlib.Path(folder.name)


class BuildTest(ShopModel):
    def test_build_gives_the_model_of_the_shipped_kinds_and_the_new_ones(self):
        self.assertIsInstance(self.model, tarnwick.kinds.Model)
        shipped = tarnwick.kinds.Model()
        self.addCleanup(shipped.close)
        expected = dict(shipped.kinds, branch="branch of the shop", **{"product-code": "product-code"})
        self.assertEqual(expected, self.model.kinds)

    def test_the_library_training_output_goes_where_output_says(self):
        self.assertEqual(1, len(self.printed))
        self.assertIn("End of training.\nNumber of sample lists processed: 1\n", self.printed[0])
        self.assertNotIn("\b", self.printed[0])
        # Quiet unless asked: without output, a build writes nothing either.
        for name, output_mode in [("quiet", {"output": "quiet"}), ("unasked", {})]:
            with self.subTest(output=name), captured() as output:
                tarnwick.kinds.build(self.scratch / name, values=VALUES, **output_mode).close()
            self.assertEqual(("", ""), (output.out, output.err))

    def test_accuracy_is_each_kind_held_out_figures_with_the_background_last(self):
        figures = {}
        for line in (pathlib.Path(self.folder) / "accuracy.tsv").read_text().splitlines():
            if not line.startswith("#"):
                kind, right, held = line.split("\t")
                figures[None if kind == "none" else kind] = (int(right), int(held))
        accuracy = self.model.accuracy
        self.assertEqual([*self.model.kinds, None], list(accuracy))
        self.assertEqual(figures, {kind: tuple(entry) for kind, entry in accuracy.items()})
        self.assertEqual(16, accuracy["product-code"].held_out)
        self.assertEqual(accuracy["branch"].right / accuracy["branch"].held_out, accuracy["branch"].accuracy)
        self.assertTrue(math.isnan(tarnwick.kinds.Accuracy(0, 0).accuracy))

    def test_the_new_kinds_are_found_in_files_frames_and_on_dask_as_by_the_tool(self):
        expected = {"branch": "branch", "product": "product-code", "contact": "email", "placed": "date"}
        profile = records(tarnwick.kinds.profile(ORDERS, kinds=self.folder))
        self.assertEqual(expected, {row["column"]: row["kind"] for row in profile if row["column"] in expected})
        if TOOL:
            rows = [json.loads(line) for line in tool("columns", "--kinds", self.folder, "--format", "json", ORDERS).splitlines()]
            self.assertEqual(rows, profile)
        self.assertEqual(["branch", "product-code"], [r[0][0] for r in tarnwick.kinds.classify(["Bellfield Cross", "TW-7311-QX"], top=1, kinds=self.folder)])
        if pandas is None:
            return
        frame = pandas.read_csv(ORDERS, dtype=str, keep_default_na=False)
        in_frame = records(tarnwick.kinds.profile(frame, kinds=pathlib.Path(self.folder)))
        self.assertEqual(profile, in_frame)
        try:
            import dask.dataframe
            import tarnwick.dask as tarnwick_dask
        except ImportError as error:
            self.skipTest(f"tarnwick.dask needs dask ({error})")
        collection = dask.dataframe.from_pandas(frame, npartitions=3)
        with dask.config.set(scheduler="threads"):
            self.assertEqual(profile, records(tarnwick_dask.profile(collection, kinds=self.folder)))


class BuildFailureTest(ShopModel):
    def bad_base(self, change):
        base = self.scratch / "base"
        shutil.copytree(self.folder, base)
        change(base)
        return base

    def test_the_library_refuses_with_its_message_and_out_stays_as_it_was(self):
        few = self.scratch / "few.txt"
        few.write_text("".join(f"value {i}\n" for i in range(10)))
        empty = self.scratch / "empty.txt"
        empty.write_text("")
        version = lambda base: (base / "manifest.tsv").write_text(
            (base / "manifest.tsv").read_text().replace("format\t1\n", "format\t2\n"))
        cases = [
            ("duplicate id", dict(lists=LISTS, values={"branch": PRODUCT_CODES}), "Kind id given twice: branch"),
            ("malformed id", dict(values={"Product": PRODUCT_CODES}), "Malformed kind id (lower-case letters, digits and hyphens): Product"),
            ("empty list", dict(lists={"shelf": empty}), "Kind shelf has 0 values; it needs at least 20"),
            ("too few values", dict(values={"bin": few}), "Kind bin has 10 values; it needs at least 20"),
            ("missing file", dict(lists={"shelf": self.scratch / "missing.txt"}), f"Cannot open file: {self.scratch / 'missing.txt'}"),
            ("unknown drop", dict(drop=["shelf"]), "No kind to drop: shelf"),
            ("endless values", dict(values={"code": "/dev/zero"}), "Line 1 of /dev/zero is longer than 1048576 bytes"),
            ("format version", dict(kinds=self.bad_base(version)),
             f"Kinds model {self.scratch / 'base'} is of format version 2; this library reads version 1"),
        ]
        for name, arguments, message in cases:
            for out in (self.scratch / "new", pathlib.Path(self.folder)):
                with self.subTest(name, out=out.name):
                    before = (out / "manifest.tsv").read_bytes() if out.exists() else None
                    with captured() as output, self.assertRaises(tarnwick.TarnwickError) as raised:
                        tarnwick.kinds.build(out, output="quiet", **arguments)
                    self.assertEqual(("TarnwickKindsBuild", message), (raised.exception.function, raised.exception.message))
                    self.assertEqual(("", ""), (output.out, output.err))
                    self.assertEqual(before, (out / "manifest.tsv").read_bytes() if out.exists() else None)
                    self.assertEqual([], [p for p in os.listdir(out.parent) if ".building-" in p])

    def test_out_must_be_new_empty_or_a_model_folder(self):
        data = self.scratch / "data"
        data.mkdir()
        (data / "notes.txt").write_text("mine\n")
        plain = self.scratch / "plain.txt"
        plain.write_text("mine\n")
        for out, message in ((data, "holds files and is no kinds model folder"), (plain, "is not a folder")):
            with self.subTest(out=out.name), self.assertRaises(tarnwick.TarnwickError) as raised:
                tarnwick.kinds.build(out, values=VALUES, output="quiet")
            self.assertIn(message, raised.exception.message)
        self.assertEqual(["mine\n", "mine\n"], [(data / "notes.txt").read_text(), plain.read_text()])

    def test_out_is_replaced_by_a_whole_model_or_left_as_it_was_as_the_tool_leaves_it(self):
        def foreign_manifest(out):
            out.mkdir()
            (out / "manifest.tsv").write_text("a\tb\n")
            (out / "invoice.pdf").write_text("keep\n")

        def model_and_mine(out):
            shutil.copytree(self.folder, out)
            (out / "invoice.pdf").write_text("keep\n")

        def link(out):
            shutil.copytree(self.folder, self.scratch / "target")
            out.symlink_to("target")

        cases = [
            ("new", lambda out: None, None),
            ("model", lambda out: shutil.copytree(self.folder, out), None),
            ("foreign with a manifest", foreign_manifest, "{0} holds files and is no kinds model folder (its manifest.tsv is not that of a kinds model of format version 1): give a new folder, an empty one or a model folder to replace"),
            ("model and a file of mine", model_and_mine, "{0} holds files and is no kinds model folder (it holds invoice.pdf, which is no file of a kinds model): give a new folder, an empty one or a model folder to replace"),
            ("link to a model", link, "{0} is a symbolic link: give a new folder, an empty one or a model folder itself"),
        ]
        for name, make, message in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as work:
                self.scratch = pathlib.Path(work)
                out = self.scratch / "out"
                make(out)
                before = sorted(str(p.relative_to(work)) for p in self.scratch.rglob("*"))
                if message is None:
                    model = tarnwick.kinds.build(out, values=VALUES, output="quiet")
                    self.assertIn("product-code", model.kinds)
                    self.assertEqual(["out"], os.listdir(work))
                    continue
                with self.assertRaises(tarnwick.TarnwickError) as raised:
                    tarnwick.kinds.build(out, values=VALUES, output="quiet")
                self.assertEqual(message.format(out), raised.exception.message)
                self.assertEqual(before, sorted(str(p.relative_to(work)) for p in self.scratch.rglob("*")))

    def test_wrong_arguments_are_refused_before_the_library_is_called(self):
        cases = [
            (dict(lists=[("branch", BRANCHES)]), TypeError),
            (dict(lists={"": BRANCHES}), ValueError),
            (dict(lists={"a=b": BRANCHES}), ValueError),
            (dict(values={"code": 5}), TypeError),
            (dict(names={"branch": 5}), TypeError),
            (dict(drop="iban"), TypeError),
            (dict(drop=[""]), ValueError),
            (dict(output="loud"), ValueError),
        ]
        for arguments, error in cases:
            with self.subTest(arguments=arguments), self.assertRaises(error):
                tarnwick.kinds.build(self.scratch / "out", **arguments)
        self.assertEqual([], os.listdir(self.scratch))


class ExplainTest(ShopModel):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.letters = {kind_id: letter for letter, kind_id, _ in manifest_records(cls.folder, "kind")}
        cls.letters[None] = manifest_records(cls.folder, "background")[0][0]
        cls.tests = [fields[0] for fields in manifest_records(cls.folder, "test")]
        cls.probabilities = {}
        for line in (pathlib.Path(cls.folder) / "kinds.trained").read_text().splitlines():
            match = re.match(r"^P\(T(\d+)=(.)\|H=(.)\) = (\S+)$", line)
            if match:
                cls.probabilities[(int(match[1]) - 1, match[2], match[3])] = float(match[4])

    def assertWeighed(self, explained):
        self.assertEqual(len(self.tests), len(explained.results))
        kind, against = self.letters[explained.kind], self.letters[explained.against]
        names = []
        for name, state, weight, rules in explained.tests:
            test = self.tests.index(name)
            names.append(name)
            self.assertEqual(explained.results[test], state)
            expected = math.log(self.probabilities[(test, state, kind)]) - math.log(self.probabilities[(test, state, against)])
            self.assertAlmostEqual(expected, weight, places=9, msg=name)
        if explained.value.strip():
            self.assertEqual(sorted(self.tests), sorted(names))
        magnitudes = [abs(test.weight) for test in explained.tests]
        self.assertEqual(sorted(magnitudes, reverse=True), magnitudes)

    def test_weights_are_the_log_ratios_of_the_trained_probabilities_for_winner_and_runner_up(self):
        for value in EXPLAINED:
            with self.subTest(value=value):
                explained = self.model.explain(value)
                ranking = self.model.classify(value, top=2)
                self.assertEqual(ranking, [(explained.kind, explained.confidence), (explained.against, explained.against_confidence)])
                self.assertEqual(value, explained.value)
                self.assertWeighed(explained)

    def test_against_and_the_rules_out_flags(self):
        cases = [
            ("Kestrel Lows", "branch", "branch", [("in the list branch", ("branch",))]),
            ("Kestrel Heights", "-", None, []),
            ("Kestrel Heights", "none", None, []),
            # The winner named: the runner-up is weighed against it.
            ("GB", "country-alpha2", "country-alpha2", None),
        ]
        for value, against, expected_against, ruling in cases:
            with self.subTest(value=value, against=against):
                explained = self.model.explain(value, against=against)
                ranking = self.model.classify(value, top=100)
                likeliest_other = next(kind for kind, _ in ranking if kind != expected_against)
                self.assertEqual((likeliest_other, expected_against), (explained.kind, explained.against))
                self.assertEqual(dict(ranking)[expected_against], explained.against_confidence)
                self.assertWeighed(explained)
                if ruling is not None:
                    self.assertEqual(ruling, [(test.name, test.rules) for test in explained.tests if test.rules])
        with self.assertRaisesRegex(ValueError, "no kind 'shelf'"):
            self.model.explain("GB", against="shelf")
        with self.assertRaises(TypeError):
            self.model.explain("GB", against=3)

    def test_explanations_and_their_text_are_those_of_the_tool(self):
        lines = tool("kind", "--kinds", self.folder, "--explain", "--format", "json", "--", *EXPLAINED).splitlines()
        text = tool("kind", "--kinds", self.folder, "--explain", "--", *EXPLAINED)
        for value, line in zip(EXPLAINED, lines):
            with self.subTest(value=value):
                expected = json.loads(line)
                explained = self.model.explain(value)
                self.assertEqual(
                    (expected["value"], expected["results"], expected["kind"], expected["against"], expected["confidence"], expected["against_confidence"]),
                    (explained.value, explained.results, explained.kind, explained.against, explained.confidence, explained.against_confidence),
                )
                self.assertEqual(
                    [(t["name"], t["state"], t["weight"], tuple(t["rules_out"])) for t in expected["tests"]],
                    [tuple(test) for test in explained.tests],
                )
        self.assertEqual(text, "\n\n".join(str(self.model.explain(value)) for value in EXPLAINED) + "\n")

    def test_the_shipped_model_explains_and_has_accuracy_too(self):
        with tarnwick.kinds.Model() as shipped:
            explained = shipped.explain("EUR")
            self.assertEqual("currency-code", explained.kind)
            self.assertEqual("in the list of ISO 4217 codes", explained.tests[0].name)
            self.assertGreater(explained.tests[0].weight, 0)
            self.assertEqual([*shipped.kinds, None], list(shipped.accuracy))
        with self.assertRaises(ValueError):
            shipped.explain("EUR")
        with self.assertRaises(ValueError):
            shipped.accuracy


if __name__ == "__main__":
    unittest.main()
