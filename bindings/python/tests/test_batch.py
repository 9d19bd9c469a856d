"""Many strings in one call: analyze_many and predict_proba against single analyses."""

import gc
import itertools
import logging
import math
import sys
import unittest
from unittest import mock

import tarnwick
import tarnwick._batch
import tarnwick._rankings
from support import KIND, captured, definition

try:
    import numpy
except ImportError:
    numpy = None

# Three states out of their sorted order, with distinct priors, and a test that tells them
# apart: rankings differ from string to string.
THREE = "\n".join(
    [
        'H = "Kind" N, A, C',
        'T1 = "First" y, n',
        'T2 = "Second" y, n',
        "P(H=N) = 0.5",
        "P(H=A) = 0.3",
        "P(H=C) = 0.2",
        "P(T1=y|H=N) = 0.2",
        "P(T1=n|H=N) = 0.8",
        "P(T1=y|H=A) = 0.7",
        "P(T1=n|H=A) = 0.3",
        "P(T1=y|H=C) = 0.9",
        "P(T1=n|H=C) = 0.1",
        "P(T2=y|H=N) = 0.6",
        "P(T2=n|H=N) = 0.4",
        "P(T2=y|H=A) = 0.1",
        "P(T2=n|H=A) = 0.9",
        "P(T2=y|H=C) = 0.5",
        "P(T2=n|H=C) = 0.5",
    ]
)
STRINGS = ["yy", "yn", "ny", "nn", "-y", "y-", "--", "y.n", b"ny"]


class BatchTest(unittest.TestCase):
    def setUp(self):
        self.engine = self.enterContext(tarnwick.Engine()).load_text(THREE)

    def singles(self, strings):
        return [self.engine.analyze(text) for text in strings]

    def test_many_rankings_equal_single_analyses_across_chunk_boundaries(self):
        strings = STRINGS * 5
        for chunk in (1, 2, 7, 4096):
            with self.subTest(chunk=chunk), mock.patch.object(tarnwick._batch, "CHUNK", chunk):
                # Buffers are sized by the chunk; a fresh engine makes them at this size.
                engine = tarnwick.Engine().load_text(THREE)
                self.assertEqual(self.singles(strings), engine.analyze_many(strings))
                self.assertEqual(self.singles(strings), engine.analyze_many(iter(strings)))

    def test_many_rankings_leave_the_collector_as_they_found_it(self):
        was_enabled = gc.isenabled()
        self.addCleanup(gc.enable if was_enabled else gc.disable)
        for enabled in (True, False):
            for strings in (STRINGS, ["yy", "y"]):
                with self.subTest(enabled=enabled, strings=strings):
                    (gc.enable if enabled else gc.disable)()
                    try:
                        self.engine.analyze_many(strings)
                    except tarnwick.TarnwickError:
                        pass
                    self.assertEqual(enabled, gc.isenabled())

    def test_strings_may_come_as_any_iterable_of_str_and_bytes(self):
        cases = [[], ["yy"], tuple(STRINGS), (text for text in STRINGS), [b"yy", b"nn"]]
        for strings in cases:
            strings = list(strings)
            with self.subTest(strings=strings):
                self.assertEqual(self.singles(strings), self.engine.analyze_many(strings))

    def test_a_refused_string_raises_or_is_skipped_with_the_librarys_message(self):
        strings = ["yy", "yz", "nn", "y"]
        messages = ["Test: T2 does not contain state: T2=z|H=N", "Expected 2 test results but got 1. Test results:\ny"]
        hint = '\nhint: the network\'s 2 tests, in order: T1 "First", T2 "Second"'
        with captured() as output, self.assertRaises(tarnwick.TarnwickError) as raised:
            self.engine.analyze_many(strings)
        self.assertEqual((1, "yz", messages[0]), (raised.exception.index, raised.exception.results, raised.exception.message))
        for call in (self.engine.analyze_many, self.engine.predict_proba):
            with self.subTest(call=call.__name__), captured() as output:
                with self.assertLogs("tarnwick", "WARNING") as logged:
                    answered = call(strings, errors="skip")
                self.assertEqual(
                    [f"WARNING:tarnwick:Analyze failed on 'yz' (item 1): {messages[0]}",
                     f"WARNING:tarnwick:Analyze failed on 'y' (item 3): {messages[1]}{hint}"],
                    logged.output,
                )
                self.assertEqual(("", ""), (output.out, output.err))
                if call == self.engine.analyze_many:
                    self.assertEqual([self.engine.analyze("yy"), None, self.engine.analyze("nn"), None], answered)
                else:
                    rows = [list(row) for row in answered]
                    self.assertTrue(all(math.isnan(value) for value in rows[1] + rows[3]))
                    self.assertEqual([list(row) for row in self.engine.predict_proba(["yy", "nn"])], [rows[0], rows[2]])
        self.assertRaises(ValueError, self.engine.analyze_many, strings, errors="ignore")

    def test_the_top_places_for_the_cluster_are_those_of_the_rankings(self):
        # tarnwick.dask's road: the first places of every ranking as flat sequences.
        strings = STRINGS + ["yz"] + STRINGS
        rankings = self.engine.analyze_many(strings, errors="skip")
        for with_numpy in (True, False):
            for top in (1, 2, 5):
                with self.subTest(numpy=with_numpy, top=top), mock.patch.object(tarnwick._batch, "CHUNK", 4):
                    with mock.patch.object(tarnwick._batch, "numpy", tarnwick._batch.numpy if with_numpy else None):
                        with self.assertLogs("tarnwick", "WARNING"):
                            letters, values, shown, refused = tarnwick._rankings.top_places(tarnwick.Engine().load_text(THREE), strings, top, "skip")
                    self.assertEqual(([len(STRINGS)], min(top, 3)), (refused, shown))
                    places = [ranking[:top] for ranking in rankings if ranking is not None]
                    kept = [place for index, place in enumerate(range(0, len(values), shown)) if index not in refused]
                    self.assertEqual(places, [list(zip(letters[at : at + shown], values[at : at + shown])) for at in kept])

    def test_skipped_refusals_are_logged_to_standard_error_after_it_is_no_longer_caught(self):
        # A handler that writes to standard error while the batch catches it would put one
        # refusal's warning into the next one's message.
        handler = logging.StreamHandler(sys.stderr)
        logger = logging.getLogger("tarnwick")
        logger.addHandler(handler)
        self.addCleanup(logger.removeHandler, handler)
        with captured() as output:
            self.assertEqual([None, None], self.engine.analyze_many(["z", "y"], errors="skip"))
        self.assertEqual(
            "Analyze failed on 'z' (item 0): Expected 2 test results but got 1. Test results:\nz\n"
            'hint: the network\'s 2 tests, in order: T1 "First", T2 "Second"\n'
            "Analyze failed on 'y' (item 1): Expected 2 test results but got 1. Test results:\ny\n"
            'hint: the network\'s 2 tests, in order: T1 "First", T2 "Second"\n',
            output.err,
        )

    def test_a_network_of_other_states_than_the_engine_expects_is_refused(self):
        # As if the definition had been read otherwise than the library read it: the
        # room offered is too small (refused without a message), or the rankings are
        # shorter than expected, at the first string of a chunk or after it.
        calls = {"analyze_many": tarnwick.Engine.analyze_many, "predict_proba": tarnwick.Engine.predict_proba}
        if numpy is not None:
            # tarnwick.dask's road: the strings as addresses into one buffer.
            calls["joined"] = lambda engine, strings: tarnwick._rankings.top_rows(engine, tarnwick._batch.Joined.of(strings), 1, "raise")
        for expected, chunk, call in itertools.product((2, 4), (1, 4, 4096), calls):
            with self.subTest(expected=expected, chunk=chunk, call=call), mock.patch.object(tarnwick._batch, "CHUNK", chunk):
                engine = tarnwick.Engine().load_text(THREE)
                engine._count = expected
                with captured() as output, self.assertRaises(tarnwick.TarnwickError) as raised:
                    calls[call](engine, STRINGS * 2)
                self.assertEqual(("", ""), (output.out, output.err))
                self.assertEqual(
                    "the network's hypothesis states differ from those its definition declared; load it again",
                    raised.exception.message,
                )

    def test_arguments_the_library_cannot_take_are_refused_before_it_sees_them(self):
        cases = [
            (["yy", "y\0y"], ValueError, r"results\[1\]"),
            (["yy", None], TypeError, r"results\[1\]"),
            (["yy", 2], TypeError, ""),
            # One string is not a list of one-character strings.
            ("ynny", TypeError, r"not a single str; for one string, pass a list of one \(\[results\]\)"),
            (b"ynny", TypeError, "not a single bytes"),
        ]
        for strings, error, pattern in cases:
            for call in (self.engine.analyze_many, self.engine.predict_proba):
                with self.subTest(strings=strings, call=call.__name__), captured() as output:
                    self.assertRaisesRegex(error, pattern, call, strings)
                self.assertEqual(("", ""), (output.out, output.err))


class ProbabilityTest(unittest.TestCase):
    def setUp(self):
        self.engine = self.enterContext(tarnwick.Engine())

    def expected_rows(self, strings):
        rows = []
        for ranking in (self.engine.analyze(text) for text in strings):
            confidence = dict(ranking)
            rows.append([confidence[state[0]] for state in self.engine.states])
        return rows

    def columns_in_chunks(self, check):
        self.engine.load_text(THREE)
        self.assertEqual(("A", "C", "N"), self.engine.states)
        expected = self.expected_rows(STRINGS)
        for chunk in (3, 4096):
            with self.subTest(chunk=chunk), mock.patch.object(tarnwick._batch, "CHUNK", chunk):
                check(tarnwick.Engine().load_text(THREE).predict_proba(STRINGS), expected)

    def test_without_numpy_the_rows_are_lists_in_the_order_of_the_sorted_states(self):
        def check(rows, expected):
            self.assertIsInstance(rows, list)
            self.assertEqual(expected, rows)

        with mock.patch.object(tarnwick._batch, "numpy", None):
            self.columns_in_chunks(check)
            self.assertEqual([], self.engine.predict_proba([]))

    @unittest.skipIf(numpy is None, "numpy is not importable here: predict_proba gives lists, tested above")
    def test_with_numpy_the_rows_are_an_array_in_the_order_of_the_sorted_states(self):
        def check(rows, expected):
            self.assertEqual((len(STRINGS), 3), rows.shape)
            self.assertEqual(expected, rows.tolist())

        self.columns_in_chunks(check)
        self.assertEqual((0, 3), self.engine.predict_proba([]).shape)

    def test_the_states_come_from_the_definition_in_every_way_it_is_loaded(self):
        long_names = definition(["Zulu", "", "alpha", "Mike"], [0.4, 0.1, 0.3, 0.2])
        cases = [
            (lambda: self.engine.load_file(KIND), ("A", "N")),
            (lambda: self.engine.load_text(long_names), ("", "Mike", "Zulu", "alpha")),
            # A later hypothesis line replaces an earlier one, as in the loader.
            (lambda: self.engine.load_text('H = "Old" X, Y\nH = "New" B, A\nT1 = "t" y, n\n'), ("A", "B")),
        ]
        for load, states in cases:
            with self.subTest(states=states):
                load()
                self.assertEqual(states, self.engine.states)
        self.engine.load_text(long_names)
        row = self.engine.predict_proba(["y"])[0]
        self.assertEqual([0.1, 0.2, 0.4, 0.3], [round(value, 12) for value in row])

    def test_states_that_share_a_first_letter_cannot_be_columns(self):
        self.engine.load_text(definition(["Alpha", "Beta", "Apex"]))
        self.assertEqual(("Alpha", "Apex", "Beta"), self.engine.states)
        with self.assertRaisesRegex(ValueError, "share a first letter.*'Alpha', 'Apex'"):
            self.engine.predict_proba(["y"])
        self.assertEqual(["A", "A", "B"], sorted(letter for letter, _ in self.engine.analyze_many(["y"])[0]))

    def test_without_a_known_network_there_are_no_columns(self):
        self.assertIsNone(self.engine.states)
        self.assertRaisesRegex(ValueError, "does not know the network's states", self.engine.predict_proba, ["y"])
        with captured(), self.assertRaises(tarnwick.TarnwickError):
            self.engine.load_text('H = "Kind" A, B\nT1 = "t" y, n\nP(H=A) = 2\n')
        self.assertIsNone(self.engine.states)
        self.assertRaisesRegex(ValueError, "does not know the network's states", self.engine.predict_proba, ["y"])


if __name__ == "__main__":
    unittest.main()
