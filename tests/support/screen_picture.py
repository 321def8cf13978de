"""Pictures of the screen for the tests that run the real program: read
from xwd's dump of an X screen and written as PNG, with no imaging library.
The drawing area in a picture of the window, the red dots on it and other
8-connected groups of pixels are found pixel by pixel."""

import struct
import subprocess
import zlib

XWD_HEADER_WORDS = 25


class Picture:
    """Pixels as rows of (r, g, b) bytes, top row first."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb  # bytes, 3 per pixel

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def crop(self, left, top, width, height):
        rows = []
        for y in range(top, top + height):
            start = 3 * (y * self.width + left)
            rows.append(self.rgb[start:start + 3 * width])
        return Picture(width, height, b"".join(rows))

    def row(self, y):
        start = 3 * y * self.width
        return self.rgb[start:start + 3 * self.width]

    def write_png(self, path):
        raw = b"".join(b"\x00" + self.row(y) for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        png = (b"\x89PNG\r\n\x1a\n"
               + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
               + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
        with open(path, "wb") as out:
            out.write(png)


def read_xwd(data):
    """A ZPixmap dump of a true-colour screen of 24 or 32 bits a pixel."""
    header = struct.unpack(">%dI" % XWD_HEADER_WORDS, data[:4 * XWD_HEADER_WORDS])
    (header_size, version, pixmap_format, _depth, width, height, _xoffset, byte_order,
     _bitmap_unit, _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual_class,
     red_mask, green_mask, blue_mask, _bits_per_rgb, _entries, colours) = header[:20]
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("an xwd dump of version %d, format %d, %d bits a pixel: not read"
                         % (version, pixmap_format, bits_per_pixel))
    start = header_size + 12 * colours
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"
    shifts = [(mask, (mask & -mask).bit_length() - 1) for mask in (red_mask, green_mask, blue_mask)]
    if order == "little" and step == 4 and shifts == [(0xff0000, 16), (0xff00, 8), (0xff, 0)]:
        # The usual case, done fast: B G R X in memory.
        out = bytearray(3 * width * height)
        for y in range(height):
            line = data[start + y * bytes_per_line:start + y * bytes_per_line + 4 * width]
            o = 3 * width * y
            out[o:o + 3 * width:3] = line[2::4]
            out[o + 1:o + 3 * width:3] = line[1::4]
            out[o + 2:o + 3 * width:3] = line[0::4]
        return Picture(width, height, bytes(out))
    out = bytearray()
    for y in range(height):
        line = data[start + y * bytes_per_line:]
        for x in range(width):
            value = int.from_bytes(line[x * step:(x + 1) * step], order)
            out += bytes((value & mask) >> shift for mask, shift in shifts)
    return Picture(width, height, bytes(out))


def grab_screen(env, timeout=30):
    """The whole screen of the display that env names."""
    dump = subprocess.run(["xwd", "-root", "-silent"], env=env, stdout=subprocess.PIPE,
                          check=True, timeout=timeout).stdout
    return read_xwd(dump)


def is_red(r, g, b):
    return r >= 200 and g <= 60 and b <= 60


def is_black(r, g, b):
    return r <= 16 and g <= 16 and b <= 16


def longest_run(flags):
    """(start, end) of the longest run of true flags, end exclusive."""
    best, start = (0, 0), None
    for i, flag in enumerate(list(flags) + [False]):
        if flag and start is None:
            start = i
        elif not flag and start is not None:
            if i - start > best[1] - best[0]:
                best = (start, i)
            start = None
    return best


def drawing_area(picture):
    """(left, top, width, height) of the drawing area in a picture of the
    window: the black field under the menu bar. Its rows and columns are
    mostly black (the labels on it cover less than half of any), the menu
    bar's and the frame's are not."""
    def black_or_red(r, g, b):
        return is_black(r, g, b) or is_red(r, g, b)

    rows = []
    for y in range(picture.height):
        line = picture.row(y)
        count = sum(1 for x in range(0, len(line), 3)
                    if black_or_red(line[x], line[x + 1], line[x + 2]))
        rows.append(count * 2 > picture.width)
    top, bottom = longest_run(rows)
    columns = []
    for x in range(picture.width):
        count = sum(1 for y in range(top, bottom) if black_or_red(*picture.pixel(x, y)))
        columns.append(count * 2 > bottom - top)
    left, right = longest_run(columns)
    return left, top, right - left, bottom - top


def connected_groups(pixels):
    """The 8-connected groups of a set of (x, y) pixels, each a list of its
    pixels, in the order of their first pixel top to bottom."""
    groups, seen = [], set()
    for start in sorted(pixels, key=lambda p: (p[1], p[0])):
        if start in seen:
            continue
        group, todo = [], [start]
        seen.add(start)
        while todo:
            x, y = todo.pop()
            group.append((x, y))
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    n = (x + dx, y + dy)
                    if n in pixels and n not in seen:
                        seen.add(n)
                        todo.append(n)
        groups.append(group)
    return groups


def red_dots(picture, area):
    """The red dots inside the area: for each, its centre (mean of its
    pixels' centres, relative to the area's corner) and its pixels, found as
    8-connected groups of red pixels, top to bottom."""
    left, top, width, height = area
    red = set()
    for y in range(top, top + height):
        line = picture.row(y)
        for x in range(left, left + width):
            i = 3 * x
            if is_red(line[i], line[i + 1], line[i + 2]):
                red.add((x - left, y - top))
    dots = []
    for group in connected_groups(red):
        cx = sum(p[0] for p in group) / len(group) + 0.5
        cy = sum(p[1] for p in group) / len(group) + 0.5
        dots.append(((cx, cy), sorted(group)))
    return dots


def luminance(rgb):
    """Relative luminance of an sRGB colour, 0 (black) to 1 (white)."""
    def linear(channel):
        value = channel / 255
        return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    """(lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black
    and white."""
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def colour_counts(picture, box):
    """How many pixels of a (left, top, width, height) box have each colour."""
    left, top, width, height = box
    counts = {}
    for y in range(top, top + height):
        for x in range(left, left + width):
            pixel = picture.pixel(x, y)
            counts[pixel] = counts.get(pixel, 0) + 1
    return counts


def most_common_colour(picture, box):
    """The colour most pixels of a (left, top, width, height) box have."""
    counts = colour_counts(picture, box)
    return max(counts, key=counts.get)
