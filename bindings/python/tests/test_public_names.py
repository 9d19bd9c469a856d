"""The package's public names, where they live, and dask.py's use of the other modules: the
modules behind them may be cut along their jobs, the names a user imports stay."""

import ast
import pathlib
import unittest

import tarnwick
import tarnwick.kinds

PACKAGE = pathlib.Path(tarnwick.__file__).resolve().parent

# Each public name and the module its object says it belongs to (None: a value).
PUBLIC = {
    "tarnwick": {
        "Case": "tarnwick._report", "Engine": "tarnwick._engine", "EvaluationReport": "tarnwick._report",
        "StateFigures": "tarnwick._report", "TarnwickError": "tarnwick._native",
    },
    "tarnwick.kinds": {
        "Accuracy": "tarnwick.kinds", "Explanation": "tarnwick.kinds", "Model": "tarnwick.kinds",
        "ProfileRows": "tarnwick.kinds", "TestWeight": "tarnwick.kinds", "TarnwickError": "tarnwick._native",
        "build": "tarnwick.kinds", "check": "tarnwick.kinds", "classify": "tarnwick.kinds",
        "column_states": "tarnwick.kinds", "merge_column_states": "tarnwick.kinds", "profile": "tarnwick.kinds",
        "profile_of_states": "tarnwick.kinds", "progress_text": "tarnwick.kinds", "respelt_columns": "tarnwick.kinds",
        "KEYS": None, "STATISTICS_KEYS": None, "NO_KIND": None,
    },
}


class PublicNamesTest(unittest.TestCase):
    def test_every_public_name_is_where_the_package_documents_it(self):
        for module, names in PUBLIC.items():
            found = __import__(module, fromlist=["_"])
            for name, home in names.items():
                with self.subTest(module=module, name=name):
                    self.assertTrue(hasattr(found, name))
                    if home is not None:
                        self.assertEqual(home, getattr(found, name).__module__)
        self.assertEqual(sorted(PUBLIC["tarnwick"]), sorted(tarnwick.__all__))

    def test_the_split_modules_leak_no_helper_into_the_public_modules(self):
        # Classes and functions a public module shows are its own or documented re-exports.
        for module in ("tarnwick", "tarnwick.kinds"):
            found = __import__(module, fromlist=["_"])
            shown = {
                name for name, value in vars(found).items()
                if not name.startswith("_") and (isinstance(value, type) or callable(value)) and getattr(value, "__module__", "").startswith("tarnwick")
            }
            with self.subTest(module=module):
                self.assertLessEqual(shown, set(PUBLIC[module]) | {"Capture", "route", "OUTPUT_MODES"})

    def test_dask_uses_only_the_public_names_of_the_other_modules(self):
        tree = ast.parse((PACKAGE / "dask.py").read_text())
        private = []
        for node in ast.walk(tree):
            if isinstance(node, ast.ImportFrom) and node.module and node.module.startswith("tarnwick"):
                private += [alias.name for alias in node.names if alias.name.startswith("_")]
            elif isinstance(node, ast.Attribute) and node.attr.startswith("_") and not node.attr.startswith("__"):
                if not (isinstance(node.value, ast.Name) and node.value.id in ("series", "_dataframe")):
                    private.append(ast.unparse(node))
        # Dask's own collections expose their empty frame only as _meta.
        self.assertEqual([], private)


if __name__ == "__main__":
    unittest.main()
