"""tarnwick columns --schema and --check, run as a CI job runs them: the schema of a file checks
that file, a file whose column changed fails naming it, and a real Table Schema consumer (npm's
tableschema) reads the schema back and casts the file's rows by it."""

import json
import pathlib
import shutil
import subprocess
import unittest

from toolrun import TIMEOUT, WorkFolder, run

FIXTURES = pathlib.Path(__file__).resolve().parent / "fixtures" / "kinds"
PEOPLE = FIXTURES / "people.csv"
TYPED = FIXTURES / "typed.csv"
CONSUMER = pathlib.Path(__file__).resolve().parent / "tableschema"


def schema_of(path):
    status, out, err = run("columns", "--schema", str(path))
    if (status, err) != (0, ""):
        raise AssertionError(f"--schema {path} gave {status}: {err}")
    return out


class SchemaTest(WorkFolder):
    def write(self, name, text):
        path = self.folder / name
        path.write_text(text)
        return path

    def test_the_schema_of_a_file_checks_that_file(self):
        for path in (PEOPLE, TYPED):
            with self.subTest(path=path.name):
                schema = self.write("schema.json", schema_of(path))
                self.assertEqual(
                    (0, f"The {len(json.loads(schema.read_text())['fields'])} columns of {path} "
                        f"hold the schema {schema}.\n", ""),
                    run("columns", "--check", str(schema), str(path)))

    def test_fields_carry_type_format_constraints_and_the_kind(self):
        fields = {field["name"]: field for field in json.loads(schema_of(TYPED))["fields"]}
        expected = {
            "id": {"type": "integer", "format": "default",
                   "constraints": {"required": True, "unique": True, "minimum": 1, "maximum": 6},
                   "tarnwick:kind": "integer"},
            "price": {"type": "number", "format": "default", "decimalChar": ",",
                      "constraints": {"required": True, "unique": True, "minimum": 0.5,
                                      "maximum": 1234.5},
                      "tarnwick:kind": "decimal"},
            "joined": {"type": "date", "format": "%d/%m/%Y",
                       "constraints": {"required": True, "unique": True, "minimum": "01/12/2023",
                                       "maximum": "05/03/2024"},
                       "tarnwick:kind": "date"},
            "active": {"type": "boolean", "trueValues": ["yes"], "falseValues": ["no"],
                       "constraints": {"required": True}, "tarnwick:kind": "boolean"},
            "code": {"type": "string",
                     "constraints": {"required": True, "unique": True,
                                     "pattern": "[A-Z]{2}-[0-9]{2}"}},
            "grade": {"type": "string",
                      "constraints": {"required": True, "enum": ["a", "b"], "pattern": "[a-z]"}},
            "at": {"type": "datetime", "format": "default", "tarnwick:kind": "datetime"},
            # Hours of one digit and of two: no one strict spelling.
            "opened": {"type": "time", "format": "any", "tarnwick:kind": "time"},
        }
        for name, want in expected.items():
            with self.subTest(field=name):
                self.assertEqual(want, {key: fields[name][key] for key in want})
                self.assertIn("tarnwick:share", fields[name])

    def test_a_changed_file_fails_naming_each_column_that_no_longer_holds(self):
        base = "id,joined,grade,code\n" + "".join(
            f"{i},2024-01-{i:02d},{'ab'[i % 2]},X{i}\n" for i in range(1, 9))
        schema = self.write("schema.json", schema_of(self.write("base.csv", base)))
        # (the changed file, the failures named)
        cases = [
            (base.replace("2024-01-03", "soon").replace("2024-01-05", "later")
                 .replace("2024-01-07", "never").replace("2024-01-02", "maybe")
                 .replace("2024-01-04", "who knows"),
             ['column "joined" is of no kind, not of date as the schema says']),
            (base.replace(",a,", ",c,"),
             ['column "grade" has the value "c", which is not one of the schema\'s enum']),
            (base.replace("\n8,", "\n9,").replace("\n7,", "\n9,"),
             ['column "id" repeats values; the schema says every value is unique',
              'column "id" has the maximum "9", above the schema\'s maximum']),
            (base.replace("2024-01-01", ""),
             ['column "joined" has 1 empty values; the schema requires a value in every row']),
            (base.replace(",X3\n", ",X-3\n"),
             ['column "code" has the value "X-3", which does not match the schema\'s pattern '
              '"[A-Z][0-9]"']),
            ("id,joined,grade,extra\n1,2024-01-01,a,x\n",
             ['column "code" of the schema is missing', 'column "extra" is not in the schema']),
        ]
        for changed, failures in cases:
            with self.subTest(failures=failures[0]):
                status, out, err = run("columns", "--check", str(schema),
                                       str(self.write("changed.csv", changed)))
                self.assertEqual((1, failures, ""), (status, out.splitlines(), err))

    def test_a_share_below_the_schema_fails(self):
        rows = "".join(f"2024-01-{i:02d}\n" for i in range(1, 21))
        schema = self.write("schema.json", schema_of(self.write("all.csv", "when\n" + rows)))
        status, out, err = run("columns", "--check", str(schema),
                               str(self.write("some.csv", "when\n" + rows + "soon\nlater\n")))
        self.assertEqual(1, status)
        self.assertRegex(out, r'^column "when": 0\.9090\d* of its values are date, fewer than '
                              r'the schema\'s 1\n')

    def test_a_schema_that_cannot_be_read_fails_with_status_1_and_usage_with_2(self):
        cases = [
            (["--check", str(self.folder / "none.json"), str(PEOPLE)], 1,
             f"tarnwick: Cannot read the schema {self.folder / 'none.json'}\n"),
            (["--check", str(self.write("bad.json", "{\"fields\": [")), str(PEOPLE)], 1,
             "The schema is not valid JSON: a value expected at byte 12\n"),
            (["--check", str(self.write("list.json", "[]")), str(PEOPLE)], 1,
             "The schema has no list of fields\n"),
            (["--check", str(self.write("anon.json", '{"fields": [{}]}')), str(PEOPLE)], 1,
             "A field of the schema has no name\n"),
        ]
        for args, status, err in cases:
            with self.subTest(err=err):
                self.assertEqual((status, "", err), run("columns", *args))
        status, out, err = run("columns", "--schema", "--check", "x.json", str(PEOPLE))
        self.assertEqual((2, ""), (status, out))
        self.assertIn("--explain, --schema and --check exclude each other", err)


@unittest.skipIf(shutil.which("node") is None, "no Node.js to run the Table Schema consumer")
class TableSchemaConsumerTest(WorkFolder):
    def test_the_schema_validates_and_casts_every_row(self):
        self.assertTrue((CONSUMER / "node_modules" / "tableschema").is_dir(),
                        "npm's tableschema is missing: run scripts/install-deps")
        for path in (PEOPLE, TYPED):
            with self.subTest(path=path.name):
                schema = self.folder / "schema.json"
                schema.write_text(schema_of(path))
                done = subprocess.run(["node", str(CONSUMER / "read_back.js"), str(schema), str(path)],
                                      capture_output=True, text=True, timeout=TIMEOUT, check=False)
                self.assertEqual((0, ""), (done.returncode, done.stderr))
                result = json.loads(done.stdout)
                self.assertEqual((True, []), (result["valid"], result["errors"]))
                self.assertEqual(len(path.read_text().splitlines()) - 1, len(result["rows"]))
        # The typed columns arrive as their types.
        first = result["rows"][0]
        self.assertEqual([1, 1234.5, "2024-03-05T00:00:00.000Z", True, "AB-12", "a",
                          "2024-03-05T10:00:00.000Z"], first[:7])


if __name__ == "__main__":
    unittest.main()
