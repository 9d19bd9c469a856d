"""Draws every kind's values and writes the folder: the lists, the values, the packages read, the licences."""

import os
import re
import subprocess

from kind_values.background import none_value
from kind_values.codes import (
    country_alpha2, country_alpha3, country_name, country_numeric, currency_code, language_alpha2,
    language_alpha3, mime_type, port_protocol, script_code, subdivision_code, time_zone,
)
from kind_values.formats import (
    boolean, date, datetime_value, decimal, hash_value, hex_color, iban, integer, time, uuid_value, version,
)
from kind_values.names import city, person_name, text
from kind_values.network import domain_name, email, ipv4, ipv6, mac_address, phone_number, url
from kind_values.pools import HELDOUT_COUNT, NONE_FACTOR, TRAIN_COUNT, Context, Pools
from kind_values.sources import PACKAGES, clean, read_lists

KINDS = ["country-name", "country-alpha2", "country-alpha3", "country-numeric", "subdivision-code",
         "currency-code", "language-alpha2", "language-alpha3", "script-code", "time-zone",
         "mime-type", "port-protocol", "domain-name", "phone-number", "version", "email", "url",
         "ipv4", "ipv6", "mac-address", "uuid", "date", "time", "datetime", "integer", "decimal",
         "boolean", "hex-color", "hash", "iban", "city", "person-name", "text", "none"]

GENERATORS = {
    "country-name": country_name, "country-alpha2": country_alpha2, "country-alpha3": country_alpha3,
    "country-numeric": country_numeric, "subdivision-code": subdivision_code, "currency-code": currency_code,
    "language-alpha2": language_alpha2, "language-alpha3": language_alpha3, "script-code": script_code,
    "time-zone": time_zone, "mime-type": mime_type, "port-protocol": port_protocol, "domain-name": domain_name,
    "phone-number": phone_number, "version": version, "email": email, "url": url, "ipv4": ipv4, "ipv6": ipv6,
    "mac-address": mac_address, "uuid": uuid_value, "date": date, "time": time, "datetime": datetime_value,
    "integer": integer, "decimal": decimal, "boolean": boolean, "hex-color": hex_color, "hash": hash_value,
    "iban": iban, "city": city, "person-name": person_name, "text": text, "none": none_value,
}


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
    "country-names": ("iso_3166-1.json: name, official_name, common_name; iso3166.tab: names as written",
                      ["iso-codes", "tzdata"]),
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


def write_folder(out, seed):
    """Writes the lists, the training and held-out values, the packages read and their licences
    into the folder out."""
    lists, cities = read_lists()
    os.makedirs(os.path.join(out, "lists"), exist_ok=True)
    for name in sorted(lists):
        write_lines(os.path.join(out, "lists", name + ".txt"), [v + "\n" for v in lists[name]])
    # The split of the lists follows the seed; the held-out format values take the next one.
    training = Pools(seed, lists, cities, "train")
    heldout = Pools(seed, lists, cities, "heldout")
    write_lines(os.path.join(out, "values.tsv"), generate(seed, "train", training))
    write_lines(os.path.join(out, "heldout.tsv"), generate(seed + 1, "heldout", heldout))
    write_lines(os.path.join(out, "packages.tsv"), package_versions())
    write_lines(os.path.join(out, "LICENSES"), licences())
