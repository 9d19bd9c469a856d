"""Reads Debian's list packages: the shipped lists, the city groups and the other entries drawn from."""

import csv
import gzip
import json
import os
import re
import unicodedata

ISO_CODES = "/usr/share/iso-codes/json"
TZDATA = "/usr/share/zoneinfo/tzdata.zi"
TZ_COUNTRIES = "/usr/share/zoneinfo/iso3166.tab"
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
# Its weather stations the world over: "Wuhan, China", "Juhu Aerodrome, Mumbai, MM, IN".
STATIONS = "/usr/share/weather-util/stations.gz"
PROPERNAMES = "/usr/share/dict/propernames.gz"
WORDS = "/usr/share/dict/american-english"

PACKAGES = ["ieee-data", "iso-codes", "media-types", "miscfiles", "netbase", "publicsuffix",
            "python3-fake-factory", "tzdata", "wamerican", "weather-util-data"]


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


def everyday_country_names():
    """The names tzdata gives countries as people write them (Russia, Turkey, Cape Verde,
    St Lucia), with and without a part in brackets, and St also written St. (the list is made
    unique afterwards)."""
    names = []
    with open(TZ_COUNTRIES, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or "\t" not in line:
                continue
            name = line.rstrip("\n").split("\t")[1]
            plain = re.sub(r"\s*\(.*\)$", "", name)
            for spelling in (name, plain):
                names.append(spelling)
                if spelling.startswith("St "):
                    names.append("St. " + spelling[3:])
    return names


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


def words_as_written():
    with open(WORDS, encoding="utf-8") as f:
        return [w for w in (line.strip() for line in f) if w and not w.endswith("'s")]


def words():
    return [w.lower() for w in words_as_written()]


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
    entries = words_as_written()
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


# Words that make a station's name no town's: airfields, bases, automatic stations, landmarks.
NOT_A_STATION_TOWN = re.compile(
    r"(?i)\b(airports?|aeroporto|aeropuerto|a[ée]roport|airfield|aerodrome|lufthavn|flygplats|"
    r"flughafen|station|stn|base|field|heliport|intl|international|municipal|regional|county|air|"
    r"force|navy|naval|army|camp|mil|afb|ab|agdm|cda|aws|automatic|weather|reporting|system|"
    r"university|lighthouse|light|buoy|platform|plateau|reef|mine|dam|farm|ranch|park|range|"
    r"observatory|islands?|is|pt|mt|point|bay|cape|lake|river|creek|mountain|peak|pass|hills?|"
    r"valley|ridge|glacier|atoll|the|and|of|unknown|new|north|south|east|west|district)\b|[\d()/\\.&+]")
STATION_AIRFIELD = re.compile(
    r"(?i)\s+(international airport|airport|aeroporto|aeropuerto|airfield|aerodrome|lufthavn|"
    r"air base|airbase|intl)$")


def station_towns(regions, everyday):
    """The towns the weather stations are named after: the second part of "Airfield, Town,
    Region, CC" and the first of "Town / Airfield, Country", less names of any word above, in
    capitals (station codes), of a region or country, or an everyday word."""
    towns = []
    with gzip.open(STATIONS, "rt", encoding="utf-8") as f:
        for line in f:
            if not line.startswith("description = "):
                continue
            parts = line[len("description = "):].rstrip("\n").split(", ")
            if len(parts) == 4 and re.fullmatch(r"[A-Z]{2}", parts[3]):
                town = re.sub(r"\s*\([^)]*\)", "", parts[1])
            elif len(parts) == 2:
                town = STATION_AIRFIELD.sub("", re.split(r"\s*/\s*", parts[0])[0])
            else:
                continue
            town = town.strip()
            if (len(town) >= 3 and town[0].isupper() and len(town.split()) <= 3
                    and not NOT_A_STATION_TOWN.search(town) and not re.search(r"\b[A-Z]{2,}\b", town)
                    and town not in regions and town.lower() not in everyday):
                towns.append(town)
    return towns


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
    everyday = {w for w in words_as_written() if w.islower()}
    # A group of their own: their names are noisier than the others', so they are drawn less.
    groups["stations"] = station_towns(regions, everyday)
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
        "country-names": [c[k] for c in countries for k in ("name", "official_name", "common_name") if k in c]
        + everyday_country_names(),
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
