#!/usr/bin/python3
"""Writes the kinds model's shipped lists and its labelled training values.

    make_values.py --out DIR [--seed N]

DIR/lists/<name>.txt   the lists the extractor tests membership against, one value a line
DIR/values.tsv         KIND<TAB>VALUE training lines
DIR/heldout.tsv        the same layout, for measuring per-kind accuracy
DIR/packages.tsv       PACKAGE<TAB>VERSION of every Debian package read
DIR/LICENSES           where each list comes from and under which licence

Everything is built from Debian's list packages and from synthetic values, never from tables of
real records: those are what the model is judged on. The same seed and the same package versions
give the same bytes: every iteration is sorted, every random source is seeded from a text (which
Python hashes with SHA-512, not with the per-process string hash), and nothing reads the clock.
"""

import argparse
import base64
import csv
import datetime
import gzip
import hashlib
import ipaddress
import json
import os
import random
import re
import string
import subprocess
import sys
import unicodedata
import uuid

import faker

ISO_CODES = "/usr/share/iso-codes/json"
TZDATA = "/usr/share/zoneinfo/tzdata.zi"
SERVICES = "/etc/services"
MIME_TYPES = "/etc/mime.types"
PUBLIC_SUFFIXES = "/usr/share/publicsuffix/public_suffix_list.dat"
OUI = "/usr/share/ieee-data/oui.csv"
CITIES_DAT = "/usr/share/misc/cities.dat.gz"
NA_PHONE = "/usr/share/misc/na.phone.gz"
# The US Census gazetteer of places that weather-util-data ships: cities, towns, villages,
# boroughs and census-designated places, "Bay Springs city, MS".
US_PLACES = "/usr/share/weather-util/places.gz"
US_PLACE = re.compile(r"^description = (.+) (?:city|town|village|borough|CDP), [A-Z]{2}$")
PROPERNAMES = "/usr/share/dict/propernames.gz"
WORDS = "/usr/share/dict/american-english"

PACKAGES = ["ieee-data", "iso-codes", "media-types", "miscfiles", "netbase", "publicsuffix",
            "python3-fake-factory", "tzdata", "wamerican", "weather-util-data"]

KINDS = ["country-name", "country-alpha2", "country-alpha3", "country-numeric", "subdivision-code",
         "currency-code", "language-alpha2", "language-alpha3", "script-code", "time-zone",
         "mime-type", "port-protocol", "domain-name", "phone-number", "version", "email", "url",
         "ipv4", "ipv6", "mac-address", "uuid", "date", "time", "datetime", "integer", "decimal",
         "boolean", "hex-color", "hash", "iban", "city", "person-name", "text", "none"]

TRAIN_COUNT = 3000
HELDOUT_COUNT = 300
NONE_FACTOR = 5

# A list at least this long gives its held-out values from entries that training never sees.
SPLIT_MIN = 1500
SPLIT_SHARE = 0.1


# ----------------------------------------------------------------------------------------------
# Reading the packages


# Control characters (Unicode's Cc) and the line and paragraph separators.
CONTROL = re.compile("[\x00-\x1f\x7f-\x9f\u2028\u2029]")


def clean(value):
    """The value stripped, or None when it is empty or holds a line break or control character."""
    value = value.strip()
    if not value or CONTROL.search(value):
        return None
    return value


def unique_sorted(values):
    # Code-point order is UTF-8 byte order.
    return sorted({v for v in (clean(x) for x in values) if v is not None})


def iso(name):
    with open(os.path.join(ISO_CODES, "iso_%s.json" % name), encoding="utf-8") as f:
        return json.load(f)[name]


def latin_only(value):
    """True when every letter of the value is of the Latin script."""
    letters = [c for c in value if c.isalpha()]
    return bool(letters) and all(unicodedata.name(c, "").startswith("LATIN") for c in letters)


def tz_names():
    names = []
    with open(TZDATA, encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if fields and fields[0] == "Z":
                names.append(fields[1])
            elif fields and fields[0] == "L":
                names.extend(fields[1:3])
    return names


def media_types():
    types = []
    with open(MIME_TYPES, encoding="utf-8") as f:
        for line in f:
            fields = line.split("#", 1)[0].split()
            if fields and "/" in fields[0]:
                types.append(fields[0])
    return types


def public_suffixes():
    rules = []
    with open(PUBLIC_SUFFIXES, encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if fields and not fields[0].startswith("//") and not fields[0].startswith("!"):
                rules.append(fields[0].lower())
    return rules


def mac_prefixes():
    with open(OUI, encoding="utf-8", newline="") as f:
        return [row["Assignment"].upper() for row in csv.DictReader(f)
                if re.fullmatch(r"[0-9A-Fa-f]{6}", row.get("Assignment") or "")]


def services():
    entries = []
    with open(SERVICES, encoding="utf-8") as f:
        for line in f:
            fields = line.split("#", 1)[0].split()
            if len(fields) >= 2 and re.fullmatch(r"\d+/[a-z]+", fields[1]):
                entries.append(fields[1])
    return entries


def words():
    with open(WORDS, encoding="utf-8") as f:
        return [w.lower() for w in (line.strip() for line in f) if w and not w.endswith("'s")]


# Romanised words for a kind of region that ISO 3166-2 names carry after the name itself.
REGION_SUFFIXES = {"sheng", "shi", "zizhiqu", "province", "region", "county", "state", "oblast",
                   "kraj", "ken", "do", "prefecture", "governorate", "department", "district"}


def subdivision_names():
    """The names of the ISO 3166-2 subdivisions that are regions rather than towns (provinces,
    states, counties ...), also without a parenthesis or a romanised word for their kind."""
    names = set()
    for entry in iso("3166-2"):
        if entry["type"] in ("Municipality", "City", "Town", "Metropolitan city", "Capital city"):
            continue
        name = re.sub(r"\s*\(.*\)$", "", entry["name"])
        names.add(name)
        words = name.split()
        if len(words) > 1 and words[-1].lower() in REGION_SUFFIXES:
            names.add(" ".join(words[:-1]))
    return sorted(names)


def name_words():
    """The dictionary's words that it writes with a capital only, in small letters: names of
    places, peoples and people. The other words of the list are everyday words."""
    with open(WORDS, encoding="utf-8") as f:
        entries = [w for w in (line.strip() for line in f) if w and not w.endswith("'s")]
    everyday = {w for w in entries if w.islower()}
    return [w.lower() for w in entries if not w.islower() and w.lower() not in everyday]


# Zone-name city parts that are regions, islands, countries or research stations, not towns.
TZ_NOT_CITIES = {
    "ACT", "Anguilla", "Aruba", "Azores", "Barbados", "Bermuda", "Bougainville", "Canary",
    "Cape_Verde", "Cayman", "Center", "Chagos", "Chatham", "Christmas", "Chuuk", "Cocos", "Comoro",
    "ComodRivadavia", "Costa_Rica", "Curacao", "Dominica", "Easter", "Efate", "El_Salvador",
    "Enderbury", "Faeroe", "Faroe", "Fakaofo", "Fiji", "Galapagos", "Gambier", "Grenada",
    "Guadalcanal", "Guadeloupe", "Guam", "Guernsey", "Guyana", "Isle_of_Man", "Jamaica",
    "Jan_Mayen", "Jersey", "Johnston", "Kanton", "Kerguelen", "Kiritimati", "Knox", "Knox_IN",
    "Kosrae", "Kwajalein", "LHI", "Lindeman", "Lord_Howe", "Madeira", "Maldives", "Marquesas",
    "Martinique", "Mauritius", "Mayotte", "Midway", "Montserrat", "NSW", "Nauru", "Niue",
    "Norfolk", "North", "Palau", "Pitcairn", "Pohnpei", "Ponape", "Puerto_Rico", "Qatar",
    "Queensland", "Reunion", "Samoa", "South", "South_Georgia", "St_Barthelemy", "St_Helena",
    "St_Kitts", "St_Lucia", "St_Thomas", "St_Vincent", "Tahiti", "Tasmania", "Thule",
    "Tongatapu", "Truk", "Virgin", "Wake", "Wallis", "West", "Yancowinna", "Yap", "Bahrain",
    "Kuwait", "Brunei", "Danmarkshavn",
}
TZ_CITY_AREAS = ("Africa", "America", "Asia", "Atlantic", "Australia", "Europe", "Indian", "Pacific")
TZ_AREAS = TZ_CITY_AREAS + ("Antarctica",)

# Faker address lists that hold real places (the others compose invented names).
FAKER_CITY_LISTS = [
    ("cs_CZ", "cities"), ("de_AT", "cities"), ("de_DE", "cities"), ("el_GR", "cities"),
    ("fi_FI", "cities"), ("he_IL", "city_names"), ("hr_HR", "cities"),
    ("hu_HU", "real_city_names"), ("id_ID", "cities"), ("ja_JP", "cities"), ("ka_GE", "city_names"),
    ("ko_KR", "cities"), ("nl_BE", "cities"), ("nl_NL", "cities"), ("pl_PL", "cities"),
    ("pt_PT", "cities"), ("ru_RU", "city_names"), ("sk_SK", "cities"), ("sl_SI", "cities"),
    ("sv_SE", "cities"), ("zh_CN", "cities"), ("zh_TW", "cities"),
]
SUBDIVISION_CITY_TYPES = {
    "Autonomous city", "Capital city", "City", "City municipality", "City with county rights",
    "Metropolitan city", "Municipality", "Republican city", "Urban municipality",
}
# Words of administrative names ("Gulbenes novads", "Gorod Minsk", "Grad Zagreb") that are not how
# a table spells the town.
NOT_A_TOWN = re.compile(r"(?i)\b(novads|municipality|district|county|region|province|island|islands|"
                        r"atoll|state|territory|gorod|grad|miestas|savivaldyb\w*|rajono|hreppur|"
                        r"sveitarf\w*|kommuneqarfik|opština|općina|obshtina)\b|[(),\d]")


def faker_attribute(kind, locale, name):
    module = __import__("faker.providers.%s.%s" % (kind, locale), fromlist=["Provider"])
    return list(getattr(module.Provider, name, ()))


def city_groups():
    """Real city and town names, grouped by source so that no one country's villages dominate."""
    groups = {}
    tz = []
    for name in tz_names():
        parts = name.split("/")
        if len(parts) >= 2 and parts[0] in TZ_CITY_AREAS and parts[-1] not in TZ_NOT_CITIES:
            tz.append(parts[-1].replace("_", " "))
    groups["world"] = tz
    with gzip.open(CITIES_DAT, "rt", encoding="latin-1") as f:
        record = {}
        for line in f:
            if line.startswith("//"):
                if record.get("Type") == "City" and record.get("Name"):
                    groups["world"].append(record["Name"])
                record = {}
            elif ":" in line:
                key, _, value = line.partition(":")
                record[key.strip()] = value.strip()
    with gzip.open(NA_PHONE, "rt", encoding="latin-1") as f:
        groups["north-america"] = [line.split(":")[1] for line in f
                                   if not line.startswith("#") and line.count(":") >= 3]
    # A place that bears the name of a country or a region ("Queensland") would teach the
    # region's name as a town's.
    regions = {s["name"] for s in iso("3166-2")} | {c["name"] for c in iso("3166-1")}
    with gzip.open(US_PLACES, "rt", encoding="utf-8") as f:
        for line in f:
            place = US_PLACE.match(line.rstrip("\n"))
            # Names with a qualifier ("Fort Bragg (balance)") or a hyphenated pair of places are
            # no town's name as tables write it.
            if place and not re.search(r"[()/]", place.group(1)) and place.group(1) not in regions:
                groups["north-america"].append(place.group(1))
    groups["subdivisions"] = [s["name"] for s in iso("3166-2")
                              if s["type"] in SUBDIVISION_CITY_TYPES and not NOT_A_TOWN.search(s["name"])]
    for locale, attribute in FAKER_CITY_LISTS:
        names = []
        for name in faker_attribute("address", locale, attribute):
            # Regional qualifiers such as "Азов (Рост.)" are not part of the name.
            name = re.sub(r"\s*\([^)]*\)", "", name)
            if not re.search(r"[()]", name):
                names.append(name)
        groups[locale] = names
    return {key: unique_sorted(names) for key, names in sorted(groups.items())}


PERSON_LOCALES = [
    "cs_CZ", "de_AT", "de_CH", "de_DE", "dk_DK", "en", "en_GB", "en_NZ", "en_US", "es_ES", "es_MX",
    "et_EE", "fi_FI", "fr_CH", "fr_FR", "hr_HR", "hu_HU", "id_ID", "it_IT", "lt_LT", "lv_LV",
    "nl_NL", "no_NO", "pl_PL", "pt_BR", "pt_PT", "ro_RO", "sl_SI", "sv_SE", "tr_TR", "tw_GH",
]


def person_names(prefix):
    names = []
    for locale in PERSON_LOCALES:
        module = __import__("faker.providers.person." + locale, fromlist=["Provider"])
        for attribute in sorted(vars(module.Provider)):
            if attribute.startswith(prefix):
                value = getattr(module.Provider, attribute)
                if isinstance(value, (list, tuple, dict)):
                    names.extend(value)
    return [n for n in names if isinstance(n, str) and latin_only(n) and len(n) > 1]


def read_lists():
    countries = iso("3166-1")
    languages2 = iso("639-2")
    languages3 = iso("639-3")
    with gzip.open(PROPERNAMES, "rt", encoding="utf-8") as f:
        propernames = [line.strip() for line in f]
    cities = city_groups()
    lists = {
        "country-names": [c[k] for c in countries for k in ("name", "official_name", "common_name") if k in c],
        "country-alpha2": [c["alpha_2"] for c in countries],
        "country-alpha3": [c["alpha_3"] for c in countries],
        "country-numeric": [c["numeric"] for c in countries if re.fullmatch(r"\d{3}", c["numeric"])],
        "subdivision-codes": [s["code"] for s in iso("3166-2")],
        "currency-codes": [c["alpha_3"] for c in iso("4217")],
        "language-alpha2": [x["alpha_2"] for x in languages2 + languages3 if "alpha_2" in x],
        "language-alpha3": [x[k] for x in languages2 + languages3 for k in ("alpha_3", "bibliographic")
                            if re.fullmatch(r"[a-z]{3}", x.get(k, ""))],
        "script-codes": [s["alpha_4"] for s in iso("15924")],
        "time-zones": tz_names(),
        "media-types": media_types(),
        "public-suffixes": public_suffixes(),
        "mac-prefixes": mac_prefixes(),
        "cities": [name for group in cities.values() for name in group],
        "given-names": person_names("first_name") + propernames,
        "family-names": person_names("last_name"),
        "words": words(),
        "name-words": name_words(),
        "subdivision-names": subdivision_names(),
    }
    return {name: unique_sorted(values) for name, values in lists.items()}, cities


# ----------------------------------------------------------------------------------------------
# Pools: what training and held-out values are drawn from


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


# ----------------------------------------------------------------------------------------------
# List kinds


def country_name(ctx):
    record = ctx.rng.choice(ctx.pools.country_records)
    forms = [record["name"]] * 3 + [record[k] for k in ("official_name", "common_name") if k in record] * 2
    return vary_case(ctx.rng, ctx.rng.choice(forms), lower=0.03, upper=0.08)


def country_alpha2(ctx):
    return vary_case(ctx.rng, ctx.rng.choice(ctx.pools.country_records)["alpha_2"], lower=0.08)


def country_alpha3(ctx):
    return vary_case(ctx.rng, ctx.rng.choice(ctx.pools.country_records)["alpha_3"], lower=0.08)


def country_numeric(ctx):
    code = ctx.rng.choice(ctx.pools.country_records)["numeric"]
    # Numeric codes kept in a number column lose their leading zeros.
    return str(int(code)) if ctx.rng.random() < 0.1 else code


def subdivision_code(ctx):
    return vary_case(ctx.rng, ctx.rng.choice(ctx.pools.subdivisions), lower=0.05)


def currency_code(ctx):
    return vary_case(ctx.rng, ctx.rng.choice(ctx.pools.lists["currency-codes"]), lower=0.07)


def language_alpha2(ctx):
    return vary_case(ctx.rng, ctx.rng.choice(ctx.pools.lists["language-alpha2"]), upper=0.15, title=0.03)


def language_alpha3(ctx):
    return vary_case(ctx.rng, ctx.rng.choice(ctx.pools.language3), upper=0.12, title=0.03)


def script_code(ctx):
    return vary_case(ctx.rng, ctx.rng.choice(ctx.pools.lists["script-codes"]), lower=0.08, upper=0.08)


def time_zone(ctx):
    rng, pools = ctx.rng, ctx.pools
    # Tables mostly hold the Area/Location names; the old aliases turn up now and then.
    names = pools.area_zones if rng.random() < 0.85 else pools.lists["time-zones"]
    return vary_case(rng, rng.choice(names), lower=0.03)


def mime_type(ctx):
    rng, pools = ctx.rng, ctx.pools
    common = pools.popular_media_types and rng.random() < 0.45
    value = vary_case(rng, rng.choice(pools.popular_media_types if common else pools.media_types), lower=0.7)
    if value.startswith("text/") and rng.random() < 0.2:
        value += rng.choice(["; charset=utf-8", "; charset=UTF-8", ";charset=iso-8859-1"])
    return value


def port_protocol(ctx):
    return vary_case(ctx.rng, ctx.rng.choice(ctx.pools.ports), upper=0.06)


def city(ctx):
    pools = ctx.pools.cities
    weights = [(30, "world"), (25, "north-america"), (10, "subdivisions")]
    # Tables mostly spell their towns in Latin letters.
    weights += [(2.5 if latin_only(pools[key][0]) else 1, key) for key in sorted(pools)
                if key not in ("world", "north-america", "subdivisions")]
    return vary_case(ctx.rng, ctx.rng.choice(pools[pick(ctx.rng, weights)]), upper=0.05)


def person_name(ctx):
    rng = ctx.rng
    given, family = ctx.pools.given, ctx.pools.family
    form = pick(rng, [(40, "full"), (20, "faker"), (8, "given"), (8, "family"), (8, "comma"),
                      (6, "middle"), (6, "initial"), (4, "comma-initial"), (2, "initials"),
                      (3, "double"), (2, "upper")])
    if form == "faker" and ctx.pools.split == "train":
        fake = ctx.faker(rng.choice(PERSON_LOCALES[1:]))
        name = fake.name()
        if latin_only(name) and not set(name.split()) & ctx.pools.held_names:
            return name
        form = "full"
    g, f = rng.choice(given), rng.choice(family)
    if form == "given":
        return g
    if form == "family":
        return f
    if form == "comma":
        return "%s, %s" % (f, g)
    if form == "middle":
        return "%s %s %s" % (g, rng.choice(given), f)
    if form == "initial":
        if rng.random() < 0.6:
            return "%s %s. %s" % (g, rng.choice(string.ascii_uppercase), f)
        return "%s. %s" % (g[0], f)
    if form == "comma-initial":
        # Reference lists and results tables: "Coe, S.", "Coe,S.", "Coe S."
        return pick(rng, [(4, "%s, %s."), (2, "%s,%s."), (2, "%s %s.")]) % (f, g[0])
    if form == "initials":
        return "%s.%s. %s" % (g[0], rng.choice(string.ascii_uppercase), f)
    if form == "double":
        return "%s %s-%s" % (g, f, rng.choice(family))
    if form == "upper":
        return "%s %s" % (g, f.upper())
    return "%s %s" % (g, f)


# ----------------------------------------------------------------------------------------------
# Network kinds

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
SUBDOMAINS = ["www"] * 10 + ["mail", "api", "cdn", "ns1", "ns2", "smtp", "blog", "shop", "dev",
                             "m", "static", "login", "vpn", "mx1", "app", "docs", "git", "ftp",
                             "files", "portal", "secure", "status", "test", "staging", "img"]
FREE_MAIL = ["gmail.com", "yahoo.com", "hotmail.com", "outlook.com", "aol.com", "icloud.com",
             "gmx.de", "web.de", "yahoo.co.uk", "mail.ru", "yandex.ru", "protonmail.com",
             "live.com", "orange.fr", "libero.it", "qq.com", "163.com", "naver.com"]


def label(ctx):
    rng, w = ctx.rng, ctx.pools.common_words
    form = pick(rng, [(40, "word"), (25, "two"), (10, "dash"), (10, "digits"), (8, "abbrev"), (7, "faker")])
    if form == "word":
        return rng.choice(w)
    if form == "two":
        return rng.choice(w) + rng.choice(w)
    if form == "dash":
        return rng.choice(w) + "-" + rng.choice(w)
    if form == "digits":
        return rng.choice(w) + str(rng.randint(1, 999))
    if form == "abbrev":
        return "".join(rng.choice(string.ascii_lowercase) for _ in range(rng.randint(2, 4)))
    fake = ctx.faker(rng.choice(["en_US", "de_DE", "fr_FR", "es_ES", "it_IT", "nl_NL"]))
    return ascii_fold(fake.last_name()).lower().replace(" ", "").replace("'", "") or rng.choice(w)


def suffix(ctx):
    rng = ctx.rng
    pools = ctx.pools
    rule = rng.choice(pools.popular_suffixes) if rng.random() < 0.8 else rng.choice(pools.suffixes)
    return rule.replace("*", label(ctx))


def host_name(ctx, subdomain=0.3):
    rng = ctx.rng
    host = label(ctx) + "." + suffix(ctx)
    if rng.random() < subdomain:
        host = rng.choice(SUBDOMAINS) + "." + host
        if rng.random() < 0.1:
            host = rng.choice(SUBDOMAINS[10:]) + "." + host
    return host


def domain_name(ctx):
    return vary_case(ctx.rng, host_name(ctx), upper=0.03, title=0.02)


def email(ctx):
    rng = ctx.rng
    g = ascii_fold(rng.choice(ctx.pools.given)).lower().replace(" ", "").replace("'", "")
    f = ascii_fold(rng.choice(ctx.pools.family)).lower().replace(" ", "").replace("'", "")
    g, f = g or "info", f or "admin"
    local = pick(rng, [
        (25, g + "." + f), (10, g + f), (10, g[0] + f), (8, g + "_" + f),
        (8, "%s.%s%d" % (g, f, rng.randint(1, 99))), (8, "%s%d" % (g, rng.randint(1, 9999))),
        (5, f + "." + g), (5, "%s+%s" % (g, rng.choice(ctx.pools.common_words))),
        (6, rng.choice(["info", "contact", "support", "sales", "admin", "office", "hello", "noreply",
                        "billing", "jobs"])),
        (5, g[0] + "." + f), (5, rng.choice(ctx.pools.common_words) + str(rng.randint(1, 999))),
        (3, "%s-%s" % (g, f)),
    ])
    domain = rng.choice(FREE_MAIL) if rng.random() < 0.4 else host_name(ctx, subdomain=0.05)
    value = local + "@" + domain
    if rng.random() < 0.07:
        value = local.title() + "@" + domain
    elif rng.random() < 0.02:
        value = value.upper()
    return value


def ipv4(ctx):
    rng = ctx.rng
    form = pick(rng, [(12, "10"), (12, "192"), (6, "172"), (60, "public"), (4, "special"), (6, "low")])
    if form == "10":
        parts = [10, rng.randint(0, 255), rng.randint(0, 255), rng.randint(1, 254)]
    elif form == "192":
        parts = [192, 168, rng.choice([0, 1, 1, 2, 10, 100, rng.randint(0, 255)]), rng.randint(1, 254)]
    elif form == "172":
        parts = [172, rng.randint(16, 31), rng.randint(0, 255), rng.randint(1, 254)]
    elif form == "special":
        return rng.choice(["127.0.0.1", "0.0.0.0", "255.255.255.255", "255.255.255.0", "8.8.8.8", "1.1.1.1"])
    elif form == "low":
        parts = [rng.randint(1, 223), rng.randint(0, 9), rng.randint(0, 9), rng.randint(0, 20)]
    else:
        parts = [rng.randint(1, 223), rng.randint(0, 255), rng.randint(0, 255), rng.randint(0, 255)]
    return ".".join(str(p) for p in parts)


def ipv6_address(rng):
    form = pick(rng, [(35, "global"), (15, "doc"), (15, "link"), (10, "ula"), (20, "random"), (5, "tiny")])
    if form == "tiny":
        return ipaddress.IPv6Address(rng.choice([1, 0, rng.randint(2, 0xffff)]))
    groups = [rng.getrandbits(16) for _ in range(8)]
    if form == "global":
        groups[0] = rng.choice([0x2001, 0x2a00, 0x2a01, 0x2a02, 0x2600, 0x2606, 0x2607, 0x2400, 0x2804, 0x2c0f])
    elif form == "doc":
        groups[0:2] = [0x2001, 0xdb8]
    elif form == "link":
        groups[0:4] = [0xfe80, 0, 0, 0]
    elif form == "ula":
        groups[0] = rng.choice([0xfd00, 0xfc00]) | rng.getrandbits(8)
    # Real addresses have runs of zero groups and small groups.
    start = rng.randint(1, 7)
    for i in range(start, min(8, start + rng.choice([0, 1, 2, 3, 4]))):
        groups[i] = 0
    for i in range(8):
        if rng.random() < 0.2:
            groups[i] = rng.randint(0, 255)
    return ipaddress.IPv6Address(sum(g << (16 * (7 - i)) for i, g in enumerate(groups)))


def ipv6(ctx):
    rng = ctx.rng
    form = pick(rng, [(58, "compressed"), (14, "exploded"), (8, "upper"), (7, "mapped"), (2, "nat64"),
                      (3, "zone"), (6, "uncompressed"), (2, "loopback")])
    if form == "mapped":
        return rng.choice(["::ffff:", "::FFFF:", "::"]) + ipv4(ctx)
    if form == "nat64":
        return "64:ff9b::" + ipv4(ctx)
    if form == "loopback":
        return rng.choice(["::1", "::", "fe80::1", "ff02::1", "ff02::2"])
    address = ipv6_address(rng)
    if form == "exploded":
        return vary_case(rng, address.exploded, upper=0.1)
    if form == "upper":
        return address.compressed.upper()
    if form == "zone":
        zone = rng.choice(["eth0", "en0", "wlan0", "1", "lo"])
        return "fe80::%x:%x%%%s" % (rng.getrandbits(16), rng.getrandbits(16), zone)
    if form == "uncompressed":
        return ":".join("%x" % int(g, 16) for g in address.exploded.split(":"))
    return address.compressed


def mac_address(ctx):
    rng = ctx.rng
    if rng.random() < 0.85:
        prefix = rng.choice(ctx.pools.mac_prefixes)
    else:
        prefix = "%06X" % (rng.getrandbits(24) | 0x020000)
    digits = prefix + "%06X" % rng.getrandbits(24)
    form = pick(rng, [(45, "colon"), (20, "COLON"), (15, "DASH"), (5, "dash"), (8, "dot"), (3, "bare"), (4, "BARE")])
    pairs = [digits[i:i + 2] for i in range(0, 12, 2)]
    if form == "colon":
        return ":".join(pairs).lower()
    if form == "COLON":
        return ":".join(pairs)
    if form == "DASH":
        return "-".join(pairs)
    if form == "dash":
        return "-".join(pairs).lower()
    if form == "dot":
        return ".".join(digits[i:i + 4] for i in range(0, 12, 4)).lower()
    return digits if form == "BARE" else digits.lower()


def url(ctx):
    rng = ctx.rng
    scheme = pick(rng, [(62, "https"), (28, "http"), (5, "ftp"), (1, "sftp"), (1, "wss"), (1, "ws"),
                        (1, "ftps"), (1, "HTTPS")])
    host = pick(rng, [(85, "domain"), (7, "ip"), (3, "localhost"), (2, "ipv6"), (3, "plain")])
    if host == "domain":
        host = host_name(ctx, subdomain=0.5)
    elif host == "ip":
        host = ".".join(str(rng.randint(1, 254)) for _ in range(4))
    elif host == "ipv6":
        host = "[%s]" % ipv6_address(rng).compressed
    elif host == "plain":
        host = rng.choice(["intranet", "jenkins", "nas", "router", "wiki"])
    if rng.random() < 0.1 or host in ("localhost", "intranet", "jenkins", "nas", "router", "wiki"):
        host += ":%d" % rng.choice([8080, 8000, 3000, 443, 8443, 5000, 9000, 21, 8888, rng.randint(1024, 65535)])
    path = ""
    for _ in range(pick(rng, [(20, 0), (30, 1), (25, 2), (15, 3), (10, 4)])):
        segment = pick(rng, [(45, "word"), (15, "slug"), (15, "id"), (8, "Word"), (8, "date"), (6, "title"),
                             (3, "escaped")])
        w = ctx.pools.common_words
        if segment == "word":
            segment = rng.choice(w)
        elif segment == "slug":
            segment = "-".join(rng.choice(w) for _ in range(rng.randint(2, 5)))
        elif segment == "id":
            segment = str(rng.randint(1, 999999))
        elif segment == "Word":
            segment = rng.choice(w).title()
        elif segment == "title":
            # Article titles as wikis spell them: "Lake_Placid_Municipal_Airport".
            segment = "_".join(rng.choice(w).title() for _ in range(rng.randint(1, 4)))
        elif segment == "escaped":
            segment = rng.choice(w).title() + rng.choice(["%C3%A9", "%20", "%C3%BC", "%2C_"]) + rng.choice(w)
        else:
            segment = str(rng.randint(2000, 2025))
        path += "/" + segment
    if path and rng.random() < 0.25:
        path += rng.choice([".html", ".php", ".pdf", ".png", ".json", ".xml", ".jpg", ".aspx", ".htm", ".zip", ".csv"])
    elif rng.random() < 0.4:
        path += "/"
    if rng.random() < 0.25:
        keys = ctx.pools.common_words
        pairs = ["%s=%s" % (rng.choice(keys), rng.choice([rng.choice(keys), str(rng.randint(0, 9999))]))
                 for _ in range(rng.randint(1, 3))]
        path += "?" + "&".join(pairs)
    if rng.random() < 0.05:
        path += "#" + rng.choice(ctx.pools.common_words)
    return "%s://%s%s" % (scheme, host, path)


def phone_number(ctx):
    rng = ctx.rng

    def digits(n):
        return "".join(rng.choice(string.digits) for _ in range(n))

    def area(n):
        return rng.choice("123456789") + digits(n - 1)

    form = pick(rng, [(55, "faker"), (15, "e164"), (30, "national")])
    if form == "faker":
        locale = rng.choice(PHONE_LOCALES)
        return ctx.faker(locale).phone_number()
    if form == "e164":
        code = rng.choice(["1", "44", "49", "33", "39", "34", "31", "46", "47", "45", "41", "43", "48",
                           "61", "64", "81", "82", "86", "91", "7", "55", "52", "27", "353", "351", "420",
                           "358", "972", "971", "65", "852", "234", "254", "20", "90", "62", "63", "66"])
        return "+" + code + digits(10 if code == "1" else rng.randint(8, 10))
    return pick(rng, [
        (10, "(%s) %s-%s" % (digits(3), digits(3), digits(4))),
        (8, "%s-%s-%s" % (digits(3), digits(3), digits(4))),
        (4, "%s.%s.%s" % (digits(3), digits(3), digits(4))),
        (5, "+1 %s %s %s" % (digits(3), digits(3), digits(4))),
        (4, "+1 (%s) %s-%s" % (digits(3), digits(3), digits(4))),
        (3, "1-800-%s-%s" % (digits(3), digits(4))),
        (5, "+44 %s %s %s" % (rng.choice(["20", "7700", "161", "121"]), digits(4), digits(4))),
        (5, "0%s %s" % (digits(rng.randint(2, 4)), digits(rng.randint(6, 8)))),
        (5, "+49 %s %s" % (area(rng.randint(2, 4)), digits(rng.randint(6, 8)))),
        (5, "0%s %s %s %s %s" % (rng.choice("1234567"), digits(2), digits(2), digits(2), digits(2))),
        (4, "+33 %s %s %s %s %s" % (rng.choice("1234567"), digits(2), digits(2), digits(2), digits(2))),
        (4, "04%s %s %s" % (digits(2), digits(3), digits(3))),
        (3, "+61 4%s %s %s" % (digits(2), digits(3), digits(3))),
        (3, "(0%s) %s %s" % (digits(1), digits(4), digits(4))),
        (4, "+91 %s %s" % (digits(5), digits(5))),
        (3, "+81 %s-%s-%s" % (digits(2), digits(4), digits(4))),
        (3, "+86 1%s %s %s" % (digits(2), digits(4), digits(4))),
        (3, "%s-%s-%s x%s" % (digits(3), digits(3), digits(4), digits(rng.randint(2, 4)))),
        (3, "+%s %s %s %s" % (rng.choice(["31", "46", "39", "34", "41", "32"]), digits(2), digits(3), digits(4))),
    ])


PHONE_LOCALES = [
    "ar_JO", "bg_BG", "bs_BA", "cs_CZ", "de_DE", "dk_DK", "el_GR", "en_AU", "en_CA", "en_GB", "en_NZ",
    "en_US", "en_US", "en_US", "es_ES", "es_MX", "fa_IR", "fi_FI", "fr_CH", "fr_FR", "he_IL", "hi_IN",
    "hr_HR", "hu_HU", "id_ID", "it_IT", "ja_JP", "ko_KR", "lt_LT", "lv_LV", "nl_BE", "nl_NL",
    "no_NO", "pl_PL", "pt_BR", "pt_PT", "ru_RU", "sk_SK", "sl_SI", "sv_SE", "th_TH", "tr_TR",
    "uk_UA", "zh_CN", "zh_TW",
]


# ----------------------------------------------------------------------------------------------
# Numbers, dates and other formats

MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September",
          "October", "November", "December"]
WEEKDAYS = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]


def random_date(rng):
    start, end = pick(rng, [(70, (1990, 2030)), (20, (1950, 1990)), (10, (1900, 1950))])
    first = datetime.date(start, 1, 1).toordinal()
    last = datetime.date(end, 12, 31).toordinal()
    return datetime.date.fromordinal(rng.randint(first, last))


def format_date(d, form):
    """The date in one of its common spellings, built by hand so no locale can change it."""
    mon, month, day = MONTHS[d.month - 1][:3], MONTHS[d.month - 1], WEEKDAYS[d.weekday()]
    fields = {"Y": "%04d" % d.year, "y": "%02d" % (d.year % 100), "m": "%02d" % d.month,
              "-m": str(d.month), "d": "%02d" % d.day, "-d": str(d.day), "b": mon, "B": month,
              "B3": mon.upper(), "a": day[:3], "A": day}
    return re.sub(r"\{([^}]+)\}", lambda m: fields[m.group(1)], form)


DATE_FORMS = [
    (30, "{Y}-{m}-{d}"), (8, "{d}/{m}/{Y}"), (8, "{m}/{d}/{Y}"), (5, "{-m}/{-d}/{Y}"), (4, "{-m}/{-d}/{y}"),
    (6, "{d}.{m}.{Y}"), (2, "{-d}.{-m}.{Y}"), (3, "{d}-{m}-{Y}"), (4, "{Y}/{m}/{d}"), (3, "{Y}{m}{d}"),
    (4, "{-d} {b} {Y}"), (2, "{d} {b} {Y}"), (3, "{-d} {B} {Y}"), (4, "{B} {-d}, {Y}"), (3, "{b} {-d}, {Y}"),
    (3, "{d}-{b}-{Y}"), (1, "{d}-{b}-{y}"), (1, "{d}-{B3}-{Y}"), (1, "{Y}.{m}.{d}"), (1, "{a}, {d} {b} {Y}"),
    (1, "{A}, {B} {-d}, {Y}"), (1, "{d}/{m}/{y}"), (1, "{b}. {-d}, {Y}"), (1, "{-d}-{b}-{Y}"),
]


def date(ctx):
    return format_date(random_date(ctx.rng), pick(ctx.rng, DATE_FORMS))


def random_time(rng):
    return rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59)


def format_time(rng, h, m, s, form):
    twelve = h % 12 or 12
    ampm = "AM" if h < 12 else "PM"
    return {
        "HM": "%02d:%02d" % (h, m), "HMS": "%02d:%02d:%02d" % (h, m, s), "-HM": "%d:%02d" % (h, m),
        "IMp": "%d:%02d %s" % (twelve, m, ampm), "0IMp": "%02d:%02d %s" % (twelve, m, ampm),
        "IMSp": "%d:%02d:%02d %s" % (twelve, m, s, ampm), "IMpl": "%d:%02d%s" % (twelve, m, ampm.lower()),
        "IMpd": "%d:%02d %s" % (twelve, m, "a.m." if h < 12 else "p.m."),
        "ms": "%02d:%02d:%02d.%03d" % (h, m, s, rng.randint(0, 999)),
        "us": "%02d:%02d:%02d.%06d" % (h, m, s, rng.randint(0, 999999)),
        "Z": "%02d:%02d:%02dZ" % (h, m, s), "off": "%02d:%02d:%02d%s" % (h, m, s, offset(rng)),
    }[form]


TIME_FORMS = [(30, "HM"), (30, "HMS"), (4, "-HM"), (10, "IMp"), (4, "0IMp"), (4, "IMSp"), (3, "IMpl"),
              (1, "IMpd"), (8, "ms"), (3, "us"), (2, "Z"), (2, "off")]


def offset(rng):
    hours = rng.choice([-8, -7, -6, -5, -4, -3, 0, 0, 1, 1, 2, 3, 4, 5, 8, 9, 10, 12])
    minutes = 30 if rng.random() < 0.05 else 0
    return "%s%02d:%02d" % ("-" if hours < 0 else "+", abs(hours), minutes)


def time(ctx):
    h, m, s = random_time(ctx.rng)
    return format_time(ctx.rng, h, m, s, pick(ctx.rng, TIME_FORMS))


def datetime_value(ctx):
    rng = ctx.rng
    d = random_date(rng)
    h, m, s = random_time(rng)
    iso_date = format_date(d, "{Y}-{m}-{d}")
    hms = "%02d:%02d:%02d" % (h, m, s)
    form = pick(rng, [
        (15, "%sT%s" % (iso_date, hms)), (15, "%sT%sZ" % (iso_date, hms)),
        (10, "%sT%s.%03dZ" % (iso_date, hms, rng.randint(0, 999))), (8, "%sT%s%s" % (iso_date, hms, offset(rng))),
        (3, "%sT%s%s" % (iso_date, hms, offset(rng).replace(":", ""))), (15, "%s %s" % (iso_date, hms)),
        (5, "%s %02d:%02d" % (iso_date, h, m)), (5, "%s %s.%06d" % (iso_date, hms, rng.randint(0, 999999))),
        (4, format_date(d, "{m}/{d}/{Y}") + " %02d:%02d" % (h, m)),
        (4, format_date(d, "{-m}/{-d}/{Y}") + " " + format_time(rng, h, m, s, "IMSp")),
        (3, format_date(d, "{d}/{m}/{Y}") + " " + hms), (3, format_date(d, "{d}.{m}.{Y}") + " %02d:%02d" % (h, m)),
        (3, format_date(d, "{a}, {d} {b} {Y}") + " %s %s" % (hms, offset(rng).replace(":", ""))),
        (2, "%sT%02d:%02d" % (iso_date, h, m)),
        (3, "%sT%s.%06d%s" % (iso_date, hms, rng.randint(0, 999999), offset(rng))),
        (2, format_date(d, "{d}-{b}-{Y}") + " " + hms),
        (2, format_date(d, "{Y}{m}{d}") + "T%02d%02d%02dZ" % (h, m, s)),
        (2, "%s %s UTC" % (iso_date, hms)), (2, "%s %s+00" % (iso_date, hms)),
        (1, format_date(d, "{d}/{b}/{Y}") + ":%s %s" % (hms, offset(rng).replace(":", ""))),
    ])
    return form


def integer(ctx):
    rng = ctx.rng
    form = pick(rng, [(18, 2), (15, 3), (15, 5), (10, 7), (6, 10), (2, 18), (10, "year"), (3, "zeros"), (4, 1)])
    if form == "year":
        return str(rng.randint(1900, 2030))
    if form == "zeros":
        width = rng.randint(3, 8)
        return "%0*d" % (width, rng.randint(0, 10 ** (width - 1)))
    n = int(10 ** rng.uniform(0, form))
    if form == 1:
        n = rng.randint(0, 9)
    text = "{:,}".format(n) if n >= 1000 and rng.random() < 0.12 else str(n)
    r = rng.random()
    if r < 0.12 and n:
        text = "-" + text
    elif r < 0.13:
        text = "+" + text
    return text


def decimal(ctx):
    rng = ctx.rng
    form = pick(rng, [(40, "fixed"), (10, "price"), (6, "lat"), (6, "lon"), (8, "sci"), (3, "dot"),
                      (5, "small"), (4, "grouped"), (2, "comma"), (6, "whole"), (10, "ratio")])
    sign = "-" if rng.random() < 0.15 else ""
    if form == "fixed":
        return sign + "%.*f" % (rng.randint(1, 6), 10 ** rng.uniform(-2, 6))
    if form == "price":
        return "%.2f" % (10 ** rng.uniform(-1, 4))
    if form == "lat":
        return "%.*f" % (rng.randint(4, 7), rng.uniform(-90, 90))
    if form == "lon":
        return "%.*f" % (rng.randint(4, 7), rng.uniform(-180, 180))
    if form == "sci":
        mantissa = ("%.*f" % (rng.randint(0, 4), rng.uniform(1, 9.99))).rstrip("0").rstrip(".")
        exponent = rng.randint(-12, 25)
        mark = rng.choice(["e", "e", "E"])
        power = ("%+d" if rng.random() < 0.5 else "%d") % exponent
        if mark == "E" and rng.random() < 0.5:
            power = "%+03d" % exponent
        return sign + mantissa + mark + power
    if form == "dot":
        return sign + ("%.*f" % (rng.randint(1, 4), rng.random()))[1:]
    if form == "small":
        return sign + "%.*f" % (rng.randint(4, 10), 10 ** rng.uniform(-6, -1))
    if form == "grouped":
        return sign + "{:,.2f}".format(10 ** rng.uniform(3, 8))
    if form == "comma":
        return sign + ("%.*f" % (rng.randint(1, 3), 10 ** rng.uniform(0, 4))).replace(".", ",")
    if form == "whole":
        return sign + "%d.%s" % (rng.randint(0, 5000), rng.choice(["0", "00", "5", "50", "25", "75"]))
    return "%.*f" % (rng.randint(2, 4), rng.random())


BOOLEANS = [
    (14, ("true", "false")), (10, ("True", "False")), (8, ("TRUE", "FALSE")), (10, ("yes", "no")),
    (7, ("Yes", "No")), (4, ("YES", "NO")), (8, ("Y", "N")), (3, ("y", "n")), (6, ("T", "F")),
    (2, ("t", "f")), (3, ("on", "off")), (1, ("On", "Off")), (1, ("ON", "OFF")), (4, ("1", "0")),
    (1, ("enabled", "disabled")), (1, (".T.", ".F.")),
]


def boolean(ctx):
    return ctx.rng.choice(pick(ctx.rng, BOOLEANS))


def hex_color(ctx):
    rng = ctx.rng
    value = "%06x" % rng.getrandbits(24)
    form = pick(rng, [(40, "six"), (28, "SIX"), (8, "three"), (4, "THREE"), (8, "eight"), (5, "bare"), (2, "four")])
    if form == "six":
        return "#" + value
    if form == "SIX":
        return "#" + value.upper()
    if form == "three":
        return "#" + value[0] + value[2] + value[4]
    if form == "THREE":
        return ("#" + value[0] + value[2] + value[4]).upper()
    if form == "eight":
        return vary_case(rng, "#" + value + "%02x" % rng.getrandbits(8), upper=0.4)
    if form == "four":
        return "#" + value[0] + value[2] + value[4] + rng.choice("0123456789abcdef")
    return vary_case(rng, value, upper=0.4)


def hash_value(ctx):
    rng = ctx.rng
    data = rng.getrandbits(256).to_bytes(32, "big")
    algorithm = pick(rng, [(35, "md5"), (30, "sha1"), (30, "sha256"), (5, "sha512")])
    return vary_case(rng, hashlib.new(algorithm, data).hexdigest(), upper=0.15)


# Country: total length and the BBAN's layout (n digits, a upper-case letters, c either).
IBAN_FORMATS = {
    "AD": (24, "4n4n12c"), "AE": (23, "3n16n"), "AL": (28, "8n16c"), "AT": (20, "5n11n"),
    "AZ": (28, "4a20c"), "BA": (20, "3n3n8n2n"), "BE": (16, "3n7n2n"), "BG": (22, "4a4n2n8c"),
    "BH": (22, "4a14c"), "BR": (29, "8n5n10n1a1c"), "CH": (21, "5n12c"), "CR": (22, "4n14n"),
    "CY": (28, "3n5n16c"), "CZ": (24, "4n6n10n"), "DE": (22, "8n10n"), "DK": (18, "4n9n1n"),
    "DO": (28, "4c20n"), "EE": (20, "2n2n11n1n"), "EG": (29, "4n4n17n"), "ES": (24, "4n4n1n1n10n"),
    "FI": (18, "3n11n"), "FO": (18, "4n9n1n"), "FR": (27, "5n5n11c2n"), "GB": (22, "4a6n8n"),
    "GE": (22, "2a16n"), "GI": (23, "4a15c"), "GL": (18, "4n9n1n"), "GR": (27, "3n4n16c"),
    "GT": (28, "4c20c"), "HR": (21, "7n10n"), "HU": (28, "3n4n1n15n1n"), "IE": (22, "4a6n8n"),
    "IL": (23, "3n3n13n"), "IS": (26, "4n2n6n10n"), "IT": (27, "1a5n5n12c"), "JO": (30, "4a4n18c"),
    "KW": (30, "4a22c"), "KZ": (20, "3n13c"), "LB": (28, "4n20c"), "LI": (21, "5n12c"),
    "LT": (20, "5n11n"), "LU": (20, "3n13c"), "LV": (21, "4a13c"), "MC": (27, "5n5n11c2n"),
    "MD": (24, "2c18c"), "ME": (22, "3n13n2n"), "MK": (19, "3n10c2n"), "MR": (27, "5n5n11n2n"),
    "MT": (31, "4a5n18c"), "MU": (30, "4a2n2n12n3n3a"), "NL": (18, "4a10n"), "NO": (15, "4n6n1n"),
    "PK": (24, "4a16c"), "PL": (28, "8n16n"), "PS": (29, "4a21c"), "PT": (25, "4n4n11n2n"),
    "QA": (29, "4a21c"), "RO": (24, "4a16c"), "RS": (22, "3n13n2n"), "SA": (24, "2n18c"),
    "SE": (24, "3n16n1n"), "SI": (19, "5n8n2n"), "SK": (24, "4n6n10n"), "SM": (27, "1a5n5n12c"),
    "TN": (24, "2n3n13n2n"), "TR": (26, "5n1n16c"), "UA": (29, "6n19c"), "XK": (20, "4n10n2n"),
}
IBAN_COMMON = ["DE", "FR", "GB", "NL", "ES", "IT", "BE", "CH", "AT", "PL", "SE", "DK", "NO", "FI",
               "IE", "PT", "CZ", "LU"]


def iban_check(country, bban):
    """The two check digits that make the IBAN's mod-97 value 1."""
    rearranged = bban + country + "00"
    number = int("".join(str(int(c, 36)) for c in rearranged))
    return "%02d" % (98 - number % 97)


def iban(ctx):
    rng = ctx.rng
    country = rng.choice(IBAN_COMMON) if rng.random() < 0.7 else rng.choice(sorted(IBAN_FORMATS))
    alphabet = {"n": string.digits, "a": string.ascii_uppercase, "c": string.digits * 3 + string.ascii_uppercase}
    layout = re.findall(r"(\d+)([nac])", IBAN_FORMATS[country][1])
    bban = "".join(rng.choice(alphabet[kind]) for count, kind in layout for _ in range(int(count)))
    value = country + iban_check(country, bban) + bban
    if rng.random() < 0.4:
        value = " ".join(value[i:i + 4] for i in range(0, len(value), 4))
    return value.lower() if rng.random() < 0.03 else value


def version(ctx):
    rng = ctx.rng

    def n(top=20):
        return str(int(10 ** rng.uniform(0, 1.3)) - 1 if top == 20 else rng.randint(0, top))

    core = "%s.%s.%s" % (n(), n(), n())
    return pick(rng, [
        (30, core), (8, "v" + core), (10, "%s.%s" % (n(), n())), (3, "v%s.%s" % (n(), n())),
        (5, "%s.%s" % (core, n(999))), (4, core + "-" + rng.choice(["rc", "beta", "alpha", "pre"]) + n(9)),
        (3, core + "-" + rng.choice(["rc", "beta", "alpha"]) + "." + n(9)),
        (2, core + rng.choice(["-alpha", "-beta", "-SNAPSHOT", "-dev"])),
        (2, core + "+build." + n(999)), (2, core + "+" + "%07x" % rng.getrandbits(28)),
        (5, "%s.%s-%s+deb%su%s" % (n(), n(), n(), rng.randint(9, 13), rng.randint(1, 20))),
        (3, "%s-%s" % (core, n(9))), (2, "%s:%s.%s-%s" % (rng.randint(1, 3), n(), n(), n(9))),
        (2, "1:%s.%s~%s%s" % (n(), n(), rng.choice(["beta", "rc1", "dfsg", "pre1"]), rng.choice(["", "-" + n(9)]))),
        (2, "%s-%subuntu%s" % (core, n(3), n(9))),
        (2, "%s.%s.%s-%s-generic" % (rng.randint(3, 6), n(), n(), n(200))),
        (3, core + rng.choice(["rc", "a", "b"]) + n(5)), (2, core + ".post" + n(5)), (1, core + ".dev" + n(9)),
        (2, "%d.%d" % (rng.randint(2015, 2025), rng.randint(1, 12))),
        (1, "%d.%02d.%d" % (rng.randint(18, 25), rng.randint(1, 12), rng.randint(0, 5))),
        (1, "V" + core), (1, "version " + core), (1, "%s.%s.%sb" % (n(), n(), n())),
    ])


# ----------------------------------------------------------------------------------------------
# Text

LOREM_LOCALES = ["en_US"] * 6 + ["fr_FR", "pl_PL", "la", "ru_RU", "el_GR"]


def text(ctx):
    rng = ctx.rng
    form = pick(rng, [(45, "words"), (25, "faker"), (10, "many"), (10, "fragment"), (10, "mixed")])
    if form == "faker":
        fake = ctx.faker(rng.choice(LOREM_LOCALES))
        return fake.sentence(nb_words=rng.randint(4, 16))
    if form == "many":
        return " ".join(sentence(ctx) for _ in range(rng.randint(2, 3)))
    if form == "fragment":
        return " ".join(text_word(ctx) for _ in range(rng.randint(4, 12)))
    if form == "mixed":
        pieces = [text_word(ctx) for _ in range(rng.randint(4, 12))]
        extra = [str(rng.randint(1, 500)), rng.choice(ctx.pools.given), rng.choice(ctx.pools.family), "(see note)",
                 "-", "&"]
        pieces.insert(rng.randint(0, len(pieces)), rng.choice(extra))
        return sentence_case(rng, pieces)
    return sentence(ctx)


def sentence(ctx):
    rng = ctx.rng
    return sentence_case(rng, [text_word(ctx) for _ in range(rng.randint(4, 20))])


def text_word(ctx):
    # Everyday words mostly, with the dictionary's rarer ones among them.
    pools = ctx.pools
    return ctx.rng.choice(pools.lorem_words if ctx.rng.random() < 0.6 else pools.words)


def sentence_case(rng, pieces):
    if len(pieces) > 6 and rng.random() < 0.4:
        pieces[rng.randint(2, len(pieces) - 3)] += ","
    pieces[0] = pieces[0][:1].upper() + pieces[0][1:]
    return " ".join(pieces) + pick(rng, [(70, "."), (6, "!"), (8, "?"), (12, ""), (4, "...")])


# ----------------------------------------------------------------------------------------------
# The background: values of no kind


def random_letters(rng, count, alphabet=string.ascii_uppercase):
    return "".join(rng.choice(alphabet) for _ in range(count))


def code_outside(ctx, length, taken):
    rng = ctx.rng
    for _ in range(100):
        code = random_letters(rng, length)
        if code not in taken:
            return vary_case(rng, code, lower=0.3, title=0.1)
    return random_letters(rng, length + 1)


NUMBER = re.compile(r"[+-]?[\d,.]+")


def none_value(ctx):
    # A bare number belongs to the number kinds, whichever family spelled it.
    while True:
        value = pick(ctx.rng, NONE_FAMILIES)(ctx)
        if not NUMBER.fullmatch(value):
            return value


def none_code(ctx):
    length = pick(ctx.rng, [(35, 2), (45, 3), (20, 4)])
    return code_outside(ctx, length, ctx.pools.taken_codes[length])


def none_airport(ctx):
    """Codes of airports and their small local kin ("00A", "1N7", "K2P5")."""
    rng = ctx.rng
    digit = lambda: rng.choice(string.digits)
    return pick(rng, [
        (40, lambda: random_letters(rng, 3)), (25, lambda: rng.choice("KEKLCRYZUS") + random_letters(rng, 3)),
        (10, lambda: digit() + digit() + random_letters(rng, 1)), (10, lambda: digit() + random_letters(rng, 1) + digit()),
        (10, lambda: random_letters(rng, 1) + digit() + random_letters(rng, 1) + digit()),
        (5, lambda: "%s-%04d" % (random_letters(rng, 2), rng.randint(1, 9999))),
    ])()


def none_token_list(ctx):
    """Several tokens in one field: keywords, tags, codes."""
    rng, w = ctx.rng, ctx.pools.common_words
    token = pick(rng, [(50, lambda: rng.choice(w)), (25, lambda: rng.choice(w).title()),
                       (25, lambda: random_letters(rng, rng.randint(3, 4)))])
    items = [token() for _ in range(rng.randint(2, 5))]
    return rng.choice([", ", ",", "; ", ";", "|", " / "]).join(items)


def none_sku(ctx):
    rng = ctx.rng
    d = lambda n: "".join(rng.choice(string.digits) for _ in range(n))
    a = lambda n: random_letters(rng, n)
    return pick(rng, [
        (10, "%s-%s" % (a(2), d(4))), (6, "%s%s%s-%s" % (a(1), d(1), a(1), d(2))), (6, "SKU-%s" % d(6)),
        (5, "%s%s" % (a(3), d(3))), (4, "PN %s-%s" % (d(4), d(2))), (4, "%s-%s-%s" % (a(3), d(3), a(2))),
        (4, "INV-%d-%s" % (rng.randint(2015, 2025), d(4))), (3, "#%s" % d(5)), (3, "%s/%s" % (d(4), d(2))),
        (3, "%s%s%s" % (a(2), d(6), a(1))), (3, "ORD%s" % d(8)), (2, "%s.%s.%s" % (d(3), d(3), d(3))),
        (2, "%s-%s" % (d(3), d(2))), (2, "%s %s" % (a(2), d(3))),
    ])


def none_identifier(ctx):
    rng, w = ctx.rng, ctx.pools.common_words
    parts = [rng.choice(w) for _ in range(rng.randint(2, 3))]
    return pick(rng, [
        (20, "_".join(parts)), (15, parts[0] + "".join(p.title() for p in parts[1:])), (8, "-".join(parts)),
        (8, "".join(p.title() for p in parts)), (10, "%s_%d" % (parts[0], rng.randint(1, 999))),
        (8, rng.choice(["id", "user", "item", "node", "host", "srv", "tmp", "test"]) + str(rng.randint(1, 99999))),
        (6, "%s%d" % (random_letters(rng, rng.randint(2, 4)), rng.randint(10, 99999))),
        (5, "_".join(parts).upper()), (4, "%s.%s" % (parts[0], parts[1])), (3, "__%s__" % parts[0]),
        (3, "%s::%s" % (parts[0].title(), parts[1])),
    ])


def none_word(ctx):
    rng = ctx.rng
    word = rng.choice(ctx.pools.plain_words)
    return vary_case(rng, word, title=0.35, upper=0.05)


def none_title(ctx):
    rng = ctx.rng
    source = ctx.pools.lorem_words if rng.random() < 0.5 else ctx.pools.common_words
    words = [rng.choice(source) for _ in range(rng.randint(2, 3))]
    if rng.random() < 0.2:
        return " ".join(words)
    joined = " ".join(w.title() for w in words)
    if rng.random() < 0.15:
        joined = "The " + joined
    return joined


def none_path(ctx):
    rng, w = ctx.rng, ctx.pools.common_words
    segs = [rng.choice(w) for _ in range(rng.randint(1, 4))]
    ext = rng.choice([".txt", ".csv", ".pdf", ".py", ".cpp", ".h", ".json", ".log", ".png", ".jpg", ".docx",
                      ".xlsx", ".tar.gz", ".md", ".conf", ".sh", ""])
    return pick(rng, [
        (30, "/" + "/".join(segs) + ext), (15, "C:\\" + "\\".join(s.title() for s in segs) + ext),
        (20, "/".join(segs) + ext), (15, "%s_%d%s" % (segs[0], rng.randint(1, 2025), ext or ".txt")),
        (8, "~/" + "/".join(segs) + ext), (7, "./" + "/".join(segs) + ext),
        (5, rng.choice(["IMG_", "DSC", "scan", "Document"]) + str(rng.randint(1, 9999))
         + rng.choice([".jpg", ".pdf", ".JPG"])),
    ])


def none_money(ctx):
    rng = ctx.rng
    amount = 10 ** rng.uniform(0, 6)
    plain = "%.2f" % amount
    grouped = "{:,.2f}".format(amount)
    whole = "{:,}".format(int(amount))
    code = rng.choice(["EUR", "USD", "GBP", "CHF", "JPY", "SEK", "CAD", "AUD"])
    return pick(rng, [
        (20, "$" + grouped), (6, "-$" + grouped), (8, "$" + whole), (10, "%s %s" % (plain, code)),
        (8, "€" + grouped), (5, "%s €" % plain.replace(".", ",")), (6, "£" + grouped),
        (5, "%s %s" % (code, grouped)), (3, "¥" + whole), (3, "(%s)" % ("$" + grouped)), (3, "US$" + whole),
        (3, "%s$" % whole), (2, "R$ " + plain.replace(".", ",")),
        (2, "$%.1fM" % (amount / 10)), (2, "$%dk" % int(amount / 100 + 1)),
    ])


def none_percent(ctx):
    rng = ctx.rng
    value = rng.choice(["%d" % rng.randint(0, 100), "%.1f" % rng.uniform(-50, 100), "%.2f" % rng.uniform(0, 100)])
    return value + rng.choice(["%", "%", "%", " %", " pct"])


def none_iso6709(ctx):
    rng = ctx.rng
    lat, lon = rng.uniform(-90, 90), rng.uniform(-180, 180)
    def dm(value, width):
        degrees, minutes = int(abs(value)), int((abs(value) % 1) * 60)
        return "%s%0*d%02d" % ("-" if value < 0 else "+", width, degrees, minutes)
    def deg(value):
        degrees = int(abs(value))
        minutes = int((abs(value) % 1) * 60)
        seconds = int(((abs(value) * 60) % 1) * 60)
        return degrees, minutes, seconds
    la, lo = deg(lat), deg(lon)
    north, east = "N" if lat >= 0 else "S", "E" if lon >= 0 else "W"
    return pick(rng, [
        (30, dm(lat, 2) + dm(lon, 3) + rng.choice(["", "/"])),
        (20, "%+08.4f%+09.4f/" % (lat, lon)),
        (20, "%d°%d′%d″%s %d°%d′%d″%s" % (la + (north,) + lo + (east,))),
        (15, "%.4f, %.4f" % (lat, lon)),
        (15, "%d°%02d'%s %d°%02d'%s" % (la[0], la[1], north, lo[0], lo[1], east)),
        (10, "POINT(%.5f %.5f)" % (lon, lat)),
    ])


def none_fraction(ctx):
    rng = ctx.rng
    return pick(rng, [(50, "%d/%d" % (rng.randint(1, 9), rng.randint(2, 16))),
                      (20, "%d %d/4" % (rng.randint(1, 9), rng.randint(1, 3))),
                      (15, rng.choice(["½", "¼", "¾", "⅓"])), (15, "%d:%d" % (rng.randint(1, 20), rng.randint(1, 20)))])


def none_range(ctx):
    rng = ctx.rng
    a = rng.randint(0, 1000)
    b = a + rng.randint(1, 500)
    y = rng.randint(1900, 2020)
    return pick(rng, [(30, "%d-%d" % (a, b)), (15, "%d–%d" % (y, y + rng.randint(1, 10))), (10, "%d to %d" % (a, b)),
                      (10, "%d - %d" % (a, b)), (10, "%d+" % a), (10, ">%d" % a), (8, "<= %d" % a),
                      (7, "%d..%d" % (a, b))])


def roman(n):
    numerals = [(1000, "M"), (900, "CM"), (500, "D"), (400, "CD"), (100, "C"), (90, "XC"), (50, "L"),
                (40, "XL"), (10, "X"), (9, "IX"), (5, "V"), (4, "IV"), (1, "I")]
    out = ""
    for value, letters in numerals:
        while n >= value:
            out += letters
            n -= value
    return out


def none_roman(ctx):
    rng = ctx.rng
    return vary_case(rng, roman(rng.choice([rng.randint(1, 40), rng.randint(1, 3000)])), lower=0.15)


def none_hex(ctx):
    rng = ctx.rng
    length = rng.choice([4, 5, 7, 9, 10, 14, 16, 16, 20, 24, 26, 48])
    value = "%0*x" % (length, rng.getrandbits(4 * length))
    return pick(rng, [(60, vary_case(rng, value, upper=0.2)), (30, "0x" + value[:rng.choice([2, 4, 8])].upper()),
                      (10, "0x" + value)])


def none_base64(ctx):
    rng = ctx.rng
    data = rng.getrandbits(8 * 48).to_bytes(48, "big")[: rng.randint(6, 48)]
    return pick(rng, [
        (40, base64.b64encode(data).decode()), (30, base64.urlsafe_b64encode(data).decode().rstrip("=")),
        (15, "%s.%s.%s" % tuple(base64.urlsafe_b64encode(data[i::3]).decode().rstrip("=") for i in range(3))),
        (15, "".join(rng.choice(string.ascii_letters + string.digits) for _ in range(rng.randint(12, 40)))),
    ])


def none_size(ctx):
    rng = ctx.rng
    letters = ["XS", "S", "M", "L", "XL", "XXL", "3XL", "xs", "s", "m", "l", "xl", "Small", "Medium", "Large"]
    return pick(rng, [(50, rng.choice(letters)),
                      (20, "EU %d" % rng.randint(35, 48)), (15, "%d/%d" % (rng.randint(28, 40), rng.randint(28, 36))),
                      (15, "US %s" % rng.choice(["6", "7.5", "8", "9.5", "10", "11", "12"]))])


def none_measure(ctx):
    rng = ctx.rng
    unit = rng.choice(["kg", "g", "lb", "lbs", "oz", "km", "m", "cm", "mm", "mi", "ft", "in", "ml", "l", "L", "gal",
                       "MB", "GB", "KB", "TB", "kW", "W", "V", "mAh", "Hz", "GHz", "km/h", "mph", "°C", "°F", "min",
                       "h", "s", "ms", "px", "pt", "dB", "kcal", "bpm", "m²", "sq ft"])
    value = rng.choice([str(rng.randint(1, 999)), "%.1f" % rng.uniform(0, 500), "%.2f" % rng.uniform(0, 50)])
    feet = "%d'%d\"" % (rng.randint(4, 6), rng.randint(0, 11))
    return pick(rng, [(60, value + " " + unit), (30, value + unit), (10, feet)])


def none_grade(ctx):
    rng = ctx.rng
    ratings = ["AAA", "AA+", "AA", "AA-", "A+", "A-", "BBB+", "BBB", "BBB-", "BB+", "BB", "B", "CCC", "Aaa", "Aa1",
               "Baa2"]
    return pick(rng, [(50, rng.choice("ABCDF") + rng.choice(["", "", "+", "-"])), (30, rng.choice(ratings)),
                      (20, rng.choice(["PG-13", "R", "PG", "G", "NC-17", "TV-MA", "5/5", "4.5 stars", "★★★"]))])


MISSING = ["N/A", "n/a", "NA", "-", "--", "?", "null", "NULL", "None", "none", "NaN", "nan", "TBD", "tbd",
           "unknown", "Unknown", "—", "#N/A", "nil", "(blank)", "not available", ".", "*", "x", "X", "0.0.0"]


def none_missing(ctx):
    return ctx.rng.choice(MISSING)


def none_postcode(ctx):
    rng = ctx.rng
    a = lambda n: random_letters(rng, n)
    d = lambda n: "".join(rng.choice(string.digits) for _ in range(n))
    return pick(rng, [(20, "%s%s %s%s" % (a(2), d(1), d(1), a(2))),
                      (15, "%s%s%s %s%s%s" % (a(1), d(1), a(1), d(1), a(1), d(1))),
                      (15, "%s %s" % (d(4), a(2))), (15, "%s-%s" % (d(5), d(4))), (15, "%s-%s" % (d(2), d(3))),
                      (10, "%s-%s" % (a(2), d(4))), (10, "%s %s" % (d(3), d(2)))])


def none_plate(ctx):
    rng = ctx.rng
    a = lambda n: random_letters(rng, n)
    d = lambda n: "".join(rng.choice(string.digits) for _ in range(n))
    return pick(rng, [(30, "%s-%s-%s" % (a(2), d(3), a(2))), (25, "%s%s%s" % (d(1), a(3), d(3))),
                      (25, "%s %s %s" % (a(1), a(2), d(4))), (20, "%s%s %s" % (a(2), d(2), a(3)))])


def none_duration(ctx):
    rng = ctx.rng
    return pick(rng, [(25, "%dh %dm" % (rng.randint(0, 12), rng.randint(0, 59))), (20, "PT%dM" % rng.randint(1, 90)),
                      (15, "P%dD" % rng.randint(1, 30)),
                      (20, "%d %s" % (rng.randint(1, 30), rng.choice(["days", "weeks", "months", "years", "hours"]))),
                      (10, "%d min" % rng.randint(1, 240)), (10, "%dy" % rng.randint(1, 20))])


def none_ordinal(ctx):
    n = ctx.rng.randint(1, 120)
    ending = "th" if 10 <= n % 100 <= 20 else {1: "st", 2: "nd", 3: "rd"}.get(n % 10, "th")
    return "%d%s" % (n, ending)


def none_faker(ctx):
    rng = ctx.rng
    fake = ctx.faker(rng.choice(["en_US", "en_GB", "de_DE", "fr_FR", "es_ES", "it_IT", "nl_NL"]))
    method = rng.choice(["street_address", "company", "job", "street_name", "catch_phrase", "bs", "license_plate",
                         "ssn", "postcode", "building_number", "color_name", "file_extension", "currency_name"])
    try:
        return str(getattr(fake, method)())
    except AttributeError:
        return fake.street_address()


def none_list_names(ctx):
    """Names that sit beside the codes in the lists: language, currency and script names."""
    rng = ctx.rng
    records = rng.choice([iso_names("639-2"), iso_names("4217"), iso_names("15924")])
    return rng.choice(records)


_iso_names = {}


def iso_names(name):
    if name not in _iso_names:
        _iso_names[name] = unique_sorted(r["name"] for r in iso(name))
    return _iso_names[name]


def none_label(ctx):
    rng = ctx.rng
    where = rng.choice(["Room", "Gate", "Terminal", "Building", "Unit", "Suite", "Floor", "Lot", "Stand", "Platform"])
    number = rng.choice([str(rng.randint(1, 400)), random_letters(rng, 1) + str(rng.randint(1, 40))])
    return pick(rng, [(20, "%s %s" % (where, number)),
                      (15, "%s%d" % (random_letters(rng, 2), rng.randint(1, 9999))),
                      (15, "#" + rng.choice(ctx.pools.common_words)),
                      (15, "@" + rng.choice(ctx.pools.common_words) + str(rng.randint(0, 99))),
                      (10, "%s=%s" % (rng.choice(ctx.pools.common_words), rng.choice(ctx.pools.common_words))),
                      (10, rng.choice(["H2O", "CO2", "NaCl", "CH4", "O2", "H2SO4", "NH3", "C6H12O6"])),
                      (10, "%d-%d" % (rng.randint(0, 9), rng.randint(0, 9))),
                      (5, "{\"%s\": %d}" % (rng.choice(ctx.pools.common_words), rng.randint(0, 99)))])


def none_month(ctx):
    rng = ctx.rng
    value = rng.choice(MONTHS + WEEKDAYS + [m[:3] for m in MONTHS] + [d[:3] for d in WEEKDAYS] +
                       [d[:4] for d in WEEKDAYS] + ["Q1", "Q2", "Q3", "Q4", "H1", "H2", "FY2023", "Spring", "Winter"])
    return vary_case(rng, value, upper=0.1, lower=0.1)


def none_isbn(ctx):
    rng = ctx.rng
    digits = [9, 7, rng.choice([8, 9])] + [rng.randint(0, 9) for _ in range(9)]
    check = (10 - sum(d * (3 if i % 2 else 1) for i, d in enumerate(digits)) % 10) % 10
    body = "".join(map(str, digits)) + str(check)
    return "%s-%s-%s-%s-%s" % (body[:3], body[3], body[4:7], body[7:12], body[12]) if rng.random() < 0.6 else body


def none_masked(ctx):
    rng = ctx.rng
    d = "".join(rng.choice(string.digits) for _ in range(4))
    return rng.choice(["**** **** **** " + d, "XXXX-XXXX-XXXX-" + d, "***-**-" + d, "ending in " + d, "****" + d])


def none_script_word(ctx):
    rng = ctx.rng
    fake = ctx.faker(rng.choice(["ru_RU", "zh_CN", "ja_JP", "el_GR", "he_IL", "ar_AA"]))
    return fake.word()


def none_mixed_case(ctx):
    rng = ctx.rng
    word = rng.choice(ctx.pools.common_words)
    return pick(rng, [(30, "i" + word.title()), (30, "e" + word.title()), (20, word.title() + "X"),
                      (20, word[:1] + word[1:].upper())])


def none_number_word(ctx):
    rng = ctx.rng
    words = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "twenty",
             "hundred", "thousand", "dozen", "half", "single", "double", "triple"]
    return vary_case(rng, rng.choice(words), title=0.3)


def none_score(ctx):
    rng = ctx.rng
    return pick(rng, [(40, "%d-%d" % (rng.randint(0, 6), rng.randint(0, 6))), (30, "%d/%d" % (rng.randint(0, 100), 100)),
                      (30, "%d of %d" % (rng.randint(1, 20), rng.randint(20, 40)))])


FEATURES = ["Airport", "Field", "Heliport", "Airstrip", "Airfield", "Seaplane Base", "Park", "Lake", "River",
            "Station", "Hospital", "High School", "Bridge", "Mall", "Center", "Stadium", "Library", "Museum",
            "Church", "Creek", "Ranch", "Farm", "Marina", "Hotel", "Plaza", "Tower", "Dam", "Valley"]


def none_place_feature(ctx):
    """Names of places that are not towns: "Springfield Municipal Airport", "Miller Field"."""
    rng, pools = ctx.rng, ctx.pools
    first = pick(rng, [(35, lambda: rng.choice(pools.cities[pick(rng, [(3, "north-america"), (2, "world")])])),
                       (30, lambda: rng.choice(pools.family)), (35, lambda: rng.choice(pools.common_words).title())])()
    qualifier = pick(rng, [(70, ""), (8, "International "), (8, "Regional "), (6, "Municipal "), (4, "County "),
                           (4, "Memorial ")])
    value = "%s %s%s" % (first, qualifier, rng.choice(FEATURES))
    return vary_case(rng, value, upper=0.05)


def none_numbered_title(ctx):
    rng = ctx.rng
    title = rng.choice(ctx.pools.common_words).title()
    return pick(rng, [(40, "%s %d" % (title, rng.randint(1, 20))), (25, "%s %s" % (title, roman(rng.randint(1, 12)))),
                      (20, "%s %d" % (title, rng.randint(1990, 2025))), (15, "%s No. %d" % (title, rng.randint(1, 99)))])


def none_near_miss(ctx):
    """A value spelt like a format kind whose check fails: the shape alone names no kind."""
    rng = ctx.rng
    form = rng.randrange(8)
    if form == 0:
        octets = ipv4(ctx).split(".")
        octets[rng.randrange(4)] = str(rng.randint(256, 999))
        return ".".join(octets)
    if form == 1:
        year = rng.randint(1950, 2030)
        month, day = rng.choice([(2, 30), (2, 31), (4, 31), (6, 31), (9, 31), (11, 31), (13, 5), (0, 12), (12, 32)])
        return rng.choice(["%04d-%02d-%02d" % (year, month, day), "%02d/%02d/%04d" % (day, month, year),
                           "%02d.%02d.%04d" % (day, month, year)])
    if form == 2:
        return "%02d:%02d" % (rng.randint(25, 99), rng.randint(0, 99)) if rng.random() < 0.5 else \
            "%02d:%02d:%02d" % (rng.randint(0, 23), rng.randint(60, 99), rng.randint(0, 59))
    if form == 3:
        value = list(iban(ctx).replace(" ", ""))
        at = rng.randrange(4, len(value))
        value[at] = str((int(value[at]) + rng.randint(1, 9)) % 10) if value[at].isdigit() else "7"
        return "".join(value)
    if form == 4:
        groups = mac_address(ctx).replace("-", ":").split(":")
        return ":".join(groups[: rng.choice([4, 5, 7 if len(groups) == 6 else 5])]) if len(groups) == 6 \
            else ":".join(["%02x" % rng.randrange(256) for _ in range(rng.choice([4, 5, 7]))])
    if form == 5:
        address = email(ctx)
        return rng.choice([address.split("@")[0] + "@", address.replace("@", " at "),
                           address.split("@")[0] + "@" + address.split("@")[1].split(".")[0]])
    if form == 6:
        return "#" + "".join(rng.choice("0123456789abcdefg") for _ in range(rng.choice([2, 5, 7])))
    hexdigits = "0123456789abcdef"
    return "-".join("".join(rng.choice(hexdigits) for _ in range(n)) for n in rng.choice([(8, 4, 4, 12), (8, 4, 4, 4, 11), (7, 4, 4, 4, 12)]))


def none_phrase(ctx):
    """Names of things in sentence case: "Blue widget", "Annual report draft"."""
    rng = ctx.rng
    words = [rng.choice(ctx.pools.common_words) for _ in range(rng.randint(2, 4))]
    return " ".join([words[0].capitalize()] + [w.lower() for w in words[1:]])


NONE_FAMILIES = [
    (12, none_code), (5, none_airport), (8, none_sku), (8, none_identifier), (9, none_word), (6, none_title),
    (5, none_path), (5, none_money), (3, none_percent), (3, none_iso6709), (2, none_fraction), (3, none_range),
    (2, none_roman), (3, none_hex), (3, none_base64), (2, none_size), (4, none_measure), (2, none_grade),
    (3, none_missing), (3, none_postcode), (2, none_plate), (2, none_duration), (1, none_ordinal), (6, none_faker),
    (3, none_list_names), (3, none_label), (2, none_month), (1, none_isbn), (1, none_masked), (1, none_script_word),
    (1, none_mixed_case), (1, none_number_word), (1, none_score), (4, none_place_feature), (2, none_numbered_title),
    (2, none_token_list), (8, none_near_miss), (8, none_phrase),
]

GENERATORS = {
    "country-name": country_name, "country-alpha2": country_alpha2, "country-alpha3": country_alpha3,
    "country-numeric": country_numeric, "subdivision-code": subdivision_code, "currency-code": currency_code,
    "language-alpha2": language_alpha2, "language-alpha3": language_alpha3, "script-code": script_code,
    "time-zone": time_zone, "mime-type": mime_type, "port-protocol": port_protocol, "domain-name": domain_name,
    "phone-number": phone_number, "version": version, "email": email, "url": url, "ipv4": ipv4, "ipv6": ipv6,
    "mac-address": mac_address, "uuid": None, "date": date, "time": time, "datetime": datetime_value,
    "integer": integer, "decimal": decimal, "boolean": boolean, "hex-color": hex_color, "hash": hash_value,
    "iban": iban, "city": city, "person-name": person_name, "text": text, "none": none_value,
}


def uuid_value(ctx):
    rng = ctx.rng
    if rng.random() < 0.75:
        value = uuid.UUID(int=rng.getrandbits(128), version=4)
    else:
        value = uuid.UUID(fields=(rng.getrandbits(32), rng.getrandbits(16), 0x1000 | rng.getrandbits(12),
                                  0x80 | rng.getrandbits(6), rng.getrandbits(8), rng.getrandbits(48)))
    text_form = str(value)
    form = pick(rng, [(78, "lower"), (12, "upper"), (5, "braces"), (3, "hex"), (2, "urn")])
    if form == "upper":
        return text_form.upper()
    if form == "braces":
        return "{%s}" % vary_case(rng, text_form, upper=0.5)
    if form == "hex":
        return value.hex
    if form == "urn":
        return value.urn
    return text_form


GENERATORS["uuid"] = uuid_value


# ----------------------------------------------------------------------------------------------
# Writing


def generate(seed, split, pools):
    count = TRAIN_COUNT if split == "train" else HELDOUT_COUNT
    lines = []
    for kind in KINDS:
        ctx = Context(seed, split, kind, pools)
        wanted = count * (NONE_FACTOR if kind == "none" else 1)
        produced = 0
        while produced < wanted:
            value = clean(GENERATORS[kind](ctx))
            if value is None or "\t" in value:
                continue
            lines.append("%s\t%s\n" % (kind, value))
            produced += 1
    return lines


def write_lines(path, lines):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.writelines(lines)


def package_versions():
    output = subprocess.run(["dpkg-query", "-W", "-f=${Package}\t${Version}\n"] + PACKAGES,
                            check=True, stdout=subprocess.PIPE, universal_newlines=True).stdout
    return sorted(line + "\n" for line in output.splitlines() if line)


# Each list: the files it comes from and the packages that ship them.
LIST_SOURCES = {
    "country-names": ("iso_3166-1.json: name, official_name, common_name", ["iso-codes"]),
    "country-alpha2": ("iso_3166-1.json: alpha_2", ["iso-codes"]),
    "country-alpha3": ("iso_3166-1.json: alpha_3", ["iso-codes"]),
    "country-numeric": ("iso_3166-1.json: numeric", ["iso-codes"]),
    "subdivision-codes": ("iso_3166-2.json: code", ["iso-codes"]),
    "subdivision-names": ("iso_3166-2.json: name of the regions (not towns), also without the word for their kind", ["iso-codes"]),
    "currency-codes": ("iso_4217.json: alpha_3", ["iso-codes"]),
    "language-alpha2": ("iso_639-2.json and iso_639-3.json: alpha_2", ["iso-codes"]),
    "language-alpha3": ("iso_639-2.json: alpha_3, bibliographic; iso_639-3.json: alpha_3", ["iso-codes"]),
    "script-codes": ("iso_15924.json: alpha_4", ["iso-codes"]),
    "time-zones": ("tzdata.zi: every Zone and Link name", ["tzdata"]),
    "media-types": ("/etc/mime.types: type/subtype", ["media-types"]),
    "public-suffixes": ("public_suffix_list.dat: rules, lower case, exception rules left out", ["publicsuffix"]),
    "mac-prefixes": ("oui.csv: MA-L assignments", ["ieee-data"]),
    "cities": ("city parts of tzdata zone names; cities.dat and na.phone (city names only) of miscfiles; "
               "iso_3166-2.json names of city and municipality entries; the real place-name lists of Faker's "
               "address providers; the US Census gazetteer of places in weather-util-data (public domain)",
               ["tzdata", "miscfiles", "iso-codes", "python3-fake-factory", "weather-util-data"]),
    "given-names": ("Faker's first-name lists of Latin-script locales; propernames of miscfiles",
                    ["python3-fake-factory", "miscfiles"]),
    "family-names": ("Faker's last-name lists of Latin-script locales", ["python3-fake-factory"]),
    "words": ("american-english, lower case, possessives left out", ["wamerican"]),
    "name-words": ("american-english: the words it writes with a capital only, lower case", ["wamerican"]),
}


# What the copyright files that are not machine-readable say.
UNSTRUCTURED_LICENCES = {
    "wamerican": "SCOWL's permissive notice (use, copy, modify and sell, keeping the notice) and public domain parts",
}


def package_licence(package):
    """The licence of the package's main files, as its machine-readable copyright file names it."""
    path = "/usr/share/doc/%s/copyright" % package
    try:
        with open(path, encoding="utf-8") as f:
            stanzas = f.read().split("\n\n")
    except OSError:
        return "see the package's copyright file"
    for stanza in stanzas:
        fields = dict(re.findall(r"(?m)^(Files|License):\s*(.*)$", stanza))
        if fields.get("Files", "").split()[:1] == ["*"] and "License" in fields:
            return fields["License"]
    return UNSTRUCTURED_LICENCES.get(package, "see the copyright file")


def licences():
    lines = ["The shipped lists of the kinds model and where they come from.", ""]
    for name in sorted(LIST_SOURCES):
        source, packages = LIST_SOURCES[name]
        lines.append("%s.txt" % name)
        lines.append("  from: %s" % source)
        for package in packages:
            lines.append("  %s: %s (/usr/share/doc/%s/copyright)" % (package, package_licence(package), package))
        lines.append("")
    lines.append("values.tsv and heldout.tsv also draw on netbase's /etc/services (%s)." % package_licence("netbase"))
    return [line + "\n" for line in lines]


def main(argv=None):
    parser = argparse.ArgumentParser(description="Writes the kinds model's lists and training values.")
    parser.add_argument("--out", required=True, help="the folder to write into")
    parser.add_argument("--seed", type=int, default=1, help="the seed of every random choice (default 1)")
    args = parser.parse_args(argv)
    try:
        lists, cities = read_lists()
        os.makedirs(os.path.join(args.out, "lists"), exist_ok=True)
        for name in sorted(lists):
            write_lines(os.path.join(args.out, "lists", name + ".txt"), [v + "\n" for v in lists[name]])
        # The split of the lists follows the seed; the held-out format values take the next one.
        training = Pools(args.seed, lists, cities, "train")
        heldout = Pools(args.seed, lists, cities, "heldout")
        write_lines(os.path.join(args.out, "values.tsv"), generate(args.seed, "train", training))
        write_lines(os.path.join(args.out, "heldout.tsv"), generate(args.seed + 1, "heldout", heldout))
        write_lines(os.path.join(args.out, "packages.tsv"), package_versions())
        write_lines(os.path.join(args.out, "LICENSES"), licences())
    except (OSError, ValueError, KeyError, subprocess.CalledProcessError) as error:
        print("make_values: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
