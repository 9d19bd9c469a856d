"""The Python package installed the two ways a user installs it, then imported and used from
a folder outside the source tree with no setting that points at the library:

- ``cmake --install`` into a scratch prefix: the package finds the library of that prefix
  from its own location;
- ``pip install --no-build-isolation --no-index`` (offline, with the system's setuptools)
  into a scratch target: the package alone, which finds the library on the loader's path.

Run by ctest with TARNWICK_BUILD_DIR, TARNWICK_SOURCE_DIR, TARNWICK_PYTHONDIR (the install
folder of the package, relative to the prefix), TARNWICK_LIBDIR, TARNWICK_VERSION and
CMAKE_COMMAND in the environment.
"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILD_DIR = os.environ["TARNWICK_BUILD_DIR"]
SOURCE_DIR = pathlib.Path(os.environ["TARNWICK_SOURCE_DIR"])
PYTHONDIR = os.environ["TARNWICK_PYTHONDIR"]
LIBDIR = os.environ["TARNWICK_LIBDIR"]
VERSION = os.environ["TARNWICK_VERSION"]
CMAKE = os.environ["CMAKE_COMMAND"]

# The consumer's network of tests/install/consumer: "y" ranks N (0.28/0.34) above A.
DEFINITION = (
    'H = "Kind" A, N\nT1 = "Starts with a digit" y, n\n'
    "P(H=A) = 0.6\nP(H=N) = 0.4\n"
    "P(T1=y|H=A) = 0.1\nP(T1=n|H=A) = 0.9\nP(T1=y|H=N) = 0.7\nP(T1=n|H=N) = 0.3\n"
)

# Run in the outside folder: which package and library were used, its version, a ranking.
PROGRAM = """
import tarnwick
with tarnwick.Engine() as engine:
    ranking = engine.load_file("kind.def").analyze("y")
with open("/proc/self/maps") as maps:
    libraries = {line.split()[-1] for line in maps if "libTarnwick" in line}
print(tarnwick.__file__)
print(*sorted(libraries))
print(tarnwick.__version__)
print(" ".join("%s %.4f" % pair for pair in ranking))
"""


def run(command, **options):
    done = subprocess.run(command, capture_output=True, text=True, timeout=300, **options)
    if done.returncode != 0:
        raise AssertionError(
            f"{command} failed ({done.returncode}):\n{done.stdout}\n{done.stderr}"
        )
    return done.stdout


class Installed(unittest.TestCase):
    """A scratch folder with a folder outside the source tree to run the program in."""

    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.work = pathlib.Path(folder.name).resolve()
        self.outside = self.work / "elsewhere"
        self.outside.mkdir()
        (self.outside / "kind.def").write_text(DEFINITION)
        self.prefix = self.work / "prefix"
        run([CMAKE, "--install", BUILD_DIR, "--prefix", str(self.prefix)])

    def use(self, package_folder, **settings):
        """Runs the program with only the package folder on Python's path."""
        environment = {
            name: value
            for name, value in os.environ.items()
            if name not in ("TARNWICK_LIBRARY", "PYTHONPATH", "LD_LIBRARY_PATH")
        }
        environment.update(PYTHONPATH=str(package_folder), PYTHONNOUSERSITE="1", **settings)
        output = run([sys.executable, "-c", PROGRAM], cwd=self.outside, env=environment)
        package, library, version, ranking = output.splitlines()
        self.assertEqual(pathlib.Path(package), package_folder / "tarnwick" / "__init__.py")
        self.assertEqual(version, VERSION)
        self.assertEqual(ranking, "N 0.8235 A 0.1765")
        return pathlib.Path(library)

    def assert_typed_package(self, package):
        self.assertTrue((package / "py.typed").is_file())
        for module in (SOURCE_DIR / "bindings" / "python" / "tarnwick").glob("*.py"):
            self.assertTrue((package / module.name).is_file(), module.name)


class CMakeInstallTest(Installed):
    def test_package_finds_the_library_of_its_prefix(self):
        package_folder = self.prefix / PYTHONDIR
        library = self.use(package_folder)
        self.assertEqual(library.parent, self.prefix / LIBDIR)
        self.assert_typed_package(package_folder / "tarnwick")

    def test_kinds_package_finds_its_library_and_model_in_its_prefix(self):
        environment = {
            name: value
            for name, value in os.environ.items()
            if name not in ("TARNWICK_LIBRARY", "TARNWICK_KINDS_LIBRARY", "PYTHONPATH", "LD_LIBRARY_PATH")
        }
        environment.update(PYTHONPATH=str(self.prefix / PYTHONDIR), PYTHONNOUSERSITE="1")
        program = (
            "import tarnwick.kinds\n"
            "kind = tarnwick.kinds.classify(['EUR'], top=1)[0][0][0]\n"
            "with open('/proc/self/maps') as maps:\n"
            "    print(*sorted({l.split()[-1] for l in maps if 'libTarnwickKinds' in l}))\n"
            "print(kind)\n"
        )
        if not (self.prefix / "share" / "tarnwick" / "kinds" / "manifest.tsv").is_file():
            self.skipTest("the build made no kinds model")
        library, kind = run([sys.executable, "-c", program], cwd=self.outside, env=environment).splitlines()
        self.assertEqual(pathlib.Path(library).parent, self.prefix / LIBDIR)
        self.assertEqual(kind, "currency-code")

    def test_library_setting_still_comes_first(self):
        other = self.work / "other"
        other.mkdir()
        shutil.copy(self.prefix / LIBDIR / "libTarnwick.so.1", other / "libTarnwick.so.1")
        library = self.use(self.prefix / PYTHONDIR, TARNWICK_LIBRARY=str(other / "libTarnwick.so.1"))
        self.assertEqual(library, other / "libTarnwick.so.1")


class PipInstallTest(Installed):
    def test_offline_install_finds_the_library_on_the_loader_path(self):
        # A copy keeps pip's build folders out of the source tree.
        source = self.work / "source"
        shutil.copytree(
            SOURCE_DIR / "bindings" / "python",
            source,
            ignore=shutil.ignore_patterns("__pycache__", "build", "*.egg-info"),
        )
        target = self.work / "target"
        run(
            [
                sys.executable, "-m", "pip", "install", "--quiet", "--no-build-isolation",
                "--no-index", "--no-cache-dir", "--disable-pip-version-check",
                "--target", str(target), str(source),
            ]
        )
        library = self.use(target, LD_LIBRARY_PATH=str(self.prefix / LIBDIR))
        self.assertEqual(library.parent, self.prefix / LIBDIR)
        self.assert_typed_package(target / "tarnwick")
        self.assertFalse((target / "tarnwick" / "_installed.py").exists())

        metadata = (target / f"tarnwick-{VERSION}.dist-info" / "METADATA").read_text()
        self.assertIn(f"\nVersion: {VERSION}\n", metadata)
        self.assertNotIn("Requires-Dist:", metadata)


if __name__ == "__main__":
    unittest.main()
