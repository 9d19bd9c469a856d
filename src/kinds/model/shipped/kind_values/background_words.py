"""The background of no kind: words, titles, paths, quantities and the names beside the kinds."""

from kind_values.formats import MONTHS, WEEKDAYS
from kind_values.pools import pick, vary_case
from kind_values.sources import iso, unique_sorted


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


def none_month(ctx):
    rng = ctx.rng
    value = rng.choice(MONTHS + WEEKDAYS + [m[:3] for m in MONTHS] + [d[:3] for d in WEEKDAYS] +
                       [d[:4] for d in WEEKDAYS] + ["Q1", "Q2", "Q3", "Q4", "H1", "H2", "FY2023", "Spring", "Winter"])
    return vary_case(rng, value, upper=0.1, lower=0.1)


def none_script_word(ctx):
    rng = ctx.rng
    fake = ctx.faker(rng.choice(["ru_RU", "zh_CN", "ja_JP", "el_GR", "he_IL", "ar_AA"]))
    return fake.word()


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


def none_phrase(ctx):
    """Names of things in sentence case: "Blue widget", "Annual report draft"."""
    rng = ctx.rng
    words = [rng.choice(ctx.pools.common_words) for _ in range(rng.randint(2, 4))]
    return " ".join([words[0].capitalize()] + [w.lower() for w in words[1:]])
