"""The converters of the kinds evaluation: each turns files that a Debian package installs into
one CSV table (a header and rows), named in CONVERTERS by the source that labels.tsv gives.
A source that is not a converter's name is the path of a CSV or JSON file read as it is."""

import csv
import email.parser
import glob
import gzip
import json
import os
import re
import sqlite3
import unicodedata
import xml.etree.ElementTree as ElementTree

# Where each converter's files come from, so that a missing file names its package.
VEGA = "/usr/lib/python3/dist-packages/vega_datasets/_data/"
SHARE_UNICODE = "/usr/share/unicode/"
STOCKS = "/usr/share/matplotlib/mpl-data/sample_data/Stocks.csv"
ROOT_HINTS = "/usr/share/dns/root.hints"
ROOT_DS = "/usr/share/dns/root.ds"
NMAP_SERVICES = "/usr/share/nmap/nmap-services"
APNS = "/usr/share/mobile-broadband-provider-info/apns-conf.xml"
XKB_BASE = "/usr/share/X11/xkb/rules/base.xml"
MIME_XML = "/usr/share/mime/packages/freedesktop.org.xml"
VIM_COLORS = "/usr/share/vim/vim90/colors/lists/csscolors.vim"
PNP_IDS = "/usr/share/hwdata/pnp.ids"
USB_IDS = "/usr/share/hwdata/usb.ids"
XKB_CHANGELOG = "/usr/share/doc/xkb-data/changelog.Debian.gz"
GWEATHER = "/usr/share/libgweather-4/Locations.xml"
MIME_CHANGELOG = "/usr/share/doc/shared-mime-info/changelog.Debian.gz"
VIM_X11_COLORS = "/usr/share/vim/vim90/colors/lists/default.vim"
DEBIAN_MIRRORS = "/usr/share/python-apt/templates/Debian.mirrors"
PYTHON_PACKAGES = "/usr/lib/python3/dist-packages"
MD5SUMS = "/var/lib/dpkg/info/vim-runtime.md5sums"
LINNERUD = "/usr/lib/python3/dist-packages/sklearn/datasets/data/linnerud_exercise.csv"
BOSTON = "/usr/lib/python3/dist-packages/sklearn/datasets/data/boston_house_prices.csv"
SPECTOR = "/usr/lib/python3/dist-packages/statsmodels/datasets/spector/spector.csv"
MODECHOICE = "/usr/lib/python3/dist-packages/statsmodels/datasets/modechoice/modechoice.csv"

QUIZ = "/usr/share/games/bsdgames/quiz/"
SCID_SPELLING = "/usr/share/scid/data/spelling.ssp"
BODR_ELEMENTS = "/usr/share/bodr/elements.xml"
OSINFO = "/usr/share/osinfo"
FREECIV_NATIONS = "/usr/share/games/freeciv/nation"
KGEOGRAPHY = "/usr/share/kgeography/"
SKLEARN_DATA = "/usr/lib/python3/dist-packages/sklearn/datasets/data/"
ANES96 = "/usr/lib/python3/dist-packages/statsmodels/datasets/anes96/anes96.csv"
PCI_IDS = "/usr/share/hwdata/pci.ids"
NMAP_DATA = "/usr/share/nmap/nselib/data/"
VIM_RUNTIME = "/usr/share/vim/vim90/"
PROVIDERS = "/usr/share/mobile-broadband-provider-info/serviceproviders.xml"
FREECIV_RULES = "/usr/share/games/freeciv/civ2civ3/"
BSDGAMES = "/usr/share/games/bsdgames/"
# The maps of the geography game whose divisions are labelled, each a table of its own.
KGEOGRAPHY_MAPS = ["world", "europe", "africa", "asia", "caribbean", "oceania", "southamerica",
                   "usa", "canada", "australia", "brazil", "france", "japan", "germany", "italy",
                   "great-britain_counties", "republic_of_ireland", "sweden", "norway",
                   "philippines", "turkey", "spain_provinces", "russia_subjects",
                   "mexico_states", "india", "china", "greece_prefectures", "indonesia",
                   "vietnam", "romania", "argentina", "switzerland", "netherlands",
                   "denmark_counties", "world_continents", "egypt", "iran", "ukraine", "poland",
                   "colombia", "peru", "chile", "cuba", "new-zealand", "south_africa",
                   "kazakhstan", "malaysia", "venezuela", "belgium", "austria",
                   "portugal_districts"]

PACKAGES = [
    ("/usr/lib/python3/dist-packages/vega_datasets/", "python3-vega-datasets"),
    ("/usr/lib/python3/dist-packages/statsmodels/", "python3-statsmodels"),
    ("/usr/lib/python3/dist-packages/sklearn/", "python3-sklearn"),
    ("/usr/share/python3-plotly/", "python3-plotly"),
    ("/usr/share/matplotlib/", "python3-matplotlib"),
    ("/usr/share/distro-info/", "distro-info-data"),
    ("/usr/share/unicode/", "unicode-data"),
    ("/usr/share/dns/", "dns-root-data"),
    ("/usr/share/nmap/", "nmap-common"),
    ("/usr/share/mobile-broadband-provider-info/", "mobile-broadband-provider-info"),
    ("/usr/share/X11/xkb/", "xkb-data"),
    ("/usr/share/doc/xkb-data/", "xkb-data"),
    ("/usr/share/mime/", "shared-mime-info"),
    ("/usr/share/vim/", "vim-runtime"),
    ("/usr/share/hwdata/", "hwdata"),
    ("/usr/share/gdal/", "gdal-data"),
    (MD5SUMS, "vim-runtime"),
    ("/usr/share/libgweather-4/", "libgweather-4-common"),
    ("/usr/share/doc/shared-mime-info/", "shared-mime-info"),
    ("/usr/share/python-apt/", "python-apt-common"),
    ("/usr/share/games/bsdgames/", "bsdgames"),
    ("/usr/share/scid/", "scid-spell-data"),
    ("/usr/share/bodr/", "bodr"),
    ("/usr/share/osinfo", "osinfo-db"),
    ("/usr/share/games/freeciv/", "freeciv-data"),
    ("/usr/share/kgeography/", "kgeography-data"),
    ("/usr/lib/x86_64-linux-gnu/espeak-ng-data/", "espeak-ng-data"),
    ("/usr/share/cmake-3.25/", "cmake-data"),
    (PYTHON_PACKAGES, "the installed Python packages' metadata"),
]


def package_of(path):
    for prefix, package in PACKAGES:
        if path.startswith(prefix):
            return package
    return "?"


# ---------------------------------------------------------------------------------------------
# Converters: each returns (header, rows) from the files it names in CONVERTERS.


def read_text(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt", encoding="utf-8", errors="replace", newline="") as stream:
        return stream.read()


def json_records(path):
    records = json.loads(read_text(path))
    header = []
    for record in records:
        header.extend(key for key in record if key not in header)
    return header, [["" if r.get(k) is None else str(r.get(k)) for k in header] for r in records]


def csv_without_comments(path):
    lines = [line for line in read_text(path).splitlines() if not line.startswith("#")]
    table = list(csv.reader(lines))
    return table[0], table[1:]


def delimited(path, delimiter, skip=0):
    table = list(csv.reader(read_text(path).splitlines()[skip:], delimiter=delimiter,
                            skipinitialspace=True))
    return [name.strip("'\"") for name in table[0]], table[1:]


def numbered(path, header):
    """A table whose first line gives its size rather than its column names."""
    return header, list(csv.reader(read_text(path).splitlines()[1:]))


def whitespace_table(path, header, comment):
    rows = []
    for line in read_text(path).splitlines():
        if line.strip() and not line.startswith(comment):
            rows.append(line.split())
    return header, rows


def root_hints(path):
    """One row per root server: its name, addresses and the time to live of its records."""
    servers = {}
    for line in read_text(path).splitlines():
        fields = line.split()
        if line.startswith(";") or len(fields) != 4 or fields[0] == ".":
            continue
        server = servers.setdefault(fields[0], {"server": fields[0], "ttl": fields[1]})
        server[fields[2]] = fields[3]
    header = ["server", "ttl", "A", "AAAA"]
    return header, [[s.get(k, "") for k in header] for s in servers.values()]


def nmap_services(path):
    rows = []
    for line in read_text(path).splitlines():
        if line.startswith("#") or not line.strip():
            continue
        fields = line.split("\t")
        comment = fields[3].lstrip("# ").strip() if len(fields) > 3 else ""
        rows.append(fields[:3] + [comment])
    return ["service", "port", "frequency", "comment"], rows


def apns(path):
    header = ["carrier", "mcc", "mnc", "apn", "type", "user", "mmsc", "mmsproxy", "mmsport"]
    root = ElementTree.parse(path).getroot()
    return header, [[apn.get(k, "") for k in header] for apn in root.iter("apn")]


def xkb_layouts(path):
    rows = []
    for layout in ElementTree.parse(path).getroot().iter("layout"):
        item = layout.find("configItem")
        countries = [c.text for c in item.iter("iso3166Id")]
        languages = [l.text for l in item.iter("iso639Id")]
        rows.append([item.findtext("name", ""), item.findtext("shortDescription", ""),
                     item.findtext("description", ""), countries[0] if countries else "",
                     languages[0] if languages else ""])
    return ["layout", "short", "description", "country", "language"], rows


def mime_types(path):
    namespace = "{http://www.freedesktop.org/standards/shared-mime-info}"
    rows = []
    for mime in ElementTree.parse(path).getroot().iter(namespace + "mime-type"):
        comment = next((c.text for c in mime.findall(namespace + "comment")
                        if not c.attrib), "")
        globs = [g.get("pattern") for g in mime.findall(namespace + "glob")]
        icon = mime.find(namespace + "generic-icon")
        rows.append([mime.get("type"), comment, globs[0] if globs else "",
                     icon.get("name") if icon is not None else ""])
    return ["type", "comment", "glob", "icon"], rows


def unicode_scripts(path):
    rows = []
    for line in read_text(path).splitlines():
        fields = [f.strip() for f in line.split(";")]
        if fields[0] == "sc" and len(fields) >= 3:
            rows.append([fields[1], fields[2]])
    return ["code", "script"], rows


def unicode_blocks(path):
    rows = []
    for line in read_text(path).splitlines():
        if line and not line.startswith("#"):
            span, name = (f.strip() for f in line.split(";"))
            rows.append([span, name])
    return ["range", "block"], rows


def unicode_data(path):
    rows = [line.split(";")[:3] for line in read_text(path).splitlines() if line]
    return ["code", "name", "category"], rows


def vim_colors(path):
    pairs = re.findall(r"'([a-z_0-9 ]+)': '(#[0-9A-Fa-f]{6})'", read_text(path))
    return ["name", "color"], [list(p) for p in pairs]


def id_list(path, pattern, header=("id", "vendor")):
    rows = [list(m.groups()) for m in re.finditer(pattern, read_text(path), re.MULTILINE)]
    return list(header), rows


def debian_changelog(path):
    header = ["package", "version", "distribution", "urgency", "change", "maintainer", "email",
              "date"]
    rows, entry = [], None
    for line in read_text(path).splitlines():
        head = re.match(r"^(\S+) \(([^)]+)\) ([^;]+); urgency=(\w+)", line)
        trailer = re.match(r"^ -- (.+?) <([^>]+)>  (.+)$", line)
        if head:
            entry = list(head.groups()) + [""]
        elif entry and line.strip().startswith("*") and not entry[4]:
            entry[4] = line.strip().lstrip("* ").strip()
        elif entry and trailer:
            rows.append(entry + list(trailer.groups()))
            entry = None
    return header, rows


def gweather_countries(path):
    rows = []
    for country in ElementTree.parse(path).getroot().iter("country"):
        rows.append([country.findtext("_name", ""), country.findtext("iso-code", ""),
                     country.findtext("fips-code", ""), country.findtext("tz-hint", "")])
    return ["country", "iso", "fips", "tz"], rows


def gweather_places(path, tag):
    """One row per city or weather station: its name, coordinates, country and state."""
    rows = []
    for country in ElementTree.parse(path).getroot().iter("country"):
        states = {id(place): state.findtext("_name", "") for state in country.iter("state")
                  for place in state.iter(tag)}
        for place in country.iter(tag):
            rows.append([place.findtext("_name", "") or place.findtext("name", ""),
                         place.findtext("code", ""), place.findtext("coordinates", ""),
                         country.findtext("_name", ""), states.get(id(place), "")])
    return ["name", "code", "coordinates", "country", "state"], rows


def apt_mirrors(path):
    """One row per mirror: the country of the #LOC line before it and its address."""
    rows, country = [], ""
    for line in read_text(path).splitlines():
        if line.startswith("#LOC:"):
            country = line[len("#LOC:"):].strip()
        elif line.strip() and not line.startswith("#"):
            rows.append([country, line.strip()])
    return ["country", "mirror"], rows


def python_metadata(folder):
    """One row per installed Python distribution, from its PKG-INFO or METADATA headers."""
    header = ["Name", "Version", "Summary", "Home-page", "Author", "Author-email", "License"]
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.egg-info", "PKG-INFO")) +
                       glob.glob(os.path.join(folder, "*.dist-info", "METADATA"))):
        fields = email.parser.Parser().parsestr(read_text(path), headersonly=True)
        rows.append([" ".join(str(fields.get(k, "")).split()) for k in header])
    return header, rows


def headerless(path, delimiter, header, comment="#"):
    """A table of delimited lines without a header line; comment lines and blank lines dropped."""
    rows = []
    for line in read_text(path).splitlines():
        if line.strip() and not line.startswith(comment):
            rows.append([field.strip() for field in line.split(delimiter)][:len(header)])
    return header, rows


def unicode_table(path, header):
    """A table of a Unicode data file: fields split at semicolons, the comment after # dropped."""
    rows = []
    for line in read_text(path).splitlines():
        data = line.split("#", 1)[0].strip()
        if data:
            rows.append([field.strip() for field in data.split(";")][:len(header)])
    return header, rows


def quiz_spelling(text):
    """The full first spelling of a quiz answer: {optional} parts kept, [a|b] and a|b read as a."""

    def sequence(at, stop):
        out = []
        while at < len(text) and text[at] not in stop:
            char = text[at]
            if char in "{[":
                alternatives, at = group(at + 1, "}" if char == "{" else "]")
                out.append(alternatives[0])
            elif char == "\\" and at + 1 < len(text):
                out.append(text[at + 1])
                at += 2
                continue
            else:
                out.append(char)
            at += 1
        return "".join(out), at

    def group(at, close):
        alternatives = []
        while True:
            part, at = sequence(at, "|" + close)
            alternatives.append(part)
            if at >= len(text) or text[at] == close:
                return alternatives, at
            at += 1

    first, _ = sequence(0, "|")
    return " ".join(first.split())


# The quiz files write accents as overstrikes: a mark, a backspace, the letter.
OVERSTRIKE_MARKS = {"'": "\u0301", "`": "\u0300", "^": "\u0302", '"': "\u0308", "~": "\u0303",
                    ",": "\u0327"}


def quiz(path, header):
    """A quiz file of the BSD games: one question per line, fields split at colons outside
    braces and brackets, a line ending with a backslash continued on the next."""
    text = re.sub("(.)\b(.)", lambda m: m.group(2) + OVERSTRIKE_MARKS.get(m.group(1), ""),
                  read_text(path).replace("\\\n", ""))
    text = unicodedata.normalize("NFC", text)
    rows = []
    for line in text.splitlines():
        if not line.strip():
            continue
        fields, depth, start = [], 0, 0
        for at, char in enumerate(line):
            if char in "{[":
                depth += 1
            elif char in "}]":
                depth -= 1
            elif char == ":" and depth == 0:
                fields.append(line[start:at])
                start = at + 1
        fields.append(line[start:])
        rows.append([quiz_spelling(field) for field in fields][:len(header)])
    return header, rows


def chess_players(path, every=150):
    """Every `every`-th player of a chess spelling file: name, title, federation, rating, birth
    year, flags and FIDE id (a sample, to keep the table small)."""
    rows, section, seen = [], "", 0
    for line in read_text(path).splitlines():
        if line.startswith("@"):
            section = line.split()[0]
            continue
        if section != "@PLAYER" or not line.strip() or line.startswith("#"):
            continue
        if line.startswith(" "):
            fide = re.match(r"\s+%Bio FIDEID (\d+)", line)
            if fide and rows and rows[-1][-1] == "" and seen % every == 1:
                rows[-1][-1] = fide.group(1)
            continue
        player = re.match(r"^(.+?) #(\S*)\s+(\S*)\s+\[(\d*)\]\s+(\d{4})?\s*(\S*)\s*$", line)
        if not player:
            continue
        seen += 1
        if seen % every == 1:
            rows.append([g or "" for g in player.groups()] + [""])
    return ["name", "title", "federation", "rating", "born", "flags", "fide_id"], rows


def elements(path):
    """One row per chemical element of the Blue Obelisk repository."""
    namespace = "{http://www.xml-cml.org/schema}"
    fields = ["atomicNumber", "symbol", "name", "mass", "exactMass", "electronegativityPauling",
              "boilingpoint", "meltingpoint", "periodTableBlock", "discoveryCountry",
              "discoveryDate", "discoverers", "period", "group", "electronicConfiguration",
              "nameOrigin", "elementColor", "radiusCovalent"]
    rows = []
    for atom in ElementTree.parse(path).getroot().iter(namespace + "atom"):
        values = {}
        for item in atom:
            key = item.get("dictRef", "").split(":")[-1]
            english = item.get("{http://www.w3.org/XML/1998/namespace}lang") == "en"
            if item.tag == namespace + "label" and (key != "name" or english):
                values.setdefault(key, item.get("value", ""))
            elif item.text is not None:
                values.setdefault(key, " ".join(item.text.split()))
        rows.append([values.get(k, "") for k in fields])
    return fields, rows


def osinfo(folder, kind="os"):
    """One row per operating system (or platform) of the osinfo database: the text of its plain
    elements."""
    fields = ["id", "short-id", "name", "version", "vendor", "family", "distro", "codename",
              "release-date", "eol-date", "upgrades"]
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, kind, "*", "*.xml"))):
        for os_item in ElementTree.parse(path).getroot().iter(kind):
            values = {"id": os_item.get("id", "")}
            for item in os_item:
                if item.attrib.get("{http://www.w3.org/XML/1998/namespace}lang"):
                    continue
                if item.tag == "upgrades":
                    values.setdefault("upgrades", item.get("id", ""))
                elif item.tag in fields and item.text:
                    values.setdefault(item.tag, item.text.strip())
            rows.append([values.get(k, "") for k in fields])
    return fields, rows


def osinfo_media(folder):
    """One row per installation medium of the osinfo database: its system, architecture, URL."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "os", "*", "*.xml"))):
        for os_item in ElementTree.parse(path).getroot().iter("os"):
            for media in os_item.iter("media"):
                rows.append([os_item.get("id", ""), media.get("arch", ""),
                             media.findtext("url", "").strip(),
                             media.findtext("iso/volume-id", "").strip(),
                             media.findtext("kernel", "").strip()])
    return ["os", "arch", "url", "volume_id", "kernel"], rows


def ruleset_text(value):
    """A ruleset string: the translation marker and quotes taken off, escaped lines joined."""
    value = value.strip().rstrip(",")
    match = re.match(r'^_\("(.*)"\)$', value, re.S) or re.match(r'^"(.*)"$', value, re.S)
    text = match.group(1) if match else value
    text = text.replace("\\\n", "").replace("?plural:", "")
    return " ".join(text.split())


def freeciv_nations(folder):
    """One row per nation of the game's rulesets: name, plural, first group, style, flag, the
    first line of its legend and its first leader."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.ruleset"))):
        text = read_text(path)
        values = {}
        for key in ["name", "plural", "groups", "style", "flag", "legend"]:
            match = re.search(r"^" + key + r'\s*=\s*((?:_\()?"(?:[^"\\]|\\.|\\\n)*"\)?)', text,
                              re.M | re.S)
            values[key] = ruleset_text(match.group(1)) if match else ""
        leader = re.search(r'leaders\s*=\s*\{\s*"name",\s*"sex"\s*"([^"]*)"', text)
        values["leader"] = leader.group(1) if leader else ""
        rows.append([values[k] for k in ["name", "plural", "groups", "style", "flag", "legend",
                                         "leader"]])
    return ["name", "plural", "group", "style", "flag", "legend", "leader"], rows


def freeciv_leaders(folder):
    """One row per leader of the game's nations: name, sex and the nation's file."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.ruleset"))):
        block = re.search(r'leaders\s*=\s*\{\s*"name",\s*"sex"(.*?)\}', read_text(path), re.S)
        if block:
            for name, sex in re.findall(r'"([^"]*)",\s*"([^"]*)"', block.group(1)):
                rows.append([name, sex, os.path.basename(path)[:-len(".ruleset")]])
    return ["name", "sex", "nation"], rows


def freeciv_cities(folder, every=7):
    """Every `every`-th city of the game's nations: its name, the terrain it prefers (the part in
    parentheses) and the nation's file."""
    rows, seen = [], 0
    for path in sorted(glob.glob(os.path.join(folder, "*.ruleset"))):
        block = re.search(r"^cities\s*=\s*(.*?)(?:^\S|\Z)", read_text(path), re.S | re.M)
        if not block:
            continue
        for city in re.findall(r'"([^"]*)"', block.group(1)):
            seen += 1
            if seen % every:
                continue
            match = re.match(r"^(.*?)\s*(?:\((.*)\))?$", city)
            rows.append([match.group(1), match.group(2) or "",
                         os.path.basename(path)[:-len(".ruleset")]])
    return ["city", "terrain", "nation"], rows


def kgeography(path):
    """The divisions of one map of the geography game: name, capital and flag's file."""
    rows = []
    for division in ElementTree.parse(path).getroot().iter("division"):
        if division.findtext("ignore", "no").strip() == "yes":
            continue
        rows.append([division.findtext("name", "").strip(),
                     division.findtext("capital", "").strip(),
                     division.findtext("flag", "").strip()])
    return ["name", "capital", "flag"], rows



def vim_headers(folder):
    """One row per runtime file of the editor: the fields of its opening comment (language,
    maintainer and their address, last change, URL, version)."""
    keys = {"language": "language", "maintainer": "maintainer", "last change": "last_change",
            "url": "url", "version": "version"}
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.vim"))):
        values = {"file": os.path.basename(path)}
        for line in read_text(path).splitlines()[:15]:
            field = re.match(r'^"\s*([A-Za-z ]+?):\s*(.*?)\s*$', line)
            if field and field.group(1).lower() in keys:
                values.setdefault(keys[field.group(1).lower()], field.group(2))
        maintainer = values.get("maintainer", "")
        address = re.search(r"<([^<>\s]+@[^<>\s]+)>|(\S+@\S+)", maintainer)
        if address:
            values["email"] = address.group(1) or address.group(2)
            maintainer = maintainer.replace(address.group(0), "")
        values["maintainer"] = " ".join(maintainer.split())
        rows.append(values)
    header = ["file", "language", "maintainer", "email", "last_change", "url", "version"]
    return header, [[row.get(k, "") for k in header] for row in rows]


def service_providers(path):
    """One row per access point of the providers' database: the country's code, the provider,
    its network and the access point's settings."""
    header = ["country", "provider", "mcc", "mnc", "apn", "plan", "usage", "name", "username",
              "password", "dns", "mmsc", "mmsproxy"]
    rows = []
    for country in ElementTree.parse(path).getroot().iter("country"):
        for provider in country.iter("provider"):
            network = provider.find("gsm/network-id")
            for apn in provider.iter("apn"):
                plan, usage = apn.find("plan"), apn.find("usage")
                rows.append([country.get("code", ""), provider.findtext("name", ""),
                             network.get("mcc", "") if network is not None else "",
                             network.get("mnc", "") if network is not None else "",
                             apn.get("value", ""), plan.get("type", "") if plan is not None else "",
                             usage.get("type", "") if usage is not None else "",
                             apn.findtext("name", ""), apn.findtext("username", ""),
                             apn.findtext("password", ""), apn.findtext("dns", ""),
                             apn.findtext("mmsc", ""), apn.findtext("mmsproxy", "")])
    return header, rows


def chess_sites(path):
    """The sites of a chess spelling file: each a place and the federation code after it."""
    rows, section = [], ""
    for line in read_text(path).splitlines():
        if line.startswith("@"):
            section = line.split()[0]
        elif section == "@SITE" and line.strip() and not line.startswith(("#", " ", "=")):
            site = re.match(r"^(.*\S)\s+([A-Z]{3})\s*$", line)
            if site:
                rows.append(list(site.groups()))
    return ["site", "federation"], rows


def ruleset_sections(path, prefix):
    """One row per [prefix_...] section of a game ruleset: its key = value lines, the value's
    quotes and translation marker taken off."""
    rows, header, current = [], [], None
    for line in read_text(path).splitlines():
        section = re.match(r"^\[(\w+)\]", line)
        if section:
            current = {} if section.group(1).startswith(prefix + "_") else None
            if current is not None:
                rows.append(current)
            continue
        field = re.match(r"^(\w+)\s*=\s*(.*)$", line)
        if current is not None and field and field.group(1) not in current:
            key = field.group(1)
            current[key] = ruleset_text(field.group(2))
            if key not in header:
                header.append(key)
    return header, [[row.get(k, "") for k in header] for row in rows]


def mime_translations(path, every=10):
    """Every `every`-th translated comment of the media types: type, language tag, comment."""
    namespace = "{http://www.freedesktop.org/standards/shared-mime-info}"
    lang = "{http://www.w3.org/XML/1998/namespace}lang"
    rows, seen = [], 0
    for mime in ElementTree.parse(path).getroot().iter(namespace + "mime-type"):
        for comment in mime.findall(namespace + "comment"):
            if comment.get(lang):
                seen += 1
                if seen % every == 0:
                    rows.append([mime.get("type"), comment.get(lang), comment.text or ""])
    return ["type", "lang", "comment"], rows



def gweather_states(path):
    """One row per state or province of the weather locations: name, time zone, country."""
    rows = []
    for country in ElementTree.parse(path).getroot().iter("country"):
        for state in country.iter("state"):
            rows.append([state.findtext("_name", ""), state.findtext("tz-hint", ""),
                         country.findtext("_name", "")])
    return ["state", "tz", "country"], rows


def xkb_variants(path):
    """One row per keyboard layout variant: layout, variant, description, first language."""
    rows = []
    for layout in ElementTree.parse(path).getroot().iter("layout"):
        name = layout.findtext("configItem/name", "")
        for variant in layout.iter("variant"):
            item = variant.find("configItem")
            languages = [l.text for l in item.iter("iso639Id")]
            rows.append([name, item.findtext("name", ""), item.findtext("description", ""),
                         languages[0] if languages else ""])
    return ["layout", "variant", "description", "language"], rows


def vim_highlights(folder, every=4):
    """Every `every`-th highlight line of the editor's colour schemes: scheme, group and the
    group's attributes."""
    header = ["scheme", "group", "guifg", "guibg", "gui", "ctermfg", "ctermbg", "cterm"]
    rows, seen = [], 0
    for path in sorted(glob.glob(os.path.join(folder, "*.vim"))):
        for line in read_text(path).splitlines():
            match = re.match(r"^\s*hi(?:ghlight)?!?\s+(?!clear|link)(\w+)\s+(.*)$", line)
            if not match:
                continue
            seen += 1
            if seen % every:
                continue
            values = dict(re.findall(r"(\w+)=(\S+)", match.group(2)))
            rows.append([os.path.basename(path)[:-len(".vim")], match.group(1)] +
                        [values.get(k, "") for k in header[2:]])
    return header, rows



def nse_scripts(folder):
    """One row per scanner script: its name, first author and their address, its categories and
    the first line of its description."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.nse"))):
        text = read_text(path)
        author = re.search(r'^author\s*=\s*\{?\s*"([^"]*)"', text, re.M)
        author = author.group(1) if author else ""
        address = re.search(r"<?([^<>\s]+@[^<>\s]+?)>?$", author)
        email = address.group(1) if address else ""
        if address:
            author = author[:address.start()].strip(" ,")
        categories = re.search(r"^categories\s*=\s*\{([^}]*)\}", text, re.M)
        categories = re.findall(r'"([^"]*)"', categories.group(1)) if categories else []
        description = re.search(r"^description\s*=\s*\[\[\s*(.*?)\s*$", text, re.M)
        rows.append([os.path.basename(path)[:-len(".nse")], author, email,
                     ",".join(categories), categories[0] if categories else "",
                     description.group(1) if description else ""])
    return ["script", "author", "email", "categories", "category", "description"], rows



def espeak_voices(folder):
    """One row per language voice of the speech synthesizer: its file, family folder, name
    and language tag."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "**", "*"), recursive=True)):
        if not os.path.isfile(path):
            continue
        fields = {}
        for line in read_text(path).splitlines():
            field = line.split(None, 1)
            if len(field) == 2 and field[0] in ("name", "language"):
                fields.setdefault(field[0], field[1].split()[0] if field[0] == "language"
                                  else field[1].strip())
        rows.append([os.path.basename(path), os.path.basename(os.path.dirname(path)),
                     fields.get("name", ""), fields.get("language", "")])
    return ["voice", "family", "name", "language"], rows


CONVERTERS = {
    "vega-anscombe": ([VEGA + "anscombe.json"], json_records),
    "vega-barley": ([VEGA + "barley.json"], json_records),
    "vega-burtin": ([VEGA + "burtin.json"], json_records),
    "vega-cars": ([VEGA + "cars.json"], json_records),
    "vega-crimea": ([VEGA + "crimea.json"], json_records),
    "vega-driving": ([VEGA + "driving.json"], json_records),
    "vega-ohlc": ([VEGA + "ohlc.json"], json_records),
    "vega-wheat": ([VEGA + "wheat.json"], json_records),
    "matplotlib-stocks": ([STOCKS], csv_without_comments),
    "sklearn-linnerud": ([LINNERUD], lambda p: delimited(p, " ")),
    "sklearn-boston": ([BOSTON], lambda p: delimited(p, ",", skip=1)),
    "statsmodels-spector": ([SPECTOR], lambda p: delimited(p, " ")),
    "statsmodels-modechoice": ([MODECHOICE], lambda p: delimited(p, ";")),
    "dns-root-hints": ([ROOT_HINTS], root_hints),
    "dns-root-hints-records": (
        [ROOT_HINTS], lambda p: whitespace_table(p, ["name", "ttl", "type", "data"], ";")),
    "dns-root-ds": ([ROOT_DS], lambda p: whitespace_table(
        p, ["owner", "class", "type", "key_tag", "algorithm", "digest_type", "digest"], ";")),
    "nmap-services": ([NMAP_SERVICES], nmap_services),
    "broadband-apns": ([APNS], apns),
    "xkb-layouts": ([XKB_BASE], xkb_layouts),
    "mime-types": ([MIME_XML], mime_types),
    "unicode-scripts": ([SHARE_UNICODE + "PropertyValueAliases.txt"], unicode_scripts),
    "unicode-blocks": ([SHARE_UNICODE + "Blocks.txt"], unicode_blocks),
    "unicode-data": ([SHARE_UNICODE + "UnicodeData.txt"], unicode_data),
    "vim-css-colors": ([VIM_COLORS], vim_colors),
    "pnp-ids": ([PNP_IDS], lambda p: id_list(p, r"^([A-Z@]{3})\t(.+)$")),
    "usb-vendors": ([USB_IDS], lambda p: id_list(p, r"^([0-9a-f]{4})  (.+)$")),
    "xkb-changelog": ([XKB_CHANGELOG], debian_changelog),
    "gweather-countries": ([GWEATHER], gweather_countries),
    "gweather-cities": ([GWEATHER], lambda p: gweather_places(p, "city")),
    "gweather-stations": ([GWEATHER], lambda p: gweather_places(p, "location")),
    "shared-mime-info-changelog": ([MIME_CHANGELOG], debian_changelog),
    "vim-x11-colors": ([VIM_X11_COLORS], vim_colors),
    "python-metadata": ([PYTHON_PACKAGES], python_metadata),
    "debian-mirrors": ([DEBIAN_MIRRORS], apt_mirrors),
    "statsmodels-anes96": ([ANES96], lambda p: delimited(p, "\t")),
    "sklearn-iris": ([SKLEARN_DATA + "iris.csv"], lambda p: numbered(
        p, ["sepal_length", "sepal_width", "petal_length", "petal_width", "target"])),
    "sklearn-wine": ([SKLEARN_DATA + "wine_data.csv"], lambda p: numbered(
        p, ["alcohol", "malic_acid", "ash", "alcalinity_of_ash", "magnesium", "total_phenols",
            "flavanoids", "nonflavanoid_phenols", "proanthocyanins", "color_intensity", "hue",
            "od280_od315", "proline", "target"])),
    "sklearn-diabetes": ([SKLEARN_DATA + "diabetes_data_raw.csv.gz"], lambda p: headerless(
        p, " ", ["age", "sex", "bmi", "bp", "s1", "s2", "s3", "s4", "s5", "s6"])),
    "sklearn-linnerud-physiological": ([SKLEARN_DATA + "linnerud_physiological.csv"],
                                       lambda p: delimited(p, " ")),
    "quiz-presidents": ([QUIZ + "pres"], lambda p: quiz(
        p, ["president", "term", "vice", "successor"])),
    "quiz-states": ([QUIZ + "state"], lambda p: quiz(
        p, ["state", "capital", "abbreviation", "flower"])),
    "quiz-africa": ([QUIZ + "africa"], lambda p: quiz(p, ["country", "capital"])),
    "quiz-america": ([QUIZ + "america"], lambda p: quiz(p, ["country", "capital"])),
    "quiz-asia": ([QUIZ + "asia"], lambda p: quiz(p, ["country", "capital"])),
    "quiz-europe": ([QUIZ + "europe"], lambda p: quiz(p, ["country", "capital"])),
    "quiz-areas": ([QUIZ + "areas"], lambda p: quiz(p, ["area_code", "region", "city"])),
    "quiz-provinces": ([QUIZ + "province"], lambda p: quiz(p, ["province", "capital"])),
    "quiz-elements": ([QUIZ + "elements"], lambda p: quiz(
        p, ["symbol", "number", "weight", "element"])),
    "quiz-sovereigns": ([QUIZ + "sov"], lambda p: quiz(p, ["sovereign", "century", "successor"])),
    "quiz-murders": ([QUIZ + "murders"], lambda p: quiz(p, ["victim", "killer"])),
    "quiz-middle-earth": ([QUIZ + "midearth"], lambda p: quiz(p, ["land", "capital"])),
    "quiz-sexes": ([QUIZ + "sexes"], lambda p: quiz(p, ["male", "female"])),
    "quiz-babies": ([QUIZ + "babies"], lambda p: quiz(p, ["baby", "adult"])),
    "quiz-collectives": ([QUIZ + "collectives"], lambda p: quiz(p, ["individual", "collective"])),
    "quiz-flowers": ([QUIZ + "flowers"], lambda p: quiz(p, ["flower", "meaning"])),
    "quiz-latin": ([QUIZ + "latin"], lambda p: quiz(p, ["latin", "english"])),
    "quiz-locomotives": ([QUIZ + "locomotive"], lambda p: quiz(p, ["locomotive", "name"])),
    "quiz-ucc": ([QUIZ + "ucc"], lambda p: quiz(p, ["section", "subject"])),
    "quiz-inca": ([QUIZ + "inca"], lambda p: quiz(p, ["inca", "successor"])),
    "quiz-chinese": ([QUIZ + "chinese"], lambda p: quiz(p, ["year", "next"])),
    "quiz-poetry": ([QUIZ + "poetry"], lambda p: quiz(p, ["line", "next", "poem", "author"])),
    "quiz-bard": ([QUIZ + "bard"], lambda p: quiz(p, ["line", "next", "work", "character"])),
    "chess-players": ([SCID_SPELLING], chess_players),
    "elements": ([BODR_ELEMENTS], elements),
    "osinfo-os": ([OSINFO], osinfo),
    "osinfo-media": ([OSINFO], osinfo_media),
    "osinfo-platforms": ([OSINFO], lambda p: osinfo(p, "platform")),
    "freeciv-nations": ([FREECIV_NATIONS], freeciv_nations),
    "freeciv-leaders": ([FREECIV_NATIONS], freeciv_leaders),
    "freeciv-cities": ([FREECIV_NATIONS], freeciv_cities),
    "unicode-aliases": ([SHARE_UNICODE + "NameAliases.txt"], lambda p: unicode_table(
        p, ["code", "alias", "type"])),
    "unicode-casefolding": ([SHARE_UNICODE + "CaseFolding.txt"], lambda p: unicode_table(
        p, ["code", "status", "mapping"])),
    "unicode-jamo": ([SHARE_UNICODE + "Jamo.txt"], lambda p: unicode_table(
        p, ["code", "short_name"])),
    "unicode-age": ([SHARE_UNICODE + "DerivedAge.txt"], lambda p: unicode_table(
        p, ["range", "age"])),
    "unicode-emoji-sources": ([SHARE_UNICODE + "EmojiSources.txt"], lambda p: unicode_table(
        p, ["unicode", "docomo", "kddi", "softbank"])),
    "unicode-named-sequences": ([SHARE_UNICODE + "NamedSequences.txt"], lambda p: unicode_table(
        p, ["name", "codes"])),
    "unicode-arabic-shaping": ([SHARE_UNICODE + "ArabicShaping.txt"], lambda p: unicode_table(
        p, ["code", "name", "joining_type", "joining_group"])),
    "unicode-index": ([SHARE_UNICODE + "Index.txt"], lambda p: headerless(
        p, "\t", ["name", "code"])),
    "pci-vendors": ([PCI_IDS], lambda p: id_list(p, r"^([0-9a-f]{4})  (.+)$")),
    "pci-devices": ([PCI_IDS], lambda p: id_list(p, r"^\t([0-9a-f]{4})  (.+)$",
                                                 ["id", "device"])),
    "enterprise-numbers": ([NMAP_DATA + "enterprise_numbers.txt"], lambda p: headerless(
        p, "\t", ["number", "organization"])),
    "multicast-groups": ([NMAP_DATA + "mgroupnames.db"], lambda p: headerless(
        p, "\t", ["first", "last", "name"])),
    "favicons": ([NMAP_DATA + "favicon-db"], lambda p: headerless(p, ": ", ["md5", "name"])),
    "vim-syntax-headers": ([VIM_RUNTIME + "syntax"], vim_headers),
    "vim-ftplugin-headers": ([VIM_RUNTIME + "ftplugin"], vim_headers),
    "broadband-providers": ([PROVIDERS], service_providers),
    "chess-sites": ([SCID_SPELLING], chess_sites),
    "freeciv-units": ([FREECIV_RULES + "units.ruleset"], lambda p: ruleset_sections(p, "unit")),
    "freeciv-techs": ([FREECIV_RULES + "techs.ruleset"], lambda p: ruleset_sections(
        p, "advance")),
    "freeciv-buildings": ([FREECIV_RULES + "buildings.ruleset"], lambda p: ruleset_sections(
        p, "building")),
    "freeciv-governments": ([FREECIV_RULES + "governments.ruleset"],
                            lambda p: ruleset_sections(p, "government")),
    "freeciv-terrains": ([FREECIV_RULES + "terrain.ruleset"], lambda p: ruleset_sections(
        p, "terrain")),
    "mime-translations": ([MIME_XML], mime_translations),
    "acronyms": ([BSDGAMES + "acronyms"], lambda p: headerless(
        p, "\t", ["acronym", "meaning"], "$")),
    "acronyms-computing": ([BSDGAMES + "acronyms.comp"], lambda p: headerless(
        p, "\t", ["acronym", "meaning"], "$")),
    "gweather-states": ([GWEATHER], gweather_states),
    "xkb-variants": ([XKB_BASE], xkb_variants),
    "vim-highlights": ([VIM_RUNTIME + "colors"], vim_highlights),
    "nmap-scripts": (["/usr/share/nmap/scripts"], nse_scripts),
    "espeak-voices": (["/usr/lib/x86_64-linux-gnu/espeak-ng-data/lang"], espeak_voices),
    "vim-runtime-md5sums": ([MD5SUMS], lambda p: whitespace_table(p, ["md5", "path"], "#")),
}
CONVERTERS.update({f"kgeography-{name}": ([f"{KGEOGRAPHY}{name}.kgm"], kgeography)
                   for name in KGEOGRAPHY_MAPS})


def source_files(source):
    return CONVERTERS[source][0] if source in CONVERTERS else [source]


def write_csv(source, folder, number):
    """The CSV file the tool profiles for the source: the file itself where it is one."""
    if source in CONVERTERS:
        files, convert = CONVERTERS[source]
        header, rows = convert(files[0])
    elif source.endswith(".csv"):
        return source
    elif source.endswith(".json"):
        header, rows = json_records(source)
    elif source.endswith(".csv.gz"):
        header, rows = delimited(source, ",")
    else:
        raise SystemExit(f"evaluate: source of unknown form: {source}")
    path = os.path.join(folder, f"{number:02d}-{os.path.basename(source)}.csv")
    with open(path, "w", encoding="utf-8", newline="") as stream:
        writer = csv.writer(stream, lineterminator="\n")
        writer.writerow(header)
        writer.writerows(rows)
    return path


# ---------------------------------------------------------------------------------------------
# Sky catalogues, city lists, a family tree and a calculator's tables.

KSTARS = "/usr/share/kstars/"
GRAMPS_EXAMPLE = "/usr/share/doc/gramps/example/gramps/example.gramps"
QALCULATE = "/usr/share/qalculate/"
ASTRAL = "/usr/lib/python3/dist-packages/astral.py"
EPHEM_CITIES = "/usr/lib/python3/dist-packages/ephem/cities.py"
GPREDICT = "/usr/share/gpredict/data/"
XPLANET_MARKERS = "/usr/share/xplanet/markers/"
SUNCLOCK = "/usr/share/sunclock/Sunclockrc"

# Checked before the older prefixes, whose dist-packages entry would take every Python file.
PACKAGES[:0] = [
    (KSTARS, "kstars-data"),
    (GRAMPS_EXAMPLE, "gramps"),
    (QALCULATE, "libqalculate-data"),
    (ASTRAL, "python3-astral"),
    ("/usr/lib/python3/dist-packages/ephem/", "python3-ephem"),
    (GPREDICT, "gpredict"),
    ("/usr/share/xplanet/", "xplanet"),
    ("/etc/xplanet/", "xplanet"),
    (SUNCLOCK, "sunclock"),
]


def sqlite_table(path, query):
    """The rows of a query on an SQLite file, opened read-only, with its column names."""
    connection = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    try:
        cursor = connection.execute(query)
        header = [column[0] for column in cursor.description]
        rows = [["" if v is None else str(v) for v in row] for row in cursor]
    finally:
        connection.close()
    return header, rows


def json_fields(path, keep):
    """A JSON table written as {"fields": [...], "data": [[...], ...]}, the kept fields alone."""
    table = json.loads(read_text(path))
    at = [table["fields"].index(k) for k in keep]
    return list(keep), [["" if row[i] is None else str(row[i]).strip() for i in at]
                        for row in table["data"]]


def gramps(path, what):
    """The people (with their birth's date), events or places of a family tree's XML file."""
    root = ElementTree.parse(path).getroot()
    ns = {"g": root.tag[1:].split("}")[0]}
    if what == "places":
        rows = []
        for place in root.iterfind(".//g:placeobj", ns):
            coord = place.find("g:coord", ns)
            name = place.find("g:pname", ns)
            rows.append([place.get("id", ""), place.get("type", ""),
                         name.get("value", "") if name is not None else "",
                         place.findtext("g:ptitle", "", ns),
                         coord.get("lat", "") if coord is not None else "",
                         coord.get("long", "") if coord is not None else ""])
        return ["id", "type", "name", "title", "lat", "long"], rows
    events = {}
    for event in root.iterfind(".//g:event", ns):
        date = event.find("g:dateval", ns)
        events[event.get("handle")] = [event.get("id", ""), event.findtext("g:type", "", ns),
                                       date.get("val", "") if date is not None else "",
                                       event.findtext("g:description", "", ns)]
    if what == "events":
        return ["id", "type", "date", "description"], list(events.values())
    rows = []
    for person in root.iterfind(".//g:person", ns):
        births = [events[ref.get("hlink")][2] for ref in person.iterfind("g:eventref", ns)
                  if events.get(ref.get("hlink"), ["", ""])[1] == "Birth"]
        rows.append([person.get("id", ""), person.findtext("g:gender", "", ns),
                     person.findtext("g:name/g:first", "", ns),
                     person.findtext("g:name/g:surname", "", ns), births[0] if births else ""])
    return ["id", "gender", "first", "surname", "birth"], rows


def qalculate(path, tag, fields):
    """The objects of a calculator's data file: the untranslated text of the named children (or
    attributes), the object's name attribute first where the fields do not name one."""
    rows = []
    for item in ElementTree.parse(path).getroot().iter(tag):
        row = [item.get("name", "")] if "name" not in fields else []
        for field in fields:
            texts = [c.text or "" for c in item.findall(field)
                     if not c.get("{http://www.w3.org/XML/1998/namespace}lang")]
            text = texts[0] if texts else item.get(field, "")
            row.append(" ".join(text.split()).lstrip("!").split("!")[-1])
        rows.append(row)
    return (["code"] if "name" not in fields else []) + list(fields), rows


def astral_cities(path):
    text = read_text(path)
    block = text.split('_LOCATION_INFO = """', 1)[1].split('"""', 1)[0]
    return (["name", "region", "latitude", "longitude", "timezone", "elevation"],
            [line.split(",") for line in block.splitlines() if line.strip()])


def ephem_cities(path):
    rows = re.findall(r"^\s+'([^']+)': \('([^']+)', '([^']+)', ([-\d.]+)\),\s*#\s*(.*)$",
                      read_text(path), re.M)
    return ["city", "latitude", "longitude", "elevation", "country"], [list(r) for r in rows]


def xplanet_markers(path):
    """A marker file: latitude, longitude, the quoted label and the key=value options."""
    rows = []
    for line in read_text(path).splitlines():
        match = re.match(r'^\s*([-\d.]+)\s+([-\d.]+)\s+"([^"]*)"\s*(.*?)\s*(?:#\s*(.*))?$', line)
        if match:
            options = dict(re.findall(r"(\w+)=(\S+)", match.group(4)))
            rows.append([match.group(1), match.group(2), match.group(3),
                         options.get("timezone", ""), (match.group(5) or "").strip()])
    return ["latitude", "longitude", "label", "timezone", "comment"], rows


def sunclock_cities(path):
    rows = []
    for line in read_text(path).splitlines():
        if line.startswith("addcity "):
            rows.append(line[len("addcity "):].split("|"))
    return ["size", "city", "latitude", "longitude", "tz"], rows


def kstars_urls(path):
    rows = []
    for line in read_text(path).splitlines():
        if line.strip() and not line.startswith("#"):
            rows.append(line.split(":", 2))
    return ["object", "title", "url"], rows


def indi_drivers(path):
    # The file carries text after its root element; the root alone is read.
    text = read_text(path)
    root = ElementTree.fromstring(text[:text.index("</driversList>") + len("</driversList>")])
    rows = []
    for group in root.iter("devGroup"):
        for device in group.iter("device"):
            rows.append([group.get("group", ""), device.get("label", ""),
                         device.get("manufacturer", ""), device.findtext("driver", "").strip(),
                         device.findtext("version", "").strip()])
    return ["group", "label", "manufacturer", "driver", "version"], rows


CONVERTERS.update({
    "kstars-cities": ([KSTARS + "citydb.sqlite"], lambda p: sqlite_table(
        p, "SELECT Name, Province, Country, Latitude, Longitude, TZ, TZRule, Elevation FROM city")),
    "kstars-comets": ([KSTARS + "comets.dat"], lambda p: json_fields(
        p, ["full_name", "epoch.mjd", "e", "orbit_id", "neo", "diameter", "extent", "class"])),
    "kstars-asteroids": ([KSTARS + "asteroids.dat"], lambda p: json_fields(
        p, ["full_name", "neo", "H", "diameter", "extent", "orbit_id", "epoch_mjd", "class"])),
    "kstars-info-urls": ([KSTARS + "info_url.dat"], kstars_urls),
    "kstars-image-urls": ([KSTARS + "image_url.dat"], kstars_urls),
    "kstars-indi-drivers": ([KSTARS + "indidrivers.xml"], indi_drivers),
    "gramps-people": ([GRAMPS_EXAMPLE], lambda p: gramps(p, "people")),
    "gramps-events": ([GRAMPS_EXAMPLE], lambda p: gramps(p, "events")),
    "gramps-places": ([GRAMPS_EXAMPLE], lambda p: gramps(p, "places")),
    "qalculate-currencies": ([QALCULATE + "currencies.xml"], lambda p: qalculate(
        p, "builtin_unit", ["title", "countries"])),
    "qalculate-planets": ([QALCULATE + "planets.xml"], lambda p: qalculate(
        p, "object", ["name", "year", "eccentricity", "satellites", "mass", "temperature"])),
    "qalculate-elements": ([QALCULATE + "elements.xml"], lambda p: qalculate(
        p, "object", ["symbol", "number", "name", "class", "weight", "boiling", "melting"])),
    "astral-cities": ([ASTRAL], astral_cities),
    "ephem-cities": ([EPHEM_CITIES], ephem_cities),
    "gpredict-locations": ([GPREDICT + "locations.dat"], lambda p: headerless(
        p, ";", ["region", "country", "location", "station", "latitude", "longitude",
                 "altitude"])),
    "xplanet-earth": (["/etc/xplanet/markers/earth"], xplanet_markers),
    "xplanet-moon": ([XPLANET_MARKERS + "moon"], xplanet_markers),
    "sunclock-cities": ([SUNCLOCK], sunclock_cities),
})


# ---------------------------------------------------------------------------------------------
# Printer and driver records, machine-learning and econometrics data sets, geodesy tables.

FOOMATIC = "/usr/share/foomatic/db/source/"
WEKA = "/usr/share/doc/weka/examples/"
GRETL = "/usr/share/gretl/data/"
PROJ_DB = "/usr/share/proj/proj.db"

PACKAGES[:0] = [(FOOMATIC, "foomatic-db"), (WEKA, "weka"), (GRETL, "gretl-data"),
                (PROJ_DB, "proj-data")]


def foomatic_printers(folder, every=5):
    """Every `every`-th printer record: make, model, colour or not, its kind of mechanism,
    resolution, how well it works, the driver it takes and its home page."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.xml")))[::every]:
        printer = ElementTree.parse(path).getroot()
        mechanism = printer.find("mechanism")
        kinds = [c.tag for c in mechanism if c.tag in ("inkjet", "laser", "dotmatrix",
                                                       "transfer", "impact", "led")] \
            if mechanism is not None else []
        rows.append([printer.findtext("make", "").strip(), printer.findtext("model", "").strip(),
                     "color" if mechanism is not None and mechanism.find("color") is not None
                     else "mono", kinds[0] if kinds else "",
                     printer.findtext("mechanism/resolution/dpi/x", "").strip(),
                     printer.findtext("functionality", "").strip(),
                     printer.findtext("driver", "").strip(), printer.findtext("url", "").strip()])
    return ["make", "model", "color", "mechanism", "dpi_x", "functionality", "driver", "url"], rows


def foomatic_drivers(folder):
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.xml"))):
        driver = ElementTree.parse(path).getroot()
        contact = driver.find("supportcontacts/supportcontact")
        rows.append([driver.findtext("name", "").strip(), driver.findtext("url", "").strip(),
                     driver.findtext("license", "").strip(),
                     " ".join(driver.findtext("shortdescription/en", "").split()),
                     driver.findtext("manufacturersupplied", "").strip(),
                     contact.get("level", "") if contact is not None else "",
                     contact.get("url", "") if contact is not None else ""])
    return ["name", "url", "license", "description", "manufacturer", "support_level",
            "support_url"], rows


def arff(path):
    """A data set in attribute-relation form: the @attribute names, then the @data rows."""
    header, rows, data = [], [], False
    for line in read_text(path).splitlines():
        line = line.strip()
        if not line or line.startswith("%"):
            continue
        if data:
            rows.append(["" if v == "?" else v for v in next(csv.reader(
                [line], quotechar="'", skipinitialspace=True))])
        elif line.lower().startswith("@attribute"):
            name = re.match(r"@attribute\s+('[^']*'|\"[^\"]*\"|\S+)", line, re.I).group(1)
            header.append(name.strip("'\""))
        elif line.lower().startswith("@data"):
            data = True
    return header, rows


def gretl(path):
    """A data file of the econometrics package: its series (string-valued ones decoded) and,
    where the observations carry labels, those labels as the first column "obs"."""
    with open(path, "rb") as stream:
        data = stream.read()
    # Some of the files are gzip-compressed whatever their name says.
    root = ElementTree.fromstring(gzip.decompress(data) if data[:2] == b"\x1f\x8b" else data)
    names = [v.get("name") for v in root.iter("variable")]
    strings = {v.get("owner"): re.findall(r'"([^"]*)"', v.text or "")
               for v in root.iter("valstrings")}
    observations = root.find("observations")
    labelled = observations.get("labels") == "true"
    rows = []
    for obs in observations.iter("obs"):
        values = ["" if v == "NA" else v for v in (obs.text or "").split()]
        for at, name in enumerate(names):
            if name in strings and at < len(values) and values[at]:
                values[at] = strings[name][int(float(values[at])) - 1]
        rows.append(([obs.get("label", "")] if labelled else []) + values)
    return (["obs"] if labelled else []) + names, rows


CONVERTERS.update({
    "foomatic-printers": ([FOOMATIC + "printer"], foomatic_printers),
    "foomatic-drivers": ([FOOMATIC + "driver"], foomatic_drivers),
    "proj-extents": ([PROJ_DB], lambda p: sqlite_table(
        p, "SELECT code, name, description, south_lat, north_lat, west_lon, east_lon "
           "FROM extent")),
    "proj-units": ([PROJ_DB], lambda p: sqlite_table(
        p, "SELECT auth_name, code, name, type, conv_factor FROM unit_of_measure")),
    "proj-celestial-bodies": ([PROJ_DB], lambda p: sqlite_table(
        p, "SELECT code, name, semi_major_axis FROM celestial_body")),
    "proj-datums": ([PROJ_DB], lambda p: sqlite_table(
        p, "SELECT code, name, publication_date, frame_reference_epoch, anchor "
           "FROM geodetic_datum")),
    "proj-grids": ([PROJ_DB], lambda p: sqlite_table(
        p, "SELECT original_grid_name, proj_grid_format, proj_method, inverse_direction, "
           "package_name, url, open_license, directory FROM grid_alternatives")),
})
CONVERTERS.update({f"weka-{name}": ([f"{WEKA}{name}.arff"], arff)
                   for name in ["credit-g", "breast-cancer", "cpu.with.vendor", "labor",
                                "soybean", "vote", "glass", "contact-lenses"]})
CONVERTERS.update({f"gretl-{name}": ([f"{GRETL}misc/{name}.gdt"], gretl)
                   for name in ["mrw", "banks91", "djclose", "ooballot", "grunfeld",
                                "bikesharing", "murder_rates", "penngrow", "nc_crime", "recid",
                                "wtp"]})


# ---------------------------------------------------------------------------------------------
# Checker tags, device descriptions, astronomy and unit tables, music software's presets and
# instruments, a game's monsters and names, personal finance examples, a bibliography.

LINTIAN_TAGS = "/usr/share/lintian/tags"
MEDIA_PLAYERS = "/usr/share/media-player-info"
ASTROPY = "/usr/lib/python3/dist-packages/astropy/"
UNITS_CURRENCY = "/usr/share/units/currency.units"
PINT_UNITS = "/usr/lib/python3/dist-packages/pint/default_en.txt"
MIXXX = "/usr/share/mixxx/controllers"
CATACLYSM = "/usr/share/games/cataclysm-dda/"
HOMEBANK = "/usr/share/homebank/datas/example.xhb"
MUSESCORE = "/usr/share/mscore3-3.2/instruments/instruments.xml"
BIBLATEX = "/usr/share/texlive/texmf-dist/bibtex/bib/biblatex/biblatex/biblatex-examples.bib"
MARBLE = "/usr/share/marble/data/"
GNUCASH = "/usr/share/gnucash/accounts/C"
GNUCASH_EXAMPLES = "/usr/share/doc/gnucash-common/examples/"

PACKAGES[:0] = [("/usr/share/lintian/", "lintian"), (MEDIA_PLAYERS, "media-player-info"),
                (ASTROPY, "python3-astropy"), (UNITS_CURRENCY, "units"),
                (PINT_UNITS, "python3-pint"), (MIXXX, "mixxx-data"),
                (CATACLYSM, "cataclysm-dda-data"), (HOMEBANK, "homebank-data"),
                (MUSESCORE, "musescore3-common"), (BIBLATEX, "texlive-bibtex-extra"),
                (MARBLE, "marble-data"), (GNUCASH, "gnucash-common"),
                (GNUCASH_EXAMPLES, "gnucash-common")]


def deb822_files(folder, pattern, fields):
    """One row per file of "Field: value" paragraphs, a value's continuation lines joined."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, pattern), recursive=True)):
        values, key = {}, None
        for line in read_text(path).splitlines():
            field = re.match(r"^([A-Za-z-]+):\s*(.*)$", line)
            if field:
                key = field.group(1)
                values[key] = field.group(2)
            elif key and line.startswith(" "):
                values[key] = (values[key] + " " + line.strip()).strip()
        rows.append([values.get(k, "") for k in fields])
    return list(fields), rows


def ini_files(folder, pattern, keys):
    """One row per ini file: the first value of each key, whatever its section."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, pattern))):
        values = {}
        for line in read_text(path).splitlines():
            if "=" in line and not line.startswith(("#", ";", "[")):
                key, value = line.split("=", 1)
                values.setdefault(key.strip(), value.strip())
        rows.append([os.path.basename(path)] + [values.get(k, "") for k in keys])
    return ["file"] + list(keys), rows


def regex_rows(path, pattern, header, flags=re.M):
    return header, [list(m.groups()) for m in re.finditer(pattern, read_text(path), flags)]


def pint_units(path):
    """The unit definitions: name = definition [= symbol] [= alias ...], prefixes and
    dimensions left out."""
    rows = []
    for line in read_text(path).splitlines():
        line = line.split("#", 1)[0].strip()
        parts = [p.strip() for p in line.split(" = ")]
        if len(parts) < 2 or parts[0].endswith("-") or parts[0].startswith(("[", "@")):
            continue
        rows.append([parts[0], parts[1], parts[2] if len(parts) > 2 else "",
                     parts[3] if len(parts) > 3 else ""])
    return ["name", "definition", "symbol", "alias"], rows


def mixxx_presets(folder):
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.xml"))):
        info = ElementTree.parse(path).getroot().find("info")
        if info is not None:
            rows.append([" ".join(info.findtext(k, "").split())
                         for k in ["name", "author", "description", "forums", "wiki"]])
    return ["name", "author", "description", "forums", "wiki"], rows


def mixxx_controls(folder, every=25):
    """Every `every`-th MIDI control of the controller mappings: mapping, group, key, status
    byte and note number."""
    rows, seen = [], 0
    for path in sorted(glob.glob(os.path.join(folder, "*.midi.xml"))):
        for control in ElementTree.parse(path).getroot().iter("control"):
            seen += 1
            if seen % every == 0:
                rows.append([os.path.basename(path)[:-len(".midi.xml")]] +
                            [control.findtext(k, "").strip()
                             for k in ["group", "key", "status", "midino"]])
    return ["mapping", "group", "key", "status", "midino"], rows


def cataclysm_monsters(folder):
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
        for item in json.loads(read_text(path)):
            if not isinstance(item, dict) or item.get("type") != "MONSTER" or "name" not in item:
                continue
            name = item["name"]
            rows.append([item.get("id", ""), name.get("str", "") if isinstance(name, dict)
                         else str(name), " ".join(str(item.get("description", "")).split()),
                         item.get("default_faction", ""), str(item.get("volume", "")),
                         str(item.get("weight", "")), str(item.get("hp", "")),
                         str(item.get("speed", "")), item.get("color", "")])
    return ["id", "name", "description", "faction", "volume", "weight", "hp", "speed",
            "color"], rows


def cataclysm_names(path, usages, every):
    """Every `every`-th name of the game's name lists of the given usages, with its usage and
    gender."""
    rows = []
    for group in json.loads(read_text(path)):
        if group.get("usage") in usages:
            for name in group["name"][::every]:
                rows.append([name, group.get("usage", ""), group.get("gender", "")])
    return ["name", "usage", "gender"], rows


def homebank(path):
    """The operations of a finance program's example file, account, payee and category names
    put in place of their keys and the day number written as a date."""
    import datetime
    root = ElementTree.parse(path).getroot()
    names = {tag: {e.get("key"): e.get("name", "") for e in root.iter(tag)}
             for tag in ("account", "pay", "cat")}
    rows = []
    for ope in root.iter("ope"):
        rows.append([datetime.date.fromordinal(int(ope.get("date"))).isoformat(),
                     ope.get("amount", ""), names["account"].get(ope.get("account"), ""),
                     names["pay"].get(ope.get("payee"), ""),
                     names["cat"].get(ope.get("category"), ""), ope.get("wording", ""),
                     ope.get("info", "")])
    return ["date", "amount", "account", "payee", "category", "wording", "info"], rows


def musescore_instruments(path):
    rows = []
    for item in ElementTree.parse(path).getroot().iter("Instrument"):
        program = item.find("Channel/program")
        rows.append([item.get("id", ""), item.findtext("longName", ""),
                     item.findtext("shortName", ""), item.findtext("description", ""),
                     item.findtext("musicXMLid", ""), item.findtext("aPitchRange", ""),
                     program.get("value", "") if program is not None else "",
                     item.findtext("genre", "")])
    return ["id", "long_name", "short_name", "description", "musicxml_id", "pitch_range",
            "program", "genre"], rows


def bibtex(path):
    """The entries of a bibliography: key, entry type and the braced or bare value of the
    fields kept, TeX markup left as it is."""
    fields = ["author", "title", "date", "location", "langid", "doi", "url", "pages"]
    rows = []
    for entry in re.finditer(r"^@(\w+)\{([^,]+),(.*?)^\}", read_text(path), re.M | re.S):
        if entry.group(1).lower() in ("string", "preamble", "comment"):
            continue
        values = {}
        for field in re.finditer(r"^\s*(\w+)\s*=\s*(\{(?:[^{}]|\{[^{}]*\})*\}|[^,\n]+)",
                                 entry.group(3), re.M):
            value = field.group(2).strip()
            values.setdefault(field.group(1).lower(), " ".join(
                (value[1:-1] if value.startswith("{") else value).split()))
        rows.append([entry.group(2), entry.group(1)] + [values.get(k, "") for k in fields])
    return ["key", "type"] + fields, rows


def weather_stations(path):
    rows = []
    for station in ElementTree.parse(path).getroot().iter("Station"):
        rows.append([station.findtext(k, "").strip() for k in ["name", "Country", "id",
                                                               "priority"]] +
                    [station.findtext("Point/coordinates", "").strip()])
    return ["name", "country", "id", "priority", "coordinates"], rows


def gnucash_accounts(folder):
    """The accounts of the account charts: chart, name, type, commodity and description."""
    ns = {"act": "http://www.gnucash.org/XML/act", "cmdty": "http://www.gnucash.org/XML/cmdty",
          "gnc": "http://www.gnucash.org/XML/gnc"}
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.gnucash-xea"))):
        root = ElementTree.parse(path).getroot()
        for account in root.iter("{http://www.gnucash.org/XML/gnc}account"):
            rows.append([os.path.basename(path).split(".")[0],
                         account.findtext("act:name", "", ns), account.findtext("act:type", "", ns),
                         account.findtext("act:commodity/cmdty:id", "", ns),
                         account.findtext("act:description", "", ns)])
    return ["chart", "name", "type", "commodity", "description"], rows


def qif(path):
    """The transactions of a QIF export: date, amount, cleared flag, number, payee, memo and
    category."""
    with open(path, "rb") as stream:
        data = stream.read()
    # The French export is written in Latin-1.
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        text = data.decode("latin-1")
    rows, record = [], {}
    for line in text.splitlines():
        if line.startswith("^"):
            if "D" in record:
                rows.append([record.get(k, "") for k in "DTCNPML"])
            record = {}
        elif line and not line.startswith("!"):
            record.setdefault(line[0], line[1:].strip())
    return ["date", "amount", "cleared", "number", "payee", "memo", "category"], rows


CONVERTERS.update({
    "lintian-tags": ([LINTIAN_TAGS], lambda p: deb822_files(
        p, "**/*.tag", ["Tag", "Severity", "Check", "Explanation", "See-Also"])),
    "media-players": ([MEDIA_PLAYERS], lambda p: ini_files(
        p, "*.mpi", ["Vendor", "Product", "AccessProtocol", "OutputFormats", "AudioFolders",
                     "DeviceMatch", "PlaylistPath"])),
    "astropy-constellations": ([ASTROPY + "coordinates/data/constellation_names.dat"],
                               lambda p: regex_rows(p, r"^(\w{3}) (.+)$",
                                                    ["abbreviation", "name"])),
    "astropy-leap-seconds": ([ASTROPY + "utils/iers/data/Leap_Second.dat"],
                             lambda p: whitespace_table(
                                 p, ["mjd", "day", "month", "year", "tai_utc"], "#")),
    "astropy-ucd-words": ([ASTROPY + "io/votable/data/ucd1p-words.txt"],
                          lambda p: headerless(p, "|", ["syntax", "word", "description"])),
    "units-currencies": ([UNITS_CURRENCY], lambda p: regex_rows(
        p, r"^([A-Z]{3})\s+([a-z]+)\s*$", ["code", "name"])),
    "pint-units": ([PINT_UNITS], pint_units),
    "mixxx-presets": ([MIXXX], mixxx_presets),
    "mixxx-controls": ([MIXXX], mixxx_controls),
    "cataclysm-monsters": ([CATACLYSM + "json/monsters"], cataclysm_monsters),
    "cataclysm-people-names": ([CATACLYSM + "names/en.json"], lambda p: cataclysm_names(
        p, ("given", "family", "backer"), 10)),
    "cataclysm-town-names": ([CATACLYSM + "names/en.json"], lambda p: cataclysm_names(
        p, ("city",), 1)),
    "homebank-operations": ([HOMEBANK], homebank),
    "musescore-instruments": ([MUSESCORE], musescore_instruments),
    "biblatex-examples": ([BIBLATEX], bibtex),
    "marble-weather-stations": ([MARBLE + "weather/bbc-stations.xml"], weather_stations),
    "gnucash-accounts": ([GNUCASH], gnucash_accounts),
    "gnucash-qif-money95": ([GNUCASH_EXAMPLES + "Money95bank_fr.qif"], qif),
    "gnucash-qif-ms-money": ([GNUCASH_EXAMPLES + "ms-money.qif"], qif),
})


# ---------------------------------------------------------------------------------------------
# A space game's ships and planets, chess openings, colour targets, drum kits.

ENDLESS_SKY = "/usr/share/games/endless-sky/data"
ECO_PGN = "/usr/share/pgn-extract/eco.pgn"
ARGYLL_REF = "/usr/share/color/argyll/ref/"
HYDROGEN_KITS = "/usr/share/hydrogen/data/drumkits"

PACKAGES[:0] = [(ENDLESS_SKY, "endless-sky-data"), (ECO_PGN, "pgn-extract"),
                (ARGYLL_REF, "argyll"), (HYDROGEN_KITS, "hydrogen-data")]


def game_objects(folder, kind, keys):
    """The top-level `kind NAME` objects of a game's data files, with the first value of each
    key found one or two tabs in (quotes and backquotes taken off)."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.txt"))):
        values = None
        for line in read_text(path).splitlines():
            if not line.startswith("\t"):
                values = None
                match = re.match(r'^' + kind + r' (?:"([^"]*)"|`([^`]*)`|(\S+))\s*$', line)
                if match:
                    values = {"name": next(g for g in match.groups() if g is not None)}
                    rows.append(values)
                continue
            depth = len(line) - len(line.lstrip("\t"))
            field = re.match(r'^(?:"([^"]+)"|`([^`]+)`|(\S+))\s*(.*)$', line.strip())
            if values is None or depth > 2 or not field:
                continue
            key = next(g for g in field.groups()[:3] if g is not None)
            values.setdefault(key, field.group(4).strip().strip('"`'))
    header = ["name"] + list(keys)
    return header, [[row.get(k, "") for k in header] for row in rows]


def eco_openings(path):
    """The openings of a chess opening classification: code, opening, variation, moves."""
    rows, tags = [], {}
    for line in read_text(path).splitlines():
        tag = re.match(r'^\[(\w+) "(.*)"\]$', line)
        if tag:
            tags[tag.group(1)] = tag.group(2)
        elif line.strip() and tags and not line.startswith(("{", "}")):
            rows.append([tags.get("ECO", ""), tags.get("Opening", ""), tags.get("Variation", ""),
                         line.strip()])
            tags = {}
    return ["eco", "opening", "variation", "moves"], rows


def cgats(path):
    """A colour measurement file: the fields between BEGIN_DATA_FORMAT and END_DATA_FORMAT,
    the rows between BEGIN_DATA and END_DATA."""
    text = read_text(path)
    header = text.split("BEGIN_DATA_FORMAT", 1)[1].split("END_DATA_FORMAT", 1)[0].split()
    data = re.split(r"^BEGIN_DATA\s*$", text, maxsplit=1, flags=re.M)[1]
    data = re.split(r"^END_DATA\s*$", data, maxsplit=1, flags=re.M)[0]
    return header, [[v.strip('"') for v in line.split()] for line in data.splitlines()
                    if line.strip()]


def drumkit_instruments(folder):
    ns = {"h": "http://www.hydrogen-music.org/drumkit"}
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*", "drumkit.xml"))):
        root = ElementTree.parse(path).getroot()
        for item in root.iterfind(".//h:instrumentList/h:instrument", ns):
            rows.append([root.findtext("h:name", "", ns), root.findtext("h:author", "", ns)] +
                        [item.findtext("h:" + k, "", ns) for k in
                         ["id", "name", "volume", "isMuted", "gain"]])
    return ["kit", "author", "id", "name", "volume", "muted", "gain"], rows


CONVERTERS.update({
    "endless-sky-ships": ([ENDLESS_SKY], lambda p: game_objects(
        p, "ship", ["plural", "category", "cost", "mass", "drag", "required crew",
                    "cargo space"])),
    "endless-sky-planets": ([ENDLESS_SKY], lambda p: game_objects(
        p, "planet", ["attributes", "landscape", "description", "government", "shipyard",
                      "required reputation", "bribe"])),
    "endless-sky-outfits": ([ENDLESS_SKY], lambda p: game_objects(
        p, "outfit", ["category", "cost", "mass", "outfit space", "thumbnail",
                      "description"])),
    "eco-openings": ([ECO_PGN], eco_openings),
    "argyll-colorchecker-sg": ([ARGYLL_REF + "ColorCheckerSG.ti2"], cgats),
    "argyll-colorchecker-dc": ([ARGYLL_REF + "ColorCheckerDC.ti2"], cgats),
    "hydrogen-instruments": ([HYDROGEN_KITS], drumkit_instruments),
})


# ---------------------------------------------------------------------------------------------
# Editor colour schemes and language definitions, a highlighter's lexer table, physical
# constants, daylight-saving rules, a checker's list of dead hosts.

SOURCEVIEW = "/usr/share/gtksourceview-3.0/"
PYGMENTS_LEXERS = "/usr/lib/python3/dist-packages/pygments/lexers/_mapping.py"
CODATA = "/usr/lib/python3/dist-packages/scipy/constants/_codata.py"
OBSOLETE_SITES = "/usr/share/lintian/data/obsolete-sites/obsolete-sites"

PACKAGES[:0] = [(SOURCEVIEW, "libgtksourceview-3.0-common"),
                (PYGMENTS_LEXERS, "python3-pygments"), (CODATA, "python3-scipy")]


def sourceview_colors(folder):
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.xml"))):
        scheme = ElementTree.parse(path).getroot()
        rows.extend([scheme.get("id", ""), color.get("name", ""), color.get("value", "")]
                    for color in scheme.iter("color"))
    return ["scheme", "name", "value"], rows


def sourceview_styles(folder):
    fields = ["name", "foreground", "background", "bold", "italic", "underline"]
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.xml"))):
        scheme = ElementTree.parse(path).getroot()
        rows.extend([scheme.get("id", "")] + [style.get(k, "") for k in fields]
                    for style in scheme.iter("style"))
    return ["scheme"] + fields, rows


def sourceview_languages(folder):
    """The language definitions of the editor component: one row each, from the .lang files in
    the folders under its share folder."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*", "*.lang"))):
        language = ElementTree.parse(path).getroot()
        properties = {p.get("name"): (p.text or "").strip() for p in language.iter("property")}
        rows.append([language.get("id", ""), language.get("_name", language.get("name", "")),
                     language.get("version", ""), language.get("_section",
                                                               language.get("section", "")),
                     properties.get("mimetypes", ""), properties.get("globs", ""),
                     properties.get("line-comment-start", "")])
    return ["id", "name", "version", "section", "mimetypes", "globs", "line_comment"], rows


def pygments_lexers(path):
    """The lexer table of the highlighter: class, module, name, and the first alias, file
    pattern and media type of each."""
    rows = []
    for match in re.finditer(r"^\s+'(\w+)': \('([\w.]+)', '((?:[^'\\]|\\.)*)', \(([^)]*)\), "
                             r"\(([^)]*)\), \(([^)]*)\)\),$", read_text(path), re.M):
        firsts = [re.findall(r"'((?:[^'\\]|\\.)*)'", match.group(g)) for g in (4, 5, 6)]
        rows.append(list(match.groups()[:3]) + [f[0] if f else "" for f in firsts])
    return ["lexer", "module", "name", "alias", "filename", "mimetype"], rows


def codata(path):
    """The 2018 physical constants: quantity, value, uncertainty (digit groups closed up, as
    the package reads them) and unit."""
    block = read_text(path).split('txt2018 = """\\', 1)[1].split('"""', 1)[0]
    rows = []
    for line in block.splitlines():
        if line.strip():
            rows.append([line[:60].strip(), line[60:85].replace(" ", ""),
                         line[85:110].replace(" ", ""), line[110:].strip()])
    return ["quantity", "value", "uncertainty", "unit"], rows


CONVERTERS.update({
    "sourceview-colors": ([SOURCEVIEW + "styles"], sourceview_colors),
    "sourceview-styles": ([SOURCEVIEW + "styles"], sourceview_styles),
    "sourceview-languages": ([SOURCEVIEW], sourceview_languages),
    "pygments-lexers": ([PYGMENTS_LEXERS], pygments_lexers),
    "codata-constants": ([CODATA], codata),
    "kstars-dst-rules": ([KSTARS + "TZrules.dat"], lambda p: whitespace_table(
        p, ["rule", "start_month", "start_day", "start_time", "end_month", "end_day",
            "end_time"], "#")),
    "lintian-obsolete-sites": ([OBSOLETE_SITES], lambda p: whitespace_table(
        p, ["host"], "#")),
})


# ---------------------------------------------------------------------------------------------
# A genealogy export, a calculator's units and constants, compose sequences, image tags and
# a chemistry glossary.

GEDCOM_SAMPLE = "/usr/share/doc/gramps/example/gedcom/sample.ged"
COMPOSE = "/usr/share/X11/locale/en_US.UTF-8/Compose"
EXIF_TAGS = "/usr/lib/python3/dist-packages/PIL/ExifTags.py"
KALZIUM_KNOWLEDGE = "/usr/share/kalzium/data/knowledge.xml"

PACKAGES[:0] = [(GEDCOM_SAMPLE, "gramps"), (COMPOSE, "libx11-data"),
                (EXIF_TAGS, "python3-pil"), (KALZIUM_KNOWLEDGE, "kalzium-data")]


def gedcom_people(path):
    """The individuals of a GEDCOM file: id, name as written (Given /Surname/), sex and the
    dates and places of birth and death."""
    rows, person, event = [], None, None
    for line in read_text(path).splitlines():
        level, _, rest = line.strip().partition(" ")
        if level == "0":
            person = None
            match = re.match(r"^(@I\w+@) INDI$", rest)
            if match:
                person = {"id": match.group(1).strip("@")}
                rows.append(person)
        elif person is not None and level == "1":
            tag, _, value = rest.partition(" ")
            event = tag if tag in ("BIRT", "DEAT") else None
            if tag in ("NAME", "SEX"):
                person.setdefault(tag, value)
        elif person is not None and level == "2" and event:
            tag, _, value = rest.partition(" ")
            if tag in ("DATE", "PLAC"):
                person.setdefault(event + "_" + tag, value)
    keys = ["id", "NAME", "SEX", "BIRT_DATE", "BIRT_PLAC", "DEAT_DATE"]
    return ["id", "name", "sex", "birth_date", "birth_place", "death_date"], \
        [[row.get(k, "") for k in keys] for row in rows]


def qalculate_units(path):
    """The calculator's units: category, type, system, English title, the first of its names,
    the unit it is defined by and the relation."""
    rows = []
    for category in ElementTree.parse(path).getroot().iter("category"):
        title = category.findtext("title", "").lstrip("!").split("!")[-1]
        for unit in category.findall("unit"):
            names = unit.findtext("names", "").split(",")[0].split(":")[-1]
            rows.append([title, unit.get("type", ""), unit.findtext("system", ""),
                         unit.findtext("title", ""), names, unit.findtext("base/unit", ""),
                         " ".join(unit.findtext("base/relation", "").split())])
    return ["category", "type", "system", "title", "name", "base", "relation"], rows


def compose_sequences(path, every=20):
    """Every `every`-th compose sequence: keys, the character made, its keysym and the
    character's name from the comment."""
    rows, seen = [], 0
    for line in read_text(path).splitlines():
        match = re.match(r'^(<[^:]+>)\s*:\s*"((?:[^"\\]|\\.)*)"\s*(\S*)\s*(?:#\s*(.*))?$', line)
        if match:
            seen += 1
            if seen % every == 0:
                rows.append([" ".join(match.group(1).split()), match.group(2), match.group(3),
                             (match.group(4) or "").strip()])
    return ["sequence", "character", "keysym", "comment"], rows


CONVERTERS.update({
    "gedcom-people": ([GEDCOM_SAMPLE], gedcom_people),
    "qalculate-units": ([QALCULATE + "units.xml"], qalculate_units),
    "qalculate-variables": ([QALCULATE + "variables.xml"], lambda p: qalculate(
        p, "variable", ["title", "value"])),
    "compose-sequences": ([COMPOSE], compose_sequences),
    "exif-tags": ([EXIF_TAGS], lambda p: regex_rows(
        p, r"^    (\w+) = (0x[0-9A-Fa-f]+)$", ["tag", "code"])),
    "kalzium-glossary": ([KALZIUM_KNOWLEDGE], lambda p: qalculate(p, "item", ["name", "desc"])),
})


def cataclysm_guns(folder):
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
        for item in json.loads(read_text(path)):
            if isinstance(item, dict) and item.get("type") == "GUN" and "name" in item:
                name = item["name"]
                ammo = item.get("ammo", [])
                rows.append([item.get("id", ""), name.get("str", "") if isinstance(name, dict)
                             else str(name), " ".join(str(item.get("description", "")).split()),
                             str(item.get("weight", "")), str(item.get("price", "")),
                             ammo[0] if isinstance(ammo, list) and ammo else str(ammo),
                             str(item.get("dispersion", "")), item.get("skill", "")])
    return ["id", "name", "description", "weight", "price", "ammo", "dispersion", "skill"], rows


CONVERTERS.update({
    "cataclysm-guns": ([CATACLYSM + "json/items/gun"], cataclysm_guns),
    "lintian-spelling": (["/usr/share/lintian/data/spelling/corrections"], lambda p: headerless(
        p, "||", ["misspelling", "correction"])),
})


def gnucash_transactions(path):
    """The transactions of a finance book: currency, dates posted and entered, number,
    description, the first split's value (a fraction) and reconciled state, the splits."""
    ns = {k: "http://www.gnucash.org/XML/" + k for k in ("gnc", "trn", "ts", "cmdty", "split")}
    with open(path, "rb") as stream:
        data = stream.read()
    root = ElementTree.fromstring(gzip.decompress(data) if data[:2] == b"\x1f\x8b" else data)
    rows = []
    for item in root.iter("{http://www.gnucash.org/XML/gnc}transaction"):
        splits = item.findall("trn:splits/trn:split", ns)
        first = splits[0] if splits else None
        rows.append([item.findtext("trn:currency/cmdty:id", "", ns),
                     item.findtext("trn:date-posted/ts:date", "", ns),
                     item.findtext("trn:date-entered/ts:date", "", ns),
                     item.findtext("trn:num", "", ns), item.findtext("trn:description", "", ns),
                     first.findtext("split:value", "", ns) if first is not None else "",
                     first.findtext("split:reconciled-state", "", ns) if first is not None
                     else "", str(len(splits))])
    return ["currency", "date_posted", "date_entered", "num", "description", "value",
            "reconciled", "splits"], rows


CONVERTERS["gnucash-transactions"] = ([GNUCASH_EXAMPLES + "taxreport.gnucash"],
                                      gnucash_transactions)


def satellites(path):
    """The satellites of a tracking program's file: catalogue number, version, name and the
    fields of the two-line elements that a reader takes apart (designator, epoch,
    inclination, eccentricity, mean motion)."""
    rows, values = [], None
    for line in read_text(path).splitlines():
        section = re.match(r"^\[(\d+)\]$", line)
        if section:
            values = {"number": section.group(1)}
            rows.append(values)
        elif values is not None and "=" in line:
            key, value = line.split("=", 1)
            values[key] = value
    table = []
    for row in rows:
        one, two = row.get("TLE1", "").split(), row.get("TLE2", "").split()
        table.append([row["number"], row.get("VERSION", ""), row.get("NAME", ""),
                      one[2] if len(one) > 2 else "", one[3] if len(one) > 3 else "",
                      two[2] if len(two) > 2 else "", "0." + two[4] if len(two) > 4 else "",
                      two[7] if len(two) > 7 else ""])
    return ["number", "version", "name", "designator", "epoch", "inclination", "eccentricity",
            "mean_motion"], table


CONVERTERS["gpredict-satellites"] = ([GPREDICT + "satdata/satellites.dat"], satellites)


# ---------------------------------------------------------------------------------------------
# The third round: a home computer's software database, a game console's ROM catalogue,
# network access dictionaries, German bank codes, mail filter rules, an auditor's and a
# rootkit hunter's tables, a wallet's servers, a sniffer's fingerprints, firmware quirks,
# tablets, editor and terminal themes, printers, microcontrollers and boards, electronic
# parts and symbols, a lexical database, a planetarium's bodies and certificates.

OPENMSX_DB = "/usr/share/openmsx/softwaredb.xml"
MUPEN64PLUS = "/usr/share/games/mupen64plus/mupen64plus.ini"
FREERADIUS = "/usr/share/freeradius/"
KTOBLZCHECK = "/usr/share/ktoblzcheck/"
SPAMASSASSIN = "/usr/share/spamassassin/"
LYNIS_DB = "/usr/share/lynis/db/"
RKHUNTER_DB = "/var/lib/rkhunter/db/"
ELECTRUM = "/usr/lib/python3/dist-packages/electrum/"
ETTERCAP = "/usr/share/ettercap/"
FWUPD_QUIRKS = "/usr/share/fwupd/quirks.d/builtin.quirk.gz"
LIBWACOM = "/usr/share/libwacom/"
HIGHLIGHT_THEMES = "/usr/share/highlight/themes/"
XFCE_SCHEMES = "/usr/share/xfce4/terminal/colorschemes/"
GUTENPRINT = "/usr/share/gutenprint/5.3/xml/printers/"
AVRDUDE_CONF = "/etc/avrdude.conf"
ARDUINO_BOARDS = "/usr/share/arduino/hardware/arduino/avr/boards.txt"
KICAD_SYMBOLS = "/usr/share/kicad/symbols/"
FRITZING_CORE = "/usr/share/fritzing/parts/core/"
WORDNET = "/usr/share/wordnet/"
STELLARIUM = "/usr/share/stellarium/"
CA_CERTIFICATES = "/usr/share/ca-certificates/mozilla/"

PACKAGES[:0] = [
    ("/usr/share/openmsx/", "openmsx-data"), (MUPEN64PLUS, "mupen64plus-data"),
    (FREERADIUS, "freeradius-common"), (KTOBLZCHECK, "libktoblzcheck1v5"),
    (SPAMASSASSIN, "spamassassin"), (LYNIS_DB, "lynis"), (RKHUNTER_DB, "rkhunter"),
    (ELECTRUM, "python3-electrum"), (ETTERCAP, "ettercap-common"), (FWUPD_QUIRKS, "fwupd"),
    (LIBWACOM, "libwacom-common"), (HIGHLIGHT_THEMES, "highlight-common"),
    (XFCE_SCHEMES, "xfce4-terminal"), (GUTENPRINT, "libgutenprint-common"),
    (AVRDUDE_CONF, "avrdude"), (ARDUINO_BOARDS, "arduino-core-avr"),
    (KICAD_SYMBOLS, "kicad-symbols"), (FRITZING_CORE, "fritzing-parts"),
    (WORDNET, "wordnet-base"), (STELLARIUM, "stellarium-data"),
    (CA_CERTIFICATES, "ca-certificates"),
]


def every_nth(rows, every):
    return [row for index, row in enumerate(rows) if index % every == 0]


def openmsx_software(path, every=3):
    """Every `every`-th title of the home computer's software database: title, system,
    company, year, country, the first ROM's SHA-1 digest and remark, and the mapper type."""
    rows = []
    for item in ElementTree.parse(path).getroot().iter("software"):
        rom = item.find(".//rom")
        if rom is None:
            rom = item.find(".//megarom")
        rows.append([item.findtext("title", ""), item.findtext("system", ""),
                     item.findtext("company", ""), item.findtext("year", ""),
                     item.findtext("country", ""),
                     rom.findtext("hash", "") if rom is not None else "",
                     rom.findtext("remark", "") if rom is not None else "",
                     rom.findtext("type", "") if rom is not None else ""])
    return ["title", "system", "company", "year", "country", "sha1", "remark", "type"], \
        every_nth(rows, every)


def ini_sections(text, comment=";#"):
    """The [section] key=value blocks of an ini text, in order: (section, {key: value})."""
    sections, current = [], None
    for line in text.splitlines():
        stripped = line.strip()
        if not stripped or stripped[0] in comment:
            continue
        if stripped.startswith("[") and stripped.endswith("]"):
            current = (stripped[1:-1], {})
            sections.append(current)
        elif current is not None and "=" in stripped:
            key, value = stripped.split("=", 1)
            current[1].setdefault(key.strip(), value.strip())
    return sections


def ini_table(path, keys, every=1, section="section"):
    """One row per section of an ini file (every `every`-th): its name and the named keys."""
    rows = [[name] + [values.get(k, "") for k in keys]
            for name, values in ini_sections(read_text(path))]
    return [section] + list(keys), every_nth(rows, every)


def radius_dictionaries(folder, what, every):
    """The vendors, attributes or values of the access server's dictionaries: for an
    attribute its name, number, type, vendor and flags; for a value its attribute, name and
    number."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "dictionary.*"))):
        vendor = ""
        for line in read_text(path).splitlines():
            fields = line.split("#", 1)[0].split()
            if not fields:
                continue
            if fields[0] == "BEGIN-VENDOR" and len(fields) > 1:
                vendor = fields[1]
            elif fields[0] == "END-VENDOR":
                vendor = ""
            elif fields[0] == what == "VENDOR" and len(fields) >= 3:
                rows.append([fields[1], fields[2], fields[3] if len(fields) > 3 else ""])
            elif fields[0] == what == "ATTRIBUTE" and len(fields) >= 4:
                rows.append([fields[1], fields[2], fields[3], vendor,
                             fields[4] if len(fields) > 4 else ""])
            elif fields[0] == what == "VALUE" and len(fields) >= 4:
                rows.append(fields[1:4])
    headers = {"VENDOR": ["vendor", "number", "format"],
               "ATTRIBUTE": ["attribute", "number", "type", "vendor", "flags"],
               "VALUE": ["attribute", "name", "number"]}
    return headers[what], every_nth(rows, every)


def bank_codes(path, every=20):
    """Every `every`-th record of the German bank code file (fixed-width fields): code,
    whether it settles, name, postal code, town, short name, BIC, check method, successor."""
    rows = []
    with open(path, encoding="latin-1") as stream:
        lines = stream.read().splitlines()
    for line in lines:
        if len(line) < 150:
            continue
        rows.append([line[0:8], line[8], line[9:67].strip(), line[67:72], line[72:107].strip(),
                     line[107:134].strip(), line[139:150].strip(), line[150:152],
                     line[160:168].strip("0") and line[160:168]])
    return ["blz", "feature", "name", "postcode", "town", "short_name", "bic", "method",
            "successor"], every_nth(rows, every)


def iban_formats(path):
    """The countries' IBAN formats: country, length, where the bank code starts and ends, and
    the example IBAN of the comment."""
    rows = []
    for line in read_text(path).splitlines():
        match = re.match(r"^([A-Z]{2}) (\d+) (\d+) (\d+)\s*#\s*(.*)$", line)
        if match:
            rows.append(list(match.groups()))
    return ["country", "length", "bank_start", "bank_end", "example"], rows


def directive_rows(folder, pattern, directive, header, every=1, split=True):
    """The lines of the mail filter's rule files that start with a directive: the words after
    it (or, where `split` is false, the rest of the line as one field)."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, pattern))):
        for line in read_text(path).splitlines():
            fields = line.split(None, 1)
            if len(fields) == 2 and fields[0] == directive:
                if split:
                    rows.extend([word] for word in fields[1].split())
                else:
                    rows.append(fields[1].split(None, len(header) - 1))
    return header, every_nth(rows, every)


def welcomelist(folder, every=2):
    """The mail filter's default welcome-list entries: directive, address pattern and the
    relay's domain where one is given."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "60_welcomelist*.cf"))):
        for line in read_text(path).splitlines():
            fields = line.split("#", 1)[0].split()
            if len(fields) >= 2 and fields[0].startswith("def_welcomelist"):
                rows.append([fields[0], fields[1], fields[2] if len(fields) > 2 else ""])
    return ["directive", "address", "relay"], every_nth(rows, every)


def colon_table(path, header, every=1, comment="#"):
    """Lines of colon-separated fields, comment and version lines dropped."""
    rows = []
    for line in read_text(path).splitlines():
        if not line.strip() or line.startswith(comment) or line.startswith("Version:"):
            continue
        rows.append(line.split(":")[:len(header)])
    return header, every_nth(rows, every)


def bad_versions(path, every=3):
    """The rootkit hunter's list of vulnerable program versions, one row per version."""
    rows = []
    for line in read_text(path).splitlines():
        program, _, versions = line.partition(":")
        if line.startswith("#") or line.startswith("Version:") or not versions.strip():
            continue
        rows.extend([program, version] for version in versions.split())
    return ["program", "version"], every_nth(rows, every)


def electrum_servers(path):
    servers = json.loads(read_text(path))
    header = ["host", "pruning", "s", "t", "version"]
    return header, [[host] + [str(values.get(k, "")) for k in header[1:]]
                    for host, values in servers.items()]


def electrum_currencies(path, every=3):
    rows = [[exchange, currency] for exchange, currencies in json.loads(read_text(path)).items()
            for currency in currencies]
    return ["exchange", "currency"], every_nth(rows, every)


def ettercap_services(path):
    rows = []
    for line in read_text(path).splitlines():
        match = re.match(r"^(\S+)\s+(\d+/\w+)\s*(?:#\s*(.*))?$", line)
        if match:
            rows.append([match.group(1), match.group(2), (match.group(3) or "").strip()])
    return ["service", "port", "comment"], rows


def fwupd_quirks(path):
    keys = ["Plugin", "Flags", "Name", "Vendor", "GType", "CounterpartGuid", "FirmwareSizeMax"]
    rows = [[name] + [values.get(k, "") for k in keys]
            for name, values in ini_sections(read_text(path))]
    return ["section"] + [k.lower() for k in keys], rows


def wacom_tablets(folder):
    """One row per tablet description: name, model, device match, class, size in inches, and
    its features (stylus, reversible, touch, buttons, ring)."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.tablet"))):
        sections = dict(ini_sections(read_text(path), comment="#"))
        device, features = sections.get("Device", {}), sections.get("Features", {})
        rows.append([device.get("Name", ""), device.get("ModelName", ""),
                     device.get("DeviceMatch", "").split(";")[0], device.get("Class", ""),
                     device.get("Width", ""), device.get("Height", ""),
                     features.get("Stylus", ""), features.get("Reversible", ""),
                     features.get("Touch", ""), features.get("Buttons", "")])
    return ["name", "model", "match", "class", "width", "height", "stylus", "reversible",
            "touch", "buttons"], rows


def highlight_themes(folder, every=3):
    """The highlighter's themes: theme, element and its colour and boldness."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.theme"))):
        theme = os.path.basename(path)[:-len(".theme")]
        for match in re.finditer(r'^(\w+)\s*=\s*\{\s*Colour\s*=\s*"([^"]*)"\s*(?:,\s*Bold\s*=\s*'
                                 r'(\w+))?', read_text(path), re.M):
            rows.append([theme, match.group(1), match.group(2), match.group(3) or ""])
    return ["theme", "element", "colour", "bold"], every_nth(rows, every)


def xfce_scheme_names(folder):
    """The terminal's colour schemes' names, one row per scheme and language."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.theme"))):
        scheme = os.path.basename(path)[:-len(".theme")]
        for line in read_text(path).splitlines():
            match = re.match(r"^Name\[([^]]+)\]=(.*)$", line)
            if match:
                rows.append([scheme, match.group(1), match.group(2)])
    return ["scheme", "language", "name"], rows


def gutenprint_printers(folder, every=10):
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.xml"))):
        for printer in ElementTree.parse(path).getroot().iter():
            if not printer.tag.endswith("printer"):
                continue
            rows.append([printer.get(k, "") for k in ("name", "driver", "manufacturer", "model",
                                                        "parameters")])
    return ["name", "driver", "manufacturer", "model", "parameters"], every_nth(rows, every)


def avrdude_parts(path):
    """One row per part of the programmer's configuration: id, description, its MCU id,
    interrupts, signature bytes, chip erase delay, STK500 device code and programming modes."""
    keys = ["id", "desc", "mcuid", "n_interrupts", "signature", "chip_erase_delay",
            "stk500_devcode", "prog_modes"]
    rows, part, depth = [], None, 0
    for line in read_text(path).splitlines():
        stripped = line.split("#", 1)[0].strip()
        if re.match(r"^part\b", stripped) and depth == 0:
            part = {}
            rows.append(part)
        elif stripped.startswith("memory"):
            depth += 1
        elif stripped == ";":
            if depth:
                depth -= 1
            else:
                part = None
        elif part is not None and depth == 0 and "=" in stripped:
            key, value = stripped.split("=", 1)
            part.setdefault(key.strip(), value.strip().rstrip(";").strip().strip('"'))
    return keys, [[row.get(k, "") for k in keys] for row in rows]


def arduino_boards(path):
    """One row per board of the microcontroller platform: id, name, first USB ids, MCU, clock,
    upload protocol, speed and the largest sketch."""
    keys = ["name", "vid.0", "pid.0", "build.mcu", "build.f_cpu", "upload.protocol",
            "upload.speed", "upload.maximum_size"]
    boards = {}
    for line in read_text(path).splitlines():
        match = re.match(r"^(\w+)\.([^=]+)=(.*)$", line)
        if match and match.group(1) != "menu":
            boards.setdefault(match.group(1), {}).setdefault(match.group(2), match.group(3))
    return ["board"] + [k.replace(".", "_") for k in keys], \
        [[board] + [values.get(k, "") for k in keys] for board, values in boards.items()]


def kicad_symbols(folder, every=25):
    """Every `every`-th symbol of the circuit editor's libraries: library, symbol, and its
    reference, value, footprint, datasheet, keywords and description."""
    keys = ["Reference", "Value", "Footprint", "Datasheet", "ki_keywords", "ki_description"]
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.kicad_sym"))):
        library = os.path.basename(path)[:-len(".kicad_sym")]
        symbol = None
        for line in read_text(path).splitlines():
            match = re.match(r'^  \(symbol "([^"]+)"', line)
            if match:
                symbol = {"name": match.group(1)}
                rows.append((library, symbol))
                continue
            match = re.match(r'^    \(property "([^"]+)" "((?:[^"\\]|\\.)*)"', line)
            if match and symbol is not None:
                symbol.setdefault(match.group(1), match.group(2))
    return ["library", "symbol"] + [k.replace("ki_", "") for k in keys], \
        every_nth([[library, s["name"]] + [s.get(k, "") for k in keys] for library, s in rows],
                  every)


def fritzing_parts(folder, every=3):
    """Every `every`-th part of the electronics editor's core bin: the editor's version it was
    made with, its own version, date, author, title, URL, family and label."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.fzp"))):
        try:
            module = ElementTree.parse(path).getroot()
        except ElementTree.ParseError:
            continue
        family = next(((p.text or "").strip() for p in module.iter("property")
                       if (p.get("name") or "").lower() == "family"), "")
        rows.append([module.get("fritzingVersion", "")] +
                    [(module.findtext(k) or "").strip() for k in ("version", "date", "author",
                                                                   "title", "url")] +
                    [family, (module.findtext("label") or "").strip()])
    return ["fritzing_version", "version", "date", "author", "title", "url", "family",
            "label"], every_nth(rows, every)


def wordnet_synsets(path, every=200):
    """Every `every`-th synset of a lexical database's data file: offset, lexicographer file,
    type, word count (hexadecimal), first word and gloss."""
    rows = []
    for line in read_text(path).splitlines():
        if line.startswith("  "):
            continue
        head, _, gloss = line.partition(" | ")
        fields = head.split()
        if len(fields) > 4:
            rows.append(fields[:5] + [gloss.strip()])
    return ["offset", "lexfile", "type", "words", "word", "gloss"], every_nth(rows, every)


def stellarium_regions(path):
    return headerless(path, "\t", ["code", "body", "name", "countries"])


def star_names(path):
    """A sky culture's star names: the catalogue number, the name and its references."""
    rows = []
    for line in read_text(path).splitlines():
        match = re.match(r'^\s*(\d+)\|_\("([^"]*)"\)\s*(\S*)', line)
        if match:
            rows.append(list(match.groups()))
    return ["hip", "name", "references"], rows


def certificates(folder):
    """The trusted root certificates: subject's common name, organisation and country, the
    start and end of validity (as the certificate writes them, Jan  1 00:00:00 2000 GMT),
    serial number, and the SHA-256 digest of the certificate."""
    import base64
    import hashlib
    import ssl
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.crt"))):
        text = read_text(path)
        try:
            decoded = ssl._ssl._test_decode_cert(path)
        except (ssl.SSLError, ValueError, OSError):
            continue
        subject = {k: v for rdn in decoded.get("subject", ()) for k, v in rdn}
        body = "".join(line for line in text.splitlines() if line and not line.startswith("-"))
        rows.append([subject.get("commonName", ""), subject.get("organizationName", ""),
                     subject.get("countryName", ""), decoded.get("notBefore", ""),
                     decoded.get("notAfter", ""), decoded.get("serialNumber", ""),
                     hashlib.sha256(base64.b64decode(body)).hexdigest()])
    return ["common_name", "organization", "country", "not_before", "not_after", "serial",
            "sha256"], rows


CONVERTERS.update({
    "openmsx-software": ([OPENMSX_DB], openmsx_software),
    "mupen64plus-roms": ([MUPEN64PLUS], lambda p: ini_table(
        p, ["GoodName", "CRC", "Status", "Players", "Rumble", "SaveType", "Mempak"], every=5,
        section="md5")),
    "radius-vendors": ([FREERADIUS], lambda p: radius_dictionaries(p, "VENDOR", 1)),
    "radius-attributes": ([FREERADIUS], lambda p: radius_dictionaries(p, "ATTRIBUTE", 10)),
    "radius-values": ([FREERADIUS], lambda p: radius_dictionaries(p, "VALUE", 20)),
    "german-bank-codes": ([KTOBLZCHECK + "blz_20200420.txt"], bank_codes),
    "iban-formats": ([KTOBLZCHECK + "ibandata.txt"], iban_formats),
    "spamassassin-freemail": ([SPAMASSASSIN], lambda p: directive_rows(
        p, "20_freemail_domains.cf", "freemail_domains", ["domain"], every=5)),
    "spamassassin-shorteners": ([SPAMASSASSIN], lambda p: directive_rows(
        p, "25_url_shortener.cf", "url_shortener", ["domain"])),
    "spamassassin-scores": ([SPAMASSASSIN], lambda p: directive_rows(
        p, "50_scores.cf", "score", ["rule", "score", "score_net", "score_bayes",
                                     "score_bayes_net"], split=False)),
    "spamassassin-descriptions": ([SPAMASSASSIN], lambda p: directive_rows(
        p, "*.cf", "describe", ["rule", "description"], every=4, split=False)),
    "spamassassin-welcomelist": ([SPAMASSASSIN], welcomelist),
    "lynis-software-eol": ([LYNIS_DB + "software-eol.db"], lambda p: colon_table(
        p, ["kind", "software", "date", "timestamp"])),
    "lynis-tests": ([LYNIS_DB + "tests.db"], lambda p: colon_table(
        p, ["id", "type", "category", "group", "os", "description"], every=2)),
    "rkhunter-backdoor-ports": ([RKHUNTER_DB + "backdoorports.dat"], lambda p: colon_table(
        p, ["port", "description", "protocol"])),
    "rkhunter-bad-versions": ([RKHUNTER_DB + "programs_bad.dat"], bad_versions),
    "electrum-servers": ([ELECTRUM + "servers.json"], electrum_servers),
    "electrum-currencies": ([ELECTRUM + "currencies.json"], electrum_currencies),
    "ettercap-os-fingerprints": ([ETTERCAP + "etter.finger.os"], lambda p: regex_rows(
        p, r"^([0-9A-F]{4}:[0-9A-F]{4}:\S+?):([^:\n]+)$", ["fingerprint", "os"])),
    "ettercap-services": ([ETTERCAP + "etter.services"], ettercap_services),
    "fwupd-quirks": ([FWUPD_QUIRKS], fwupd_quirks),
    "wacom-tablets": ([LIBWACOM], wacom_tablets),
    "wacom-styli": ([LIBWACOM + "libwacom.stylus"], lambda p: ini_table(
        p, ["Name", "Group", "Buttons", "EraserType", "Axes", "Type"], section="id")),
    "highlight-themes": ([HIGHLIGHT_THEMES], highlight_themes),
    "xfce-scheme-names": ([XFCE_SCHEMES], xfce_scheme_names),
    "gutenprint-printers": ([GUTENPRINT], gutenprint_printers),
    "avrdude-parts": ([AVRDUDE_CONF], avrdude_parts),
    "arduino-boards": ([ARDUINO_BOARDS], arduino_boards),
    "kicad-symbols": ([KICAD_SYMBOLS], kicad_symbols),
    "fritzing-parts": ([FRITZING_CORE], fritzing_parts),
    "wordnet-nouns": ([WORDNET + "data.noun"], wordnet_synsets),
    "wordnet-verbs": ([WORDNET + "data.verb"], lambda p: wordnet_synsets(p, every=60)),
    "stellarium-minor-bodies": ([STELLARIUM + "data/ssystem_minor.ini"], lambda p: ini_table(
        p, ["name", "type", "absolute_magnitude", "albedo", "orbit_Epoch", "orbit_Eccentricity",
            "color"])),
    "stellarium-regions": ([STELLARIUM + "data/regions-geoscheme.tab"], stellarium_regions),
    "stellarium-star-names": ([STELLARIUM + "skycultures/western/star_names.fab"], star_names),
    "ca-certificates": ([CA_CERTIFICATES], certificates),
})


# ---------------------------------------------------------------------------------------------
# The fourth round: a random identity generator's names and addresses, amateur radio's
# country prefixes, contest members, districts, sections and APRS registries, smart card
# answers-to-reset, emulator cores, board games' estates, a space game's credits, a strategy
# game's units, input device quirks, a disk drive database, colour schemes and palettes,
# satellite elements, an intrusion blocker's test logs, passive fingerprints, float test
# vectors, a database's time zone abbreviations, modem switching configs, glyph lists, a
# printer driver's distributions, a finance program's categories and the elements.

RIG = "/usr/share/rig/"
HAMRADIO = "/usr/share/hamradio-files/"
DIREWOLF = "/usr/share/direwolf/"
PCSC_LIST = "/usr/share/pcsc/smartcard_list.txt"
LIBRETRO_INFO = "/usr/share/libretro/info/"
MONOPD = "/usr/share/games/monopd/games/"
FREEORION_CREDITS = "/usr/share/games/freeorion/default/credits.xml"
WESNOTH_UNITS = "/usr/share/games/wesnoth/1.16/data/core/units/"
LIBINPUT_QUIRKS = "/usr/share/libinput/"
DRIVEDB = "/usr/share/smartmontools/drivedb.h"
COLORBREWER = "/usr/lib/python3/dist-packages/palettable/colorbrewer/data/"
SGP4 = "/usr/lib/python3/dist-packages/sgp4/"
FAIL2BAN_LOGS = "/usr/lib/python3/dist-packages/fail2ban/tests/files/logs/"
P0F = "/etc/p0f/p0f.fp"
NUMPY_UMATH = "/usr/lib/python3/dist-packages/numpy/core/tests/data/"
GIMP_PALETTES = "/usr/share/gimp/2.0/palettes/"
PG_TIMEZONES = "/usr/share/postgresql/15/timezonesets/"
TLF = "/usr/share/tlf/"
MODESWITCH = "/usr/share/usb_modeswitch/configPack.tar.gz"
AGLFN = "/usr/share/aglfn/"
HPLIP_DISTROS = "/usr/share/hplip/installer/distros.dat"
GRISBI_CATEGORIES = "/usr/share/grisbi/categories/"
PERIODICTABLE = "/usr/lib/python3/dist-packages/periodictable/"

PACKAGES[:0] = [
    (RIG, "rig"), (HAMRADIO, "hamradio-files"), (DIREWOLF, "direwolf"),
    (PCSC_LIST, "pcsc-tools"), (LIBRETRO_INFO, "libretro-core-info"), (MONOPD, "monopd"),
    (FREEORION_CREDITS, "freeorion-data"), (WESNOTH_UNITS, "wesnoth-1.16-data"),
    (LIBINPUT_QUIRKS, "libinput-bin"), (DRIVEDB, "smartmontools"),
    (COLORBREWER, "python3-palettable"), (SGP4, "python3-sgp4"), (FAIL2BAN_LOGS, "fail2ban"),
    (P0F, "p0f"), (NUMPY_UMATH, "python3-numpy"), (GIMP_PALETTES, "gimp-data"),
    (PG_TIMEZONES, "postgresql-15"), (TLF, "tlf"), (MODESWITCH, "usb-modeswitch-data"),
    (AGLFN, "aglfn"), (HPLIP_DISTROS, "hplip-data"), (GRISBI_CATEGORIES, "grisbi"),
    (PERIODICTABLE, "python3-periodictable"),
]


def lines_of(path, comment="#"):
    return [line.strip() for line in read_text(path).splitlines()
            if line.strip() and not line.startswith(comment)]


def rig_names(folder):
    """The generator's first names (female, male) and surnames, one list a column."""
    lists = [lines_of(os.path.join(folder, name)) for name in
             ("fnames.idx", "mnames.idx", "lnames.idx")]
    size = max(len(names) for names in lists)
    return ["female", "male", "surname"], [
        [names[i] if i < len(names) else "" for names in lists] for i in range(size)]


def rig_addresses(folder):
    """The generator's streets beside its places: city, state, telephone area code, ZIP."""
    streets = lines_of(os.path.join(folder, "street.idx"))
    places = [line.rsplit(" ", 3) for line in lines_of(os.path.join(folder, "locdata.idx"))]
    size = min(len(streets), len(places))
    return ["street", "city", "state", "area_code", "zip"], [
        [streets[i]] + places[i] for i in range(size)]


def cty_csv(path):
    rows = [row for row in csv.reader(read_text(path).splitlines()) if row]
    return ["prefix", "entity", "adif", "continent", "cq_zone", "itu_zone", "latitude",
            "longitude", "utc_offset", "prefixes"], [r[:9] + [r[9].rstrip(";")] for r in rows]


def tocalls(path):
    """The APRS destination calls that name a device: the call pattern and the device."""
    rows = []
    for line in read_text(path).splitlines():
        match = re.match(r"^\s{2,}(AP[A-Z0-9]{1,4}x*|AP[A-Z0-9]{2,4})\s+(\S.*?)\s*$", line)
        if match:
            rows.append(list(match.groups()))
    return ["tocall", "device"], rows


def aprs_symbols(path):
    """The primary and alternate symbol tables: symbol, its two-letter code, the meaning."""
    rows = []
    for line in read_text(path).splitlines():
        match = re.match(r"^(/\S)\s+([A-Z]{2})\s+(.*?)\s{2,}(\\\S)\s+(\S{2,3})\s+(.*?)\s*$",
                         line)
        if match:
            rows.append(list(match.groups()[:3]))
            rows.append(list(match.groups()[3:]))
    return ["symbol", "code", "meaning"], rows


def smartcards(path):
    """The answers-to-reset of smart cards and the first line of each card's description."""
    rows, atr = [], None
    for line in read_text(path).splitlines():
        if line.startswith("#") or not line.strip():
            continue
        if not line.startswith("\t"):
            atr = line.strip()
        elif atr is not None:
            rows.append([atr, line.strip()])
            atr = None
    return ["atr", "description"], rows


def key_value_files(folder, pattern, keys, first="file"):
    """One row per file of key = "value" lines: its name and the named keys."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, pattern))):
        values = {}
        for line in read_text(path).splitlines():
            match = re.match(r'^\s*(\w+)\s*=\s*"?(.*?)"?\s*$', line)
            if match:
                values.setdefault(match.group(1), match.group(2))
        rows.append([os.path.basename(path)] + [values.get(k, "") for k in keys])
    return [first] + keys, rows


def monopd(folder, part):
    """The boards' estate groups (part "EstateGroups") or estates (part "Estates")."""
    keys = (["color", "bgcolor", "houseprice"] if part == "EstateGroups"
            else ["group", "price", "rent0", "rent3", "rent5"])
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.conf"))):
        text = read_text(path)
        block = re.search(r"^<" + part + r">\s*$(.*?)(?:^<|\Z)", text, re.M | re.S)
        if not block:
            continue
        for name, body in re.findall(r"^\[([^\]]+)\]\s*$(.*?)(?=^\[|\Z)", block.group(1),
                                     re.M | re.S):
            values = dict(re.findall(r"^(\w+)=(.*)$", body, re.M))
            rows.append([os.path.basename(path)[:-len(".conf")], name] +
                        [values.get(k, "") for k in keys])
    return ["board", "name"] + keys, rows


def freeorion_credits(path):
    rows = []
    for group in ElementTree.parse(path).getroot().iter("GROUP"):
        for person in group.iter("PERSON"):
            rows.append([group.get("name", ""), person.get("name", ""), person.get("nick", ""),
                         person.get("task", "")])
    return ["group", "name", "nick", "task"], rows


def wesnoth_units(folder):
    """The unit types of the strategy game's core: the first value of each key in the
    [unit_type] block, before its attacks."""
    keys = ["id", "race", "hitpoints", "movement_type", "movement", "experience", "level",
            "alignment", "cost", "advances_to", "usage"]
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "**", "*.cfg"), recursive=True)):
        for block in re.findall(r"^\[unit_type\](.*?)^\[/unit_type\]", read_text(path),
                                re.M | re.S):
            head = block.split("[attack]")[0]
            values = {}
            for key, value in re.findall(r"^\s*(\w+)=(.*)$", head, re.M):
                values.setdefault(key, value.strip().strip('"'))
            rows.append([values.get(k, "") for k in keys])
    return keys, rows


def libinput_quirks(folder):
    keys = ["MatchName", "MatchUdevType", "MatchBus", "MatchVendor", "MatchProduct",
            "MatchDMIModalias", "AttrSizeHint"]
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.quirks"))):
        for name, values in ini_sections(read_text(path)):
            rows.append([name] + [values.get(k, "") for k in keys])
    return ["section"] + keys, rows


def drive_database(path):
    """The drive database's entries: family, model pattern, firmware pattern, warning and the
    attribute presets, each the joined C strings of its field."""
    text = read_text(path)
    rows = []
    for entry in re.findall(r'^  \{ ("(?:[^{}]|\n)*?)\n  \},?', text, re.M):
        fields, current = [], []
        for token in re.finditer(r'"((?:[^"\\]|\\.)*)"|(,)|//[^\n]*', entry):
            if token.group(2):
                fields.append("".join(current))
                current = []
            elif token.group(1) is not None:
                current.append(token.group(1))
        fields.append("".join(current))
        if len(fields) >= 5:
            rows.append([" ".join(f.split()) for f in fields[:5]])
    return ["family", "model", "firmware", "warning", "presets"], rows


def fail2ban_logs(folder):
    """The intrusion blocker's test logs: each expected result (time, whether it matches, the
    host) with the file it comes from."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*"))):
        if not os.path.isfile(path):
            continue
        for line in read_text(path).splitlines():
            match = re.match(r"^#\s*failJSON:\s*(\{.*\})\s*$", line)
            if not match:
                continue
            try:
                values = json.loads(match.group(1))
            except ValueError:
                continue
            rows.append([os.path.basename(path), str(values.get("time", "")),
                         str(values.get("match", "")).lower(), str(values.get("host", ""))])
    return ["filter", "time", "match", "host"], rows


def p0f_signatures(path):
    rows, section, label = [], "", ""
    for line in read_text(path).splitlines():
        line = line.strip()
        if line.startswith("["):
            section = line.strip("[]")
        elif line.startswith("label"):
            label = line.split("=", 1)[1].strip()
        elif line.startswith("sig"):
            rows.append([section, label, line.split("=", 1)[1].strip()])
    return ["section", "label", "signature"], rows


def umath_cases(path, every=20):
    rows = [row for row in csv.reader(lines_of(path)) if len(row) == 4]
    return rows[0], every_nth(rows[1:], every)


def gimp_palettes(folder):
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.gpl"))):
        for line in read_text(path).splitlines():
            match = re.match(r"^\s*(\d+)\s+(\d+)\s+(\d+)\s*(.*)$", line)
            if match:
                rows.append([os.path.basename(path)[:-len(".gpl")]] + list(match.groups()))
    return ["palette", "red", "green", "blue", "name"], rows


def timezone_abbreviations(folder):
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.txt"))):
        for line in read_text(path).splitlines():
            match = re.match(r"^([A-Z][A-Z0-9+-]*)\s+(\S+)\s*(D?)\s*(?:#\s*(.*))?$", line)
            if match:
                rows.append([os.path.basename(path)[:-len(".txt")]] +
                            [g or "" for g in match.groups()])
    return ["set", "abbreviation", "offset", "dst", "zone"], rows


def cwops(path):
    rows = []
    for call, rest in (line.split(",", 1) for line in lines_of(path) if "," in line):
        name, _, number = rest.strip().rpartition(" ")
        rows.append([call, name, number])
    return ["call", "name", "member"], rows


def modeswitch_configs(path):
    """The modem switching configs: each file's name (vendor:product), the device comment
    and its settings."""
    import tarfile
    keys = ["TargetVendor", "TargetProductList", "MessageContent", "HuaweiNewMode"]
    rows = []
    with tarfile.open(path) as archive:
        for member in sorted(archive.getmembers(), key=lambda m: m.name):
            if not member.isfile():
                continue
            text = archive.extractfile(member).read().decode("utf-8", "replace")
            comment = next((line.lstrip("# ").strip() for line in text.splitlines()
                            if line.startswith("#") and line.strip("# ")), "")
            values = dict(re.findall(r"^(\w+)\s*=\s*\"?([^\"\n]*)\"?", text, re.M))
            rows.append([member.name, comment] + [values.get(k, "") for k in keys])
    return ["config", "device"] + keys, rows


def hplip_distributions(path):
    """The printer driver's releases of each distribution (the [name:version] sections, not
    the sections of the packages each needs): code name, driver version, date, notes."""
    keys = ["code_name", "packaged_version", "release_date", "ppd_install", "notes"]
    rows = [[name] + [values.get(k, "") for k in keys]
            for name, values in ini_sections(read_text(path)) if name.count(":") == 1]
    return ["distribution"] + keys, rows


def grisbi_categories(folder):
    """The finance program's standard categories in each language: category, subcategory and
    the subcategory's number."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*", "standard.cgsb"))):
        names = {}
        for item in ElementTree.parse(path).getroot():
            if item.tag == "Category":
                names[item.get("Nb")] = item.get("Na", "")
            elif item.tag == "Sub_category":
                rows.append([names.get(item.get("Nbc"), ""), item.get("Na", ""),
                             item.get("Nb", "")])
    return ["category", "subcategory", "number"], rows


def periodictable_elements(folder):
    """The elements as the package's own tables give them: number, symbol, name, mass,
    density and the number of isotopes it lists."""
    import sys
    sys.path.insert(0, os.path.dirname(folder.rstrip("/")))
    import periodictable
    rows = []
    for element in periodictable.elements:
        if element.number == 0:
            continue
        rows.append([str(element.number), element.symbol, element.name, str(element.mass),
                     "" if element.density is None else str(element.density),
                     str(len(element.isotopes))])
    return ["number", "symbol", "name", "mass", "density", "isotopes"], rows


CONVERTERS.update({
    "rig-names": ([RIG], rig_names),
    "rig-addresses": ([RIG], rig_addresses),
    "hamradio-cty": ([HAMRADIO + "cty.csv"], cty_csv),
    "hamradio-dok": ([HAMRADIO + "WAG_call_history.txt"], lambda p: headerless(
        p, ",", ["call", "dok"])),
    "direwolf-tocalls": ([DIREWOLF + "tocalls.txt"], tocalls),
    "direwolf-symbols": ([DIREWOLF + "symbolsX.txt"], aprs_symbols),
    "pcsc-smartcards": ([PCSC_LIST], smartcards),
    "libretro-cores": ([LIBRETRO_INFO], lambda p: key_value_files(
        p, "*.info", ["display_name", "categories", "authors", "corename",
                      "supported_extensions", "license", "display_version", "manufacturer",
                      "systemname", "firmware_count"])),
    "monopd-groups": ([MONOPD], lambda p: monopd(p, "EstateGroups")),
    "monopd-estates": ([MONOPD], lambda p: monopd(p, "Estates")),
    "freeorion-credits": ([FREEORION_CREDITS], freeorion_credits),
    "wesnoth-units": ([WESNOTH_UNITS], wesnoth_units),
    "libinput-quirks": ([LIBINPUT_QUIRKS], libinput_quirks),
    "smartmontools-drives": ([DRIVEDB], drive_database),
    "fail2ban-logs": ([FAIL2BAN_LOGS], fail2ban_logs),
    "p0f-signatures": ([P0F], p0f_signatures),
    "numpy-umath-cos": ([NUMPY_UMATH + "umath-validation-set-cos.csv"], umath_cases),
    "gimp-palettes": ([GIMP_PALETTES], gimp_palettes),
    "postgresql-timezone-abbreviations": ([PG_TIMEZONES], timezone_abbreviations),
    "tlf-cwops": ([TLF + "cwops.txt"], cwops),
    "tlf-ok-districts": ([TLF + "ok_om.txt"], lambda p: headerless(p, ",", ["call", "district"])),
    "tlf-arrl-sections": ([TLF + "arrlsections"], lambda p: headerless(p, ",", ["section"])),
    "tlf-ea-sections": ([TLF + "ea_sections"], lambda p: headerless(p, ",", ["province"])),
    "modeswitch-configs": ([MODESWITCH], modeswitch_configs),
    "aglfn-glyphs": ([AGLFN + "aglfn.txt"], lambda p: headerless(
        p, ";", ["code", "glyph", "character"])),
    "hplip-distributions": ([HPLIP_DISTROS], hplip_distributions),
    "grisbi-categories": ([GRISBI_CATEGORIES], grisbi_categories),
    "periodictable-elements": ([PERIODICTABLE], periodictable_elements),
})


# The fourth round's second batch: the device database's ACPI and Bluetooth vendors and mouse
# resolutions, a database's SQL features and error codes, the classic bibliography example, a
# kanji dictionary, vocabulary files, French and Italian verbs, sequence databases' countries,
# institutions and taxa, a log-book signer's entities, satellites, bands and subdivisions,
# the graphics drivers' application workarounds and the console keyboard map.

UDEV_HWDB = "/lib/udev/hwdb.d/"
PG_SHARE = "/usr/share/postgresql/15/"
XAMPL_BIB = "/usr/share/texlive/texmf-dist/bibtex/bib/base/xampl.bib"
KANJIDIC = "/usr/share/edict/kanjidic"
KVTML = "/usr/share/apps/kvtml/"
VERBISTE = "/usr/share/verbiste-0.1/"
NCBI_DATA = "/usr/share/ncbi/data/"
TQSL_CONFIG = "/usr/share/TrustedQSL/config.xml"
DRIRC = "/usr/share/drirc.d/00-mesa-defaults.conf"
KBD_MODEL_MAP = "/usr/share/systemd/kbd-model-map"

PACKAGES[:0] = [
    (UDEV_HWDB, "udev"), (PG_SHARE, "postgresql-15"), (XAMPL_BIB, "texlive-base"),
    (KANJIDIC, "kanjidic"), (KVTML, "kdeedu-kvtml-data"), (VERBISTE, "verbiste"),
    (NCBI_DATA, "ncbi-data"), (TQSL_CONFIG, "trustedqsl"), (DRIRC, "libgl1-mesa-dri"),
    (KBD_MODEL_MAP, "systemd"),
]


def hwdb(path, keys):
    """The device database's records: the comment just before each record, its first match
    line and the named properties."""
    rows, comment, matches, values = [], "", [], {}

    def close():
        if matches:
            rows.append([comment, matches[0]] + [values.get(k, "") for k in keys])

    for line in read_text(path).splitlines():
        if not line.strip():
            close()
            matches, values = [], {}
        elif line.startswith("#"):
            if not matches:
                comment = line.lstrip("# ").strip() or comment
        elif line.startswith(" "):
            key, _, value = line.strip().partition("=")
            values.setdefault(key, value)
        else:
            if values:
                close()
                matches, values = [], {}
            matches.append(line.strip())
    close()
    return ["comment", "match"] + keys, rows


def sql_features(path):
    rows = [line.split("\t") for line in read_text(path).splitlines()
            if line.strip() and not line.startswith("#")]
    return ["feature", "name", "subfeature", "subname", "supported", "comment"], [
        (r + [""] * 6)[:6] for r in rows]


def error_codes(path):
    rows = []
    for line in read_text(path).splitlines():
        match = re.match(r"^(\w{5})\s+([EWS])\s+(\w+)(?:\s+(\w+))?\s*$", line)
        if match:
            rows.append([g or "" for g in match.groups()])
    return ["sqlstate", "severity", "macro", "condition"], rows


def kanjidic(path):
    """The kanji dictionary: the character, its JIS and Unicode codes, radical, grade, stroke
    count, frequency rank, first reading and first meaning."""
    with open(path, encoding="euc_jp", errors="replace") as stream:
        text = stream.read()
    rows = []
    for line in text.splitlines():
        if line.startswith("#"):
            continue
        fields = line.split(" ")
        if len(fields) < 3:
            continue
        tags = {}
        for field in fields[2:]:
            match = re.match(r"^([UBGSF])(\w+)$", field)
            if match:
                tags.setdefault(match.group(1), match.group(2))
        reading = next((f for f in fields[2:] if f and not re.match(r"^[A-Z{]", f)
                        and not f[0].isdigit()), "")
        meaning = re.search(r"\{([^}]*)\}", line)
        rows.append([fields[0], fields[1], "U+" + tags.get("U", "").upper(), tags.get("B", ""),
                     tags.get("G", ""), tags.get("S", ""), tags.get("F", ""), reading,
                     meaning.group(1) if meaning else ""])
    return ["kanji", "jis", "unicode", "radical", "grade", "strokes", "frequency", "reading",
            "meaning"], rows


def kvtml(folder, files, first="file"):
    """The vocabulary files' words and hints: the file (language folder and topic), the
    word and its comment."""
    rows = []
    for name in files:
        for path in sorted(glob.glob(os.path.join(folder, name))):
            for entry in ElementTree.parse(path).getroot().iter("entry"):
                rows.append([os.path.relpath(path, folder)[:-len(".kvtml")],
                             (entry.findtext("translation/text") or "").strip(),
                             (entry.findtext("translation/comment") or "").strip()])
    return [first, "word", "comment"], rows


def verbiste_verbs(folder, every=10):
    rows = []
    for language in ("fr", "it"):
        for verb in ElementTree.parse(os.path.join(folder, f"verbs-{language}.xml")).getroot():
            rows.append([language, verb.findtext("i", ""), verb.findtext("t", "")])
    return ["language", "verb", "template"], every_nth(rows, every)


def bibtex_classic(path):
    """The classic bibliography example: key, type and the fields of its entries."""
    fields = ["author", "editor", "title", "journal", "publisher", "address", "year", "month",
              "pages"]
    table = []
    for entry in re.finditer(r"^@(\w+)\{([^,]+),(.*?)^\}", read_text(path), re.M | re.S):
        if entry.group(1).lower() in ("string", "preamble", "comment"):
            continue
        values = {}
        for field in re.finditer(r'^\s*(\w+)\s*=\s*(\{(?:[^{}]|\{[^{}]*\})*\}|"[^"]*"|[^,\n]+)',
                                 entry.group(3), re.M):
            value = field.group(2).strip()
            if value[:1] in '{"':
                value = value[1:-1]
            values.setdefault(field.group(1).lower(), " ".join(value.split()))
        table.append([entry.group(2), entry.group(1)] + [values.get(k, "") for k in fields])
    return ["key", "type"] + fields, table


def tqsl(path, tag, text, attributes):
    """The log-book signer's configuration items of one tag: the item's text (named `text`)
    and the named attributes."""
    rows = []
    for item in ElementTree.parse(path).getroot().iter(tag):
        rows.append([(item.text or "").strip()] + [item.get(a, "") for a in attributes])
    return [text] + attributes, rows


def drirc(path):
    """The drivers' workarounds per application: its name, executable, and each option."""
    rows = []
    for application in ElementTree.parse(path).getroot().iter("application"):
        for option in application.iter("option"):
            rows.append([application.get("name", ""), application.get("executable", ""),
                         option.get("name", ""), option.get("value", "")])
    return ["application", "executable", "option", "value"], rows


CONVERTERS.update({
    "udev-acpi-vendors": ([UDEV_HWDB + "20-acpi-vendor.hwdb"], lambda p: hwdb(
        p, ["ID_VENDOR_FROM_DATABASE"])),
    "udev-bluetooth-vendors": ([UDEV_HWDB + "20-bluetooth-vendor-product.hwdb"], lambda p: hwdb(
        p, ["ID_VENDOR_FROM_DATABASE"])),
    "udev-mouse-dpi": ([UDEV_HWDB + "70-mouse.hwdb"], lambda p: hwdb(
        p, ["MOUSE_DPI", "MOUSE_WHEEL_CLICK_ANGLE"])),
    "postgresql-sql-features": ([PG_SHARE + "sql_features.txt"], sql_features),
    "postgresql-error-codes": ([PG_SHARE + "errcodes.txt"], error_codes),
    "bibtex-xampl": ([XAMPL_BIB], bibtex_classic),
    "kanjidic": ([KANJIDIC], kanjidic),
    "kvtml-capitals": ([KVTML], lambda p: kvtml(p, ["*/worldcapitals.kvtml",
                                                    "it/capitalidelmondo.kvtml"])),
    "kvtml-people": ([KVTML], lambda p: kvtml(p, ["*/people.kvtml", "es/gente.kvtml",
                                                  "it/persone.kvtml"])),
    "kvtml-english-topics": ([KVTML], lambda p: kvtml(p, [
        "en/animals.kvtml", "en/clothing.kvtml", "en/fruits.kvtml", "en/professions.kvtml",
        "en/sports.kvtml", "en/transportation.kvtml", "en/vegetables.kvtml",
        "en/objects.kvtml"])),
    "verbiste-verbs": ([VERBISTE], verbiste_verbs),
    "ncbi-country-boxes": ([NCBI_DATA + "country_lat_lon.txt"], lambda p: headerless(
        p, "\t", ["country", "code", "west", "south", "east", "north"])),
    "ncbi-institutions": ([NCBI_DATA + "institution_codes.txt"], lambda p: (
        ["code", "type", "name"],
        every_nth(headerless(p, "\t", ["code", "type", "name"])[1], 5))),
    "ncbi-taxa": ([NCBI_DATA + "taxlist.txt"], lambda p: (
        ["name", "common", "genetic_code", "mito_code", "division", "taxid"],
        [row for row in headerless(p, "\t", ["name", "common", "genetic_code", "mito_code",
                                             "division", "taxid"])[1] if len(row) > 1])),
    "tqsl-satellites": ([TQSL_CONFIG], lambda p: tqsl(
        p, "satellite", "description", ["name", "startDate", "endDate"])),
    "tqsl-bands": ([TQSL_CONFIG], lambda p: tqsl(p, "band", "band", ["low", "high", "spectrum"])),
    "tqsl-subdivisions": ([TQSL_CONFIG], lambda p: tqsl(p, "enum", "name", ["value", "zonemap"])),
    "tqsl-entities": ([TQSL_CONFIG], lambda p: tqsl(p, "entity", "entity", ["arrlId", "valid",
                                                                 "invalid", "zonemap"])),
    "mesa-application-options": ([DRIRC], drirc),
    "systemd-keyboard-models": ([KBD_MODEL_MAP], lambda p: whitespace_table(
        p, ["console", "layout", "model", "variant", "options"], "#")),
})


# The fourth round's third batch: a chemistry toolbox's atomization energies, a roguelike's
# descriptions, a transport game's town names, a chess program's openings and study lessons,
# a typing tutor's words and a satellite library's platforms.

OPENBABEL = "/usr/share/openbabel/3.1.1/"
CRAWL_DESCRIPT = "/usr/share/crawl/dat/descript/"
SIMUTRANS_TEXT = "/usr/share/games/simutrans/pak/text/"
PYCHESS = "/usr/share/pychess/"
TUXTYPE = "/usr/share/tuxtype/themes/"
PYORBITAL = "/usr/lib/python3/dist-packages/pyorbital/etc/platforms.txt"

PACKAGES[:0] = [
    (OPENBABEL, "libopenbabel7"), (CRAWL_DESCRIPT, "crawl-common"),
    (SIMUTRANS_TEXT, "simutrans-pak64"), (PYCHESS, "pychess"), (TUXTYPE, "tuxtype-data"),
    (PYORBITAL, "python3-pyorbital"),
]


def crawl_descriptions(folder):
    """The roguelike's English descriptions: the file, the thing described and the first
    line of its description."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.txt"))):
        for block in read_text(path).split("%%%%"):
            lines = [line for line in block.strip().splitlines() if not line.startswith("#")]
            if len(lines) >= 2 and lines[0].strip():
                text = next((line.strip() for line in lines[1:] if line.strip()), "")
                rows.append([os.path.basename(path)[:-len(".txt")], lines[0].strip(), text])
    return ["file", "name", "description"], rows


# The town lists that are not UTF-8 are in the code page of their language.
SIMUTRANS_CENTRAL_EUROPEAN = ("cz", "hu", "pl", "ro", "sk")


def simutrans_towns(folder, every=3):
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "citylist_*.txt"))):
        name = os.path.basename(path)[len("citylist_"):-len(".txt")]
        data = open(path, "rb").read()
        try:
            text = data.decode("utf-8")
        except UnicodeDecodeError:
            text = data.decode("iso8859_2" if name in SIMUTRANS_CENTRAL_EUROPEAN else "cp1252",
                               errors="replace")
        for line in text.splitlines():
            if line.strip() and not line.startswith("#"):
                rows.append([name, line.strip()])
    return ["list", "town"], every_nth(rows, every)


def pgn_headers(folder, keys):
    """The tag pairs of every game of the PGN files under a folder."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "**", "*.pgn"), recursive=True)):
        game = {}
        for line in read_text(path).splitlines() + [""]:
            tag = re.match(r'^\[(\w+) "(.*)"\]\s*$', line)
            if tag:
                game.setdefault(tag.group(1), tag.group(2))
            elif game:
                rows.append([game.get(k, "") for k in keys])
                game = {}
    return keys, rows


def tuxtype_words(folder, every=7):
    """Every `every`-th word of the typing tutor's word lists that are written in UTF-8 (a few
    are in older code pages and left out)."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*", "words", "*.txt"))):
        theme = path[len(folder):].split("/")[0]
        try:
            text = open(path, "rb").read().decode("utf-8")
        except UnicodeDecodeError:
            continue
        for line in text.splitlines():
            if line.strip() and not line.startswith("#"):
                rows.append([theme, line.strip()])
    return ["theme", "word"], every_nth(rows, every)


CONVERTERS.update({
    "openbabel-atomization-energies": ([OPENBABEL + "atomization-energies.txt"], lambda p: (
        ["atom", "charge", "method", "property", "temperature", "value", "multiplicity", "unit",
         "reference"], [row for row in headerless(p, "|", ["atom"] * 9)[1] if len(row) >= 9])),
    "crawl-descriptions": ([CRAWL_DESCRIPT], crawl_descriptions),
    "simutrans-towns": ([SIMUTRANS_TEXT], simutrans_towns),
    "pychess-openings": ([PYCHESS + "eco.db"], lambda p: (lambda table: (
        table[0], every_nth(table[1], 25)))(sqlite_table(
            p, "SELECT eco, lang, opening, variation, fen, hkey FROM openings"))),
    "pychess-lessons": ([PYCHESS + "learn/"], lambda p: pgn_headers(
        p, ["Event", "Site", "UTCDate", "UTCTime", "Variant", "Result", "Annotator", "FEN"])),
    "tuxtype-words": ([TUXTYPE], tuxtype_words),
    "pyorbital-platforms": ([PYORBITAL], lambda p: (["platform", "norad"], [
        line.rsplit(" ", 1) for line in lines_of(p)])),
})


# The fourth round's fourth batch: a strategy game's terrains and credits, a transport game's
# graphics and sound sets with their descriptions in many languages, a backgammon program's
# board designs, a Japanese-English dictionary and a contest call-sign list.

WESNOTH_CORE = "/usr/share/games/wesnoth/1.16/data/core/"
OPENTTD_BASESETS = "/usr/share/games/openttd/baseset/"
GNUBG_BOARDS = "/usr/share/gnubg/boards.xml"
EDICT = "/usr/share/edict/edict"

PACKAGES[:0] = [
    (WESNOTH_CORE, "wesnoth-1.16-data"), (OPENTTD_BASESETS, "openttd-data"),
    (GNUBG_BOARDS, "gnubg-data"), (EDICT, "edict"),
]


def wml_value(value):
    """A WML value: the translation marker (_ "text" or _"text") and quotes taken off."""
    value = value.strip()
    match = re.match(r'^_\s*"(.*)"$', value)
    return " ".join(match.group(1).split()) if match else ruleset_text(value)


def wml_blocks(path, tag, keys, section=None):
    """The [tag] blocks of a game's WML file: the first value of each key; with `section`,
    the last `section` key seen before the block."""
    rows, current = [], ""
    text = read_text(path)
    for match in re.finditer(r"^\s*(?:(\w+)\s*=\s*([^\n]*)|\[" + tag + r"\](.*?)^\s*\[/" +
                             tag + r"\])", text, re.M | re.S):
        if match.group(3) is None:
            if section and match.group(1) == section:
                current = wml_value(match.group(2))
            continue
        values = {}
        for key, value in re.findall(r"^\s*(\w+)\s*=\s*(.*)$", match.group(3), re.M):
            values.setdefault(key, wml_value(value))
        rows.append(([current] if section else []) + [values.get(k, "") for k in keys])
    return ([section] if section else []) + keys, rows


def basesets(folder, descriptions):
    """The graphics, sound and music sets: their metadata, or (with `descriptions`) each set's
    description in each language."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.ob?"))):
        values, translated = {}, []
        for line in read_text(path).splitlines():
            match = re.match(r"^([\w.]+)\s*=\s*(.*)$", line)
            if not match:
                continue
            key, value = match.group(1), match.group(2).strip()
            if key.startswith("description."):
                translated.append([os.path.basename(path), key.split(".", 1)[1], value])
            else:
                values.setdefault(key, value)
        if descriptions:
            rows.extend(translated)
        else:
            rows.append([os.path.basename(path)] + [values.get(k, "") for k in
                                                    ("name", "shortname", "version", "palette",
                                                     "description")])
    if descriptions:
        return ["file", "language", "description"], rows
    return ["file", "name", "shortname", "version", "palette", "description"], rows


def board_designs(path):
    keys = ["board", "border", "wood", "cube", "dot0", "chequers0"]
    rows = []
    for design in ElementTree.parse(path).getroot().iter("board-design"):
        values = dict(re.findall(r"^\s*(\w+)=(.*)$", design.findtext("design", ""), re.M))
        rows.append([design.findtext("about/title", "").strip(),
                     design.findtext("about/author", "").strip()] +
                    [values.get(k, "").strip() for k in keys])
    return ["title", "author"] + keys, rows


def edict(path, every=40):
    """Every `every`-th entry of the Japanese-English dictionary: the headword, its reading
    and its first gloss."""
    with open(path, encoding="euc_jp", errors="replace") as stream:
        lines = stream.read().splitlines()[1:]
    rows = []
    for line in lines[::every]:
        match = re.match(r"^(\S+)\s+(?:\[([^\]]*)\]\s+)?/(.*?)/", line)
        if match:
            rows.append([match.group(1), match.group(2) or "", match.group(3)])
    return ["headword", "reading", "gloss"], rows


CONVERTERS.update({
    "wesnoth-terrains": ([WESNOTH_CORE + "terrain.cfg"], lambda p: wml_blocks(
        p, "terrain_type", ["id", "name", "editor_name", "string", "aliasof", "submerge",
                            "editor_group"])),
    "wesnoth-credits": ([WESNOTH_CORE + "about.cfg"], lambda p: wml_blocks(
        p, "entry", ["name", "email", "wikiuser"], section="title")),
    "openttd-basesets": ([OPENTTD_BASESETS], lambda p: basesets(p, False)),
    "openttd-baseset-descriptions": ([OPENTTD_BASESETS], lambda p: basesets(p, True)),
    "gnubg-boards": ([GNUBG_BOARDS], board_designs),
    "edict": ([EDICT], edict),
    "hamradio-master-calls": ([HAMRADIO + "MASTER.SCP"], lambda p: headerless(p, ",", ["call"])),
})


# The fourth round's fifth batch: a calendar library's test calendars (their events and time
# zone rules), a chess program's annotated games, a database's stop words.

ICALENDAR_TESTS = "/usr/lib/python3/dist-packages/icalendar/tests/"
PG_TSEARCH = "/usr/share/postgresql/15/tsearch_data/"

PACKAGES[:0] = [(ICALENDAR_TESTS, "python3-icalendar"), (PG_TSEARCH, "postgresql-15")]


def calendar_components(folder, names, keys):
    """The components of the named kinds of every calendar file of a folder: the file, the
    component's name and the named properties as the file writes them, lines unfolded."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.ics"))):
        text = re.sub(r"\r?\n[ \t]", "", read_text(path))
        stack = []
        for line in text.splitlines():
            if line.startswith("BEGIN:"):
                stack.append((line[len("BEGIN:"):].strip(), {}))
            elif line.startswith("END:") and stack:
                name, values = stack.pop()
                if name in names:
                    rows.append([os.path.basename(path), name] + [values.get(k, "")
                                                                 for k in keys])
            elif stack and ":" in line:
                key, _, value = line.partition(":")
                stack[-1][1].setdefault(key.split(";")[0].strip(), value.strip())
    return ["file", "component"] + keys, rows


def stop_words(folder, every=5):
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.stop"))):
        for line in read_text(path).splitlines():
            if line.strip():
                rows.append([os.path.basename(path)[:-len(".stop")], line.strip()])
    return ["language", "word"], every_nth(rows, every)


CONVERTERS.update({
    "icalendar-time-zone-rules": ([ICALENDAR_TESTS], lambda p: calendar_components(
        p, ("STANDARD", "DAYLIGHT"),
        ["TZOFFSETFROM", "TZOFFSETTO", "TZNAME", "DTSTART", "RRULE"])),
    "icalendar-events": ([ICALENDAR_TESTS], lambda p: calendar_components(
        p, ("VEVENT",), ["UID", "SUMMARY", "DTSTART", "DTEND", "LOCATION"])),
    "pychess-games": ([PYCHESS + "learn/"], lambda p: pgn_headers(
        p, ["White", "Black", "Date", "Round", "Site", "PlyCount", "Termination"])),
    "postgresql-stop-words": ([PG_TSEARCH], stop_words),
})


# The fourth round's sixth batch: a debugger's system call tables, a typesetter's font
# metrics, a web search tool's engines, a highlighter's file extensions and a vocabulary
# file's currencies.

GDB_SYSCALLS = "/usr/share/gdb/syscalls/"
GROFF_DEVPS = "/usr/share/groff/1.22.4/font/devps/"
SURFRAW_ELVI = "/usr/lib/surfraw/"
SOURCE_HIGHLIGHT = "/usr/share/source-highlight/lang.map"

PACKAGES[:0] = [(GDB_SYSCALLS, "gdb"), (GROFF_DEVPS, "groff-base"), (SURFRAW_ELVI, "surfraw"),
                (SOURCE_HIGHLIGHT, "libsource-highlight-common")]


def syscalls(folder):
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.xml"))):
        for call in ElementTree.parse(path).getroot().iter("syscall"):
            rows.append([os.path.basename(path)[:-len(".xml")], call.get("name", ""),
                         call.get("number", ""), call.get("groups", "")])
    return ["system", "name", "number", "groups"], rows


def groff_fonts(folder, every=10):
    """Every `every`-th glyph of the PostScript fonts: font, glyph name, metrics, type, code
    and the PostScript name."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*"))):
        if not os.path.isfile(path):
            continue
        in_charset = False
        for line in read_text(path).splitlines():
            if line.strip() == "charset":
                in_charset = True
                continue
            fields = line.split("\t")
            if in_charset and len(fields) >= 5 and fields[1] != '"':
                rows.append([os.path.basename(path)] + fields[:5])
    return ["font", "glyph", "metrics", "type", "code", "postscript"], every_nth(rows, every)


def surfraw_elvi(folder):
    """The search engines' scripts: name, description and the site the description names."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*"))):
        if not os.path.isfile(path):
            continue
        match = re.search(r"^# elvis: (\S+)\s+-- (.*?)\s*(?:\(([^()\s]+)\))?\s*$", read_text(path),
                          re.M)
        if match:
            rows.append([match.group(1), match.group(2), match.group(3) or ""])
    return ["elvis", "description", "site"], rows


CONVERTERS.update({
    "gdb-syscalls": ([GDB_SYSCALLS], syscalls),
    "groff-ps-fonts": ([GROFF_DEVPS], groff_fonts),
    "surfraw-elvi": ([SURFRAW_ELVI], surfraw_elvi),
    "source-highlight-languages": ([SOURCE_HIGHLIGHT], lambda p: (
        ["extension", "definition"], [[f.strip() for f in line.split("=", 1)]
                                      for line in lines_of(p) if "=" in line])),
    "kvtml-currencies": ([KVTML], lambda p: kvtml(p, ["*/currencies.kvtml", "es/monedas.kvtml",
                                                      "it/valute.kvtml"])),
})


# The fifth round: feed lists, screen savers and their options, gaming mice, a language
# guesser's fingerprints, a password list, remote controls' key tables, emulators' software
# lists, the translations' headers of three programs, a data library's test documents,
# Bluetooth UUIDs and a media centre's add-ons.

LIFEREA_OPML = "/usr/share/liferea/opml/"
XSCREENSAVER_CONFIG = "/usr/share/xscreensaver/config/"
LIBRATBAG = "/usr/share/libratbag/"
TEXTCAT_FPDB = "/usr/share/libexttextcat/fpdb.conf"
JOHN_PASSWORDS = "/usr/share/john/password.lst"
RC_KEYMAPS = "/lib/udev/rc_keymaps/"
MAME_HASH = "/usr/share/games/mame/hash/"
PANDAS_XML = "/usr/lib/python3/dist-packages/pandas/tests/io/data/xml/"
BLEAK_UUIDS = "/usr/lib/python3/dist-packages/bleak/uuids.py"
KODI_ADDONS = "/usr/share/kodi/addons/"
# A translation catalogue of each program, standing for all of its languages' catalogues.
GNUPG_MO = "/usr/share/locale/de/LC_MESSAGES/gnupg2.mo"
COREUTILS_MO = "/usr/share/locale/de/LC_MESSAGES/coreutils.mo"
GIT_MO = "/usr/share/locale/de/LC_MESSAGES/git.mo"

PACKAGES[:0] = [(LIFEREA_OPML, "liferea-data"), (XSCREENSAVER_CONFIG, "xscreensaver-data"),
                (LIBRATBAG, "ratbagd"), (TEXTCAT_FPDB, "libexttextcat-data"),
                (JOHN_PASSWORDS, "john-data"), (RC_KEYMAPS, "ir-keytable"),
                (MAME_HASH, "mame-data"), (PANDAS_XML, "python3-pandas"),
                (BLEAK_UUIDS, "python3-bleak"), (KODI_ADDONS, "kodi-data"),
                (GNUPG_MO, "gnupg-l10n"), (COREUTILS_MO, "coreutils"), (GIT_MO, "git")]


def opml_feeds(folder):
    """The feed lists of every language: the list's language, the group a feed is filed under,
    its title, site and feed addresses."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "feedlist_*.opml"))):
        language = os.path.basename(path)[len("feedlist_"):-len(".opml")]

        def walk(node, group):
            for child in node.findall("outline"):
                if child.get("xmlUrl"):
                    rows.append([language, group, child.get("text", ""),
                                 child.get("htmlUrl", ""), child.get("xmlUrl", "")])
                walk(child, child.get("text", ""))
        walk(ElementTree.parse(path).getroot().find("body"), "")
    return ["language", "group", "title", "site", "feed"], rows


def screensavers(folder):
    """The screen savers: name, label, video, the description's first paragraph, and the
    authors and year of its closing `Written by` line."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.xml"))):
        root = ElementTree.parse(path).getroot()
        video = root.find("video")
        text = (root.findtext("_description") or "").strip()
        written = re.search(r"Written by (.*?);\s*(\d{4})", text, re.S)
        rows.append([root.get("name", ""), root.get("_label", ""),
                     video.get("href", "") if video is not None else "",
                     " ".join(text.split("\n\n")[0].split()),
                     " ".join(written.group(1).split()) if written else "",
                     written.group(2) if written else ""])
    return ["name", "label", "video", "description", "authors", "year"], rows


def screensaver_options(folder):
    """Every option of every screen saver: the saver, the widget, its id, label, argument,
    lowest, highest and default value."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.xml"))):
        root = ElementTree.parse(path).getroot()
        for item in root.iter():
            if item.get("id") and item.tag in ("number", "boolean", "select", "string", "file"):
                rows.append([root.get("name", ""), item.tag, item.get("id"),
                             item.get("_label", ""), item.get("arg", item.get("arg-set", "")),
                             item.get("low", ""), item.get("high", ""), item.get("default", "")])
    return ["saver", "widget", "id", "label", "arg", "low", "high", "default"], rows


def ratbag_devices(folder):
    """The gaming mice and keyboards: name, the bus and ids they match, the driver and the
    driver's profiles, buttons, LEDs and resolution range."""
    import configparser
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.device"))):
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read_string(read_text(path))
        device = parser["Device"]
        driver = parser[f"Driver/{device.get('Driver')}"] if parser.has_section(
            f"Driver/{device.get('Driver')}") else {}
        rows.append([device.get("Name", ""), device.get("DeviceMatch", ""),
                     device.get("Driver", ""), driver.get("Profiles", ""),
                     driver.get("Buttons", ""), driver.get("Leds", ""),
                     driver.get("DpiRange", ""), device.get("LedTypes", "")])
    return ["name", "match", "driver", "profiles", "buttons", "leds", "dpi_range",
            "led_types"], rows


def keymaps(folder, every=10):
    """Every `every`-th key of the remote controls' key tables: the table's file and name,
    protocol and variant, the scan code and the key it sends."""
    import tomllib
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.toml"))):
        with open(path, "rb") as stream:
            table = tomllib.load(stream)
        for protocol in table.get("protocols", []):
            for code, key in protocol.get("scancodes", {}).items():
                rows.append([os.path.basename(path), protocol.get("name", ""),
                             protocol.get("protocol", ""), protocol.get("variant", ""), code, key])
    return ["file", "name", "protocol", "variant", "scancode", "key"], every_nth(rows, every)


def software_list(path, every):
    """Every `every`-th title of an emulator's software list: its short name, the title it
    is a clone of, description, year, publisher, serial, release date, and the first ROM's
    CRC and SHA-1."""
    rows = []
    for item in ElementTree.parse(path).getroot().iter("software"):
        info = {i.get("name"): i.get("value", "") for i in item.findall("info")}
        rom = item.find(".//rom")
        rows.append([item.get("name", ""), item.get("cloneof", ""),
                     item.findtext("description", ""), item.findtext("year", ""),
                     item.findtext("publisher", ""), info.get("serial", ""),
                     info.get("release", ""),
                     rom.get("crc", "") if rom is not None else "",
                     rom.get("sha1", "") if rom is not None else ""])
    return ["name", "cloneof", "description", "year", "publisher", "serial", "release", "crc",
            "sha1"], every_nth(rows, every)


def catalogue_headers(path):
    """The headers of a program's translation catalogues, one row a language: its folder,
    the project's version, where bugs go, the revision date, the translator's name and
    address, the team and the plural forms."""
    import gettext
    rows = []
    name = os.path.basename(path)
    for catalogue in sorted(glob.glob(f"/usr/share/locale/*/LC_MESSAGES/{name}")):
        with open(catalogue, "rb") as stream:
            info = gettext.GNUTranslations(stream).info()
        translator = re.match(r"\s*(.*?)\s*<([^<>]*)>", info.get("last-translator", ""))
        rows.append([catalogue.split("/")[4], info.get("project-id-version", ""),
                     info.get("report-msgid-bugs-to", ""), info.get("po-revision-date", ""),
                     translator.group(1) if translator else info.get("last-translator", ""),
                     translator.group(2) if translator else "",
                     info.get("language-team", ""), info.get("plural-forms", "")])
    return ["language", "project", "bugs_to", "revised", "translator", "translator_email",
            "team", "plural_forms"], rows


def xml_rows(path, row, fields):
    """The rows of a small XML document: each `row` element's child texts and attributes
    (`@name` for an attribute of the row, `child@name` for one of a child)."""
    rows = []
    for item in ElementTree.parse(path).getroot().iter(row):
        values = []
        for field in fields:
            child, _, attribute = field.partition("@")
            node = item.find(child) if child else item
            if node is None:
                values.append("")
            else:
                values.append(node.get(attribute, "") if attribute else (node.text or "").strip())
        rows.append(values)
    return [f.strip("@").replace("@", "_") for f in fields], rows


def bleak_uuids(path, wide):
    """The Bluetooth assigned numbers of the BLE library: 16-bit ones (written 0x180D) or
    128-bit UUIDs, with their names, read from the module's own tables."""
    import ast
    tree = ast.parse(read_text(path))
    wanted = "uuid128_dict" if wide else "uuid16_dict"
    for node in tree.body:
        if isinstance(node, ast.Assign) and getattr(node.targets[0], "id", "") == wanted:
            table = ast.literal_eval(node.value)
            if wide:
                return ["uuid", "name"], [[k, v] for k, v in table.items()]
            return ["number", "name"], [[f"0x{k:04X}", v] for k, v in table.items()]
    raise SystemExit(f"evaluate: no {wanted} in {path}")


def kodi_addons(folder):
    """The media centre's add-ons: id, version, name, provider, the extension point, a
    language pack's locale, the English summary and the licence."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*", "addon.xml"))):
        root = ElementTree.parse(path).getroot()
        extensions = root.findall("extension")
        first = extensions[0] if extensions else None
        summary, licence = "", ""
        for extension in extensions:
            for item in extension.findall("summary"):
                if item.get("lang", "en_GB") in ("en_GB", "en", "en_US") and not summary:
                    summary = " ".join((item.text or "").split())
            licence = licence or extension.findtext("license", "")
        rows.append([root.get("id", ""), root.get("version", ""), root.get("name", ""),
                     root.get("provider-name", ""),
                     first.get("point", "") if first is not None else "",
                     first.get("locale", "") if first is not None else "", summary, licence])
    return ["id", "version", "name", "provider", "point", "locale", "summary", "license"], rows


CONVERTERS.update({
    "liferea-feeds": ([LIFEREA_OPML], opml_feeds),
    "xscreensaver-savers": ([XSCREENSAVER_CONFIG], screensavers),
    "xscreensaver-options": ([XSCREENSAVER_CONFIG], screensaver_options),
    "ratbag-devices": ([LIBRATBAG], ratbag_devices),
    "textcat-fingerprints": ([TEXTCAT_FPDB], lambda p: whitespace_table(
        p, ["fingerprint", "guess"], "#")),
    "john-passwords": ([JOHN_PASSWORDS], lambda p: (["password"], [
        [line] for line in every_nth(lines_of(p, "#!comment"), 10)])),
    "rc-keymaps": ([RC_KEYMAPS], keymaps),
    "mame-psx": ([MAME_HASH + "psx.xml"], lambda p: software_list(p, 5)),
    "mame-gameboy": ([MAME_HASH + "gameboy.xml"], lambda p: software_list(p, 3)),
    "gnupg-catalogues": ([GNUPG_MO], catalogue_headers),
    "coreutils-catalogues": ([COREUTILS_MO], catalogue_headers),
    "git-catalogues": ([GIT_MO], catalogue_headers),
    "pandas-books": ([PANDAS_XML + "books.xml"], lambda p: xml_rows(
        p, "book", ["@category", "title", "title@lang", "author", "year", "price"])),
    "pandas-baby-names": ([PANDAS_XML + "baby_names.xml"], lambda p: xml_rows(
        p, "row", ["rank", "malename", "femalename"])),
    "bleak-uuids16": ([BLEAK_UUIDS], lambda p: bleak_uuids(p, False)),
    "bleak-uuids128": ([BLEAK_UUIDS], lambda p: bleak_uuids(p, True)),
    "kodi-addons": ([KODI_ADDONS], kodi_addons),
})


# The fifth round's second batch: the CSS properties and selectors of a web documentation
# project, continuous integration services, a browser shell's versions beside its engine's, a
# polyfill library's first browser versions, the ISBN agencies, HTTP status messages, terminal
# spinners, JavaScript environments' globals and a DNS privacy resolver's upstream servers.

MDN_CSS = "/usr/share/nodejs/mdn-data/css/"
CI_VENDORS = "/usr/share/nodejs/ci-info/vendors.json"
ELECTRON_VERSIONS = "/usr/share/nodejs/electron-to-chromium/full-versions.json"
CORE_JS_COMPAT = "/usr/share/nodejs/core-js-compat/data.json"
ISBN_DATA = "/usr/share/perl5/Business/ISBN/Data.pm"
HTTP_STATUSES = "/usr/share/nodejs/statuses/codes.json"
SPINNERS = "/usr/share/nodejs/cli-spinners/spinners.json"
JS_GLOBALS = "/usr/share/nodejs/globals/globals.json"
STUBBY = "/etc/stubby/stubby.yml"

PACKAGES[:0] = [(MDN_CSS, "node-mdn-data"), (CI_VENDORS, "node-ci-info"), (ELECTRON_VERSIONS, "node-electron-to-chromium"),
                (CORE_JS_COMPAT, "node-core-js-compat"), (ISBN_DATA, "libbusiness-isbn-data-perl"),
                (HTTP_STATUSES, "node-statuses"), (SPINNERS, "node-cli-spinners"),
                (JS_GLOBALS, "node-globals"), (STUBBY, "stubby")]


def json_object_table(path, key, fields):
    """A JSON object of objects as a table: the key, then the named fields of each value
    (lists joined with commas, JSON's true and false written as they are)."""
    rows = []
    for name, value in json.loads(read_text(path)).items():
        row = [name]
        for field in fields:
            item = value.get(field, "") if isinstance(value, dict) else ""
            if isinstance(item, bool):
                item = "true" if item else "false"
            elif isinstance(item, list):
                item = ", ".join(str(i) for i in item)
            elif item is None:
                item = ""
            row.append(str(item))
        rows.append(row)
    return [key] + list(fields), rows


def ci_vendors(path):
    """The continuous integration services: name, constant, the variable that tells them
    apart and the one that tells a pull request."""
    rows = []
    for vendor in json.loads(read_text(path)):
        env, pr = vendor.get("env", ""), vendor.get("pr", "")
        rows.append([vendor.get("name", ""), vendor.get("constant", ""),
                     env if isinstance(env, str) else json.dumps(env),
                     pr if isinstance(pr, str) else json.dumps(pr)])
    return ["name", "constant", "env", "pr"], rows


def isbn_groups(path):
    """The ISBN registration groups: the prefix, the group's number, its agency and how many
    ranges of publisher numbers it holds."""
    rows, prefix = [], ""
    for line in read_text(path).splitlines():
        top = re.match(r"\s*(97[89]) => \{", line)
        if top:
            prefix = top.group(1)
        group = re.match(r"\s*(\d+)\s*=> \[ '((?:[^'\\]|\\.)*)'\s*=> \[ (.*) \] \],", line)
        if group and prefix:
            ranges = re.findall(r"'(\d+)'", group.group(3))
            rows.append([prefix, group.group(1), group.group(2).replace("\\'", "'"),
                         str(len(ranges) // 2)])
    return ["prefix", "group", "agency", "ranges"], rows


def js_globals(path):
    """The globals of every JavaScript environment: the environment, the name, and whether a
    program may assign it (true or false)."""
    rows = []
    for environment, names in json.loads(read_text(path)).items():
        for name, writable in names.items():
            rows.append([environment, name, "true" if writable else "false"])
    return ["environment", "name", "writable"], rows


def stubby_upstreams(path, family):
    """The resolver's upstream servers listed under the `family` heading (IPv4 or IPv6),
    commented-out ones too: the service the comment before them names, the address, the
    name its certificate is checked against, the port and the first key pin."""
    rows, section, service, server = [], "", "", None
    for line in read_text(path).splitlines():
        heading = re.match(r"#+ (IPv4|IPv6) addresses", line)
        if heading or line.startswith("####### Servers"):
            section = heading.group(1) if heading else ""
            continue
        text = line.lstrip("#").strip()
        if line.startswith("##") and not re.match(r"-|\w+:", text):
            service = text
        address = re.match(r"- address_data:\s*(\S+)", text)
        if address:
            server = [service, address.group(1), "", "", ""]
            if section == family:
                rows.append(server)
            continue
        if server is None:
            continue
        field = re.match(r"(tls_auth_name|tls_port|value):\s*\"?([^\"]*)\"?", text)
        if field:
            at = {"tls_auth_name": 2, "tls_port": 3, "value": 4}[field.group(1)]
            server[at] = server[at] or field.group(2).strip()
    return ["service", "address", "tls_auth_name", "tls_port", "pin"], rows


CONVERTERS.update({
    "mdn-css-properties": ([MDN_CSS + "properties.json"], lambda p: json_object_table(
        p, "property", ["syntax", "media", "inherited", "animationType", "initial", "status",
                        "mdn_url"])),
    "mdn-css-selectors": ([MDN_CSS + "selectors.json"], lambda p: json_object_table(
        p, "selector", ["syntax", "groups", "status", "mdn_url"])),
    "ci-vendors": ([CI_VENDORS], ci_vendors),
    "electron-chromium-versions": ([ELECTRON_VERSIONS], lambda p: (
        ["electron", "chromium"], [[k, v] for k, v in json.loads(read_text(p)).items()])),
    "core-js-compat": ([CORE_JS_COMPAT], lambda p: json_object_table(
        p, "module", ["node", "safari", "ios", "deno", "electron", "samsung"])),
    "isbn-groups": ([ISBN_DATA], isbn_groups),
    "http-statuses": ([HTTP_STATUSES], lambda p: (
        ["code", "message"], [[k, v] for k, v in json.loads(read_text(p)).items()])),
    "cli-spinners": ([SPINNERS], lambda p: (["name", "interval", "frames", "first"], [
        [k, str(v.get("interval", "")), str(len(v.get("frames", []))),
         (v.get("frames") or [""])[0]] for k, v in json.loads(read_text(p)).items()])),
    "js-globals": ([JS_GLOBALS], lambda p: (lambda table: (table[0], every_nth(table[1], 3)))(
        js_globals(p))),
    "stubby-ipv4-upstreams": ([STUBBY], lambda p: stubby_upstreams(p, "IPv4")),
    "stubby-ipv6-upstreams": ([STUBBY], lambda p: stubby_upstreams(p, "IPv6")),
})


# The fifth round's third batch: a media centre's regional formats, the countries and
# currencies of a desktop's old locale settings, a payments library's currencies, a radio
# log's entities and QSL managers, and a weather applet's countries.

KODI_LANGINFO = "/usr/share/kodi/addons/resource.language.en_gb/resources/langinfo.xml"
KDE_COUNTRIES = "/usr/share/kf5/locale/countries/"
KDE_CURRENCIES = "/usr/share/kf5/locale/currency/"
MONEY_CURRENCIES = "/usr/share/rubygems-integration/all/gems/money-6.16.0/config/currency_iso.json"
CQRLOG_CTY = "/usr/share/cqrlog/ctyfiles/"
MATEWEATHER = "/usr/share/libmateweather/Locations.xml.gz"

PACKAGES[:0] = [(KDE_COUNTRIES, "libkf5kdelibs4support-data"),
                (KDE_CURRENCIES, "libkf5kdelibs4support-data"),
                (MONEY_CURRENCIES, "ruby-money"), (CQRLOG_CTY, "cqrlog-data"),
                (MATEWEATHER, "libmateweather-common")]


def kodi_regions(path):
    """The regional formats of every language pack: the pack, the region's name and country,
    the short and long date formats, the time format, the temperature and speed units and
    the time zone."""
    rows = []
    for info in sorted(glob.glob(path.replace("en_gb", "*"))):
        pack = info.split("/")[-3][len("resource.language."):]
        for region in ElementTree.parse(info).getroot().iter("region"):
            rows.append([pack, region.get("name", ""), region.get("locale", ""),
                         region.findtext("dateshort", ""), region.findtext("datelong", ""),
                         region.findtext("time", ""), region.findtext("tempunit", ""),
                         region.findtext("speedunit", ""), region.findtext("timezone", "")])
    return ["pack", "region", "locale", "dateshort", "datelong", "time", "tempunit", "speedunit",
            "timezone"], rows


def desktop_entries(folder, pattern, keys, first="folder"):
    """Desktop-entry files, one a row: the folder (or file) they stand for, then the named
    keys of their first group (untranslated)."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, pattern))):
        values = {}
        for line in read_text(path).splitlines():
            key, equals, value = line.partition("=")
            if equals and "[" not in key and not key.startswith("#"):
                values.setdefault(key.strip(), value.strip())
        name = os.path.basename(os.path.dirname(path)) if first == "folder" else \
            os.path.basename(path).rsplit(".", 1)[0]
        rows.append([name] + [values.get(k, "") for k in keys])
    return [first] + list(keys), rows


def money_currencies(path):
    rows = []
    for value in json.loads(read_text(path)).values():
        rows.append([str(value.get(k, "")) if not isinstance(value.get(k), bool)
                     else ("true" if value[k] else "false")
                     for k in ("iso_code", "name", "symbol", "subunit", "subunit_to_unit",
                               "symbol_first", "iso_numeric", "smallest_denomination")])
    return ["iso_code", "name", "symbol", "subunit", "subunit_to_unit", "symbol_first",
            "iso_numeric", "smallest_denomination"], rows


def weather_countries(path):
    """The weather applet's countries: English name, ISO and FIPS codes, the time zone hint."""
    rows = []
    for country in ElementTree.parse(gzip.open(path)).getroot().iter("country"):
        name = next((n.text for n in country.findall("name") if not n.attrib), "")
        rows.append([name, country.findtext("iso-code", ""), country.findtext("fips-code", ""),
                     country.findtext("tz-hint", "")])
    return ["name", "iso_code", "fips_code", "tz_hint"], rows


CONVERTERS.update({
    "kodi-regions": ([KODI_LANGINFO], kodi_regions),
    "kde-countries": ([KDE_COUNTRIES], lambda p: desktop_entries(
        p, "*/country.desktop", ["Name", "Region", "Languages", "CurrencyCode", "DateFormatShort",
                                 "PositivePrefixCurrencySymbol", "AddressCountryPosition"])),
    "kde-currencies": ([KDE_CURRENCIES], lambda p: desktop_entries(
        p, "*.desktop", ["CurrencyCodeIsoAlpha3", "CurrencyCodeIsoNumeric3", "Name",
                         "CurrencyUnitSymbolDefault", "CurrencyIntroducedDate",
                         "CurrencySubunitsPerUnit", "CurrencyCountriesInUse"], first="file")),
    "money-currencies": ([MONEY_CURRENCIES], money_currencies),
    "cqrlog-countries": ([CQRLOG_CTY + "Country.tab"], lambda p: headerless(
        p, "|", ["prefix", "entity", "continent", "utc_offset", "latitude", "longitude", "itu",
                 "cq", "dxcc"])),
    "cqrlog-qsl-managers": ([CQRLOG_CTY + "qslmgr.csv"], lambda p: (lambda t: (
        t[0], every_nth(t[1], 10)))(headerless(p, ";", ["call", "manager", "month"]))),
    "mateweather-countries": ([MATEWEATHER], weather_countries),
})


# The fifth round's fourth batch: a journal style's example bibliography, a solar physics
# library's instruments and data sets, and a typing tutor's lessons.

IEEE_BIB = "/usr/share/texlive/texmf-dist/bibtex/bib/ieeetran/IEEEexample.bib"
SUNPY_NET = "/usr/lib/python3/dist-packages/sunpy/net/"
GTYPIST = "/usr/share/gtypist/"

PACKAGES[:0] = [(IEEE_BIB, "texlive-publishers"), (SUNPY_NET, "python3-sunpy"),
                (GTYPIST, "gtypist")]


def quoted_bibtex(path, fields):
    """The entries of a bibliography whose values are quoted or bare macros: key, entry type
    and the named fields, TeX markup left as it is."""
    rows = []
    for entry in re.finditer(r"^@(\w+)\{([^,]+),(.*?)^\}", read_text(path), re.M | re.S):
        if entry.group(1).lower() in ("string", "preamble", "comment"):
            continue
        values = {}
        for field in re.finditer(r'^\s*(\w+)\s*=\s*("(?:[^"\\]|\\.)*"|\{(?:[^{}]|\{[^{}]*\})*\}'
                                 r'|[^,\n]+)', entry.group(3), re.M):
            value = field.group(2).strip()
            if value[:1] in '{"':
                value = value[1:-1]
            values.setdefault(field.group(1).lower(), " ".join(value.split()))
        rows.append([entry.group(2), entry.group(1)] + [values.get(k, "") for k in fields])
    return ["key", "type"] + list(fields), rows


def sunpy_attributes(path):
    """The virtual solar observatory's search values: the attribute, the value and its
    description."""
    rows = []
    for attribute, pairs in json.loads(read_text(path)).items():
        rows.extend([attribute, name, description] for name, description in pairs)
    return ["attribute", "name", "description"], rows


def typist_lessons(folder):
    """The typing tutor's banners, tutorial and instruction lines: the lesson file, the
    command letter, the label the line comes under and its text."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.typ"))):
        label = ""
        for line in read_text(path).splitlines():
            if line.startswith("*:"):
                label = line[2:].strip()
            elif line[:2] in ("B:", "T:", "I:") and not re.fullmatch(r"\(?\d*\)?",
                                                                       line[2:].strip()):
                rows.append([os.path.basename(path), line[0], label, line[2:].strip()])
    return ["file", "command", "label", "text"], rows


CONVERTERS.update({
    "ieee-example-bib": ([IEEE_BIB], lambda p: quoted_bibtex(
        p, ["author", "year", "month", "url", "address", "howpublished", "organization"])),
    "sunpy-vso-attributes": ([SUNPY_NET + "vso/data/attrs.json"], sunpy_attributes),
    "sunpy-cdaweb-datasets": ([SUNPY_NET + "cdaweb/data/attrs.json"], lambda p: (
        ["dataset", "description"], every_nth([[k, v] for k, v in json.loads(
            read_text(p)).items()], 5))),
    "gtypist-lessons": ([GTYPIST], lambda p: (lambda t: (t[0], every_nth(t[1], 5)))(
        typist_lessons(p))),
})


# The fifth round's fifth batch: the browsers and their releases of a web compatibility
# table, a whois client's servers and code pages, and a radio log's US states.

MDN_BROWSERS = "/usr/share/nodejs/@mdn/browser-compat-data/browsers/"
WHOIS_DATA = "/usr/share/perl5/Net/Whois/Raw/Data.pm"

PACKAGES[:0] = [(MDN_BROWSERS, "node-mdn-browser-compat-data"),
                (WHOIS_DATA, "libnet-whois-raw-perl")]


def browsers(folder, releases):
    """The browsers (name, type, whether they take flags and extensions, the preview's name)
    or, with `releases`, every release: browser, version, date, notes, status, engine and the
    engine's version."""
    rows = []
    for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
        for key, browser in json.loads(read_text(path))["browsers"].items():
            if not releases:
                rows.append([key, browser.get("name", ""), browser.get("type", ""),
                             str(browser.get("accepts_flags", "")).lower(),
                             str(browser.get("accepts_webextensions", "")).lower(),
                             browser.get("preview_name", "")])
                continue
            for version, release in browser.get("releases", {}).items():
                rows.append([key, version] + [release.get(k, "") for k in (
                    "release_date", "release_notes", "status", "engine", "engine_version")])
    if not releases:
        return ["browser", "name", "type", "accepts_flags", "accepts_webextensions",
                "preview_name"], rows
    return ["browser", "version", "release_date", "release_notes", "status", "engine",
            "engine_version"], rows


def perl_word_table(path, name, header):
    """A Perl hash written as a qw() word list (`our %name = qw( key value ... );`)."""
    block = re.search(r"our %" + name + r" = qw\((.*?)\);", read_text(path), re.S)
    words = block.group(1).split()
    return header, [[words[i], words[i + 1]] for i in range(0, len(words) - 1, 2)]


def perl_pairs(path, name, header):
    """A Perl hash written as quoted pairs (`our %name = ( 'key' => 'value', ... );`)."""
    block = re.search(r"our %" + name + r" = \((.*?)\n\);", read_text(path), re.S)
    return header, [[k, v] for k, v in re.findall(r"'([^']*)'\s*=>\s*'([^']*)'", block.group(1))]


CONVERTERS.update({
    "mdn-browsers": ([MDN_BROWSERS], lambda p: browsers(p, False)),
    "mdn-browser-releases": ([MDN_BROWSERS], lambda p: browsers(p, True)),
    "whois-servers": ([WHOIS_DATA], lambda p: perl_word_table(p, "servers", ["zone", "server"])),
    "whois-codepages": ([WHOIS_DATA], lambda p: perl_pairs(p, "codepages", ["server",
                                                                             "codepage"])),
    "cqrlog-us-states": ([CQRLOG_CTY + "us_states.tab"], lambda p: headerless(
        p, "|", ["prefix", "state", "abbreviation", "continent", "utc_offset", "itu", "cq",
                 "latitude", "longitude", "dxcc"])),
})


# The fifth round's sixth batch: a console emulator's cartridge database and a spatial
# statistics library's example tables (read as they are, from their CSV files).

NESTOPIA_DB = "/usr/share/nestopia/NstDatabase.xml"
PYSAL_EXAMPLES = "/usr/lib/python3/dist-packages/libpysal/examples/"

PACKAGES[:0] = [(NESTOPIA_DB, "nestopia"), (PYSAL_EXAMPLES, "python3-libpysal")]


def cartridges(path, every=5):
    """Every `every`-th cartridge of the emulator's database: system, dump state, CRC and
    SHA-1, the board's type and mapper, and the sizes of its program and character ROMs."""
    rows = []
    for cartridge in ElementTree.parse(path).getroot().iter("cartridge"):
        board = cartridge.find("board")
        board = board if board is not None else ElementTree.Element("board")
        prg, chr_ = board.find("prg"), board.find("chr")
        rows.append([cartridge.get("system", ""), cartridge.get("dump", ""),
                     cartridge.get("crc", ""), cartridge.get("sha1", ""), board.get("type", ""),
                     board.get("mapper", ""), prg.get("size", "") if prg is not None else "",
                     chr_.get("size", "") if chr_ is not None else ""])
    return ["system", "dump", "crc", "sha1", "board", "mapper", "prg", "chr"], \
        every_nth(rows, every)


CONVERTERS.update({
    "nestopia-cartridges": ([NESTOPIA_DB], cartridges),
})


# The fifth round's seventh batch: a plotting program's catalogues of teaching data sets and a
# browser list's Node.js releases and release schedule.

LABPLOT_DATASETS = "/usr/share/labplot2/datasets/"
NODE_RELEASES = "/usr/share/nodejs/node-releases/data/"

PACKAGES[:0] = [(LABPLOT_DATASETS, "labplot-data"), (NODE_RELEASES, "node-browserslist")]


def dataset_catalogue(path):
    """A data set collection's catalogue: category, subcategory, the data set's name, file,
    description and address, and whether its first row names the columns."""
    rows = []
    root = json.loads(read_text(path))
    for category in root.get("categories", []):
        for subcategory in category.get("subcategories", []):
            for item in subcategory.get("datasets", []):
                rows.append([category.get("name", ""), subcategory.get("name", ""),
                             item.get("name", ""), item.get("filename", ""),
                             " ".join(item.get("description", "").split()), item.get("url", ""),
                             "true" if item.get("use_first_row_for_vectorname") else "false"])
    return ["category", "subcategory", "name", "filename", "description", "url",
            "first_row_names"], rows


def node_schedule(path):
    """The release lines of Node.js: the line, its start, long-term support, maintenance and
    end dates and its code name."""
    rows = [[line] + [value.get(k, "") for k in ("start", "lts", "maintenance", "end", "codename")]
            for line, value in json.loads(read_text(path)).items()]
    return ["line", "start", "lts", "maintenance", "end", "codename"], rows


CONVERTERS.update({
    "labplot-dasl": ([LABPLOT_DATASETS + "DASL.json"], dataset_catalogue),
    "labplot-ozdasl": ([LABPLOT_DATASETS + "OzDASL.json"], dataset_catalogue),
    "node-releases": ([NODE_RELEASES + "processed/envs.json"], lambda p: (
        ["version", "date", "lts", "security"], [
            [r.get("version", ""), r.get("date", ""),
             "false" if r.get("lts") is False else str(r.get("lts", "")),
             "true" if r.get("security") else "false"] for r in json.loads(read_text(p))])),
    "node-release-schedule": ([NODE_RELEASES + "release-schedule/release-schedule.json"],
                              node_schedule),
})
