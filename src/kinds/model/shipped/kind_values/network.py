"""The network kinds: domain names, e-mail, URLs, IPv4, IPv6 and MAC addresses, phone numbers."""

import ipaddress
import string

from kind_values.pools import ascii_fold, pick, vary_case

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
