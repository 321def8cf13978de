#!/usr/bin/python3
"""The real program printing through a real print spooler.

    spooler_test.py PROGRAM SOURCE_DIR

Starts a private CUPS scheduler whose configuration, spool, logs and socket
all live in one scratch folder, adds two queues to it:

  holelayout-file     the Generic PDF Printer driver writing to a file: URI
                      in the scratch folder (real unprintable margins, read
                      from its PPD), the system default of this scheduler;
  holelayout-cupspdf  the cups-pdf backend, which writes to ~/PDF of the job
                      owner (only when run as root: the backend is mode 0700
                      and a scheduler started by a normal user cannot run it,
                      so a normal user's run skips that part and says so);

then starts PROGRAM under a virtual X display with a session D-Bus and drives
its menu bar and dialogs through the accessibility bus (pyatspi), with a few
keys typed by xdotool. Every printed page is read back with pdftocairo and
each disc is measured against the hole table of the golden NC programs in
SOURCE_DIR/tests/golden: the NC file holds the three-decimal inch values the
template is drawn from, so disc i of Run1 lies at the printable corner plus
(4 + X, 5.5 + Y) inches of drilling line i. A template larger than the paper
is checked against the NC program the program itself writes for it: its
pages, read with pdftotext too, are laid where each says it goes, and the
sheets put together must be that template.

Exit code 0: passed; 77: skipped because cupsd is not installed; else failed.
The scheduler is stopped by its process id on every way out; the bus and the
program run in a process group of their own that is ended with it, and then
the virtual display (tests/support/virtual_display.py) is stopped. A failed
run keeps its scratch folder and says where it is.
"""

import math
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree
from pathlib import Path

# The accessibility helpers live in tests/support; the source tree gets no
# byte-code folder from them.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "support"))

SKIP = 77
FILE_QUEUE = "holelayout-file"
CUPS_PDF_QUEUE = "holelayout-cupspdf"
CUPS_PDF_BACKEND = "/usr/lib/cups/backend/cups-pdf"
WINDOW_TITLE = "Collander and Sprinkler Head Designs"
APP_NAME = "holelayout"
PRINTER_ERROR = "Printer Error, Check Printer"
SETUP_TITLE = "Printer Setup"
PDF_ENTRY = "PDF file"

# A thousandth of an inch, in points.
TOLERANCE_PT = 0.001 * 72
OUTER_LIMIT_S = 240
WAIT_S = 30
POLL_S = 0.05

SBIN = ("/usr/sbin", "/sbin")


def log(text):
    # A reader that went away must not stop the clean-up.
    try:
        print(text, flush=True)
    except OSError:
        pass


def find_tool(name):
    return shutil.which(name) or shutil.which(name, path=os.pathsep.join(SBIN))


class Failure(AssertionError):
    pass


def wait_until(what, probe, timeout=WAIT_S):
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise Failure("gave up after %.0f s waiting for %s" % (timeout, what))
        time.sleep(POLL_S)


def run(command, check=True, env=None):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            env=env, timeout=60)
    output = result.stdout.decode("utf-8", "replace")
    if check and result.returncode != 0:
        raise Failure("%s failed with %d: %s" % (" ".join(command), result.returncode, output))
    return output


# ---------------------------------------------------------------------------
# Reading a printed page back.
# ---------------------------------------------------------------------------

NUMBER = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")


def multiply(a, b):
    """The affine map that applies b first, then a; both (a, b, c, d, e, f)."""
    a0, a1, a2, a3, a4, a5 = a
    b0, b1, b2, b3, b4, b5 = b
    return (a0 * b0 + a2 * b1, a1 * b0 + a3 * b1,
            a0 * b2 + a2 * b3, a1 * b2 + a3 * b3,
            a0 * b4 + a2 * b5 + a4, a1 * b4 + a3 * b5 + a5)


IDENTITY = (1.0, 0.0, 0.0, 1.0, 0.0, 0.0)


def parse_transform(text):
    result = IDENTITY
    for kind, values in re.findall(r"(\w+)\s*\(([^)]*)\)", text or ""):
        v = [float(n) for n in NUMBER.findall(values)]
        if kind == "matrix" and len(v) == 6:
            step = tuple(v)
        elif kind == "translate" and v:
            step = (1.0, 0.0, 0.0, 1.0, v[0], v[1] if len(v) > 1 else 0.0)
        elif kind == "scale" and v:
            step = (v[0], 0.0, 0.0, v[1] if len(v) > 1 else v[0], 0.0, 0.0)
        else:
            raise Failure("unexpected SVG transform %r" % text)
        result = multiply(result, step)
    return result


def on_curve_points(d):
    """The points on the outline of an absolute M/L/C/Z path."""
    points = []
    for command, values in re.findall(r"([MLCZmlcz])([^MLCZmlcz]*)", d):
        if command in "Zz":
            continue
        if command.islower():
            raise Failure("unexpected relative SVG path command in %r" % d[:80])
        v = [float(n) for n in NUMBER.findall(values)]
        group = 6 if command == "C" else 2
        for i in range(0, len(v) - group + 1, group):
            points.append((v[i + group - 2], v[i + group - 1]))
    return points


def page_shapes(svg_text):
    """What a page of pdftocairo's SVG draws, in points from the top-left
    corner of the page: (centre x, centre y, half width, half height, fill)
    of every filled path in drawing order, and (left, top, right, bottom) of
    every outline drawn without a fill (lines, crosses, squares)."""
    root = ElementTree.fromstring(svg_text)
    shapes, outlines = [], []
    hidden_tags = {"defs", "clipPath", "mask", "pattern", "symbol"}

    def walk(element, matrix, inherited_fill, inherited_stroke):
        tag = element.tag.split("}")[-1]
        if tag in hidden_tags:
            return
        matrix = multiply(matrix, parse_transform(element.get("transform")))
        # Older cairo writes style="fill:...", cairo 1.18 a fill attribute;
        # without either the element has its parent's fill. Strokes alike.
        style = dict((key.strip(), value) for key, value in
                     (part.split(":", 1) for part in (element.get("style") or "").split(";")
                      if ":" in part))

        def paint(name, inherited):
            return (style.get(name) or element.get(name) or "").replace(" ", "") or inherited

        fill = paint("fill", inherited_fill)
        stroke = paint("stroke", inherited_stroke)
        filled = fill and fill != "none"
        stroked = stroke and stroke != "none"
        if tag == "path" and (filled or stroked):
            a, b, c, d, e, f = matrix
            xs, ys = [], []
            for x, y in on_curve_points(element.get("d", "")):
                xs.append(a * x + c * y + e)
                ys.append(b * x + d * y + f)
            if xs and filled:
                shapes.append(((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2,
                               (max(xs) - min(xs)) / 2, (max(ys) - min(ys)) / 2, fill))
            elif xs:
                outlines.append((min(xs), min(ys), max(xs), max(ys)))
        for child in element:
            walk(child, matrix, fill, stroke)

    walk(root, IDENTITY, "", "")
    return shapes, outlines


def filled_shapes(svg_text):
    return page_shapes(svg_text)[0]


def read_pdf(path):
    info = run(["pdfinfo", path])
    pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    size = re.search(r"^Page size:\s+([\d.]+) x ([\d.]+)", info, re.M)
    width, height = float(size.group(1)), float(size.group(2))
    # The sheet as it comes out: a page turned a quarter (a landscape job
    # that pdftopdf gives a sideways media box and /Rotate 270) swaps the
    # sides of its media box, as pdftocairo's drawing of it does.
    rotation = re.search(r"^Page rot:\s+(\d+)", info, re.M)
    if rotation and int(rotation.group(1)) % 180 == 90:
        width, height = height, width
    svg = run(["pdftocairo", "-svg", "-f", "1", "-l", "1", path, "-"])
    return pages, (width, height), filled_shapes(svg)


def read_pdf_page(path, page):
    """Page `page` (1 first): its filled shapes, its outlines, the boxes of
    its words (left, top, right, bottom in points) and its words, one blank
    between each."""
    number = str(page)
    svg = run(["pdftocairo", "-svg", "-f", number, "-l", number, path, "-"])
    xhtml = run(["pdftotext", "-bbox", "-f", number, "-l", number, path, "-"])
    boxes, words = [], []
    for element in ElementTree.fromstring(xhtml).iter():
        if element.tag.split("}")[-1] == "word":
            boxes.append(tuple(float(element.get(k)) for k in ("xMin", "yMin", "xMax", "yMax")))
            words.append(element.text or "")
    shapes, outlines = page_shapes(svg)
    return shapes, outlines, boxes, " ".join(words)


def nc_holes(path):
    """The (X, Y) inch values of the drilling lines of an NC program."""
    holes = []
    with open(path, "rb") as nc:
        for line in nc.read().decode("ascii").split("\r\n"):
            match = re.match(r"G81 X(\S+) Y(\S+) ", line)
            if match:
                holes.append((float(match.group(1)), float(match.group(2))))
    if not holes:
        raise Failure("no drilling lines in the NC program " + path)
    return holes


def golden_holes(source_dir, name):
    """The (X, Y) inch values of the drilling lines of a golden NC program."""
    return nc_holes(os.path.join(source_dir, "tests", "golden", name))


class Ppd:
    """The page sizes and printable areas of a queue's PPD, in points."""

    def __init__(self, path):
        with open(path, encoding="latin-1") as ppd:
            text = ppd.read()
        self.paper = {m.group(1): (float(m.group(2)), float(m.group(3))) for m in re.finditer(
            r'^\*PaperDimension ([^/:]+)[^:]*:\s*"([\d.]+) ([\d.]+)"', text, re.M)}
        self.area = {m.group(1): tuple(float(m.group(i)) for i in range(2, 6)) for m in re.finditer(
            r'^\*ImageableArea ([^/:]+)[^:]*:\s*"([\d.]+) ([\d.]+) ([\d.]+) ([\d.]+)"', text, re.M)}
        self.default = re.search(r"^\*DefaultPageSize:\s*(\S+)", text, re.M).group(1)
        landscape = re.search(r"^\*LandscapeOrientation:\s*(\S+)", text, re.M)
        self.landscape = landscape.group(1) if landscape else "Plus90"

    def margins(self, paper):
        """left, top, right, bottom of the upright sheet."""
        width, height = self.paper[paper]
        llx, lly, urx, ury = self.area[paper]
        return llx, height - ury, width - urx, lly


def expected_discs(holes, radius_in, to_page):
    """Where each disc must lie on the page, given the map from inches from
    the printable corner to points on the page."""
    return [to_page(4 + x, 5.5 + y) + (radius_in * 72,) for x, y in holes]


def compare_discs(shapes, expected, what):
    problems = []
    if len(shapes) != len(expected):
        problems.append("%s: %d filled shapes on the page, %d discs expected"
                        % (what, len(shapes), len(expected)))
    for i, (shape, want) in enumerate(zip(shapes, expected)):
        x, y, half_w, half_h, fill = shape
        wx, wy, wr = want
        if (abs(x - wx) > TOLERANCE_PT or abs(y - wy) > TOLERANCE_PT
                or abs(half_w - wr) > TOLERANCE_PT or abs(half_h - wr) > TOLERANCE_PT):
            problems.append("%s: disc %d at (%.3f, %.3f) pt, radius %.3f x %.3f; expected "
                            "(%.3f, %.3f), radius %.3f" % (what, i, x, y, half_w, half_h,
                                                          wx, wy, wr))
        if fill != "rgb(0%,0%,0%)":
            problems.append("%s: disc %d is filled with %s, not black" % (what, i, fill))
        if len(problems) > 12:
            break
    if problems:
        raise Failure("\n".join(problems))


# ---------------------------------------------------------------------------
# Templates larger than the paper: their sheets put back together.
# ---------------------------------------------------------------------------

# Disc positions, sizes and the test square, in inches.
SHEET_TOLERANCE = 0.002
# What the sheets keep free around their marks, in inches.
MARK_CLEARANCE = 0.1
SHEET_TEXT = re.compile(r"Page (\d+) of (\d+): row (\d+), column (\d+)\. Sheets step ([\d.]+) in "
                        r"across, ([\d.]+) in down and overlap ([\d.]+) in")


class PrintableFrame:
    """Inches from the top-left printable corner of the page as the program
    lays it out, from points on the sheet that the queue wrote."""

    def __init__(self, ppd, paper, orientation="portrait"):
        width, height = ppd.paper[paper]
        left, top, right, bottom = ppd.margins(paper)
        self.sideways = orientation != "portrait"
        if self.sideways:
            # Turned a quarter counter-clockwise onto the sheet (see measure).
            self.corner = (left, height - bottom)
            self.width, self.height = (height - top - bottom) / 72, (width - left - right) / 72
        else:
            self.corner = (left, top)
            self.width, self.height = (width - left - right) / 72, (height - top - bottom) / 72

    def inches(self, px, py):
        if self.sideways:
            return (self.corner[1] - py) / 72, (px - self.corner[0]) / 72
        return (px - self.corner[0]) / 72, (py - self.corner[1]) / 72

    def disc(self, shape):
        x, y, half_w, half_h, fill = shape
        cx, cy = self.inches(x, y)
        if self.sideways:
            half_w, half_h = half_h, half_w
        return cx, cy, half_w / 72, half_h / 72, fill

    def outline(self, box):
        (x1, y1), (x2, y2) = self.inches(box[0], box[1]), self.inches(box[2], box[3])
        return min(x1, x2), min(y1, y2), max(x1, x2), max(y1, y2)


# A PDF file the program writes itself keeps at least a quarter inch free on
# every side, and the default queue's margins where they are wider.
PDF_LEAST_MARGIN_PT = 18
PDF_ACTUAL_SIZE = ("The pages go to a PDF file, with margins that printers print inside. Print "
                   "the file at 100% (\"actual size\"), not \"fit to page\", or the template is "
                   "no longer full scale.")


class PdfFileFrame(PrintableFrame):
    """The printable frame of an upright PDF file the program writes itself
    while the queue of ppd is the default printer."""

    def __init__(self, ppd, paper):
        width, height = ppd.paper[paper]
        self.sheet = (width, height)
        self.margins = tuple(max(PDF_LEAST_MARGIN_PT, m) for m in ppd.margins(paper))
        left, top, right, bottom = self.margins
        self.sideways = False
        self.corner = (left, top)
        self.width, self.height = (width - left - right) / 72, (height - top - bottom) / 72


def inches_shown(value):
    """Inches as the program's texts show them: to the hundredth, no
    trailing zeros."""
    return ("%.2f" % value).rstrip("0").rstrip(".")


def read_sheets(path, frame):
    """Every page of a document of sheets: where it says it goes, its discs
    and its outlines in inches on the page, and its words."""
    pages = int(re.search(r"^Pages:\s+(\d+)", run(["pdfinfo", path]), re.M).group(1))
    sheets = []
    for page in range(1, pages + 1):
        shapes, outlines, boxes, text = read_pdf_page(path, page)
        said = SHEET_TEXT.search(text)
        if said is None:
            raise Failure("page %d of %s does not say where it goes: %r" % (page, path, text[:300]))
        number, count, row, column = (int(said.group(i)) for i in range(1, 5))
        across, down, overlap = (float(said.group(i)) for i in range(5, 8))
        sheets.append({"page": page, "number": number, "count": count, "row": row,
                       "column": column, "across": across, "down": down, "overlap": overlap,
                       "discs": [frame.disc(shape) for shape in shapes],
                       "outlines": [frame.outline(box) for box in outlines],
                       "words": [frame.outline(box) for box in boxes], "text": text})
    return sheets


def centre_cross_arms(outlines):
    """The arms of the centre cross among the outlines, across and down: the
    straight lines that are no half of an alignment cross, two lines 0.2 in
    long that cross at their middles."""
    across = [o for o in outlines if o[3] - o[1] < 0.001 and o[2] - o[0] > 0.001]
    down = [o for o in outlines if o[2] - o[0] < 0.001 and o[3] - o[1] > 0.001]

    def crossing(a, d):
        return (abs(a[2] - a[0] - 0.2) < SHEET_TOLERANCE
                and abs(d[3] - d[1] - 0.2) < SHEET_TOLERANCE
                and abs((a[0] + a[2]) / 2 - d[0]) < SHEET_TOLERANCE
                and abs((d[1] + d[3]) / 2 - a[1]) < SHEET_TOLERANCE)

    return ([a for a in across if not any(crossing(a, d) for d in down)],
            [d for d in down if not any(crossing(a, d) for a in across)])


class PlacedDiscs:
    """The template's discs, (4 + X, 5.5 + Y) of the NC program's holes,
    found by position in buckets a tenth of an inch wide."""

    def __init__(self, holes):
        self.discs = [(4 + x, 5.5 + y) for x, y in holes]
        self.buckets = {}
        for k, (x, y) in enumerate(self.discs):
            self.buckets.setdefault((round(x * 10), round(y * 10)), []).append(k)

    def find(self, x, y):
        kx, ky = round(x * 10), round(y * 10)
        for bx in (kx - 1, kx, kx + 1):
            for by in (ky - 1, ky, ky + 1):
                for k in self.buckets.get((bx, by), ()):
                    dx, dy = self.discs[k]
                    if abs(dx - x) <= SHEET_TOLERANCE and abs(dy - y) <= SHEET_TOLERANCE:
                        return k
        return None


def check_sheets(sheets, holes, radius, frame):
    """The sheets, laid where they say they go, are the template: every disc
    a template disc, whole and black, every template disc on at least one
    sheet and on each sheet that holds it wholly, the centre cross at the
    pattern's centre, alignment marks shared by the sheets that show them,
    the test square on page 1. Returns a list of problems."""
    problems = []
    count = len(sheets)
    if [s["number"] for s in sheets] != list(range(1, count + 1)) or any(
            s["count"] != count for s in sheets):
        problems.append("the pages are not numbered 1 to %d of %d" % (count, count))
    rows = max(s["row"] for s in sheets)
    columns = max(s["column"] for s in sheets)
    if [(s["row"], s["column"]) for s in sheets] != [
            (r, c) for r in range(1, rows + 1) for c in range(1, columns + 1)]:
        problems.append("the pages are not the rows of a %d by %d grid in order" % (columns, rows))
    steps = {(s["across"], s["down"], s["overlap"]) for s in sheets}
    if len(steps) != 1:
        return problems + ["the pages state different steps: %s" % steps]
    across, down, overlap = steps.pop()
    tile_w, tile_h = across + overlap, down + overlap
    if not (0 <= frame.width - tile_w < 0.001 and tile_h <= frame.height and overlap <= 1):
        problems.append("sheets of %.3f by %.3f in overlapping by %.3f in on a printable area "
                        "of %.3f by %.3f in" % (tile_w, tile_h, overlap, frame.width,
                                                 frame.height))

    def offset(sheet):
        return (sheet["column"] - 1) * across, (sheet["row"] - 1) * down

    # The centre cross: arms across and down that point at the centre, on
    # the sheets laid together the template's (4, 5.5). Where they would
    # pass near a disc they are shorter or left out, so not every sheet
    # that holds the centre shows arms both ways.
    centres = []
    for sheet in sheets:
        lines_across, lines_down = centre_cross_arms(sheet["outlines"])
        if lines_across and lines_down:
            dx, dy = offset(sheet)
            centres.append((lines_down[0][0] + dx, lines_across[0][1] + dy))
    if not centres:
        return problems + ["no page shows the centre cross"]
    if any(abs(c[0] - centres[0][0]) > SHEET_TOLERANCE or abs(c[1] - centres[0][1]) >
           SHEET_TOLERANCE for c in centres):
        problems.append("the centre crosses of the pages disagree: %s" % centres)
    shift = (4 - centres[0][0], 5.5 - centres[0][1])

    # No arm of the centre cross comes near a disc but the centre hole: it
    # keeps the marks' clearance, less what the line's width and the PDF's
    # rounding take.
    for sheet in sheets:
        dx, dy = offset(sheet)
        cx, cy = centres[0][0] - dx, centres[0][1] - dy
        lines_across, lines_down = centre_cross_arms(sheet["outlines"])
        for x, y, half_w, _half_h, _fill in sheet["discs"]:
            if math.hypot(x - cx, y - cy) < 0.005:
                continue
            for x1, y1, x2, y2 in lines_across + lines_down:
                gap = math.hypot(max(x1 - x, 0, x - x2), max(y1 - y, 0, y - y2)) - half_w
                if gap < MARK_CLEARANCE - 0.01:
                    problems.append("page %d: an arm of the centre cross passes %.3f in from "
                                    "the disc at (%.3f, %.3f) in" % (sheet["page"], gap, x, y))

    template = PlacedDiscs(holes)
    seen = [0] * len(template.discs)
    for sheet in sheets:
        dx, dy = offset(sheet)
        on_sheet = set()
        for x, y, half_w, half_h, fill in sheet["discs"]:
            where = "page %d disc at (%.4f, %.4f) in" % (sheet["page"], x, y)
            if fill != "rgb(0%,0%,0%)":
                problems.append("%s is filled with %s" % (where, fill))
            if abs(half_w - radius) > SHEET_TOLERANCE or abs(half_h - radius) > SHEET_TOLERANCE:
                problems.append("%s has the radius %.4f x %.4f in" % (where, half_w, half_h))
            # Inside the sheet's tile, and so clear of the text under it.
            if (x - half_w < -SHEET_TOLERANCE or y - half_h < -SHEET_TOLERANCE
                    or x + half_w > tile_w + SHEET_TOLERANCE
                    or y + half_h > tile_h + SHEET_TOLERANCE):
                problems.append("%s leaves the sheet's tile" % where)
            for left, top, right, bottom in sheet["words"]:
                if left < x + half_w and x - half_w < right and top < y + half_h and \
                        y - half_h < bottom:
                    problems.append("%s lies under a word" % where)
            k = template.find(x + dx + shift[0], y + dy + shift[1])
            if k is None:
                problems.append("%s is no disc of the template" % where)
            else:
                seen[k] += 1
                on_sheet.add(k)
        # Each template disc that the sheet's tile holds wholly is on it.
        for k, (tx, ty) in enumerate(template.discs):
            x, y = tx - shift[0] - dx, ty - shift[1] - dy
            if (x - radius > SHEET_TOLERANCE and y - radius > SHEET_TOLERANCE
                    and x + radius < tile_w - SHEET_TOLERANCE
                    and y + radius < tile_h - SHEET_TOLERANCE and k not in on_sheet):
                problems.append("page %d lacks template disc %d at (%.4f, %.4f) in"
                                % (sheet["page"], k, x, y))
        if len(problems) > 20:
            return problems
    missing = [k for k, n in enumerate(seen) if n == 0]
    if missing:
        problems.append("%d template discs are on no page, the first %s" % (len(missing),
                                                                           missing[:5]))

    # The fewest columns and rows of such sheets.
    xs = [x for x, _ in template.discs]
    ys = [y for _, y in template.discs]
    width, height = max(xs) - min(xs) + 2 * radius, max(ys) - min(ys) + 2 * radius
    for name, n, tile, step, extent in (("columns", columns, tile_w, across, width),
                                        ("rows", rows, tile_h, down, height)):
        if tile + (n - 1) * step < extent - SHEET_TOLERANCE or (
                n > 1 and tile + (n - 2) * step >= extent):
            problems.append("%d %s of %.3f in stepping %.3f in for %.3f in" % (n, name, tile,
                                                                               step, extent))

    # Alignment crosses: a mark of one sheet that lies on another sheet's
    # tile is on that one too, at the same place of the template.
    def marks(sheet):
        dx, dy = offset(sheet)
        short_across = [o for o in sheet["outlines"] if o[3] - o[1] < 0.001
                        and abs(o[2] - o[0] - 0.2) < SHEET_TOLERANCE]
        short_down = [o for o in sheet["outlines"] if o[2] - o[0] < 0.001
                      and abs(o[3] - o[1] - 0.2) < SHEET_TOLERANCE]
        found = []
        for a in short_across:
            for d in short_down:
                cx, cy = (d[0], a[1])
                if abs((a[0] + a[2]) / 2 - cx) < SHEET_TOLERANCE and abs(
                        (d[1] + d[3]) / 2 - cy) < SHEET_TOLERANCE:
                    found.append((cx + dx, cy + dy))
        return found

    all_marks = [(sheet, marks(sheet)) for sheet in sheets]
    if not any(m for _, m in all_marks):
        problems.append("no page has an alignment mark")
    for sheet, own in all_marks:
        for i, (ax, ay) in enumerate(own):
            if any(max(abs(ax - bx), abs(ay - by)) < 0.3 - SHEET_TOLERANCE
                   for bx, by in own[i + 1:]):
                problems.append("page %d has crowded marks at (%.3f, %.3f) in"
                                % (sheet["page"], ax, ay))
    for sheet, own in all_marks:
        for other, theirs in all_marks:
            if other is sheet:
                continue
            ox, oy = offset(other)
            for mx, my in own:
                x, y = mx - ox, my - oy
                if (0.1 < x < tile_w - 0.1 and 0.1 < y < tile_h - 0.1 and not any(
                        abs(mx - tx) < SHEET_TOLERANCE and abs(my - ty) < SHEET_TOLERANCE
                        for tx, ty in theirs)):
                    problems.append("the mark of page %d at (%.3f, %.3f) in is not on page %d"
                                    % (sheet["page"], mx, my, other["page"]))

    # The test square: on page 1 only, an inch each way, and labelled.
    for sheet in sheets:
        squares = [o for o in sheet["outlines"] if abs(o[2] - o[0] - 1) < SHEET_TOLERANCE
                   and abs(o[3] - o[1] - 1) < SHEET_TOLERANCE]
        want = 1 if sheet["number"] == 1 else 0
        if len(squares) != want:
            problems.append("page %d has %d test squares of 1 in" % (sheet["number"],
                                                                     len(squares)))
    if "Test square" not in sheets[0]["text"]:
        problems.append("the test square on page 1 has no label")
    return problems


# ---------------------------------------------------------------------------
# The private scheduler.
# ---------------------------------------------------------------------------

class Spooler:
    def __init__(self, folder):
        self.folder = folder
        self.socket = os.path.join(folder, "cups.sock")
        self.out = os.path.join(folder, "out")
        self.process = None
        # Why the cups-pdf queue is left out, or "" when it is there.
        self.cups_pdf_skipped = ""

    def env(self):
        env = dict(os.environ)
        env["CUPS_SERVER"] = self.socket
        # The scheduler and its filters run as the caller when that is not
        # root; their font caches go in the scratch folder, not in the home.
        env["HOME"] = os.path.join(self.folder, "home")
        env["XDG_CACHE_HOME"] = os.path.join(self.folder, "home", ".cache")
        env["PATH"] = os.pathsep.join([env.get("PATH", ""), *SBIN])
        return env

    def write_configuration(self):
        for sub in ("spool", "spool/tmp", "cache", "state", "log", "ppd", "ssl", "out", "home"):
            os.makedirs(os.path.join(self.folder, sub), exist_ok=True)
        lines = []
        if os.getuid() == 0:
            # The scheduler refuses root as the user of its filters.
            lp = pwd.getpwnam("lp")
            os.chown(self.out, lp.pw_uid, lp.pw_gid)
            lines += ["User lp", "Group lp", "SystemGroup root"]
        else:
            import grp
            lines += ["SystemGroup " + grp.getgrgid(os.getgid()).gr_name]
        f = self.folder
        lines += [
            "FileDevice Yes",
            "ServerRoot " + f,
            "RequestRoot " + f + "/spool",
            "TempDir " + f + "/spool/tmp",
            "CacheDir " + f + "/cache",
            "StateDir " + f + "/state",
            "ServerKeychain " + f + "/ssl",
            "AccessLog " + f + "/log/access_log",
            "ErrorLog " + f + "/log/error_log",
            "PageLog " + f + "/log/page_log",
            "Printcap " + f + "/printcap",
            "ServerBin /usr/lib/cups",
            "DataDir /usr/share/cups",
        ]
        with open(os.path.join(f, "cups-files.conf"), "w") as conf:
            conf.write("\n".join(lines) + "\n")
        with open(os.path.join(f, "cupsd.conf"), "w") as conf:
            conf.write("\n".join([
                "LogLevel info",
                "Listen " + self.socket,
                "Browsing No",
                "BrowseLocalProtocols none",
                "DefaultAuthType None",
                "WebInterface No",
                "PreserveJobHistory Yes",
                "<Location />",
                "  Order allow,deny",
                "  Allow all",
                "</Location>",
                "<Policy default>",
                "  <Limit All>",
                "    Order deny,allow",
                "  </Limit>",
                "</Policy>",
            ]) + "\n")

    def start(self, cupsd):
        self.write_configuration()
        output = open(os.path.join(self.folder, "log", "cupsd.out"), "wb")
        self.process = subprocess.Popen(
            [cupsd, "-f", "-c", os.path.join(self.folder, "cupsd.conf"),
             "-s", os.path.join(self.folder, "cups-files.conf")],
            stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT, env=self.env())
        output.close()
        log("cupsd started, process %d, socket %s" % (self.process.pid, self.socket))

        def ready():
            if self.process.poll() is not None:
                raise Failure("cupsd ended at start with code %d:\n%s"
                              % (self.process.returncode, self.log_tail()))
            if not os.path.exists(self.socket):
                return False
            # lpstat -r exits 0 either way: read its words.
            answer = run(["lpstat", "-r"], check=False, env=self.env())
            return "scheduler is running" in answer and "not running" not in answer
        wait_until("the scheduler to answer on its socket", ready)

    def stop(self):
        if self.process is None or self.process.poll() is not None:
            return
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=10)
        log("cupsd (process %d) stopped" % self.process.pid)

    def log_tail(self, lines=40):
        text = ""
        for name in ("cupsd.out", "error_log"):
            path = os.path.join(self.folder, "log", name)
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    text += "--- %s\n%s" % (name, "".join(f.readlines()[-lines:]))
        return text

    def lp(self, *arguments):
        return run(list(arguments), env=self.env())

    def add_queues(self):
        models = self.lp("lpinfo", "-m").splitlines()

        def model(pattern):
            found = [line.split()[0] for line in models if re.search(pattern, line)]
            if not found:
                raise Failure("lpinfo -m lists no driver matching %r" % pattern)
            return found[0]

        if "cups-pdf:/" not in self.lp("lpinfo", "-v"):
            if not os.path.exists(CUPS_PDF_BACKEND):
                raise Failure("the cups-pdf backend is not installed "
                              "(Debian package printer-driver-cups-pdf)")
            if os.getuid() == 0:
                raise Failure("the scheduler does not list the cups-pdf backend %s"
                              % CUPS_PDF_BACKEND)
            self.cups_pdf_skipped = ("the cups-pdf queue: its backend %s runs only under a "
                                     "scheduler started as root, and this run is not root"
                                     % CUPS_PDF_BACKEND)
        self.file_output = os.path.join(self.out, "file-queue.pdf")
        self.lp("lpadmin", "-p", FILE_QUEUE, "-E", "-v", "file://" + self.file_output,
                "-m", model(r"\sGeneric PDF Printer$"))
        if not self.cups_pdf_skipped:
            self.lp("lpadmin", "-p", CUPS_PDF_QUEUE, "-E", "-v", "cups-pdf:/",
                    "-m", model(r"CUPS-PDF"))
        self.lp("lpadmin", "-d", FILE_QUEUE)
        self.ppd = Ppd(os.path.join(self.folder, "ppd", FILE_QUEUE + ".ppd"))
        log("queues %s added; %s prints on %s with margins %s"
            % (", ".join(self.queues()), FILE_QUEUE, self.ppd.default,
               self.ppd.margins(self.ppd.default)))
        if self.cups_pdf_skipped:
            log("SKIPPED PART: " + self.cups_pdf_skipped)

    def empty_file_output(self):
        """Makes the file queue's output an empty file for the next job.
        Newer schedulers (CUPS 2.4.18 of Debian forky) open a file: device
        only when the file exists, and neither create nor truncate it; older
        ones create it."""
        with open(self.file_output, "wb"):
            pass

    def queues(self):
        """The queues of this scheduler, in the order the program lists them."""
        return ([] if self.cups_pdf_skipped else [CUPS_PDF_QUEUE]) + [FILE_QUEUE]

    def jobs(self, which, queue):
        listing = run(["lpstat", "-W", which, "-o", queue], check=False, env=self.env())
        return [line.split()[0] for line in listing.splitlines() if line.startswith(queue + "-")]

    def unfinished(self):
        return run(["lpstat", "-W", "not-completed", "-o"], check=False, env=self.env()).strip()


def cups_pdf_folder():
    """Where cups-pdf puts the files of jobs of this user."""
    out = "${HOME}/PDF"
    try:
        with open("/etc/cups/cups-pdf.conf") as conf:
            for line in conf:
                match = re.match(r"\s*Out\s+(\S+)", line)
                if match:
                    out = match.group(1)
    except OSError:
        pass
    user = pwd.getpwuid(os.getuid())
    return out.replace("${HOME}", user.pw_dir).replace("${USER}", user.pw_name)


def folder_files(folder):
    """Each file of the folder with what tells a rewrite: inode, time, size."""
    files = {}
    if os.path.isdir(folder):
        for entry in os.scandir(folder):
            status = entry.stat(follow_symlinks=False)
            files[entry.name] = (status.st_ino, status.st_mtime_ns, status.st_size)
    return files


def written_since(folder, before):
    """The files of the folder made or rewritten since `before` was taken.

    cups-pdf names its file after the job's title, so a file left by an
    earlier run is rewritten in place rather than made anew."""
    return sorted(name for name, signature in folder_files(folder).items()
                  if before.get(name) != signature)


# ---------------------------------------------------------------------------
# Outer run: checks, scheduler, display and bus.
# ---------------------------------------------------------------------------

def skip(reason):
    log("SKIP: " + reason)
    sys.exit(SKIP)


def outer_main(program, source_dir):
    cupsd = find_tool("cupsd")
    if cupsd is None:
        skip("cupsd is not installed (Debian package cups)")
    missing = [tool for tool in ("lpadmin", "lpinfo", "lpstat", "cupsdisable", "cupsenable",
                                 "cupsreject", "cupsaccept", "Xvfb", "xauth", "dbus-run-session",
                                 "xdotool", "pdftocairo", "pdfinfo", "pdftotext")
               if find_tool(tool) is None]
    if missing:
        log("FAIL: missing tools: " + ", ".join(missing))
        return 1
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        import pyatspi  # noqa: F401
    except (ImportError, ValueError) as error:
        log("FAIL: pyatspi is not importable by %s (Debian package python3-pyatspi): %s"
            % (sys.executable, error))
        return 1
    if not os.access(program, os.X_OK):
        log("FAIL: the program %s is not there or not executable" % program)
        return 1
    from virtual_display import DisplayError, VirtualDisplay

    scratch = tempfile.mkdtemp(prefix="holelayout-spooler-")
    # The scheduler's filters run as lp and must reach the folders inside.
    os.chmod(scratch, 0o755)
    spooler = Spooler(os.path.join(scratch, "cups"))
    os.makedirs(spooler.folder)
    os.chmod(spooler.folder, 0o755)
    cups_pdf_out = cups_pdf_folder()
    cups_pdf_existed = os.path.isdir(cups_pdf_out)
    cups_pdf_before = folder_files(cups_pdf_out)
    display = VirtualDisplay(scratch)
    group = None
    code = 1

    def on_signal(number, _frame):
        raise SystemExit(128 + number)

    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, on_signal)
    try:
        spooler.start(cupsd)
        spooler.add_queues()
        home = os.path.join(scratch, "home")
        runtime = os.path.join(scratch, "runtime")
        for folder in (home, runtime, os.path.join(home, ".config"), os.path.join(home, ".cache")):
            os.makedirs(folder, exist_ok=True)
        os.chmod(runtime, 0o700)
        env = spooler.env()
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                     "AT_SPI_BUS_ADDRESS", "XAUTHORITY", "QT_QPA_PLATFORM",
                     "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "SESSION_MANAGER",
                     "LANGUAGE", "PRINTER", "LPDEST", "CUPS_USER"):
            env.pop(name, None)
        env.update({
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_RUNTIME_DIR": runtime,
            "LC_ALL": "C.UTF-8",
            "LANG": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "NO_AT_BRIDGE": "0",
            "HOLELAYOUT_SPOOLER_FOLDER": spooler.folder,
            "HOLELAYOUT_CUPS_PDF_OUT": cups_pdf_out,
            "HOLELAYOUT_CUPS_PDF_SKIPPED": spooler.cups_pdf_skipped,
        })
        display.start()
        env.update(display.env())
        command = ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__),
                   "--inner", scratch, program, source_dir]
        group = subprocess.Popen(command, env=env, cwd=scratch, start_new_session=True)
        try:
            code = group.wait(timeout=OUTER_LIMIT_S)
        except subprocess.TimeoutExpired:
            log("FAIL: the run did not end within %d s" % OUTER_LIMIT_S)
            code = 1
    except (Failure, DisplayError) as failure:
        log("FAIL: %s" % failure)
        code = 1
    finally:
        # A second signal must not cut the clean-up short.
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(number, signal.SIG_IGN)
        if group is not None:
            try:
                os.killpg(group.pid, signal.SIGTERM)
                group.wait(timeout=5)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                pass
            try:
                os.killpg(group.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        display.stop()
        tail = spooler.log_tail() if code != 0 and spooler.process is not None else ""
        spooler.stop()
        if tail:
            log(tail)
        # Only the files the cups-pdf queue wrote in this run go.
        if os.path.isdir(cups_pdf_out):
            for name in written_since(cups_pdf_out, cups_pdf_before):
                os.remove(os.path.join(cups_pdf_out, name))
            if not cups_pdf_existed and not os.listdir(cups_pdf_out):
                os.rmdir(cups_pdf_out)
        if code == 0:
            shutil.rmtree(scratch, ignore_errors=True)
        else:
            log("kept the scratch folder for inspection: " + scratch)
    return code


# ---------------------------------------------------------------------------
# Inner run: inside the display and the bus.
# ---------------------------------------------------------------------------

def inner_main(scratch, program, source_dir):
    import unittest

    import atspi_driver
    from atspi_driver import (children, descendants, do_action, end_program, find_application,
                              find_menu_bar, find_window, fresh, has_state, name, press,
                              press_opening_modal, role, set_text, showing, text_of,
                              use_call_timeout, TEXT_FIELD)
    import pyatspi

    spooler = Spooler(os.environ["HOLELAYOUT_SPOOLER_FOLDER"])
    spooler.file_output = os.path.join(spooler.out, "file-queue.pdf")
    spooler.ppd = Ppd(os.path.join(spooler.folder, "ppd", FILE_QUEUE + ".ppd"))
    cups_pdf_out = os.environ["HOLELAYOUT_CUPS_PDF_OUT"]
    spooler.cups_pdf_skipped = os.environ["HOLELAYOUT_CUPS_PDF_SKIPPED"]
    golden = {name: golden_holes(source_dir, name + ".cnc") for name in ("run1", "run5")}
    use_call_timeout()

    def poll(what, probe):
        return atspi_driver.wait_for(what, probe, WAIT_S)

    def key(*keys):
        # Typed on the X keyboard: the focused window of the program gets it.
        run(["xdotool", "key", "--clearmodifiers", *keys])

    class SpoolerCase(unittest.TestCase):
        """Each case starts the program afresh from its start-up design."""

        spooler_socket = None  # a case may point the program elsewhere

        def setUp(self):
            self.workdir = tempfile.mkdtemp(prefix=self.id().split(".")[-1] + "-", dir=scratch)
            env = dict(os.environ)
            if self.spooler_socket is not None:
                env["CUPS_SERVER"] = self.spooler_socket
            self.log = open(os.path.join(self.workdir, "program.log"), "wb")
            self.process = subprocess.Popen([program], cwd=self.workdir, env=env,
                                            stdin=subprocess.DEVNULL, stdout=self.log,
                                            stderr=subprocess.STDOUT)
            self.addCleanup(self.stop_program)
            self.app = poll("the program on the accessibility bus", self.find_application)
            self.frame = poll("its window", lambda: find_window(self.app, WINDOW_TITLE))
            self.menu_bar = poll("its menu bar", lambda: find_menu_bar(self.frame))
            poll("the Print submenu", lambda: self.print_menu_item("Printer Setup"))
            self.printed = 0

        def stop_program(self):
            end_program(self.process)
            self.log.close()

        def find_application(self):
            return find_application(APP_NAME, self.process)

        # ---- the window ----------------------------------------------------

        def bar_item(self, caption):
            found = [c for c in children(self.menu_bar) if name(c) == caption]
            self.assertEqual(len(found), 1, "menu bar items named %r" % caption)
            return found[0]

        def print_menu_item(self, caption):
            popups = [c for c in children(self.bar_item("Print"))
                      if role(c) == pyatspi.ROLE_POPUP_MENU]
            if not popups:
                return None
            return next((c for c in children(popups[0])
                         if role(c) == pyatspi.ROLE_MENU_ITEM and name(c) == caption), None)

        def boxes(self):
            return [w for w in children(self.app)
                    if role(w) in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT, pyatspi.ROLE_FRAME,
                                   pyatspi.ROLE_WINDOW)
                    and name(w) != WINDOW_TITLE and showing(w)]

        def run_layout(self, caption):
            press(self.bar_item(caption))
            self.assertFalse(self.boxes(), "%s opened a box" % caption)

        def still_running(self):
            """The program answers the menu after the failure."""
            self.assertIsNone(self.process.poll(), "the program ended")
            self.run_layout("Run5")
            self.assertTrue(showing(self.frame))

        # ---- printing ------------------------------------------------------

        def press_print(self):
            press_opening_modal(self.print_menu_item("Print"))

        def print_on(self, queue, start=None):
            """Prints (with start, or Print from the menu), waits for the one
            new job to complete and returns it."""
            before = spooler.jobs("completed", queue)
            (start or self.press_print)()
            poll("the job on %s to complete" % queue,
                 lambda: not spooler.unfinished()
                 and len(spooler.jobs("completed", queue)) > len(before))
            self.assertFalse(self.boxes(), "a successful print opened a box")
            new = sorted(set(spooler.jobs("completed", queue)) - set(before))
            self.assertEqual(len(new), 1, "new jobs on %s: %s" % (queue, new))
            return new[0]

        def print_to_file_queue(self):
            """Prints on the file queue and returns the page it wrote."""
            spooler.empty_file_output()
            self.print_on(FILE_QUEUE)
            self.printed += 1
            kept = os.path.join(self.workdir, "page-%d.pdf" % self.printed)
            shutil.move(spooler.file_output, kept)
            return kept

        def expect_printer_error(self):
            """Print says "Printer Error, Check Printer" and sends nothing."""
            all_jobs = {q: spooler.jobs("all", q) for q in spooler.queues()}
            self.press_print()
            box = poll("the box %r" % PRINTER_ERROR, lambda: next(
                (b for b in self.boxes()
                 if any(name(c) == PRINTER_ERROR for c in descendants(b))), None))
            self.assertEqual(name(box), APP_NAME, "the box's title")
            buttons = [c for c in descendants(box) if role(c) == pyatspi.ROLE_PUSH_BUTTON]
            self.assertEqual([name(b) for b in buttons], ["OK"])
            press(buttons[0])
            poll("the box to close", lambda: not self.boxes())
            self.assertEqual({q: spooler.jobs("all", q) for q in all_jobs}, all_jobs,
                             "a failed print sent a job")
            self.still_running()

        def measure(self, path, holes, paper, orientation="portrait"):
            """Every disc of the page where the golden holes put it."""
            pages, size, shapes = read_pdf(path)
            self.assertEqual(pages, 1, "pages of %s" % path)
            if paper is None:
                # A PDF file printed by the program itself with no printer
                # about: the least margin on every side.
                width, height = 612.0, 792.0
                to_page = lambda x, y: (PDF_LEAST_MARGIN_PT + 72 * x,  # noqa: E731
                                        PDF_LEAST_MARGIN_PT + 72 * y)
            else:
                width, height = spooler.ppd.paper[paper]
                left, top, _right, bottom = spooler.ppd.margins(paper)
                if orientation == "portrait":
                    to_page = lambda x, y: (left + 72 * x, top + 72 * y)  # noqa: E731
                else:
                    # The sideways page lies turned a quarter counter-clockwise
                    # on the sheet: its top-left printable corner is the
                    # sheet's bottom-left one, its x runs up the sheet.
                    self.assertEqual(spooler.ppd.landscape, "Plus90")
                    to_page = lambda x, y: (left + 72 * y, height - bottom - 72 * x)  # noqa
            self.assertAlmostEqual(size[0], width, delta=0.5, msg="page width of " + path)
            self.assertAlmostEqual(size[1], height, delta=0.5, msg="page height of " + path)
            compare_discs(shapes, expected_discs(holes, 0.02, to_page), path)

        # ---- the setup form ------------------------------------------------

        def open_setup(self):
            press_opening_modal(self.print_menu_item("Printer Setup"))
            return poll("the setup form", lambda: next(
                (b for b in self.boxes() if name(b) == SETUP_TITLE), None))

        def combo(self, form, description):
            found = [c for c in descendants(form)
                     if role(c) == pyatspi.ROLE_COMBO_BOX and (c.description or "") == description]
            self.assertEqual(len(found), 1, "combo box %r" % description)
            return found[0]

        def combo_items(self, combo):
            return [name(item) for item in descendants(combo)
                    if role(item) == pyatspi.ROLE_LIST_ITEM]

        def choose(self, form, description, mnemonic, wanted):
            """Picks an entry of a list box with the keyboard, as a user would:
            the label's mnemonic, Home, then Down to the entry."""
            combo = self.combo(form, description)
            items = self.combo_items(combo)
            self.assertIn(wanted, items)
            key("alt+" + mnemonic)
            poll("the list box %r to take the focus" % description,
                 lambda: has_state(fresh(combo), pyatspi.STATE_FOCUSED))
            key("Home", *(["Down"] * items.index(wanted)))
            poll("the list box %r to show %r" % (description, wanted),
                 lambda: name(combo) == wanted)

        def choose_printer(self, form, wanted):
            self.choose(form, "Where the template is printed", "p", wanted)

        def choose_paper(self, form, wanted):
            self.choose(form, "The paper the template is printed on", "a", wanted)

        def button(self, form, caption):
            found = [c for c in descendants(form)
                     if role(c) in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_RADIO_BUTTON)
                     and name(c) == caption]
            self.assertEqual(len(found), 1, "button %r" % caption)
            return found[0]

        def close_setup(self, form, caption):
            press(self.button(form, caption))
            poll("the setup form to close", lambda: not self.boxes())

        # ---- entries, the drilling program and the print question ----------

        def enter_value(self, item, prompt, entry):
            """Enters a value through the input box of a menu item."""
            press_opening_modal(item)
            box = poll("the input box %r" % prompt, lambda: next(
                (b for b in self.boxes() if any(name(c) == prompt for c in descendants(b))),
                None))
            field = poll("the entry field", lambda: next(
                (c for c in descendants(box) if role(c) in TEXT_FIELD), None))
            set_text(field, entry)
            poll("the entry field to read %r" % entry, lambda: text_of(fresh(field)) == entry)
            press(self.button(box, "OK"))
            poll("the input box to close", lambda: not self.boxes())

        def set_radius(self, entry):
            self.enter_value(self.bar_item("Radius"), "Enter Machined Radius of Circle", entry)

        def set_hole_size(self, entry):
            item = next(c for c in children(next(
                c for c in children(self.bar_item("Print")) if role(c) == pyatspi.ROLE_POPUP_MENU))
                if name(c).startswith("Hole size="))
            self.enter_value(item, "Enter Hole Size", entry)

        def drilling_holes(self):
            """Writes the NC program of the last run through the save dialog
            and reads its holes: the template's discs lie where they say."""
            path = os.path.join(self.workdir, "design-%d.cnc" % len(os.listdir(self.workdir)))
            press_opening_modal(self.bar_item("Make NC"))
            dialog = poll("the save dialog", lambda: next(
                (b for b in self.boxes() if any(name(c) == "File name:" and role(c) in TEXT_FIELD
                                                for c in descendants(b))), None))
            field = next(c for c in descendants(dialog)
                         if role(c) in TEXT_FIELD and name(c) == "File name:")
            set_text(field, path)
            poll("the file name field to read the path", lambda: text_of(fresh(field)) == path)
            save = self.button(dialog, "Save")
            poll("the Save button to become enabled",
                 lambda: has_state(fresh(save), pyatspi.STATE_ENABLED))
            press(save)
            poll("the NC program %s" % path, lambda: os.path.exists(path))
            poll("the save dialog to close", lambda: not self.boxes())
            return nc_holes(path)

        def print_question(self):
            """Presses Print and waits for the question asked before a
            template goes on several pages: (box, its text, its buttons)."""
            self.press_print()
            box = poll("the question before several pages", lambda: next(
                (b for b in self.boxes() if any(
                    role(c) == pyatspi.ROLE_PUSH_BUTTON and name(c).startswith("Print ")
                    for c in descendants(b))), None))
            self.assertEqual(name(box), APP_NAME, "the question's title")
            buttons = [c for c in descendants(box) if role(c) == pyatspi.ROLE_PUSH_BUTTON]
            text = next((name(c) for c in descendants(box)
                         if name(c).startswith("The template is")), "")
            return box, text, buttons

        def tiled_print(self, pages):
            """Prints a template on several pages on the file queue, after
            the question, and returns the document it wrote."""
            box, text, buttons = self.print_question()
            captions = [name(b) for b in buttons]
            self.assertEqual(captions, ["Print %d Pages" % pages, "Cancel"])
            self.assertIn("It prints on %d pages" % pages, text)
            spooler.empty_file_output()
            self.print_on(FILE_QUEUE, lambda: press_opening_modal(buttons[0]))
            self.printed += 1
            kept = os.path.join(self.workdir, "sheets-%d.pdf" % self.printed)
            shutil.move(spooler.file_output, kept)
            return kept, text

        def expect_sheets(self, path, holes, radius):
            frame = PrintableFrame(spooler.ppd, spooler.ppd.default)
            sheets = read_sheets(path, frame)
            problems = check_sheets(sheets, holes, radius, frame)
            if problems:
                self.fail("\n".join(problems[:20]))
            self.assertGreater(sum(len(s["discs"]) for s in sheets), 0, "no discs were read")
            return sheets

        def expect_centred_page(self, path, holes, frame):
            """One page: the template moved as a whole, with equal room on
            either side, inside the printable area."""
            pages, _size, shapes = read_pdf(path)
            self.assertEqual(pages, 1)
            discs = [frame.disc(shape) for shape in shapes]
            self.assertEqual(len(discs), len(holes), "discs on the page")
            # The centre hole, last in the table, gives the move.
            dx, dy = discs[-1][0] - 4 - holes[-1][0], discs[-1][1] - 5.5 - holes[-1][1]
            for i, ((x, y), disc) in enumerate(zip(holes, discs)):
                self.assertAlmostEqual(disc[0], 4 + x + dx, delta=SHEET_TOLERANCE, msg=i)
                self.assertAlmostEqual(disc[1], 5.5 + y + dy, delta=SHEET_TOLERANCE, msg=i)
                self.assertAlmostEqual(disc[2], 0.02, delta=SHEET_TOLERANCE, msg=i)
            left = min(d[0] - d[2] for d in discs)
            right = max(d[0] + d[2] for d in discs)
            top = min(d[1] - d[3] for d in discs)
            bottom = max(d[1] + d[3] for d in discs)
            self.assertGreaterEqual(left, 0)
            self.assertGreaterEqual(top, 0)
            self.assertAlmostEqual(left, frame.width - right, delta=SHEET_TOLERANCE)
            self.assertAlmostEqual(top, frame.height - bottom, delta=SHEET_TOLERANCE)

    class OnTheDefaultPrinter(SpoolerCase):
        def test_run1_and_run5_with_the_default_paper(self):
            # Before any run the table is empty: the page still comes out.
            self.measure(self.print_to_file_queue(), [], spooler.ppd.default)
            self.run_layout("Run1")
            self.measure(self.print_to_file_queue(), golden["run1"], spooler.ppd.default)
            self.run_layout("Run5")
            self.measure(self.print_to_file_queue(), golden["run5"], spooler.ppd.default)

    class ThroughTheSetupForm(SpoolerCase):
        def test_the_choice_applies_to_later_prints_and_cancel_keeps_it(self):
            form = self.open_setup()
            self.assertEqual(self.combo_items(self.combo(form, "Where the template is printed")),
                             spooler.queues() + [PDF_ENTRY])
            self.choose_printer(form, FILE_QUEUE)
            self.choose_paper(form, "A4")
            self.close_setup(form, "OK")
            self.run_layout("Run1")
            self.measure(self.print_to_file_queue(), golden["run1"], "A4")

            # Cancel: the next print is the same as before.
            form = self.open_setup()
            self.choose_printer(form, PDF_ENTRY if spooler.cups_pdf_skipped else CUPS_PDF_QUEUE)
            do_action(self.button(form, "Landscape"), "Toggle")
            self.close_setup(form, "Cancel")
            self.measure(self.print_to_file_queue(), golden["run1"], "A4")

            # Sideways on letter paper.
            form = self.open_setup()
            self.choose_paper(form, "Letter")
            do_action(self.button(form, "Landscape"), "Toggle")
            self.close_setup(form, "OK")
            self.measure(self.print_to_file_queue(), golden["run1"], "Letter", "landscape")

            # The cups-pdf queue: the job completes and its PDF holds the discs.
            if spooler.cups_pdf_skipped:
                log("SKIPPED PART: " + spooler.cups_pdf_skipped)
                return
            form = self.open_setup()
            self.choose_printer(form, CUPS_PDF_QUEUE)
            do_action(self.button(form, "Portrait"), "Toggle")
            self.close_setup(form, "OK")
            before = folder_files(cups_pdf_out)
            self.print_on(CUPS_PDF_QUEUE)
            made = written_since(cups_pdf_out, before)
            self.assertEqual(len(made), 1, "files cups-pdf made: %s" % made)
            pages, _size, shapes = read_pdf(os.path.join(cups_pdf_out, made[0]))
            self.assertEqual(pages, 1)
            discs = [s for s in shapes if s[4] == "rgb(0%,0%,0%)"]
            self.assertEqual(len(discs), len(golden["run1"]))
            # Its driver has margins of its own: measured from the centre
            # hole, drawn last, every disc lies where the table puts it, in
            # table order, neither scaled nor mirrored.
            xc, yc = golden["run1"][-1]
            centre = discs[-1]
            for i, ((x, y), disc) in enumerate(zip(golden["run1"], discs)):
                where = "cups-pdf disc %d" % i
                self.assertAlmostEqual(disc[0] - centre[0], 72 * (x - xc),
                                       delta=TOLERANCE_PT, msg=where)
                self.assertAlmostEqual(disc[1] - centre[1], 72 * (y - yc),
                                       delta=TOLERANCE_PT, msg=where)
                self.assertAlmostEqual(disc[2], 0.02 * 72, delta=TOLERANCE_PT, msg=where)
                self.assertAlmostEqual(disc[3], 0.02 * 72, delta=TOLERANCE_PT, msg=where)

    class FailingQueues(SpoolerCase):
        def test_a_disabled_queue(self):
            self.run_layout("Run1")
            spooler.lp("cupsdisable", FILE_QUEUE)
            try:
                self.expect_printer_error()
            finally:
                spooler.lp("cupsenable", FILE_QUEUE)
            # Once the queue works again, so does printing.
            self.run_layout("Run1")
            self.measure(self.print_to_file_queue(), golden["run1"], spooler.ppd.default)

        def test_a_queue_that_rejects_jobs(self):
            self.run_layout("Run1")
            spooler.lp("cupsreject", FILE_QUEUE)
            try:
                self.expect_printer_error()
            finally:
                spooler.lp("cupsaccept", FILE_QUEUE)
            self.run_layout("Run1")
            self.measure(self.print_to_file_queue(), golden["run1"], spooler.ppd.default)

    class WithoutASpooler(SpoolerCase):
        spooler_socket = os.path.join(scratch, "no-such-spooler.sock")

        def test_printer_error_then_a_pdf_file_through_the_setup_form(self):
            self.run_layout("Run1")
            self.expect_printer_error()

            form = self.open_setup()
            self.assertEqual(self.combo_items(self.combo(form, "Where the template is printed")),
                             [PDF_ENTRY])
            self.assertTrue(any(showing(c) and name(c).startswith("No printer is installed")
                                for c in descendants(form)), "the note on the missing printer")
            path = os.path.join(self.workdir, "template.pdf")
            field = next(c for c in descendants(form) if role(c) in TEXT_FIELD
                         and name(c) == PDF_ENTRY)
            set_text(field, path)
            poll("the path field to read the path", lambda: text_of(fresh(field)) == path)
            self.close_setup(form, "OK")
            self.run_layout("Run1")
            self.press_print()
            poll("the PDF file", lambda: os.path.exists(path))
            self.assertFalse(self.boxes(), "printing to a PDF file opened a box")
            self.measure(path, golden["run1"], None)

    class LargerThanThePaper(SpoolerCase):
        def test_radius_6_on_four_letter_pages_after_asking_and_cancel_sends_nothing(self):
            self.set_radius("6")
            self.run_layout("Run1")
            holes = self.drilling_holes()
            self.assertEqual(len(holes), len(golden["run1"]))

            all_jobs = {q: spooler.jobs("all", q) for q in spooler.queues()}
            box, text, buttons = self.print_question()
            self.assertEqual(text, "The template is 12.04 × 12.02 in, larger than Letter paper "
                             "in portrait (printable area 8 × 10 in).\n\nIt prints on 4 pages, "
                             "2 across and 2 down, that overlap by 0.5 in. Each page says where "
                             "it goes. Page 1 has a 1 in test square: measure it to check that "
                             "the printer did not scale the pages.")
            press(next(b for b in buttons if name(b) == "Cancel"))
            poll("the question to close", lambda: not self.boxes())
            self.assertEqual({q: spooler.jobs("all", q) for q in all_jobs}, all_jobs,
                             "Cancel sent a job")
            self.assertFalse(os.path.exists(spooler.file_output))

            path, _text = self.tiled_print(4)
            sheets = self.expect_sheets(path, holes, 0.02)
            self.assertEqual(len(sheets), 4)
            self.still_running()

        def test_a_mirrored_lattice_with_larger_holes_on_two_pages(self):
            self.set_radius("-4.5")
            self.set_hole_size("0.1")
            self.run_layout("Run5")
            holes = self.drilling_holes()
            self.assertEqual(len(holes), len(golden["run5"]))
            path, _text = self.tiled_print(2)
            self.expect_sheets(path, holes, 0.1)

        def test_a_full_table_on_twenty_pages(self):
            self.enter_value(self.bar_item("#tiers=10"), "Enter number of tiers", "50")
            self.set_radius("20")
            press_opening_modal(self.bar_item("Run1"))
            box = poll("the box on the full table", lambda: next(
                (b for b in self.boxes() if any(name(c).startswith("The hole table is full")
                                                for c in descendants(b))), None))
            press(self.button(box, "OK"))
            poll("the box to close", lambda: not self.boxes())
            holes = self.drilling_holes()
            self.assertEqual(len(holes), 5001)
            path, _text = self.tiled_print(20)
            self.expect_sheets(path, holes, 0.02)

        def test_past_the_page_limit_says_so_and_prints_nothing(self):
            self.set_radius("100")
            self.run_layout("Run1")
            all_jobs = {q: spooler.jobs("all", q) for q in spooler.queues()}
            self.press_print()
            message = ("The template is 200.06 × 199.66 in and would need 594 pages of Letter "
                       "paper in portrait (printable area 8 × 10 in); at most 100 pages are "
                       "printed.\nNothing was printed.")
            box = poll("the box on too many pages", lambda: next(
                (b for b in self.boxes() if any(name(c) == message for c in descendants(b))),
                None))
            self.assertEqual([name(b) for b in descendants(box)
                              if role(b) == pyatspi.ROLE_PUSH_BUTTON], ["OK"])
            press(self.button(box, "OK"))
            poll("the box to close", lambda: not self.boxes())
            self.assertEqual({q: spooler.jobs("all", q) for q in all_jobs}, all_jobs,
                             "a template past the page limit sent a job")
            self.still_running()

        def test_on_a4_and_in_landscape_a_smaller_template_is_centred(self):
            # 7.74 in across fits the 7.764 in of A4's printable area, though
            # not 4 in from its left edge.
            form = self.open_setup()
            self.choose_printer(form, FILE_QUEUE)
            self.choose_paper(form, "A4")
            self.close_setup(form, "OK")
            self.set_radius("3.85")
            self.run_layout("Run1")
            holes = self.drilling_holes()
            self.expect_centred_page(self.print_to_file_queue(), holes,
                                     PrintableFrame(spooler.ppd, "A4"))

            # 6.04 in across, but 8.52 in from the top of a sideways letter
            # sheet's 8 in.
            form = self.open_setup()
            self.choose_paper(form, "Letter")
            do_action(self.button(form, "Landscape"), "Toggle")
            self.close_setup(form, "OK")
            self.set_radius("3")
            self.run_layout("Run1")
            holes = self.drilling_holes()
            self.expect_centred_page(self.print_to_file_queue(), holes,
                                     PrintableFrame(spooler.ppd, "Letter", "landscape"))

    class ToAPdfFile(SpoolerCase):
        def test_radius_6_on_letter_pages_that_keep_clear_of_the_paper_edge(self):
            path = os.path.join(self.workdir, "sheets.pdf")
            form = self.open_setup()
            self.choose_printer(form, PDF_ENTRY)
            field = next(c for c in descendants(form) if role(c) in TEXT_FIELD
                         and name(c) == PDF_ENTRY)
            set_text(field, path)
            poll("the path field to read the path", lambda: text_of(fresh(field)) == path)
            # The papers offered for a PDF file go by Qt's names.
            self.choose_paper(form, "Letter / ANSI A")
            self.close_setup(form, "OK")
            self.set_radius("6")
            self.run_layout("Run1")
            holes = self.drilling_holes()

            # The question names the area inside the margins and says how
            # the file must be printed.
            frame = PdfFileFrame(spooler.ppd, "Letter")
            all_jobs = {q: spooler.jobs("all", q) for q in spooler.queues()}
            box, text, buttons = self.print_question()
            area = "%s × %s in" % (inches_shown(frame.width), inches_shown(frame.height))
            self.assertIn("larger than Letter / ANSI A paper in portrait (printable area %s)"
                          % area, text)
            self.assertIn("It prints on 4 pages, 2 across and 2 down", text)
            self.assertTrue(text.endswith("\n\n" + PDF_ACTUAL_SIZE), text)
            self.assertEqual([name(b) for b in buttons], ["Print 4 Pages", "Cancel"])
            press_opening_modal(buttons[0])
            poll("the PDF file", lambda: os.path.exists(path))
            poll("the question to close", lambda: not self.boxes())
            self.assertEqual({q: spooler.jobs("all", q) for q in all_jobs}, all_jobs,
                             "printing to a PDF file sent a job")

            info = run(["pdfinfo", path])
            size = re.search(r"^Page size:\s+([\d.]+) x ([\d.]+)", info, re.M)
            self.assertAlmostEqual(float(size.group(1)), frame.sheet[0], delta=0.5)
            self.assertAlmostEqual(float(size.group(2)), frame.sheet[1], delta=0.5)
            sheets = read_sheets(path, frame)
            self.assertEqual(len(sheets), 4)
            problems = check_sheets(sheets, holes, 0.02, frame)
            # Every disc, word and line at least the margin from the paper's
            # edge: inside the printable frame, whose corner lies that far in.
            for sheet in sheets:
                things = ([("disc", (x - hw, y - hh, x + hw, y + hh))
                           for x, y, hw, hh, _fill in sheet["discs"]]
                          + [("word", box) for box in sheet["words"]]
                          + [("line", box) for box in sheet["outlines"]])
                for what, (left, top, right, bottom) in things:
                    if (left < -SHEET_TOLERANCE or top < -SHEET_TOLERANCE
                            or right > frame.width + SHEET_TOLERANCE
                            or bottom > frame.height + SHEET_TOLERANCE):
                        problems.append("page %d: a %s at (%.3f, %.3f)-(%.3f, %.3f) in lies "
                                        "within the margins %s pt of the paper's edge"
                                        % (sheet["page"], what, left, top, right, bottom,
                                           frame.margins))
            if problems:
                self.fail("\n".join(problems[:20]))
            self.still_running()

    suite = unittest.TestSuite()
    loader = unittest.TestLoader()
    for case in (OnTheDefaultPrinter, ThroughTheSetupForm, FailingQueues, WithoutASpooler,
                 LargerThanThePaper):
        suite.addTests(loader.loadTestsFromTestCase(case))
    suite.addTests(loader.loadTestsFromTestCase(ToAPdfFile))
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "--inner":
        sys.exit(inner_main(sys.argv[2], sys.argv[3], sys.argv[4]))
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(outer_main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))
