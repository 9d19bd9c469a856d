"""The files the tarnwick tool writes, whole or not at all: a trained or result file replaces
the previous one only when the call succeeded, never over one of its inputs, and a failure, an
interrupt or a full disk leaves the previous file and nothing else behind."""

import contextlib
import os
import pathlib
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from toolrun import (
    EXAMPLES,
    KINDS,
    KINDS_TESTS,
    PLAIN,
    PLAIN_SAMPLES,
    TIMEOUT,
    TOOL,
    WorkFolder,
    main,
    run,
    without_date,
)

@contextlib.contextmanager
def small_disk(size):
    """A tmpfs of size bytes, mounted for the block; skips the test where none can be had."""
    folder = tempfile.mkdtemp()
    try:
        if os.geteuid() != 0:
            raise unittest.SkipTest("a full disk needs a small tmpfs, which only root can mount")
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d" % size, "tmpfs",
                                  folder], capture_output=True, timeout=TIMEOUT, check=False)
        if mounted.returncode != 0:
            raise unittest.SkipTest("no tmpfs to be had: %s" % mounted.stderr.decode().strip())
        try:
            yield pathlib.Path(folder)
        finally:
            subprocess.run(["umount", folder], timeout=TIMEOUT, check=False)
    finally:
        os.rmdir(folder)


def fill(folder):
    """Fills the file system of folder to its last byte."""
    filler = os.open(folder / "filler", os.O_WRONLY | os.O_CREAT, 0o600)
    try:
        for piece in [b"x" * 4096, b"x"]:
            with contextlib.suppress(OSError):
                while True:
                    os.write(filler, piece)
    finally:
        os.close(filler)


def wait_for(condition):
    """Waits until condition() holds; fails after TIMEOUT seconds."""
    end = time.monotonic() + TIMEOUT
    while not condition():
        if time.monotonic() > end:
            raise AssertionError("waited in vain")
        time.sleep(0.01)


class FilesTest(WorkFolder):
    PREVIOUS = "the previous file\n"

    def previous(self, name):
        return self.write(name, self.PREVIOUS)

    def leftovers(self, folder=None):
        """The tool's temporary files beside its outputs and its private folders."""
        return sorted(name for name in os.listdir(folder or self.folder)
                      if ".tarnwick-" in name or name.startswith("tarnwick."))

    def test_an_output_that_names_an_input_is_refused_by_any_spelling(self):
        """evaluate NET TESTS NET overwrote the network with the result file, status 0."""
        network = self.write("net", pathlib.Path(KINDS).read_text())
        tests = self.write("tests", pathlib.Path(KINDS_TESTS).read_text())
        definition = self.write("plain.def", pathlib.Path(PLAIN).read_text())
        samples = self.write("plain.samples", pathlib.Path(PLAIN_SAMPLES).read_text())
        os.symlink(network, self.path("link"))
        os.link(network, self.path("hard"))
        os.mkdir(self.path("sub"))
        spellings = [network, self.path("sub/../net"), self.path("link"), self.path("hard"),
                     "./net"]
        cases = [(["evaluate", network, tests], spelling, "RESULT", "NETWORK '%s'" % network)
                 for spelling in spellings]
        cases += [
            (["evaluate", network, tests], "./tests", "RESULT", "TESTS '%s'" % tests),
            (["train", definition, samples], "./plain.def", "TRAINED",
             "DEFINITION '%s'" % definition),
            (["train", definition, samples], samples, "TRAINED", "SAMPLES '%s'" % samples),
        ]
        before = {name: self.read(name) for name in ["net", "tests", "plain.def", "plain.samples"]}
        for args, output, label, what in cases:
            with self.subTest(args=args, output=output):
                self.assertEqual(
                    (1, "", "tarnwick: cannot overwrite input file: %s '%s' is the %s\n"
                     % (label, output, what)),
                    run(args[0], "-q", *args[1:], output, cwd=self.folder))
                self.assertEqual(before, {name: self.read(name) for name in before})
        self.assertEqual([], self.leftovers())

    def test_a_standard_output_that_is_an_input_is_refused(self):
        """train -q DEF S - >> S appended the trained file to the samples, status 0."""
        samples = self.write("plain.samples", pathlib.Path(PLAIN_SAMPLES).read_text())
        network = self.write("net", pathlib.Path(KINDS).read_text())
        tests = self.write("tests", pathlib.Path(KINDS_TESTS).read_text())
        strings = self.write("strings", "yy\n")
        # (arguments, the file standard output appends to, standard input, what it is)
        cases = [
            (["train", "-q", PLAIN, samples, "-"], samples, None, "the SAMPLES '%s'" % samples),
            (["train", "-q", PLAIN, "-", self.path("t")], samples, samples, "standard input"),
            (["evaluate", "-q", network, tests, "-"], tests, None, "the TESTS '%s'" % tests),
            (["evaluate", "-q", network, tests, self.path("r")], network, None,
             "the NETWORK '%s'" % network),
            (["analyze", network], strings, strings, "standard input"),
            (["analyze", network, "yy"], network, None, "the NETWORK '%s'" % network),
            (["crossval", "-q", "--folds", "2", PLAIN, samples], samples, None,
             "the SAMPLES '%s'" % samples),
            (["features", network], network, None, "the NETWORK '%s'" % network),
        ]
        for args, appended, stdin, what in cases:
            with self.subTest(args=args, appended=appended):
                before = pathlib.Path(appended).read_bytes()
                with open(appended, "ab") as out, \
                        open(stdin or os.devnull, "rb") as source:
                    done = subprocess.run([TOOL, *args], stdin=source, stdout=out,
                                          stderr=subprocess.PIPE, timeout=TIMEOUT)
                self.assertEqual(
                    (1, "tarnwick: standard output is %s: the tool does not write into its "
                        "input\n" % what), (done.returncode, done.stderr.decode()))
                self.assertEqual(before, pathlib.Path(appended).read_bytes())
        # Standard output on another file, or on a device, is no input.
        self.assertEqual(0, run("train", "-q", PLAIN, samples, "-")[0])

    def test_a_failed_call_leaves_the_previous_file_as_it_was(self):
        """A failed train emptied the previous trained file, a failed evaluate its result."""
        bad = self.write("bad.samples", ";TESTS\tA\n")
        wrong = self.write("wrong.tests", ";TESTS\tA\tyyy\n")
        cases = [
            (["train", PLAIN, bad], "trained", "TRAINED",
             "Wrong format in line:\n;TESTS\tA\n"),
            (["train", self.write("empty.def", ""), PLAIN_SAMPLES], "trained", "TRAINED",
             "Network must contain a hypothesis (H)\n"),
            (["evaluate", KINDS, wrong], "result", "RESULT",
             "Expected 2 test results but got 3. Test results:\nyyy\n"),
            (["evaluate", self.write("bad.def", "# no hypothesis\n"), KINDS_TESTS], "result",
             "RESULT", "Network must contain a hypothesis (H)\n"),
        ]
        for args, name, label, library in cases:
            for quiet in [[], ["-q"]]:
                with self.subTest(args=args, quiet=quiet):
                    output = self.previous(name)
                    status, _, err = run(args[0], *quiet, *args[1:], output)
                    self.assertEqual(
                        (1, library + "tarnwick: %s '%s' was not written: the previous file is "
                                      "left as it was\n" % (label, output)), (status, err))
                    self.assertEqual(self.PREVIOUS, self.read(name))
                    self.assertEqual([], self.leftovers())

    def test_a_successful_call_replaces_the_file_and_keeps_its_mode_and_links(self):
        trained = self.previous("trained")
        os.chmod(trained, 0o640)
        os.symlink("trained", self.path("link"))
        self.assertEqual(0, run("train", "-q", PLAIN, PLAIN_SAMPLES, self.path("link"))[0])
        self.assertTrue(os.path.islink(self.path("link")))
        self.assertIn("P(T1=y|H=A) = 0.999000\n", self.read("trained"))
        self.assertEqual(0o640, os.stat(trained).st_mode & 0o7777)
        # A new file gets the mode the umask leaves, as one the library creates.
        self.assertEqual(0, run("evaluate", "-q", KINDS, KINDS_TESTS, self.path("new"))[0])
        mask = os.umask(0)
        os.umask(mask)
        self.assertEqual(0o666 & ~mask, os.stat(self.path("new")).st_mode & 0o7777)
        self.assertEqual([], self.leftovers())

    def test_two_trainings_into_one_path_leave_the_last_writers_whole_file(self):
        """The first training's file was truncated by the second and then written on from
        where it stood: a mixture of the two."""
        definition = str(EXAMPLES / "kinds.def")
        few = ";TESTS\tC\tudnonl\n"
        many = (EXAMPLES / "kinds.samples").read_text()
        alone = []
        for samples in [few, many]:
            self.assertEqual(0, run("train", "-q", definition, "-", self.path("alone"),
                                    stdin=samples)[0])
            alone.append(without_date(self.read("alone")))
        trained = self.path("trained")
        first = subprocess.Popen([TOOL, "train", "-q", definition, "-", trained],
                                 stdin=subprocess.PIPE)
        # The first has its file (or its temporary file) open and waits for its samples ...
        wait_for(lambda: any(name.startswith((".trained", "trained"))
                             for name in os.listdir(self.folder)))
        # ... while the second trains to its end, and then the first.
        self.assertEqual(0, run("train", "-q", definition, "-", trained, stdin=many)[0])
        first.communicate(few.encode(), timeout=TIMEOUT)
        self.assertEqual(0, first.returncode)
        self.assertEqual(alone[0], without_date(self.read("trained")))
        self.assertEqual(["alone", "trained"], sorted(os.listdir(self.folder)))

    def test_an_interrupt_leaves_the_previous_file_and_nothing_of_the_tool(self):
        """Ctrl-C while the samples came from a pipe left an empty trained file, and SIGINT or
        SIGTERM left the private tarnwick.XXXXXX folders in TMPDIR."""
        private = self.path("tmp")
        os.mkdir(private)
        # (arguments after the command, the output, its name in the note, where the tool's
        # file waits while the library reads the pipe)
        cases = [
            (["train", PLAIN, "-"], self.path("trained"), "TRAINED", self.folder),
            (["evaluate", KINDS, "-"], self.path("result"), "RESULT", self.folder),
            (["evaluate", KINDS, "-"], "-", None, private),
            # A trained file on standard output goes through the private folder.
            (["train", PLAIN, "-"], "-", None, private),
        ]
        for args, output, label, waits_in in cases:
            for sent in [signal.SIGINT, signal.SIGTERM]:
                with self.subTest(args=args, output=output, signal=sent):
                    # What a failed case left must not start the next one early.
                    for name in self.leftovers():
                        os.remove(self.path(name))
                    for name in os.listdir(private):
                        shutil.rmtree(os.path.join(private, name))
                    if output != "-":
                        pathlib.Path(output).write_text(self.PREVIOUS)
                    with subprocess.Popen([TOOL, *args, output], stdin=subprocess.PIPE,
                                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                          env={**os.environ, "TMPDIR": private}) as process:
                        process.stdin.write(b";TESTS\tA\tyy\n")
                        process.stdin.flush()
                        wait_for(lambda: self.leftovers(waits_in))
                        process.send_signal(sent)
                        # Standard input stays open: the pipe has not ended.
                        process.wait(timeout=TIMEOUT)
                        out, err = process.stdout.read(), process.stderr.read()
                        process.stdin.close()
                    note = "" if label is None else (
                        "tarnwick: interrupted: %s '%s' is left as it was\n" % (label, output))
                    self.assertEqual((-sent, b"", note.encode()), (process.returncode, out, err))
                    if output != "-":
                        self.assertEqual(self.PREVIOUS, pathlib.Path(output).read_text())
                    self.assertEqual([], self.leftovers())
                    self.assertEqual([], os.listdir(private))

    def test_an_interrupt_stops_the_run_before_it_removes_anything(self):
        """The run went on while the clean-up removed the temporary file and wrote its note:
        the library, let go on meanwhile, opened its output again and left it behind."""
        definition = self.path("definition")
        os.mkfifo(definition)
        trained = self.previous("trained")
        # A full standard error holds the clean-up at its note until it is read.
        notes, writer = os.pipe()
        os.set_blocking(writer, False)
        with contextlib.suppress(BlockingIOError):
            while True:
                os.write(writer, b"x" * 4096)
        os.set_blocking(writer, True)
        with subprocess.Popen([TOOL, "train", "-q", definition, "-", trained],
                              stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                              stderr=writer) as process:
            os.close(writer)
            # The library waits for its definition, the temporary file made.
            wait_for(self.leftovers)
            process.send_signal(signal.SIGINT)
            time.sleep(0.2)
            # A run that was not stopped would now read its definition and open its output.
            with contextlib.suppress(OSError):
                fifo = os.open(definition, os.O_WRONLY | os.O_NONBLOCK)
                os.write(fifo, pathlib.Path(PLAIN).read_bytes())
                os.close(fifo)
            time.sleep(0.2)
            with os.fdopen(notes, "rb") as stream:
                err = stream.read()
            process.wait(timeout=TIMEOUT)
        self.assertEqual(-signal.SIGINT, process.returncode)
        self.assertTrue(err.endswith(
            b"tarnwick: interrupted: TRAINED '%s' is left as it was\n" % trained.encode()))
        self.assertEqual(self.PREVIOUS, self.read("trained"))
        self.assertEqual([], self.leftovers())

    def test_a_full_disk_leaves_the_previous_file_whole(self):
        """A trained file cut by a full disk could look complete to analyze."""
        definition = str(EXAMPLES / "kinds.def")
        samples = str(EXAMPLES / "kinds.samples")
        whole = self.path("whole")
        self.assertEqual(0, run("train", "-q", definition, samples, whole)[0])
        previous = pathlib.Path(whole).read_bytes()
        with small_disk(64 * 1024) as disk:
            trained = disk / "kinds.trained"
            trained.write_bytes(previous)
            fill(disk)
            status, out, err = run("train", "-q", definition, samples, str(trained))
            self.assertEqual((1, ""), (status, out))
            self.assertTrue(err.endswith(
                "tarnwick: TRAINED '%s' was not written: the previous file is left as it "
                "was\n" % trained), err)
            self.assertEqual(previous, trained.read_bytes())
            self.assertEqual(["filler", "kinds.trained"], sorted(os.listdir(disk)))
            result = disk / "kinds.result"
            status, out, err = run("evaluate", "-q", str(trained), KINDS_TESTS, str(result))
            self.assertEqual((1, ""), (status, out))
            self.assertFalse(result.exists())
            self.assertEqual(["filler", "kinds.trained"], sorted(os.listdir(disk)))

    def test_a_full_temporary_folder_leaves_the_previous_file_whole(self):
        """Samples from a pipe are spooled into TMPDIR; when it was full, the trained file
        was left as the library's copy of the definition, 971 bytes of it."""
        trained = self.previous("trained")
        samples = (EXAMPLES / "kinds.samples").read_text() * 300
        with small_disk(64 * 1024) as disk:
            fill(disk)
            done = subprocess.run([TOOL, "train", "-q", str(EXAMPLES / "kinds.def"), "-",
                                   trained], input=samples.encode(), capture_output=True,
                                  env={**os.environ, "TMPDIR": str(disk)}, timeout=TIMEOUT)
            self.assertEqual(1, done.returncode)
            self.assertTrue(done.stderr.decode().endswith(
                "tarnwick: TRAINED '%s' was not written: the previous file is left as it "
                "was\n" % trained), done.stderr.decode())
            self.assertEqual(["filler"], os.listdir(disk))
        self.assertEqual(self.PREVIOUS, self.read("trained"))
        self.assertEqual([], self.leftovers())


if __name__ == "__main__":
    main()
