"""One string's analysis: the room its ranking is written into, and the bytes the library
has answered at each place, which let a string made of them go without the capture of
standard error."""

import ctypes
import re

from tarnwick import _arguments as arguments
from tarnwick._capture import call_with_errors
from tarnwick._native import TarnwickError

# The library refuses a ranking that does not fit the caller's arrays with -1 and no
# message, exactly as it returns a real failure. Where the engine cannot know the number of
# states (after a load that failed half way), the first analysis offers this much room.
MOST_STATES = 1 << 16


class Room:
    """The letters, confidences and count of one ranking of at most ``size`` states, in
    buffers that Python reads without ctypes' conversions (a memoryview of doubles)."""

    __slots__ = ("size", "letters", "values", "confidences", "count", "letters_at", "values_at", "count_at", "references", "_views")

    def __init__(self, size):
        self.size = size
        self.letters = bytearray(size)
        self.values = bytearray(8 * size)
        self.confidences = memoryview(self.values).cast("d")
        self.count = ctypes.c_int(size)
        letters = (ctypes.c_char * size).from_buffer(self.letters)
        values = (ctypes.c_char * (8 * size)).from_buffer(self.values)
        self._views = (letters, values)
        # Plain addresses for the prototyped call, ctypes' own argument objects for the
        # call without one (handed over as they are, with no conversion per call).
        self.letters_at = ctypes.addressof(letters)
        self.values_at = ctypes.addressof(values)
        self.count_at = ctypes.addressof(self.count)
        self.references = (ctypes.byref(letters), ctypes.byref(values), ctypes.byref(self.count))

    def ranking(self, count):
        """The first count places as (letter, confidence) pairs."""
        if count == self.size:
            return list(zip(self.letters.decode("latin-1"), self.confidences.tolist()))
        return list(zip(self.letters[:count].decode("latin-1"), self.confidences[:count].tolist()))


class ShortRoad:
    """What a single analysis needs to call the library without catching standard error,
    for strings the library cannot refuse (see Answered); made again whenever any of it
    changes. ``common`` holds the bytes answered at every place: a string of those alone
    needs no pattern."""

    __slots__ = ("length", "common", "match", "rank", "handle", "letters", "values", "count_ref", "count", "states", "letter_bytes", "confidences")

    def __init__(self, answered, rank, handle, room, states):
        self.length = len(answered.seen)
        self.common = answered.common
        self.match = answered.pattern.fullmatch if answered.varied else None
        self.rank = rank
        self.handle = ctypes.c_void_p.from_param(handle)
        self.letters, self.values, self.count_ref = room.references
        self.count = room.count
        self.states = states
        self.letter_bytes = room.letters
        self.confidences = room.confidences


class Answered:
    """The bytes seen at each place of the strings the library answered since the network was
    loaded (a set a place), and the pattern that matches the strings made of them.

    The library refuses a string only for its length, a byte that is not a state of its test
    or a probability missing for one (each needed for every hypothesis state alike), and a
    string of the length and the bytes of strings it answered has none of those."""

    def __init__(self):
        self.seen = None
        self.pattern = None
        self.common = b""
        self.varied = False

    def learn(self, text):
        """Remembers the bytes of a string the library answered; True when that added any."""
        if b"." in text:
            return False  # the dots are passed over: the places are not the tests'
        seen = self.seen
        if seen is None or len(seen) != len(text):
            if seen is not None:
                return False  # answered at another length: the network is not what it was
            seen = self.seen = [set() for _ in text]
        new = False
        for place, byte in zip(seen, text):
            if byte not in place:
                place.add(byte)
                new = True
        if new:
            self.pattern = re.compile(b"".join(b"[" + b"".join(b"\\x%02x" % byte for byte in sorted(place)) + b"]" for place in seen))
            common = set.intersection(*seen) if seen else set()
            self.common = bytes(sorted(common))
            self.varied = any(place != common for place in seen)
        return new


def rank_caught(engine, text):
    """The ranking of one string by ``engine``, standard error caught around the call; or the
    bytes the library wrote when it refused the string. Learns the string's bytes."""
    handle = engine._open_handle().value
    while True:
        states = engine._count or MOST_STATES
        room = engine._room
        if room is None or room.size != states:
            room = engine._room = Room(states)
            engine._short = None
        room.count.value = states
        status, written = call_with_errors(engine._rank, handle, text, room.letters_at, room.values_at, room.count_at)
        if status == 0:
            break
        if written:
            return written
        if states == MOST_STATES:
            raise TarnwickError("Analyze", _too_many_states(), results=arguments.shown(text))
        # A silent refusal: the network has more states than its definition told.
        engine._forget_declarations()
    count = room.count.value
    if count != engine._count:
        if engine._count is not None:
            engine._forget_declarations()
        engine._count = count
    if engine._answered.learn(text) or engine._short is None:
        engine._short = _short_road(engine, room) if count == room.size else None
    return room.ranking(count)


def _short_road(engine, room):
    answered = engine._answered
    if answered.seen is None:
        return None
    return ShortRoad(answered, engine._rank_many, engine._open_handle().value, room, engine._count)


def _too_many_states():
    return f"no message; the network may have more than {MOST_STATES} hypothesis states"
