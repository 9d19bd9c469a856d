"""tarnwick columns --format html, looked at as a person would: one self-contained page that a
real browser (headless Chromium) renders without a console error, its screenshot showing the
cards, for 1, 100 and 1,000 columns."""

import html.parser
import os
import shutil
import subprocess
import unittest

from toolrun import WorkFolder, run

CHROMIUM = shutil.which("chromium")
# The top border of a card, of a column with a kind and without one.
CARD_BORDERS = {(0x1F, 0x5F, 0xBF), (0x8A, 0x4B, 0x08)}


def table(columns, rows=30):
    """A CSV file's text whose columns cycle through numbers, dates, codes, e-mail addresses and
    free text with empty values."""
    spell = [
        lambda r: str(r * 7 % 101),
        lambda r: f"2024-{r % 12 + 1:02d}-{r % 28 + 1:02d}",
        lambda r: ["SE", "DK", "FI", "NO"][r % 4],
        lambda r: f"user{r}@example.org",
        lambda r: ["", "a <b>", "c & d", "\"q\""][r % 4],
    ]
    lines = [",".join(f"col {c}" for c in range(columns))]
    for r in range(rows):
        lines.append(",".join(
            '"' + spell[c % 5](r).replace('"', '""') + '"' for c in range(columns)))
    return "\n".join(lines) + "\n"


class Cards(html.parser.HTMLParser):
    """Counts the cards of a page and notes anything that would load from elsewhere."""

    def __init__(self):
        super().__init__()
        self.cards = 0
        self.external = []

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if tag == "section" and "card" in attributes.get("class", "").split():
            self.cards += 1
        for name in ("src", "href"):
            if name in attributes:
                self.external.append((tag, name, attributes[name]))
        if tag == "link":
            self.external.append((tag, "link", attributes))


def chromium(page, *args):
    """Chromium run headless on a page file: (standard output, its console messages)."""
    profile = page.parent / f"profile-{len(args)}"
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             f"--user-data-dir={profile}", "--enable-logging=stderr"]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        flags.append("--no-sandbox")
    done = subprocess.run([CHROMIUM, *flags, *args, page.as_uri()], capture_output=True,
                          text=True, timeout=120, check=False)
    if done.returncode != 0:
        raise AssertionError(f"chromium failed ({done.returncode}): {done.stderr[-2000:]}")
    console = [line for line in done.stderr.splitlines() if ":CONSOLE" in line]
    return done.stdout, console


def border_runs(png):
    """The cards side by side in a screenshot: runs of card border colour along the first row of
    pixels that has any."""
    from PIL import Image

    image = Image.open(png).convert("RGB")
    width, height = image.size
    pixels = image.load()
    for y in range(height):
        row = [pixels[x, y] in CARD_BORDERS for x in range(width)]
        if sum(row) > 100:
            return sum(1 for x in range(width) if row[x] and (x == 0 or not row[x - 1]))
    return 0


class ReportTest(WorkFolder):
    def test_the_page_is_self_contained_with_one_card_per_column_and_escaped_text(self):
        path = self.folder / "small.csv"
        path.write_text(table(5))
        status, out, err = run("columns", "--format", "html", str(path))
        self.assertEqual((0, ""), (status, err))
        cards = Cards()
        cards.feed(out)
        self.assertEqual((5, []), (cards.cards, cards.external))
        self.assertNotIn("http", out.replace("http-equiv", ""))
        self.assertIn("a &lt;b&gt;", out)
        self.assertNotIn("<b>", out)

    @unittest.skipIf(CHROMIUM is None, "no chromium: scripts/install-deps installs Debian's")
    def test_chromium_renders_the_cards_without_console_errors(self):
        for columns, side_by_side in ((1, 1), (100, 3), (1000, 3)):
            with self.subTest(columns=columns):
                path = self.folder / f"wide-{columns}.csv"
                path.write_text(table(columns))
                page = self.folder / f"wide-{columns}.html"
                status, out, err = run("columns", "--format", "html", str(path))
                self.assertEqual((0, ""), (status, err))
                page.write_text(out)
                dom, console = chromium(page, "--dump-dom")
                self.assertEqual([], console)
                # The page's script ran to its end and counted every card.
                self.assertIn(f'data-cards="{columns}"', dom)
                png = self.folder / f"wide-{columns}.png"
                _, console = chromium(page, "--window-size=1280,900", f"--screenshot={png}")
                self.assertEqual([], console)
                self.assertEqual(side_by_side, border_runs(png))


if __name__ == "__main__":
    unittest.main()
