"""What the values are drawn from (the pools, split between training and held-out) and the seeded draws."""

import random
import unicodedata

import faker

from kind_values.sources import TZ_AREAS, faker_attribute, iso, services, unique_sorted

TRAIN_COUNT = 3000
HELDOUT_COUNT = 300
NONE_FACTOR = 5

# A list at least this long gives its held-out values from entries that training never sees.
SPLIT_MIN = 1500
SPLIT_SHARE = 0.1

POPULAR_MEDIA_TYPES = [
    "application/json", "application/pdf", "application/xml", "application/zip", "application/octet-stream",
    "application/javascript", "application/gzip", "application/msword", "application/vnd.ms-excel",
    "application/x-www-form-urlencoded", "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "application/x-tar", "application/rtf",
    "application/sql", "application/yaml", "audio/mpeg", "audio/ogg", "audio/wav", "audio/flac", "font/woff2",
    "image/gif", "image/jpeg", "image/png", "image/svg+xml", "image/webp", "image/tiff", "image/bmp",
    "multipart/form-data", "text/css", "text/csv", "text/html", "text/javascript", "text/markdown",
    "text/plain", "text/xml", "video/mp4", "video/mpeg", "video/webm", "video/quicktime",
]
POPULAR_SUFFIXES = ["com"] * 12 + ["org"] * 4 + ["net"] * 4 + [
    "de", "co.uk", "uk", "fr", "io", "nl", "it", "es", "ru", "jp", "cn", "br", "com.br", "au",
    "com.au", "ca", "ch", "se", "pl", "be", "at", "dk", "no", "fi", "cz", "info", "biz", "edu",
    "gov", "us", "eu", "co", "me", "tv", "app", "dev", "ai", "in", "co.in", "co.jp", "mx",
    "com.mx", "ar", "com.ar", "za", "co.za", "nz", "co.nz", "ie", "pt", "gr", "tr", "com.tr",
    "kr", "co.kr", "tw", "com.tw", "hk", "sg", "com.sg", "cloud", "online", "xyz", "site", "ac.uk",
    "gov.uk", "org.uk", "edu.au", "ly", "gg", "to", "fm",
]


class Pools:
    """The entries each list kind draws from, split between training and held-out values."""

    def __init__(self, seed, lists, cities, split):
        self.lists = lists
        self.split = split
        self.seed = seed
        self.country_records = iso("3166-1")
        self.subdivisions = self.part("subdivision-codes", lists["subdivision-codes"])
        self.language3 = self.part("language-alpha3", lists["language-alpha3"])
        self.media_types = self.part("media-types", lists["media-types"])
        self.mac_prefixes = self.part("mac-prefixes", lists["mac-prefixes"])
        self.given = self.part("given-names", lists["given-names"])
        self.family = self.part("family-names", lists["family-names"])
        # One split over all towns: a town found by two sources stays on one side.
        towns = set(self.part("cities", lists["cities"]))
        self.cities = {key: [n for n in names if n in towns] for key, names in cities.items()}
        self.cities = {key: names for key, names in self.cities.items() if names}
        self.held_names = set(self.other("given-names", lists["given-names"])) | set(
            self.other("family-names", lists["family-names"]))
        self.area_zones = [z for z in lists["time-zones"] if z.split("/")[0] in TZ_AREAS] + ["UTC"]
        self.ports = unique_sorted(services())
        self.suffixes = lists["public-suffixes"]
        self.suffix_set = set(self.suffixes)
        self.popular_suffixes = [s for s in POPULAR_SUFFIXES if s in self.suffix_set]
        self.popular_media_types = [t for t in POPULAR_MEDIA_TYPES if t in set(self.media_types)]
        self.words = lists["words"]
        self.common_words = [w for w in self.words if w.isalpha() and w.isascii() and 3 <= len(w) <= 8]
        # The background's single words leave out those that are also names or places.
        names = {n.lower() for key in ("given-names", "family-names", "cities") for n in lists[key]}
        self.plain_words = [w for w in self.words if w not in names]
        self.lorem_words = unique_sorted(faker_attribute("lorem", "en_US", "word_list"))
        self.taken_codes = {
            2: set(lists["country-alpha2"]) | {c.upper() for c in lists["language-alpha2"]},
            3: set(lists["country-alpha3"]) | set(lists["currency-codes"])
            | {c.upper() for c in lists["language-alpha3"]},
            4: {c.upper() for c in lists["script-codes"]},
        }

    def halves(self, name, entries):
        if len(entries) < SPLIT_MIN:
            return entries, entries
        shuffled = list(entries)
        random.Random("%s/split/%s" % (self.seed, name)).shuffle(shuffled)
        cut = max(HELDOUT_COUNT, int(len(shuffled) * SPLIT_SHARE))
        return sorted(shuffled[cut:]), sorted(shuffled[:cut])

    def part(self, name, entries):
        train, held = self.halves(name, entries)
        return held if self.split == "heldout" else train

    def other(self, name, entries):
        train, held = self.halves(name, entries)
        return train if self.split == "heldout" else held


class Context:
    """One kind's random sources: a seeded generator and Faker instances seeded on first use."""

    # Built once per locale and reseeded per kind, so a kind's values do not depend on the kinds
    # generated before it.
    fakers = {}

    def __init__(self, seed, split, kind, pools):
        self.tag = "%s/%s/%s" % (seed, split, kind)
        self.rng = random.Random(self.tag)
        self.pools = pools
        self.seeded = set()

    def faker(self, locale):
        if locale not in Context.fakers:
            Context.fakers[locale] = faker.Faker(locale)
        fake = Context.fakers[locale]
        if locale not in self.seeded:
            fake.seed_instance("%s/%s" % (self.tag, locale))
            self.seeded.add(locale)
        return fake


def pick(rng, weighted):
    """One choice of a [(weight, value), ...] table."""
    total = sum(w for w, _ in weighted)
    point = rng.uniform(0, total)
    for weight, value in weighted:
        point -= weight
        if point <= 0:
            return value
    return weighted[-1][1]


def vary_case(rng, value, lower=0.0, upper=0.0, title=0.0):
    r = rng.random()
    if r < lower:
        return value.lower()
    if r < lower + upper:
        return value.upper()
    if r < lower + upper + title:
        return value.title()
    return value


def ascii_fold(text):
    return "".join(c for c in unicodedata.normalize("NFKD", text) if c.isascii())
