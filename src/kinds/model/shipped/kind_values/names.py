"""Names, places and text: cities, person names and free text."""

import string

from kind_values.pools import pick, vary_case
from kind_values.sources import PERSON_LOCALES, latin_only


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
