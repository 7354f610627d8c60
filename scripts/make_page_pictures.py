#!/usr/bin/env python3
"""Draws the pictures the local service hands out with the user centre's data
(dev_service/pages): the player's head picture, the event banner and the
three activity tiles.

They are drawn with the shapes and canvas of make_images.py at 2x and named
"@2x", so the SDK shows them at their size in points: the head at 48 x 48
(the account card's head button), the banner at 328 x 64 (the aspect of the
centre's banner area) and the tiles at 56 x 56 (the largest tile icon). The
head and tile icons are round; the views that show them clip them to a
circle too. The service embeds the files when it is built.

    python3 scripts/make_page_pictures.py

Only the Python standard library is used. The files are written with a PNG
filter per row and as RGB when they have no transparency, which keeps each
one small.
"""

import math
import pathlib
import struct
import zlib

from make_images import (BLUE, BLUE_DARK, GOLD, RED, WHITE, Canvas, circle, intersect, polygon,
                         ring, rounded_rect, segment, union, vertical)

ROOT = pathlib.Path(__file__).resolve().parent.parent
PAGES = ROOT / "dev_service" / "pages"
SCALE = 2

NIGHT = (0x1B, 0x1F, 0x3A)
DUSK = (0x5B, 0x3B, 0x8C)
ROSE = (0xE0, 0x6C, 0x8A)
TEAL = (0x2A, 0xB7, 0xA9)
TEAL_DARK = (0x17, 0x7E, 0x86)
VIOLET = (0x8E, 0x5C, 0xE6)
VIOLET_DARK = (0x5A, 0x35, 0xB0)
ORANGE = (0xF2, 0x8C, 0x28)
ORANGE_DARK = (0xC8, 0x5A, 0x12)


def diagonal(start, end, x0, y0, x1, y1):
    """A gradient from `start` at (x0, y0) to `end` at (x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy or 1

    def colour(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        return tuple(a + (b - a) * t for a, b in zip(start, end))
    return colour


def star(cx, cy, outer, inner, points=5):
    """A star as the union of its points (each a convex triangle) and its core."""
    parts = [circle(cx, cy, inner)]
    for i in range(points):
        angle = -math.pi / 2 + i * 2 * math.pi / points
        left, right = angle - math.pi / points, angle + math.pi / points
        tip = (cx + outer * math.cos(angle), cy + outer * math.sin(angle))
        a = (cx + inner * math.cos(left), cy + inner * math.sin(left))
        b = (cx + inner * math.cos(right), cy + inner * math.sin(right))
        parts.append(polygon([a, tip, b]))
    return union(*parts)


PICTURES = {}


def picture(name, width, height):
    """Registers a drawing for `name`, `width` x `height` points at 2x."""
    def register(draw):
        PICTURES[name] = (width, height, draw)
        return draw
    return register


# ---- the head picture: an abstract face on a gradient disc ----------------------

@picture("head@2x.png", 48, 48)
def head(c):
    c.fill(circle(24, 24, 24), diagonal(TEAL, VIOLET, 6, 6, 42, 42))
    c.fill(intersect(circle(17, 14, 13), circle(24, 24, 24)), WHITE, alpha=0.10)  # soft light
    c.fill(circle(24, 25, 14), WHITE, alpha=0.92)                      # face
    c.fill(circle(19, 23, 2.2), NIGHT)                                 # eyes
    c.fill(circle(29, 23, 2.2), NIGHT)
    smile = intersect(ring(24, 26, 6.2, 2.0), rounded_rect(14, 27, 34, 36, 0.01))
    c.fill(smile, NIGHT)
    c.fill(circle(16, 29, 2.0), ROSE, alpha=0.55)                      # cheeks
    c.fill(circle(32, 29, 2.0), ROSE, alpha=0.55)


# ---- the banner: an evening landscape with a festival star ----------------------

@picture("banner@2x.png", 328, 64)
def banner(c):
    c.fill(rounded_rect(-1, -1, 329, 65, 0.01), vertical(NIGHT, DUSK, 0, 64))
    c.fill(circle(164, 70, 64), ROSE, alpha=0.18)                      # glow on the horizon
    c.fill(circle(164, 70, 40), ORANGE, alpha=0.18)
    hills = union(circle(70, 112, 62), circle(260, 120, 72), circle(164, 150, 96))
    c.fill(hills, (0x2A, 0x23, 0x52))
    near = union(circle(30, 96, 40), circle(310, 100, 44))
    c.fill(near, (0x1E, 0x1A, 0x3E))
    c.fill(star(164, 30, 15, 6.5), GOLD)                               # the event's star
    c.fill(ring(164, 30, 21, 1.2), GOLD, alpha=0.45)
    for x, y, r in ((70, 14, 1.4), (96, 30, 1.0), (120, 10, 1.2), (208, 12, 1.3),
                    (232, 28, 1.0), (258, 14, 1.5), (52, 34, 0.9), (284, 36, 1.0)):
        c.fill(circle(x, y, r), WHITE, alpha=0.85)
    for x in (108, 220):                                               # lanterns on strings
        c.fill(segment(x, 0, x, 18, 0.6), WHITE, alpha=0.4)
        c.fill(rounded_rect(x - 4, 18, x + 4, 28, 3), ORANGE)
        c.fill(rounded_rect(x - 2, 20, x + 2, 26, 1.5), GOLD, alpha=0.9)


# ---- the activity tiles -----------------------------------------------------------

def tile_disc(c, top, bottom):
    c.fill(circle(28, 28, 28), diagonal(top, bottom, 8, 8, 48, 48))
    c.fill(intersect(circle(20, 16, 16), circle(28, 28, 28)), WHITE, alpha=0.08)


@picture("tile-rewards@2x.png", 56, 56)
def tile_rewards(c):
    tile_disc(c, ORANGE, ORANGE_DARK)
    c.fill(rounded_rect(17, 27, 39, 42, 2), GOLD)                      # box
    c.fill(rounded_rect(15, 21, 41, 28, 2), (0xF7, 0xCE, 0x5C))        # lid
    c.fill(rounded_rect(26, 21, 30, 42, 0.5), RED)                     # ribbon
    c.fill(ring(24.5, 17.5, 3.2, 2.0), RED)                            # bow
    c.fill(ring(31.5, 17.5, 3.2, 2.0), RED)


@picture("tile-events@2x.png", 56, 56)
def tile_events(c):
    tile_disc(c, BLUE, BLUE_DARK)
    c.fill(rounded_rect(15, 17, 41, 41, 3), WHITE)                     # calendar
    c.fill(intersect(rounded_rect(15, 17, 41, 41, 3), rounded_rect(14, 16, 42, 24, 0.01)), RED)
    c.fill(rounded_rect(20, 13, 23, 20, 1.5), WHITE)                   # rings
    c.fill(rounded_rect(33, 13, 36, 20, 1.5), WHITE)
    c.fill(star(28, 32.5, 6.5, 2.8), GOLD)


@picture("tile-community@2x.png", 56, 56)
def tile_community(c):
    tile_disc(c, TEAL, TEAL_DARK)
    back = union(circle(33, 25, 4.5),
                 intersect(circle(33, 41, 9), rounded_rect(23, 31, 43, 41, 0.01)))
    c.fill(back, WHITE, alpha=0.7)                                     # a friend behind
    c.fill(circle(23, 26, 5.5), WHITE)                                 # the player
    c.fill(intersect(circle(23, 45, 11), rounded_rect(11, 33, 35, 44, 0.01)), WHITE)
    bubble = union(rounded_rect(32, 9, 46, 19, 4), polygon([(41, 18), (45, 18), (46.5, 23)]))
    c.fill(bubble, GOLD)                                               # a chat bubble
    for x in (35.5, 39, 42.5):
        c.fill(circle(x, 14, 1.2), TEAL_DARK)


# ---- PNG ------------------------------------------------------------------------

def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filtered_rows(rows, bpp):
    """Each row with the filter (0-4) whose output has the smallest sum of
    absolute values, the usual heuristic."""
    out = bytearray()
    previous = bytes(len(rows[0]))
    for row in rows:
        candidates = []
        for kind in range(5):
            line = bytearray(len(row))
            for i, x in enumerate(row):
                a = row[i - bpp] if i >= bpp else 0
                b = previous[i]
                c = previous[i - bpp] if i >= bpp else 0
                predictor = (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]
                line[i] = (x - predictor) & 0xFF
            candidates.append((sum(v if v < 128 else 256 - v for v in line), kind, line))
        _, kind, line = min(candidates)
        out.append(kind)
        out += line
        previous = row
    return bytes(out)


def png(canvas):
    opaque = all(p[3] >= 1.0 - 1e-6 for p in canvas.rgba)
    channels = 3 if opaque else 4
    rows = []
    for py in range(canvas.ph):
        row = bytearray()
        for px in range(canvas.pw):
            pixel = canvas.rgba[py * canvas.pw + px]
            row += bytes(round(max(0.0, min(1.0, v)) * 255) for v in pixel[:channels])
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    colour_type = 2 if opaque else 6
    header = struct.pack(">IIBBBBB", canvas.pw, canvas.ph, 8, colour_type, 0, 0, 0)
    data = zlib.compress(filtered_rows(rows, channels), 9)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data)
            + chunk(b"IEND", b""))


def main():
    PAGES.mkdir(parents=True, exist_ok=True)
    for name, (width, height, draw) in PICTURES.items():
        canvas = Canvas(width, height, SCALE)
        draw(canvas)
        data = png(canvas)
        (PAGES / name).write_bytes(data)
        print(f"{name}: {canvas.pw} x {canvas.ph}, {len(data)} bytes")


if __name__ == "__main__":
    main()
