"""The engine's lifetime, and where the library is found."""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

import tarnwick
from support import KIND

PACKAGE = pathlib.Path(tarnwick.__file__).parent


class LifecycleTest(unittest.TestCase):
    def test_the_with_block_destroys_the_engine_even_when_it_raises(self):
        for fails in (False, True):
            with self.subTest(fails=fails):
                try:
                    with tarnwick.Engine() as engine:
                        self.assertFalse(engine.closed)
                        if fails:
                            raise KeyError("inside")
                except KeyError:
                    self.assertTrue(fails)
                self.assertTrue(engine.closed)

    def test_a_closed_engine_refuses_every_call(self):
        engine = tarnwick.Engine().load_file(KIND)
        engine.close()
        engine.close()
        calls = [
            lambda: engine.analyze("y"),
            lambda: engine.load_file(KIND),
            lambda: engine.load_text("H"),
            lambda: engine.train(KIND, KIND, "t.net"),
            lambda: engine.evaluate(KIND, "r.txt"),
            lambda: engine.evaluate_report(KIND, "r.txt"),
            lambda: engine.analyze_many(["y"]),
            lambda: engine.predict_proba(["y"]),
        ]
        for call in calls:
            self.assertRaisesRegex(ValueError, "closed", call)

    def test_engines_are_independent(self):
        with tarnwick.Engine() as first, tarnwick.Engine() as second:
            first.load_file(KIND)
            self.assertRaises(tarnwick.TarnwickError, second.analyze, "y")
        with tarnwick.Engine() as third:
            ranking = third.load_file(KIND).analyze("y")
            tarnwick.Engine().load_file(KIND).close()
            self.assertEqual(ranking, third.analyze("y"))


class DescriptionTest(unittest.TestCase):
    def test_the_representation_shows_what_is_loaded(self):
        folder = self.enterContext(tempfile.TemporaryDirectory())
        missing = os.path.join(folder, "missing.def")
        many = 'H = "Letters" ' + ", ".join(chr(ord("A") + i) for i in range(12)) + '\nT1 = "t" y\nT2 = "u" y\n'
        cases = [
            (lambda engine: engine, "<tarnwick.Engine: no network loaded>"),
            (lambda engine: engine.load_file(KIND), f"<tarnwick.Engine: {KIND!r}, hypothesis 'Kind' with 2 states (A, N), 1 test>"),
            (
                lambda engine: engine.load_text(many),
                "<tarnwick.Engine: definition text, hypothesis 'Letters' with 12 states"
                " (A, B, C, D, E, F, G, H, I, J, ...), 2 tests>",
            ),
            (lambda engine: self.refused(engine.load_file, missing), f"<tarnwick.Engine: loading {missing!r} failed>"),
            (lambda engine: engine.close(), "<tarnwick.Engine (closed)>"),
        ]
        for change, shown in cases:
            with self.subTest(shown=shown):
                engine = tarnwick.Engine()
                change(engine)
                self.assertEqual(shown, repr(engine))
        self.assertEqual("<tarnwick.Engine: no network loaded, output='quiet'>", repr(tarnwick.Engine(output="quiet")))

    @staticmethod
    def refused(call, *arguments):
        try:
            call(*arguments)
        except tarnwick.TarnwickError:
            pass

    def test_every_public_name_is_documented(self):
        for name in tarnwick.__all__:
            exported = getattr(tarnwick, name)
            self.assertTrue(exported.__doc__, name)
            for member, value in vars(exported).items():
                if not member.startswith("_") and callable(getattr(value, "fget", value)):
                    with self.subTest(name=f"{name}.{member}"):
                        self.assertTrue(getattr(value, "__doc__", None), f"{name}.{member}")


class LibraryLocationTest(unittest.TestCase):
    """Each case runs in a fresh interpreter, since a process loads the library once."""

    def setUp(self):
        if not os.environ.get("TARNWICK_LIBRARY"):
            self.skipTest("TARNWICK_LIBRARY names no library file to copy")
        self.library = pathlib.Path(os.environ["TARNWICK_LIBRARY"]).resolve()
        self.folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))

    def run_python(self, package_parent, **settings):
        environment = {
            name: value
            for name, value in os.environ.items()
            if name not in ("TARNWICK_LIBRARY", "LD_LIBRARY_PATH", "PYTHONPATH")
        }
        environment.update(settings, PYTHONPATH=str(package_parent))
        script = (
            "import tarnwick, tarnwick._native\n"
            "print('imported')\n"
            f"print(tarnwick.Engine().load_file({str(KIND)!r}).analyze('y')[0][0])\n"
            "print(tarnwick._native.library()._name)\n"
        )
        return subprocess.run(
            [sys.executable, "-c", script], cwd=package_parent, env=environment, capture_output=True, text=True, timeout=60
        )

    def copy_package(self, with_library):
        shutil.copytree(PACKAGE, self.folder / "tarnwick")
        if with_library:
            shutil.copy(self.library, self.folder / "tarnwick" / "libTarnwick.so.1")

    def test_the_library_is_found_next_to_the_package(self):
        self.copy_package(with_library=True)
        run = self.run_python(self.folder)
        self.assertEqual(0, run.returncode, run.stderr)
        self.assertEqual(["imported", "N", str(self.folder / "tarnwick" / "libTarnwick.so.1")], run.stdout.split())

    def test_the_library_is_found_on_the_system_library_path(self):
        self.copy_package(with_library=False)
        run = self.run_python(self.folder, LD_LIBRARY_PATH=str(self.library.parent))
        self.assertEqual(0, run.returncode, run.stderr)
        self.assertEqual(["imported", "N", "libTarnwick.so.1"], run.stdout.split())

    def test_a_setting_that_names_no_library_is_not_passed_over(self):
        self.copy_package(with_library=True)
        missing = self.folder / "missing.so"
        run = self.run_python(self.folder, TARNWICK_LIBRARY=str(missing))
        self.assertNotEqual(0, run.returncode)
        # The package imports without the library; the first engine needs it.
        self.assertEqual("imported\n", run.stdout)
        self.assertIn("tarnwick._native.TarnwickError: loading the Tarnwick library failed", run.stderr)
        self.assertIn(str(missing), run.stderr)


if __name__ == "__main__":
    unittest.main()
