#!/usr/bin/env python3
"""Makes the window icon, the desktop's icons and the splash picture of Vireta.

Both pictures are drawn the way the program draws a rosette on its canvas,
so the splash shows a figure a user can reproduce by typing its keys:

* every tick adds Key1 to Angle1 and Key2 to Angle2, and takes 360 off an
  angle once when it reaches 360;
* angles become radians with k = 3.14 / 180 (not pi), so a turn is a hair
  short and the last gap of a figure is a little wider than the others;
* the pen point is Key3 along Angle1 from the centre, rounded half to even;
* a one-pixel line goes Key4 further along Angle2.

Only two colours appear in the window icon and the splash, pure blue on
black, with no blending: the program tints the main window's icon by
replacing its blue, and the splash sits on a black window.

The icons at the other sizes are drawn for their size. Below 32 pixels
(menus, panels, title bars) they are rosettes of their own by the same
rules, one-pixel lines crisp on the pixel grid, still two colours. Above it
(an app grid shows 48 to 256 pixels) they are the window icon's own lines,
scaled, each one icon pixel wide, with anti-aliased edges: shades of blue
on black, never another hue. The scalable one holds the same lines as
vector strokes.

Standard library only, so the pictures can be rebuilt anywhere with
`python3 resources/generate.py`. Run it again and the files come out byte
for byte the same.
"""

import math
import os
import struct
import sys
import zlib

BLUE = (0, 0, 255)
BLACK = (0, 0, 0)
K = 3.14 / 180


def to_single(value):
    """The value as the program holds a line's far end: single precision."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


class Canvas:
    """A picture of RGB pixels, all black at first."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.rows = [[BLACK] * width for _ in range(height)]

    def pset(self, x, y, colour=BLUE):
        # Off-picture points are dropped, as a surface clips its drawing.
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = colour

    def line(self, x1, y1, x2, y2, colour=BLUE):
        """A one-pixel line between two integer points, both ends drawn."""
        dx, dy = abs(x2 - x1), -abs(y2 - y1)
        sx = 1 if x1 < x2 else -1
        sy = 1 if y1 < y2 else -1
        err = dx + dy
        while True:
            self.pset(x1, y1, colour)
            if x1 == x2 and y1 == y2:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x1 += sx
            if e2 <= dx:
                err += dx
                y1 += sy

    def png(self):
        """The picture as a PNG file: 8-bit RGB, no alpha, no interlace."""

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        raw = bytearray()
        for row in self.rows:
            raw.append(0)  # filter type None: the rows are flat colour anyway
            for pixel in row:
                raw.extend(pixel)
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return (
            b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b"")
        )

    def bitmap(self):
        """The picture as a binary PBM bitmap (P4) whose set bits are the
        blue pixels and clear bits the black ones: the program shows the
        splash from it without an image decoder. Only for a picture of those
        two colours."""
        assert all(pixel in (BLUE, BLACK) for row in self.rows for pixel in row)
        out = bytearray(f"P4\n{self.width} {self.height}\n".encode("ascii"))
        for row in self.rows:
            bits = [1 if pixel == BLUE else 0 for pixel in row]
            bits += [0] * (-len(bits) % 8)
            for i in range(0, len(bits), 8):
                byte = 0
                for bit in bits[i : i + 8]:
                    byte = byte << 1 | bit
                out.append(byte)
        return bytes(out)


def rosette_lines(keys, center_x, center_y):
    """The lines of one full run, from the start until both angles come back.

    The angles start at 0, as in a fresh program; a figure is complete when
    the pair of angles repeats, since from there on every line is a repeat.
    """
    key1, key2, key3, key4 = keys
    angle1 = angle2 = 0
    seen = set()
    lines = []
    while (angle1, angle2) not in seen:
        seen.add((angle1, angle2))
        angle1 += key1
        angle2 += key2
        if angle1 >= 360:
            angle1 -= 360
        if angle2 >= 360:
            angle2 -= 360
        pen_x = round(key3 * math.cos(angle1 * K) + center_x)
        pen_y = round(key3 * math.sin(angle1 * K) + center_y)
        x2 = to_single(key4 * math.cos(angle2 * K) + pen_x)
        y2 = to_single(key4 * math.sin(angle2 * K) + pen_y)
        lines.append((pen_x, pen_y, round(x2), round(y2)))
    return lines


def draw_rosette(canvas, keys, center_x, center_y):
    for x1, y1, x2, y2 in rosette_lines(keys, center_x, center_y):
        canvas.line(x1, y1, x2, y2)


# A 5 by 7 pixel alphabet, just the letters the splash needs.
GLYPHS = {
    "V": ["X...X", "X...X", "X...X", "X...X", ".X.X.", ".X.X.", "..X.."],
    "I": [".XXX.", "..X..", "..X..", "..X..", "..X..", "..X..", ".XXX."],
    "R": ["XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"],
    "E": ["XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"],
    "T": ["XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "..X.."],
    "A": [".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"],
    " ": ["....."] * 7,
}
GLYPH_WIDTH, GLYPH_HEIGHT, GLYPH_GAP = 5, 7, 3


def text_width(text):
    return len(text) * (GLYPH_WIDTH + GLYPH_GAP) - GLYPH_GAP


def draw_text(canvas, text, left, top):
    for n, letter in enumerate(text):
        x0 = left + n * (GLYPH_WIDTH + GLYPH_GAP)
        for dy, row in enumerate(GLYPHS[letter]):
            for dx, cell in enumerate(row):
                if cell == "X":
                    canvas.pset(x0 + dx, top + dy)


# The splash rosette: Key1 3 and Key2 7 run 360 ticks, winding the pen point
# three times round a circle of 72 while each line turns seven times.
SPLASH_KEYS = (3, 7, 72, 55)
SPLASH_SIZE = (287, 317)
SPLASH_TITLE = "VIRETA"
# The icon: at 32 pixels a dense figure turns into a blot, so a tight pen
# circle with long rays that reads as a small sun.
ICON_KEYS = (10, 130, 4, 10)
ICON_SIZE = (32, 32)
# The sizes of the icons beside the 32-pixel one, in the theme's usual
# steps: the small ones for menus, panels and title bars, the large ones up
# to what an app grid shows. Below 32 pixels an icon is drawn line by line
# on the pixel grid, above it with smooth edges.
# The window icon's Key1 and Key2 at each small size, with rays shortened to
# the size; the pen circle shrinks less, since a circle of its share closes
# into a blot at these sizes (Key3 3 at 16 pixels, 4 above, keeps the
# centre open).
SMALL_ICON_KEYS = {16: (10, 130, 3, 5), 22: (10, 130, 4, 7), 24: (10, 130, 4, 8)}
SMALL_ICON_SIZES = tuple(SMALL_ICON_KEYS)
LARGE_ICON_SIZES = (48, 64, 128, 256)
DESKTOP_ICON_SIZES = SMALL_ICON_SIZES + LARGE_ICON_SIZES
# Points counted per pixel side for a large icon's anti-aliasing.
SUBSAMPLES = 4


def make_splash():
    width, height = SPLASH_SIZE
    canvas = Canvas(width, height)
    # A frame inside the edge, then the figure centred in the square above
    # the title so the picture reads as a card.
    canvas.line(2, 2, width - 3, 2)
    canvas.line(width - 3, 2, width - 3, height - 3)
    canvas.line(width - 3, height - 3, 2, height - 3)
    canvas.line(2, height - 3, 2, 2)
    center_x = width // 2
    center_y = width // 2
    draw_rosette(canvas, SPLASH_KEYS, center_x, center_y)
    title_top = height - 3 - (height - width) // 2 - GLYPH_HEIGHT // 2 - 1
    draw_text(canvas, SPLASH_TITLE, (width - text_width(SPLASH_TITLE)) // 2, title_top)
    return canvas


def make_icon():
    width, height = ICON_SIZE
    canvas = Canvas(width, height)
    draw_rosette(canvas, ICON_KEYS, width // 2, height // 2)
    return canvas


def icon_lines():
    """The window icon's lines, between the centres of its pixels."""
    width, height = ICON_SIZE
    return rosette_lines(ICON_KEYS, width // 2, height // 2)


def make_small_icon(size):
    """A small icon drawn, like the window icon, by the program's own rules
    with its keys for that size: one-pixel lines on the pixel grid, so that
    every pixel is either blue or black."""
    canvas = Canvas(size, size)
    draw_rosette(canvas, SMALL_ICON_KEYS[size], size // 2, size // 2)
    return canvas


def make_large_icon(size):
    """A large icon: the window icon's lines scaled up, each a band one icon
    pixel wide around the line between the two icon pixels' centres, with
    square ends that take in the end pixels as the one-pixel line does.

    The edges are anti-aliased: a pixel's blue is the share of it that the
    bands cover, counted on a grid of SUBSAMPLES by SUBSAMPLES points inside
    it, so a slanted edge shades off instead of stepping. Blue on black
    still: every pixel is (0, 0, b).
    """
    scale = size / ICON_SIZE[0]
    n = SUBSAMPLES
    fine = size * n
    covered = [bytearray(fine) for _ in range(fine)]
    half = scale / 2
    for x1, y1, x2, y2 in icon_lines():
        ax, ay = (x1 + 0.5) * scale, (y1 + 0.5) * scale
        bx, by = (x2 + 0.5) * scale, (y2 + 0.5) * scale
        length = math.hypot(bx - ax, by - ay)
        ux, uy = ((bx - ax) / length, (by - ay) / length) if length else (1.0, 0.0)
        left = max(int((min(ax, bx) - scale) * n), 0)
        right = min(int((max(ax, bx) + scale) * n) + 1, fine)
        top = max(int((min(ay, by) - scale) * n), 0)
        bottom = min(int((max(ay, by) + scale) * n) + 1, fine)
        for sy in range(top, bottom):
            py = (sy + 0.5) / n - ay
            row = covered[sy]
            for sx in range(left, right):
                px = (sx + 0.5) / n - ax
                along = px * ux + py * uy
                across = py * ux - px * uy
                if -half <= along < length + half and -half <= across < half:
                    row[sx] = 1
    canvas = Canvas(size, size)
    full = n * n
    for y in range(size):
        rows = covered[y * n : (y + 1) * n]
        for x in range(size):
            count = sum(sum(row[x * n : (x + 1) * n]) for row in rows)
            if count:
                canvas.rows[y][x] = (0, 0, (255 * count + full // 2) // full)
    return canvas


def make_scalable_icon():
    """The icon as SVG: the window icon's lines as strokes one unit wide on
    its 32 by 32 grid, drawn smooth at any size. (A desktop takes the PNGs
    at the sizes there are, the small ones among them.)"""
    width, height = ICON_SIZE
    path = " ".join(f"M{x1 + 0.5:g} {y1 + 0.5:g}L{x2 + 0.5:g} {y2 + 0.5:g}" for x1, y1, x2, y2 in icon_lines())
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}">\n'
        f'<rect width="{width}" height="{height}" fill="#000000"/>\n'
        f'<path d="{path}" fill="none" stroke="#0000ff" stroke-width="1" stroke-linecap="square"/>\n'
        "</svg>\n"
    )


def desktop_icon(size):
    return make_small_icon(size) if size < ICON_SIZE[0] else make_large_icon(size)


def main(argv):
    folder = argv[1] if len(argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    splash = make_splash()
    pictures = [("icon.png", make_icon()), ("splash.png", splash)]
    pictures += [(f"icons/vireta-{size}.png", desktop_icon(size)) for size in DESKTOP_ICON_SIZES]
    os.makedirs(os.path.join(folder, "icons"), exist_ok=True)
    for name, canvas in pictures:
        path = os.path.join(folder, name)
        with open(path, "wb") as out:
            out.write(canvas.png())
        print(f"{path}: {canvas.width}x{canvas.height}")
    path = os.path.join(folder, "splash.pbm")
    with open(path, "wb") as out:
        out.write(splash.bitmap())
    print(f"{path}: bitmap of splash.png")
    path = os.path.join(folder, "icons", "vireta.svg")
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(make_scalable_icon())
    print(f"{path}: scalable")


if __name__ == "__main__":
    main(sys.argv)
