"""Dates, times, numbers and the other format kinds: booleans, colours, hashes, IBANs, versions, UUIDs."""

import datetime
import hashlib
import re
import string
import uuid

from kind_values.pools import pick, vary_case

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
