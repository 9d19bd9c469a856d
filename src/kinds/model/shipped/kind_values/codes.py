"""The code and list kinds: countries, subdivisions, currencies, languages, scripts, zones, media types, ports."""

from kind_values.pools import vary_case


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
