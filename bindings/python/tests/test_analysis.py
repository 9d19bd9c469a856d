"""Loading networks and analysing test-result strings through the real shared library."""

import os
import pathlib
import tempfile
import unittest
from unittest import mock

import tarnwick
import tarnwick._single
from support import FIXTURES, KIND, captured, definition

with open(KIND, "rb") as file:
    KIND_TEXT = file.read()


def confidence(product, others):
    # The formula evaluated in the order inference uses, so equality can be exact.
    return 1.0 / (1.0 + others / product)


AY, NY, AN, NN = 0.6 * 0.1, 0.4 * 0.7, 0.6 * 0.9, 0.4 * 0.3


class RankingTest(unittest.TestCase):
    def setUp(self):
        self.engine = self.enterContext(tarnwick.Engine())

    def test_rankings_are_exact_whichever_way_network_and_results_are_given(self):
        cases = [
            ("y", [("N", confidence(NY, AY)), ("A", confidence(AY, NY))]),
            ("n", [("A", confidence(AN, NN)), ("N", confidence(NN, AN))]),
            ("-", [("A", confidence(0.6, 0.4)), ("N", confidence(0.4, 0.6))]),
            (".y.", [("N", confidence(NY, AY)), ("A", confidence(AY, NY))]),
        ]
        loads = {
            "file": lambda: self.engine.load_file(KIND),
            "text as str": lambda: self.engine.load_text(KIND_TEXT.decode("utf-8")),
            "text as bytes": lambda: self.engine.load_text(KIND_TEXT),
        }
        for load_name, load in loads.items():
            for results, expected in cases:
                for given in (results, results.encode("ascii")):
                    with self.subTest(load=load_name, results=given):
                        with captured() as output:
                            load()
                            ranking = self.engine.analyze(given)
                        self.assertEqual(expected, ranking)
                        self.assertEqual(("", ""), (output.out, output.err))

    def test_three_lines_are_enough(self):
        ranking = tarnwick.Engine().load_file(KIND).analyze("y")
        self.assertEqual("N", ranking[0][0])

    def test_letters_are_the_first_bytes_of_the_state_names(self):
        self.engine.load_text(definition(["Alpha", "", "Ärger"], [0.5, 0.3, 0.2]))
        # An empty name has a zero letter; a UTF-8 name's letter is its first byte.
        self.assertEqual(["A", "\0", "\xc3"], [letter for letter, _ in self.engine.analyze("y")])

    def test_a_later_network_answers_with_its_own_probabilities(self):
        self.engine.load_file(KIND)
        before = self.engine.analyze("y")
        changed = KIND_TEXT.replace(b"T1=y|H=A) = 0.1", b"T1=y|H=A) = 0.7")
        self.engine.load_text(changed.replace(b"T1=n|H=A) = 0.9", b"T1=n|H=A) = 0.3"))
        self.assertEqual(confidence(0.6 * 0.7, NY), self.engine.analyze("y")[0][1])
        self.engine.load_file(KIND)
        self.assertEqual(before, self.engine.analyze("y"))


class CapacityTest(unittest.TestCase):
    def setUp(self):
        self.engine = self.enterContext(tarnwick.Engine())

    @staticmethod
    def many_states(count):
        """A network of ``count`` states whose priors grow with the index, so the last
        state ranks first; returns the definition and the letters in ranking order."""
        states = [f"{chr(ord('A') + i % 26)}{i}" for i in range(count)]
        total = count * (count + 1) / 2
        text = definition(states, [(i + 1) / total for i in range(count)])
        return text, [state[0] for state in reversed(states)]

    def test_every_state_is_ranked_whatever_the_previous_network_held(self):
        # Each network follows one of another size, so a count kept from before is caught.
        for count in (2, 300, 3, 1000, 1):
            with self.subTest(states=count):
                text, letters = self.many_states(count)
                self.engine.load_text(text)
                for _ in range(2):
                    ranking = self.engine.analyze("-")
                    self.assertEqual(letters, [letter for letter, _ in ranking])

    def test_after_a_load_that_failed_half_way_the_states_are_counted_by_asking(self):
        # The network keeps what the lines before the faulty one declared, which the engine
        # cannot know; a network larger than the room offered is refused without a message.
        for count, fits in ((4, True), (5, False)):
            with self.subTest(states=count), mock.patch.object(tarnwick._single, "MOST_STATES", 4):
                text, letters = self.many_states(count)
                with self.assertRaises(tarnwick.TarnwickError):
                    self.engine.load_text(text + "Broken line without an equals sign\n")
                self.assertIsNone(self.engine.states)
                with captured() as output:
                    if fits:
                        self.assertEqual(letters, [letter for letter, _ in self.engine.analyze("-")])
                        self.assertEqual([letters], [[letter for letter, _ in ranking] for ranking in self.engine.analyze_many(["-"])])
                    else:
                        with self.assertRaisesRegex(tarnwick.TarnwickError, "more than 4 hypothesis states"):
                            self.engine.analyze("-")
                self.assertEqual(("", ""), (output.out, output.err))


class AnalysisFailureTest(unittest.TestCase):
    def setUp(self):
        self.engine = self.enterContext(tarnwick.Engine())

    def test_a_failure_raises_with_the_librarys_message(self):
        unanswerable = [
            (None, "y", "Network has not been initialized yet\n", None),
            (b"# no hypothesis\n", "y", "Network has not been initialized yet\n", None),
        ]
        # A result string of the wrong length is told the tests it should have.
        tests = 'the network\'s 1 tests, in order: T1 "Starts with a digit"'
        wrong_results = [
            ("", "Expected 1 test results but got 0. Test results:\n\n", tests),
            ("yn", "Expected 1 test results but got 2. Test results:\nyn\n", tests),
            ("z", "Test: T1 does not contain state: T1=z|H=A\n", None),
        ]
        # Wrong results fail straight after the load and after an analysis has told the
        # number of states.
        cases = unanswerable + [
            (KIND_TEXT, results, message, hint) + (answered_before,)
            for results, message, hint in wrong_results
            for answered_before in (False, True)
        ]
        for network, results, message, hint, *answered_before in cases:
            with self.subTest(network=network, results=results, answered_before=answered_before):
                with tarnwick.Engine() as engine:
                    if network is not None:
                        with captured():
                            self.load_even_if_refused(engine, network)
                    if answered_before == [True]:
                        engine.analyze("-")
                    with captured() as output:
                        with self.assertRaises(tarnwick.TarnwickError) as raised:
                            engine.analyze(results)
                    self.assertEqual("Analyze", raised.exception.function)
                    # The message is in the exception, without its line break, and not on
                    # standard error.
                    self.assertEqual(message[:-1], raised.exception.message)
                    self.assertEqual(hint, raised.exception.hint)
                    shown = f"Analyze failed on {results!r}: {message[:-1]}" + (f"\nhint: {hint}" if hint else "")
                    self.assertEqual(shown, str(raised.exception))
                    self.assertEqual(("", ""), (output.out, output.err))
                    # The engine stays usable.
                    self.assertEqual("N", engine.load_file(KIND).analyze("y")[0][0])

    def test_bytes_answered_at_one_place_are_not_taken_for_answers_at_another(self):
        # T1 has the states y and n, T2 also m: an m answered in T2's place leaves T1's as it
        # was, and a byte answered at every place (y, n) opens no other.
        network = KIND_TEXT + b'T2 = "Second" y, n, m\n' + b"".join(
            b"P(T2=%s|H=%s) = %s\n" % (state, hypothesis, share)
            for state, share in ((b"y", b"0.5"), (b"n", b"0.3"), (b"m", b"0.2"))
            for hypothesis in (b"A", b"N")
        )
        for results in ("mm", "my", "ym", "nn", "yy", "m", "yym", "y.m", "-m"):
            with self.subTest(results=results):
                answers = []
                for answered_before in (False, True):
                    with tarnwick.Engine() as engine, captured() as output:
                        engine.load_text(network)
                        if answered_before:
                            for earlier in ("yy", "nm", "yn", "-y"):
                                engine.analyze(earlier)
                        try:
                            answers.append(engine.analyze(results))
                        except tarnwick.TarnwickError as error:
                            answers.append((str(error), error.message))
                    self.assertEqual(("", ""), (output.out, output.err))
                self.assertEqual(answers[0], answers[1])

    def test_strings_answered_before_a_load_are_judged_by_the_network_loaded_after_it(self):
        # An engine that answered "y", "n" and "-" must refuse or answer them under the next
        # network exactly as an engine that never answered anything.
        missing = b"".join(line for line in KIND_TEXT.splitlines(True) if not line.startswith(b"P(T1=y|H=A)"))
        networks = {
            "y no longer a state": KIND_TEXT.replace(b"y, n", b"z, n").replace(b"T1=y", b"T1=z"),
            "a probability of y missing": missing,
            "two tests": KIND_TEXT + b'T2 = "Second" y, n\n' + b"".join(
                b"P(T2=%s|H=%s) = 0.5\n" % (state, hypothesis) for state in (b"y", b"n") for hypothesis in (b"A", b"N")
            ),
            "a load that failed": b"# no hypothesis\n",
            "the same network": KIND_TEXT,
        }
        for name, network in networks.items():
            for results in ("y", "n", "-", "yy"):
                with self.subTest(network=name, results=results):
                    answers = []
                    for answered_before in (False, True):
                        with tarnwick.Engine() as engine, captured() as output:
                            if answered_before:
                                engine.load_text(KIND_TEXT)
                                for earlier in ("y", "n", "-", "y", "n"):
                                    engine.analyze(earlier)
                            self.load_even_if_refused(engine, network)
                            try:
                                answers.append(engine.analyze(results))
                            except tarnwick.TarnwickError as error:
                                answers.append(str(error))
                        self.assertEqual(("", ""), (output.out, output.err))
                    self.assertEqual(answers[0], answers[1])

    @staticmethod
    def load_even_if_refused(engine, network):
        try:
            engine.load_text(network)
        except tarnwick.TarnwickError:
            pass

    def test_common_mistakes_get_a_hint_after_the_librarys_message(self):
        worked = pathlib.Path(FIXTURES, "worked")
        samples, untrained = worked / "samples.txt", worked / "definition.def"
        untrained_hint = "the definition has no probabilities for H=A: train it first, or load the trained file"
        folder = self.enterContext(tempfile.TemporaryDirectory())
        cases = [
            (lambda: self.engine.load_file(samples), "InitializeThruFile",
             "this looks like a sample or test file, not a network definition"),
            (lambda: self.engine.train(samples, untrained, os.path.join(folder, "t.net")), "Train",
             "the definition file looks like a sample file: the definition comes first"),
            (lambda: self.engine.load_file(untrained).analyze("10"), "Analyze", untrained_hint),
            (lambda: self.engine.load_file(untrained).evaluate(samples, os.path.join(folder, "r.txt")), "AnalyzeFile", untrained_hint),
        ]
        for call, function, hint in cases:
            with self.subTest(hint=hint), captured(), self.assertRaises(tarnwick.TarnwickError) as raised:
                call()
            self.assertEqual((function, hint), (raised.exception.function, raised.exception.hint))
            self.assertTrue(str(raised.exception).endswith(f"{raised.exception.message}\nhint: {hint}"))

    def test_arguments_the_library_cannot_take_are_refused_before_it_sees_them(self):
        self.engine.load_file(KIND)
        cases = [
            (lambda: self.engine.analyze("y\0n"), ValueError),
            (lambda: self.engine.analyze(None), TypeError),
            (lambda: self.engine.analyze(1), TypeError),
            (lambda: self.engine.load_text("H\0"), ValueError),
            (lambda: self.engine.load_text(None), TypeError),
            (lambda: self.engine.load_file(KIND + "\0"), ValueError),
            (lambda: self.engine.load_file(None), TypeError),
        ]
        for call, error in cases:
            with self.subTest(error=error.__name__), captured() as output:
                self.assertRaises(error, call)
            self.assertEqual(("", ""), (output.out, output.err))
        # The network survived every refusal.
        self.assertEqual("N", self.engine.analyze("y")[0][0])


if __name__ == "__main__":
    unittest.main()
