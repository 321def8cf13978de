"""A printed template read back from its PDF, and where its discs must lie.

read_pdf() and read_pdf_page() read pages through poppler's tools (pdfinfo,
pdftocairo's SVG, pdftotext's word boxes): the filled shapes of a page
(centre, half width, half height and fill, in points from its top-left
corner), its outlines and its words. The drilling lines of an NC program
(nc_holes(); golden_holes() for those of tests/golden) hold the
three-decimal inch values the template is drawn from: disc i lies at the
printable corner plus (4 + X, 5.5 + Y) inches of line i (expected_discs(),
measured to a thousandth of an inch by compare_discs()).

A template larger than the paper comes on sheets that each say where they
go. read_sheets() reads them in inches from the printable corner of a frame
(PrintableFrame of a queue's PPD, as private_spooler.Ppd reads it;
PdfFileFrame of a PDF file the program writes itself) and check_sheets()
says where the sheets, laid together, are not the template. A page that
cannot be read, or does not hold what it must, raises tool_run.Failure.
"""

import math
import os
import re
import xml.etree.ElementTree as ElementTree

from tool_run import Failure, run

# A thousandth of an inch, in points.
TOLERANCE_PT = 0.001 * 72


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
