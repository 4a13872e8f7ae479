#!/usr/bin/env python3
"""Draw Quarvel's icons and write them to resources/ (or to the folder given).

Every picture is designed on a 32 x 32 grid and written as one .ico holding
16, 24, 32, 48, 64 and 256 pixels, so that Windows finds the size it asks for
at every scaling. The 32-pixel image is in the standard 16-colour palette with
an AND mask, the look the desk has always had at 96 DPI; the other sizes are
32-bit with alpha, and the 256-pixel one is a PNG.

The pictures are built from a few shape primitives plus small character maps
(see PALETTE_CHARS), so a change is an edit here and a rerun:

    python3 tools/make-icons.py [OUT_DIR]

The output depends on nothing but this file: same script, same bytes.
"""

import bisect
import math
import os
import struct
import sys
import zlib

# Every picture is designed on a 32 x 32 grid; the other sizes are drawn
# from the same shapes, sampled at their own pixels.
DESIGN = 32
SIZES = (16, 24, 32, 48, 64, 256)

# The standard 16-colour palette, as (R, G, B).
PALETTE = [
    (0x00, 0x00, 0x00),  # 0 black
    (0x80, 0x00, 0x00),  # 1 dark red
    (0x00, 0x80, 0x00),  # 2 dark green
    (0x80, 0x80, 0x00),  # 3 olive
    (0x00, 0x00, 0x80),  # 4 navy
    (0x80, 0x00, 0x80),  # 5 purple
    (0x00, 0x80, 0x80),  # 6 teal
    (0xC0, 0xC0, 0xC0),  # 7 light grey
    (0x80, 0x80, 0x80),  # 8 grey
    (0xFF, 0x00, 0x00),  # 9 red
    (0x00, 0xFF, 0x00),  # 10 green
    (0xFF, 0xFF, 0x00),  # 11 yellow
    (0x00, 0x00, 0xFF),  # 12 blue
    (0xFF, 0x00, 0xFF),  # 13 magenta
    (0x00, 0xFF, 0xFF),  # 14 cyan
    (0xFF, 0xFF, 0xFF),  # 15 white
]

BLACK, DRED, DGREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, GREEN, YELLOW, BLUE, MAGENTA, CYAN, WHITE = range(8, 16)

# One character per colour in the character maps; '.' leaves the pixel alone
# and ' ' makes it transparent.
PALETTE_CHARS = {
    'k': BLACK, 'r': DRED, 'g': DGREEN, 'o': OLIVE, 'n': NAVY, 'p': PURPLE,
    't': TEAL, 's': SILVER, 'd': GREY, 'R': RED, 'G': GREEN, 'Y': YELLOW,
    'B': BLUE, 'M': MAGENTA, 'C': CYAN, 'W': WHITE,
}


class Canvas:
    """A square picture of size pixels, drawn in design units; None marks a transparent pixel.

    Shapes are tested at pixel centres, taken in design units (0 to 32 across
    at every size), so (x0, y0, x1, y1) rectangles are inclusive ranges of
    design pixels and circles take float centres. At 32 pixels a design pixel
    is a pixel; at 64 it is a 2 x 2 block, and a circle stays round.
    """

    def __init__(self, size=DESIGN):
        self.size = size
        self.scale = size / DESIGN
        # Computed as one division of whole numbers so that the centres are
        # exact wherever they fall on a design pixel's edge.
        self.centres = [(2 * i + 1) * DESIGN / (2 * size) for i in range(size)]
        self.px = [[None] * size for _ in range(size)]

    def span(self, lo, hi):
        """The pixel indices whose centres lie in [lo, hi) design units."""
        return range(bisect.bisect_left(self.centres, lo), bisect.bisect_left(self.centres, hi))

    def set(self, x, y, c):
        self.rect(x, y, x, y, c)

    def fill_where(self, inside, c):
        for y, v in enumerate(self.centres):
            row = self.px[y]
            for x, u in enumerate(self.centres):
                if inside(u, v):
                    row[x] = c

    def recolour_where(self, inside, change):
        """Gives every pixel inside a colour of change(its colour)."""
        for y, v in enumerate(self.centres):
            row = self.px[y]
            for x, u in enumerate(self.centres):
                if inside(u, v):
                    row[x] = change(row[x])

    def rect(self, x0, y0, x1, y1, c):
        xs = self.span(x0, x1 + 1)
        for y in self.span(y0, y1 + 1):
            row = self.px[y]
            for x in xs:
                row[x] = c

    def round_rect(self, x0, y0, x1, y1, r, c):
        # Corner arcs are centred r design pixels in from each edge.
        left, top, right, bottom = x0, y0, x1 + 1, y1 + 1

        def inside(px, py):
            if not (left <= px <= right and top <= py <= bottom):
                return False
            cx = min(max(px, left + r), right - r)
            cy = min(max(py, top + r), bottom - r)
            return (px - cx) ** 2 + (py - cy) ** 2 <= r * r + 0.25

        self.fill_where(inside, c)

    def ellipse(self, cx, cy, rx, ry, c):
        self.fill_where(
            lambda px, py: ((px - cx) / rx) ** 2 + ((py - cy) / ry) ** 2 <= 1.0, c)

    def disc(self, cx, cy, r, c):
        self.ellipse(cx, cy, r, r, c)

    def line(self, x0, y0, x1, y1, width, c):
        """A thick segment between two points in pixel-centre coordinates."""
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy or 1e-9
        half = width / 2.0

        def inside(px, py):
            t = ((px - x0) * dx + (py - y0) * dy) / length2
            t = min(max(t, 0.0), 1.0)
            qx, qy = x0 + t * dx, y0 + t * dy
            return (px - qx) ** 2 + (py - qy) ** 2 <= half * half

        self.fill_where(inside, c)

    def stamp(self, x0, y0, art):
        """Paints a character map (see PALETTE_CHARS) with its top-left at (x0, y0).

        Each character is one design pixel, so a larger picture shows it as a
        block: the maps are drawings of their own, not shapes to smooth.
        """
        rows = art.strip('\n').split('\n')
        for dy, row in enumerate(rows):
            for dx, ch in enumerate(row):
                if ch == '.':
                    continue
                self.set(x0 + dx, y0 + dy, None if ch == ' ' else PALETTE_CHARS[ch])

    def outline(self, c):
        """Paints c on every transparent pixel within a design pixel of an opaque one.

        At 32 pixels that is the four neighbours; larger pictures get a ring
        as thick as a design pixel, and smaller ones still get one pixel so
        that the ring does not vanish.
        """
        n = self.size
        reach = max(1.0, self.scale)
        k = int(reach)
        around = [(dx, dy) for dy in range(-k, k + 1) for dx in range(-k, k + 1)
                  if (dx or dy) and dx * dx + dy * dy <= reach * reach]
        px = self.px

        def clear(x, y):
            return 0 <= x < n and 0 <= y < n and px[y][x] is None

        # The transparent pixel nearest to any opaque one touches the shape's
        # border, so the border's pixels are the only ones to look around.
        edge = set()
        for y in range(n):
            for x in range(n):
                if px[y][x] is None or not any(
                        clear(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                    continue
                edge.update((x + dx, y + dy) for dx, dy in around if clear(x + dx, y + dy))
        for x, y in edge:
            px[y][x] = c

    def paste(self, other, halo=None):
        """Lays other's opaque pixels over this one, first ringing them with halo."""
        if halo is not None:
            ringed = Canvas(other.size)
            ringed.px = [row[:] for row in other.px]
            ringed.outline(halo)
            other = ringed
        for y in range(self.size):
            for x in range(self.size):
                if other.px[y][x] is not None:
                    self.px[y][x] = other.px[y][x]


# ---------------------------------------------------------------------------
# Pictures

# A rocket on the diagonal, nose to the upper right, lit from the upper left.
ROCKET = """
...............RR
.............RRRR
...........RRRRR.
..........WRRRRR.
.........WWWRRR..
........WWWCWRR..
.......WWCCCss...
......WWWCCss....
..RRRWWWWCss.....
RRRRWWWWWss......
RRRRWWWWss.......
.RRddWWss........
..ddddssR........
.RYdddRRR........
.YYYdRRRR........
RYYR.RRR.........
YR....RR.........
"""

# Darker partner of each colour, for the lower and right edges of a tile.
SHADE = {RED: DRED, GREEN: DGREEN, YELLOW: OLIVE, BLUE: NAVY, CYAN: TEAL,
         MAGENTA: PURPLE, WHITE: SILVER, SILVER: GREY}


def desk_picture(size, panel, rim, tiles, ship, halo):
    """The desk: a rounded panel with program tiles, the top-right one taking off."""
    cv = Canvas(size)
    cv.round_rect(0, 0, 31, 31, 7, BLACK)
    cv.round_rect(1, 1, 30, 30, 6, rim)
    cv.round_rect(2, 2, 29, 29, 5, panel)
    for (col, row), colour in tiles:
        x, y = 5 + col * 8, 5 + row * 8
        cv.rect(x, y, x + 5, y + 5, SHADE.get(colour, BLACK))
        cv.rect(x, y, x + 4, y + 4, colour)
    # The rocket gets a ring of its own so it stands clear of the tiles.
    rocket = Canvas(size)
    rocket.stamp(12, 3, ship)
    cv.paste(rocket, halo=halo)
    return cv


# (column, row) in a 3 x 3 grid; the free top-right corner is the rocket's sky.
DESK_TILES = [((0, 0), RED), ((0, 1), YELLOW), ((0, 2), GREEN),
              ((1, 2), WHITE), ((2, 2), CYAN)]


def desk(size):
    return desk_picture(size, NAVY, BLUE, DESK_TILES, ROCKET, NAVY)


def desk_blink(size):
    # The panel turns bright and every tile shows its inverse colour
    # (index 15 - i is the complement in this palette), so the blink
    # is plain even on the taskbar.
    inverted = [(place, 15 - colour) for place, colour in DESK_TILES]
    return desk_picture(size, YELLOW, RED, inverted, ROCKET, BLACK)


def page(cv, x0, y0, x1, y1, fold):
    """A sheet of paper with a folded top-right corner."""
    cv.rect(x0, y0, x1, y1, BLACK)
    cv.rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, WHITE)
    # The fold: the corner beyond the flap's diagonal is cut away, and the
    # flap is a silver triangle edged in black where it lies on the sheet.
    # The diagonal runs between pixel centres so that at 32 pixels it is the
    # staircase it always was.
    diagonal = y0 - x1 + fold - 0.5
    cv.fill_where(lambda u, v: u < x1 + 1 and v >= y0 and v - u < diagonal, None)
    cv.rect(x1 - fold, y0, x1 - fold, y0 + fold, BLACK)
    cv.rect(x1 - fold, y0 + fold, x1, y0 + fold, BLACK)
    cv.fill_where(lambda u, v: x1 - fold + 1 <= u < x1 + 1 and y0 <= v < y0 + fold
                  and v - u >= diagonal, SILVER)


def notepad(size):
    cv = Canvas(size)
    cv.rect(5, 3, 26, 30, BLACK)
    cv.rect(6, 4, 25, 29, WHITE)
    # Blue header strip with the spiral binding over it.
    cv.rect(6, 4, 25, 8, BLUE)
    for x in range(8, 25, 3):
        cv.rect(x, 1, x, 6, SILVER)
        cv.set(x, 1, GREY)
        cv.set(x, 6, GREY)
        cv.set(x + 1, 2, GREY)
    # Ruled lines and a red margin.
    for y in range(12, 29, 3):
        cv.rect(7, y, 24, y, TEAL)
    cv.rect(10, 9, 10, 29, RED)
    # A few lines of handwriting.
    for y, end in ((11, 22), (14, 24), (17, 19), (20, 23), (23, 16)):
        cv.rect(12, y, end, y, NAVY)
    return cv


def wordpad(size):
    cv = Canvas(size)
    page(cv, 4, 1, 25, 30, 6)
    cv.stamp(7, 6, """
.....BB.....
....BBBB....
....BBBB....
...BB..BB...
...BB..BB...
..BB....BB..
..BBBBBBBB..
.BBBBBBBBBB.
.BB......BB.
BBB......BBB
BB........BB
""")
    for y, end in ((19, 22), (21, 20), (23, 22), (25, 17), (27, 21)):
        cv.rect(7, y, end, y, GREY)
    # A red pen laid across the corner says "write here".
    cv.line(29.0, 13.5, 19.5, 27.5, 3.2, RED)
    cv.line(29.0, 13.5, 26.5, 17.2, 3.2, DRED)
    cv.line(20.2, 26.5, 18.5, 29.0, 1.6, BLACK)
    cv.line(21.2, 25.0, 19.8, 27.2, 2.2, SILVER)
    return cv


def brush(cv, end, tip):
    """A paintbrush from the end of its handle to the tip of its wet bristles."""
    (x0, y0), (x1, y1) = end, tip

    def at(u):
        return x0 + u * (x1 - x0), y0 + u * (y1 - y0)

    def stretch(u0, u1, width, c):
        cv.line(*at(u0), *at(u1), width, c)

    stretch(0.0, 0.88, 4.0, BLACK)
    stretch(0.88, 1.0, 2.6, BLACK)
    stretch(0.04, 0.56, 1.8, DRED)
    stretch(0.56, 0.70, 2.2, SILVER)
    stretch(0.70, 0.92, 2.2, RED)


def paint(size):
    cv = Canvas(size)
    # The palette board, with a thumb hole and a notch for the fingers.
    cv.ellipse(14.0, 17.5, 13.0, 11.0, BLACK)
    cv.ellipse(14.0, 17.5, 12.0, 10.0, OLIVE)
    cv.ellipse(8.5, 22.0, 2.6, 2.2, BLACK)
    cv.ellipse(8.5, 22.0, 1.7, 1.3, None)
    cv.ellipse(19.0, 26.0, 4.0, 2.6, None)
    for x, y, c in ((6.0, 15.0, RED), (9.5, 10.5, YELLOW), (15.0, 9.0, GREEN),
                    (20.5, 10.5, BLUE), (11.5, 16.0, WHITE), (14.5, 22.5, MAGENTA)):
        cv.disc(x, y, 2.4, BLACK)
        cv.disc(x, y, 1.8, c)
    brush(cv, (30.5, 31.0), (17.0, 14.0))
    return cv


def calc(size):
    cv = Canvas(size)
    cv.round_rect(5, 1, 26, 30, 2, BLACK)
    cv.round_rect(6, 2, 25, 29, 1, SILVER)
    cv.rect(7, 28, 25, 28, GREY)
    cv.rect(24, 3, 24, 28, GREY)
    # The display, showing a number.
    cv.rect(8, 3, 23, 10, BLACK)
    if size < DESIGN:
        # Too few pixels for the digits' shapes: three bars stand for them.
        for x in (12, 16, 20):
            cv.rect(x, 5, x + 1, 9, GREEN)
    else:
        cv.stamp(11, 5, """
.G..GGG.GGG
GG....G...G
.G..GGG..GG
.G..G.....G
GGG.GGG.GGG
""")
    # Keys: four rows of four, clear in red, operators in grey, equals in blue.
    for row in range(4):
        for col in range(4):
            x, y = 8 + col * 4, 12 + row * 4
            if (row, col) == (0, 0):
                face = RED
            elif col == 3:
                face = BLUE if row == 3 else GREY
            else:
                face = WHITE
            cv.rect(x, y, x + 2, y + 2, BLACK)
            cv.rect(x, y, x + 1, y + 1, face)
    return cv


def defrag(size):
    cv = Canvas(size)
    # A map of the disk: files already in order at the top, pieces scattered
    # below, and an arrow lifting one piece into the last free place.
    cv.rect(0, 0, 31, 31, BLACK)
    cv.rect(1, 1, 30, 30, SILVER)
    cv.rect(1, 1, 30, 1, WHITE)
    cv.rect(1, 1, 1, 30, WHITE)
    cv.rect(3, 3, 29, 29, GREY)
    cv.rect(4, 4, 29, 29, BLACK)
    layout = [
        "BBBBBB",
        "BBCCC.",
        "......",
        "G.R..C",
        ".B.GR.",
        "R.C.YG",
    ]
    for row, line in enumerate(layout):
        for col, ch in enumerate(line):
            if ch == '.':
                continue
            face = PALETTE_CHARS[ch]
            x, y = 5 + col * 4, 5 + row * 4
            cv.rect(x, y, x + 2, y + 2, SHADE[face])
            cv.rect(x, y, x + 1, y + 1, face)
    cv.stamp(24, 11, """
..W..
.WWW.
WWWWW
.WWW.
.WWW.
.WWW.
""")
    return cv


def floppy(cv, x0, y0):
    """A 3.5-inch disk, 22 pixels square, with its top-left at (x0, y0)."""
    cv.stamp(x0, y0, """
kkkkkkkkkkkkkkkkkkkkk.
knnnnsssssssssssnnnnnk
knnnnssssssnnsssnnnnnk
knnnnssssssnnsssnnnnnk
knnnnssssssnnsssnnnnnk
knnnnssssssnnsssnnnnnk
knnnnsssssssssssnnnnnk
knnnnnnnnnnnnnnnnnnnnk
knnnnnnnnnnnnnnnnnnnnk
knnWWWWWWWWWWWWWWWWnnk
knnWWWWWWWWWWWWWWWWnnk
knnWWddddddddddddWWnnk
knnWWWWWWWWWWWWWWWWnnk
knnWWddddddddddWWWWnnk
knnWWWWWWWWWWWWWWWWnnk
knnWWddddddddddddWWnnk
knnWWWWWWWWWWWWWWWWnnk
knnWWWWWWWWWWWWWWWWnnk
knnWWWWWWWWWWWWWWWWnnk
knnWWWWWWWWWWWWWWWWnnk
knnWWWWWWWWWWWWWWWWnnk
kkkkkkkkkkkkkkkkkkkkkk
""")


def scandisk(size):
    cv = Canvas(size)
    floppy(cv, 1, 1)
    # A magnifying glass over the disk's lower right.
    cv.line(27.5, 28.5, 23.0, 24.0, 4.4, BLACK)
    cv.line(27.5, 28.5, 23.5, 24.5, 2.4, OLIVE)
    cv.disc(19.0, 19.0, 7.6, BLACK)
    cv.disc(19.0, 19.0, 6.4, SILVER)
    cv.disc(19.0, 19.0, 5.0, CYAN)
    cv.disc(17.4, 17.4, 1.8, WHITE)
    cv.stamp(14, 15, """
.........GG
........GGG
.......GGG.
G.....GGG..
GG...GGG...
GGG.GGG....
.GGGGG.....
..GGG......
...G.......
""")
    return cv


def unload(size):
    cv = Canvas(size)
    # A red button with a white power symbol.
    cv.disc(16.0, 16.0, 15.0, BLACK)
    cv.disc(16.0, 16.0, 14.0, DRED)
    cv.disc(15.3, 15.3, 13.0, RED)
    ring = lambda px, py: 6.6 <= math.hypot(px - 16.0, py - 17.0) <= 9.4 \
        and not (py < 16.0 and abs(px - 16.0) < 5.0)
    cv.fill_where(ring, WHITE)
    cv.rect(15, 5, 16, 17, RED)
    cv.line(16.0, 6.5, 16.0, 16.0, 2.8, WHITE)
    return cv


def magnifier(cv, cx, cy, r, handle_end, glass):
    """A magnifying glass: a ringed lens of radius r centred at (cx, cy), its handle to handle_end."""
    hx, hy = handle_end
    cv.line(hx, hy, cx, cy, 4.4, BLACK)
    cv.line(hx - 0.5, hy - 0.5, cx, cy, 2.4, OLIVE)
    cv.disc(cx, cy, r + 1.2, BLACK)
    cv.disc(cx, cy, r, SILVER)
    cv.disc(cx, cy, r - 1.2, glass)


# The slots the search fills: the desk's grid in small, every tile a program.
SEARCH_TILES = [[RED, YELLOW, GREEN],
                [WHITE, CYAN, RED],
                [GREEN, MAGENTA, YELLOW]]


def search(size):
    cv = Canvas(size)
    cv.round_rect(0, 0, 23, 23, 4, BLACK)
    cv.round_rect(1, 1, 22, 22, 3, BLUE)
    cv.round_rect(2, 2, 21, 21, 2, NAVY)
    for row, colours in enumerate(SEARCH_TILES):
        for col, colour in enumerate(colours):
            x, y = 4 + col * 6, 4 + row * 6
            cv.rect(x, y, x + 4, y + 4, SHADE.get(colour, BLACK))
            cv.rect(x, y, x + 3, y + 3, colour)
    # The glass over the grid's lower right: through it, one slot seen large.
    glass = Canvas(size)
    magnifier(glass, 19.0, 19.0, 7.0, (29.5, 29.5), CYAN)
    glass.rect(16, 16, 22, 22, OLIVE)
    glass.rect(16, 16, 21, 21, YELLOW)
    glass.disc(16.0, 16.0, 1.3, WHITE)
    cv.paste(glass)
    return cv


def addsoft(size):
    cv = Canvas(size)
    # The library: a bound book, the edges of its pages showing right and below.
    cv.rect(3, 1, 27, 30, BLACK)
    cv.rect(4, 2, 26, 29, WHITE)
    for y in range(3, 30, 2):
        cv.rect(25, y, 26, y, SILVER)
    for x in range(5, 27, 2):
        cv.rect(x, 28, x, 29, SILVER)
    cv.rect(3, 1, 24, 27, BLACK)
    cv.rect(4, 2, 23, 26, BLUE)
    cv.rect(4, 2, 6, 26, NAVY)
    cv.rect(7, 2, 7, 26, BLACK)
    # On the cover, the list: each line a program's tile and its name.
    cv.rect(9, 4, 22, 20, BLACK)
    cv.rect(10, 5, 21, 19, WHITE)
    for i, colour in enumerate((RED, GREEN, YELLOW, CYAN)):
        y = 6 + i * 3
        cv.rect(11, y, 12, y + 1, colour)
        cv.rect(14, y + 1, 20 - (i % 2) * 2, y + 1, GREY)
    # A green plus: one entry more. Its bars are lit from the upper left.
    plus = Canvas(size)
    bars = ((22, 16, 25, 29), (17, 21, 30, 24))
    for x0, y0, x1, y1 in bars:
        plus.rect(x0, y0, x1, y1, DGREEN)
    for x0, y0, x1, y1 in bars:
        plus.rect(x0, y0, x1 - 2, y1 - 2, GREEN)
    cv.paste(plus, halo=BLACK)
    return cv


def sound(size):
    cv = Canvas(size)
    # The loudspeaker: a magnet box and its cone opening to the right,
    # lit from the upper left.
    cv.rect(1, 11, 8, 20, BLACK)
    cv.rect(2, 12, 7, 19, GREY)
    cv.rect(2, 12, 6, 18, SILVER)

    def cone(px, py, grow):
        return 8.0 <= px <= 16.0 and abs(py - 16.0) <= grow + (px - 8.0) * 1.1

    cv.fill_where(lambda px, py: cone(px, py, 5.0), BLACK)
    cv.fill_where(lambda px, py: px >= 9.0 and px <= 15.0 and cone(px, py, 3.6), NAVY)
    cv.fill_where(lambda px, py: px >= 9.0 and px <= 15.0 and py < 16.0 and cone(px, py, 3.6), BLUE)
    cv.rect(15, 6, 16, 25, BLACK)
    # Three waves going out from the cone's mouth: yellow arcs, ringed in black.
    # Below 32 pixels three thin waves run together, so two thicker ones say it.
    waves = Canvas(size)
    rings, half = ((6.0, 10.5, 15.0), 0.75) if size >= DESIGN else ((7.5, 13.5), 1.0)
    for r in rings:
        def arc(px, py, r=r):
            d = math.hypot(px - 14.0, py - 16.0)
            return abs(d - r) <= half and px > 18.5 and abs(py - 16.0) <= (px - 14.0) * 1.1

        waves.fill_where(arc, YELLOW)
    cv.paste(waves, halo=BLACK)
    return cv

def web(size):
    cv = Canvas(size)
    # A globe lit from the upper left: blue seas, green land, and its
    # meridians and parallels as thin cyan lines.
    cv.disc(16.0, 16.0, 15.5, BLACK)
    cv.disc(16.0, 16.0, 14.5, NAVY)
    cv.disc(15.0, 15.0, 13.2, BLUE)
    cv.stamp(3, 4, """
......GGGG...............
....GGGGGGGG.......GGG...
...GGGGGGGGGG....GGGGGG..
..GGGGGGGGGGG...GGGGGGGG.
..GGGGGGGGGG....GGGGGGGG.
...GGGGGGGG.....GGGGGGG..
....GGGGGG.......GGGG....
.....GGGG.......GGGGGG...
......GGG......GGGGGGGG..
.......GGGG....GGGGGGGG..
.......GGGGG....GGGGGGG..
........GGGGG....GGGGG...
........GGGGG.....GGGG...
.........GGGG.....GGG....
.........GGG......GG.....
.........GG..............
""")

    def on_grid(px, py):
        if math.hypot(px - 16.0, py - 16.0) > 14.0:
            return False
        meridian = abs(math.hypot((px - 16.0) / 6.5, (py - 16.0) / 14.0) - 1.0) <= 0.07
        x, y = math.floor(px), math.floor(py)
        return x == 15 or y == 15 or y in (8, 22) or meridian

    cv.recolour_where(on_grid, lambda c: DGREEN if c == GREEN else CYAN)
    # A glint on the lit side.
    cv.disc(9.5, 9.0, 1.5, WHITE)
    return cv

# ---------------------------------------------------------------------------
# .ico writer

def and_mask(cv):
    """The AND mask, bottom-up: a set bit for each transparent pixel, rows padded to 4 bytes."""
    stride = (cv.size + 31) // 32 * 4
    rows = []
    for row in reversed(cv.px):
        bits = 0
        for c in row:
            bits = (bits << 1) | (1 if c is None else 0)
        bits <<= stride * 8 - cv.size
        rows.append(bits.to_bytes(stride, 'big'))
    return b''.join(rows)


def bitmap_header(size, bpp, data_length):
    # The height counts the colour rows and the mask's rows together.
    return struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, bpp, 0, data_length, 0, 0, 0, 0)


def image_16_colours(cv):
    """A 4 bpp image with its AND mask; transparent pixels are black under a set mask bit."""
    xor = bytearray()
    for row in reversed(cv.px):  # bitmaps run bottom-up
        for x in range(0, cv.size, 2):
            hi, lo = row[x], row[x + 1]
            xor.append(((hi or 0) << 4) | (lo or 0))
    mask = and_mask(cv)
    palette = b''.join(struct.pack('<4B', b, g, r, 0) for r, g, b in PALETTE)
    return bitmap_header(cv.size, 4, len(xor) + len(mask)) + palette + bytes(xor) + mask


def image_bgra(cv):
    """A 32 bpp image with alpha, and the AND mask for whatever ignores the alpha."""
    xor = bytearray()
    for row in reversed(cv.px):
        for c in row:
            if c is None:
                xor += b'\0\0\0\0'
            else:
                r, g, b = PALETTE[c]
                xor += bytes((b, g, r, 255))
    mask = and_mask(cv)
    return bitmap_header(cv.size, 32, len(xor) + len(mask)) + bytes(xor) + mask


def image_png(cv):
    """The picture as an RGBA PNG, the form Windows takes for 256 pixels."""
    raw = bytearray()
    for row in cv.px:  # a PNG runs top-down
        raw.append(0)  # no filter: the flat colours pack well as they are
        for c in row:
            raw += b'\0\0\0\0' if c is None else bytes(PALETTE[c]) + b'\xff'

    def chunk(kind, body):
        return (struct.pack('>I', len(body)) + kind + body
                + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack('>IIBBBBB', cv.size, cv.size, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header)
            + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def ico_bytes(draw):
    """Every size of one picture in a single .ico, smallest first.

    The 32-pixel image is the 16-colour one the desk has always shown; the
    others are true colour with alpha, and the 256-pixel one is a PNG.
    """
    images = []
    for size in SIZES:
        cv = draw(size)
        if size == DESIGN:
            images.append((size, 16, 4, image_16_colours(cv)))
        elif size >= 256:
            images.append((size, 0, 32, image_png(cv)))
        else:
            images.append((size, 0, 32, image_bgra(cv)))
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries, data = [], []
    for size, colours, bpp, image in images:
        # A width or height of 256 does not fit the byte and is written as 0.
        entries.append(struct.pack('<BBBBHHII', size % 256, size % 256, colours, 0, 1, bpp,
                                   len(image), offset))
        data.append(image)
        offset += len(image)
    return directory + b''.join(entries) + b''.join(data)


ICONS = [
    ('desk.ico', desk),
    ('icone.ico', desk),
    ('icone2.ico', desk_blink),
    ('btn-notepad.ico', notepad),
    ('btn-wordpad.ico', wordpad),
    ('btn-paint.ico', paint),
    ('btn-calc.ico', calc),
    ('btn-defrag.ico', defrag),
    ('btn-scandisk.ico', scandisk),
    ('btn-unload.ico', unload),
    ('search.ico', search),
    ('addsoft.ico', addsoft),
    ('sound.ico', sound),
    ('web.ico', web),
]


def main(argv):
    if len(argv) > 2:
        print('usage: make-icons.py [OUT_DIR]', file=sys.stderr)
        return 2
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = argv[1] if len(argv) == 2 else os.path.join(os.path.dirname(here), 'resources')
    os.makedirs(out_dir, exist_ok=True)
    for name, draw in ICONS:
        path = os.path.join(out_dir, name)
        with open(path, 'wb') as f:
            f.write(ico_bytes(draw))
        print(path)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
