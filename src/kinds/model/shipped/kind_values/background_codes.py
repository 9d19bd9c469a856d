"""The background of no kind: codes, identifiers, encodings and marks that no format kind accepts."""

import base64
import string

from kind_values.formats import iban
from kind_values.network import email, ipv4, mac_address
from kind_values.pools import pick, vary_case


def random_letters(rng, count, alphabet=string.ascii_uppercase):
    return "".join(rng.choice(alphabet) for _ in range(count))


def code_outside(ctx, length, taken):
    rng = ctx.rng
    for _ in range(100):
        code = random_letters(rng, length)
        if code not in taken:
            return vary_case(rng, code, lower=0.3, title=0.1)
    return random_letters(rng, length + 1)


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


def none_mixed_case(ctx):
    rng = ctx.rng
    word = rng.choice(ctx.pools.common_words)
    return pick(rng, [(30, "i" + word.title()), (30, "e" + word.title()), (20, word.title() + "X"),
                      (20, word[:1] + word[1:].upper())])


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
