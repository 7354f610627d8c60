#!/usr/bin/env python3
"""Draws the images of the SDK's resource bundle (resources/KQBundle.bundle).

Every image is a few simple shapes in the theme's colours, drawn with signed
distance functions and one pixel of anti-aliasing, and written as an RGBA PNG
at 1x ("name.png") and 2x ("name@2x.png"). The banners are named with "@2x"
by the screens and are written at 2x only; the large logo is written at 2x
and 3x ("name@3x.png").

    python3 scripts/make_images.py

Only the Python standard library is used (zlib and struct for the PNG files).
"""

import math
import pathlib
import struct
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUNDLE = ROOT / "resources" / "KQBundle.bundle"

# Theme colours (RGB 0-255); they match ColorStyle.plist and the fixed
# colours of the screens.
PANEL_TOP = (0x2B, 0x2E, 0x38)
PANEL = (0x23, 0x25, 0x2D)
PANEL_BOTTOM = (0x1C, 0x1E, 0x24)
LINE = (0x3C, 0x3F, 0x4A)
BLUE = (0x50, 0x99, 0xFC)
BLUE_DARK = (0x2F, 0x6E, 0xD8)
GOLD = (0xE2, 0xAE, 0x29)
WHITE = (0xF9, 0xF9, 0xF9)
LIGHT = (0xC2, 0xC2, 0xC2)
GREY = (0x75, 0x75, 0x75)
RED = (0xCD, 0x21, 0x3F)
GREEN = (0x3D, 0xC9, 0x7A)
BLACK = (0, 0, 0)


# ---- shapes: signed distance in points (negative inside) -----------------------

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def rounded_rect(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hw, hh = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def d(x, y):
        qx, qy = abs(x - cx) - hw, abs(y - cy) - hh
        outside = math.hypot(max(qx, 0), max(qy, 0))
        return outside + min(max(qx, qy), 0) - r
    return d


def segment(ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy or 1e-9

    def d(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - width / 2
    return d


def polyline(points, width):
    parts = [segment(*points[i], *points[i + 1], width) for i in range(len(points) - 1)]
    return union(*parts)


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def polygon(points):
    """A convex polygon, points in clockwise order on screen (y down)."""
    edges = []
    for i, (ax, ay) in enumerate(points):
        bx, by = points[(i + 1) % len(points)]
        length = math.hypot(bx - ax, by - ay)
        nx, ny = (by - ay) / length, -(bx - ax) / length  # outward for clockwise on screen
        edges.append((ax, ay, nx, ny))

    def d(x, y):
        return max((x - ax) * nx + (y - ay) * ny for ax, ay, nx, ny in edges)
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def intersect(*shapes):
    return lambda x, y: max(s(x, y) for s in shapes)


def subtract(shape, cut):
    return lambda x, y: max(shape(x, y), -cut(x, y))


def vertical(top, bottom, y0, y1):
    """A vertical gradient between two colours over y0..y1."""
    def colour(_x, y):
        t = max(0.0, min(1.0, (y - y0) / ((y1 - y0) or 1)))
        return tuple(a + (b - a) * t for a, b in zip(top, bottom))
    return colour


# ---- canvas ----------------------------------------------------------------------

class Canvas:
    def __init__(self, width, height, scale):
        self.width, self.height, self.scale = width, height, scale
        self.pw, self.ph = round(width * scale), round(height * scale)
        self.rgba = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.pw * self.ph)]

    def fill(self, shape, colour, alpha=1.0, box=None):
        """Composites `shape` over the canvas (straight alpha, 'over')."""
        x0, y0, x1, y1 = box if box else (0, 0, self.width, self.height)
        s = self.scale
        px0, py0 = max(0, int(x0 * s) - 1), max(0, int(y0 * s) - 1)
        px1, py1 = min(self.pw, int(math.ceil(x1 * s)) + 1), min(self.ph, int(math.ceil(y1 * s)) + 1)
        fixed = None if callable(colour) else tuple(c / 255 for c in colour)
        for py in range(py0, py1):
            y = (py + 0.5) / s
            row = py * self.pw
            for px in range(px0, px1):
                x = (px + 0.5) / s
                coverage = 0.5 - shape(x, y) * s
                if coverage <= 0:
                    continue
                a = min(1.0, coverage) * alpha
                c = fixed if fixed else tuple(v / 255 for v in colour(x, y))
                dst = self.rgba[row + px]
                out_a = a + dst[3] * (1 - a)
                for i in range(3):
                    dst[i] = (c[i] * a + dst[i] * dst[3] * (1 - a)) / out_a
                dst[3] = out_a

    def png(self):
        raw = bytearray()
        for py in range(self.ph):
            raw.append(0)  # filter: none
            for px in range(self.pw):
                r, g, b, a = self.rgba[py * self.pw + px]
                raw += bytes(round(max(0.0, min(1.0, v)) * 255) for v in (r, g, b, a))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.pw, self.ph, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


IMAGES = {}


def image(name, width, height, scales=(1, 2)):
    """Registers a drawing function for `name` (without ".png")."""
    def register(draw):
        IMAGES[name] = (width, height, scales, draw)
        return draw
    return register


# ---- boxes -----------------------------------------------------------------------

@image("alertTipBg", 300, 264)
def alert_background(c):
    c.fill(rounded_rect(0, 0, 300, 264, 3), vertical(PANEL_TOP, PANEL_BOTTOM, 0, 264))
    c.fill(rounded_rect(0, 0, 300, 50, 3), PANEL_TOP, alpha=0.6)
    c.fill(subtract(rounded_rect(0, 0, 300, 264, 3), rounded_rect(1, 1, 299, 263, 2.5)), LINE)


@image("waitlog bg", 100, 100)
def wait_background(c):
    # Stretched over the whole wait box: an opaque gradient, so nothing of the
    # game shows through the box, with the box's rounded corners (3.5).
    c.fill(rounded_rect(0, 0, 100, 100, 3.5), vertical(PANEL_TOP, PANEL_BOTTOM, 0, 100))


@image("autolog bg", 100, 100)
def result_background(c):
    # Opaque like the wait box's; the result box clips it to its own corners.
    c.fill(rounded_rect(0, 0, 100, 100, 0.01), vertical(PANEL_TOP, PANEL, 0, 100))


@image("indicatorwait", 30, 30)
def wait_indicator(c):
    for i in range(12):
        angle = -math.pi / 2 + i * math.pi / 6
        cos, sin = math.cos(angle), math.sin(angle)
        spoke = segment(15 + 7 * cos, 15 + 7 * sin, 15 + 12.5 * cos, 15 + 12.5 * sin, 2.6)
        c.fill(spoke, WHITE, alpha=1.0 - i * 0.07)


@image("indicatorsuccess", 19, 19)
def success_mark(c):
    c.fill(circle(9.5, 9.5, 9.2), GREEN)
    c.fill(polyline([(5.0, 9.8), (8.2, 13.0), (14.2, 6.4)], 2.0), WHITE)


# ---- buttons and small icons -----------------------------------------------------

@image("icon_back", 10, 18)
def back_icon(c):
    c.fill(polyline([(8.6, 1.6), (1.8, 9.0), (8.6, 16.4)], 2.2), WHITE)


@image("icon_close", 24, 24)
def close_icon(c):
    c.fill(union(segment(6.5, 6.5, 17.5, 17.5, 2.0), segment(17.5, 6.5, 6.5, 17.5, 2.0)), LIGHT)


@image("Iconlogindelete", 16, 16)
def clear_button_icon(c):
    c.fill(circle(8, 8, 7.5), GREY)
    c.fill(union(segment(5.4, 5.4, 10.6, 10.6, 1.5), segment(10.6, 5.4, 5.4, 10.6, 1.5)), WHITE)


@image("icon_error", 12, 12)
def error_icon(c):
    c.fill(circle(6, 6, 6), RED)
    c.fill(segment(6, 2.9, 6, 6.9, 1.6), WHITE)
    c.fill(circle(6, 9.1, 0.95), WHITE)


@image("checkbox_normal", 16, 16)
def check_box_off(c):
    c.fill(subtract(rounded_rect(0.5, 0.5, 15.5, 15.5, 3), rounded_rect(2, 2, 14, 14, 2)), GREY)


@image("checkbox_selected", 16, 16)
def check_box_on(c):
    c.fill(rounded_rect(0.5, 0.5, 15.5, 15.5, 3), BLUE)
    c.fill(polyline([(4.0, 8.2), (6.9, 11.0), (12.2, 5.2)], 1.8), WHITE)


def eye_outline():
    # The eye's outline: a lens made of two circles, hollowed.
    outer = intersect(circle(10, 17.5, 11), circle(10, 2.5, 11))
    inner = intersect(circle(10, 17.5, 9.5), circle(10, 2.5, 9.5))
    return subtract(outer, inner)


@image("icon_eye_open", 20, 20)
def eye_open(c):
    c.fill(eye_outline(), LIGHT)
    c.fill(circle(10, 10, 2.8), LIGHT)


@image("icon_eye_closed", 20, 20)
def eye_closed(c):
    c.fill(eye_outline(), GREY)
    c.fill(circle(10, 10, 2.8), GREY)
    c.fill(segment(3.5, 16.5, 16.5, 3.5, 1.6), GREY)


@image("IconAccountUserCenter11", 16, 16)
def red_dot(c):
    c.fill(circle(8, 8, 5.5), WHITE)
    c.fill(circle(8, 8, 4.5), RED)


@image("IconUserCenterCrtPageDotImg", 8, 8)
def current_page_dot(c):
    c.fill(circle(4, 4, 3.5), BLUE)


@image("IconUsrCenterPageDotImg", 8, 8)
def other_page_dot(c):
    c.fill(circle(4, 4, 3.5), GREY, alpha=0.8)


def arrow(c, pointing_left, active):
    c.fill(circle(12, 12, 12), BLACK, alpha=0.35)
    points = [(14.2, 6.5), (8.6, 12), (14.2, 17.5)]
    if not pointing_left:
        points = [(24 - x, y) for x, y in points]
    c.fill(polyline(points, 2.2), WHITE, alpha=1.0 if active else 0.35)


@image("Iconusercenterleftdire1", 24, 24)
def left_arrow_end(c):
    arrow(c, True, False)


@image("Iconusercenterleftdire2", 24, 24)
def left_arrow(c):
    arrow(c, True, True)


@image("Iconusercenterrightdire1", 24, 24)
def right_arrow_end(c):
    arrow(c, False, False)


@image("Iconusercenterrightdire2", 24, 24)
def right_arrow(c):
    arrow(c, False, True)


@image("userlistcover", 16, 8)
def list_cover(c):
    c.fill(polygon([(8, 0.5), (15.5, 8), (0.5, 8)]), (255, 255, 255))


@image("cellline", 100, 1)
def cell_line(c):
    c.fill(rounded_rect(-1, -1, 101, 2, 0.01), (0xDC, 0xDC, 0xDC))


@image("userlistdelete", 20, 20)
def list_delete(c):
    c.fill(circle(10, 10, 8), (0xA0, 0xA0, 0xA0))
    c.fill(union(segment(7, 7, 13, 13, 1.6), segment(13, 7, 7, 13, 1.6)), (255, 255, 255))


# ---- logo, avatar and placeholders ---------------------------------------------

def emblem(c, size, inset=0.0):
    """The maker's mark: a blue rounded square with a white V and a gold spark."""
    s = size / 48
    c.fill(rounded_rect(inset, inset, size - inset, size - inset, 11 * s),
           vertical(BLUE, BLUE_DARK, inset, size - inset))
    c.fill(polyline([(13 * s, 14 * s), (24 * s, 35 * s), (35 * s, 14 * s)], 5 * s), WHITE)
    c.fill(polygon([(36 * s, 6 * s), (39 * s, 10 * s), (36 * s, 14 * s), (33 * s, 10 * s)]), GOLD)


@image("logo_head", 56, 56)
def logo_head(c):
    emblem(c, 56)


@image("velmora_logo", 40, 40)
def velmora_logo(c):
    emblem(c, 40)


# The landscape guest tip shows the logo 80 points high: drawn at that size,
# for 2x and 3x screens (a 1x screen takes the 2x file).
@image("velmora_logo_80", 80, 80, scales=(2, 3))
def velmora_logo_80(c):
    emblem(c, 80)


@image("defaultImageHead", 60, 60)
def default_head(c):
    c.fill(circle(30, 30, 30), LINE)
    c.fill(circle(30, 23, 10), LIGHT)
    c.fill(intersect(circle(30, 60, 20), circle(30, 30, 29)), LIGHT)


def picture_icon(c, cx, cy, size, colour):
    # A landscape picture: a frame, a sun and a mountain.
    h = size / 2
    c.fill(subtract(rounded_rect(cx - h, cy - h * 0.8, cx + h, cy + h * 0.8, size * 0.08),
                    rounded_rect(cx - h + size * 0.07, cy - h * 0.8 + size * 0.07,
                                 cx + h - size * 0.07, cy + h * 0.8 - size * 0.07, size * 0.04)),
           colour)
    c.fill(circle(cx + size * 0.2, cy - size * 0.15, size * 0.09), colour)
    c.fill(polygon([(cx - size * 0.1, cy - size * 0.12), (cx + size * 0.3, cy + size * 0.33),
                    (cx - size * 0.38, cy + size * 0.33)]), colour)


@image("IconAccountUserCenter9", 328, 64)
def banner_placeholder(c):
    c.fill(rounded_rect(0, 0, 328, 64, 8), vertical(PANEL_TOP, PANEL_BOTTOM, 0, 64))
    picture_icon(c, 164, 32, 30, GREY)


@image("IconUserCenterGuestPlaceImg", 160, 160)
def guest_banner_placeholder(c):
    c.fill(rounded_rect(0, 0, 160, 160, 16), vertical(PANEL_TOP, PANEL_BOTTOM, 0, 160))
    picture_icon(c, 80, 80, 48, GREY)


@image("IconAccountUserCenter10", 56, 56)
def tile_placeholder(c):
    c.fill(circle(28, 28, 28), LINE)
    for dx in (-1, 1):
        for dy in (-1, 1):
            x, y = 28 + dx * 6.5, 28 + dy * 6.5
            c.fill(rounded_rect(x - 5, y - 5, x + 5, y + 5, 2), GREY)


# ---- floating button -------------------------------------------------------------

def float_button(c, hint):
    c.fill(circle(22, 22, 21.5), (255, 255, 255), alpha=0.55)
    c.fill(circle(22, 22, 20), vertical(BLUE, BLUE_DARK, 2, 42))
    c.fill(polyline([(14.5, 15.5), (22, 30), (29.5, 15.5)], 3.6), WHITE)
    c.fill(polygon([(30.5, 9), (32.5, 11.8), (30.5, 14.6), (28.5, 11.8)]), GOLD)
    if hint == "right":  # docked at the left edge: the hint points into the screen
        c.fill(polygon([(39, 19), (42.5, 22), (39, 25)]), WHITE, alpha=0.85)
    elif hint == "left":
        c.fill(polygon([(5, 19), (5, 25), (1.5, 22)]), WHITE, alpha=0.85)


@image("floatImg", 44, 44)
def float_plain(c):
    float_button(c, None)


@image("floatimgNor", 44, 44)
def float_docked_left(c):
    float_button(c, "right")


@image("floatimgRight", 44, 44)
def float_docked_right(c):
    float_button(c, "left")


# ---- the four guest banners (160 x 160 points, named "@2x") ----------------------

def banner_card(c):
    c.fill(rounded_rect(0, 0, 160, 160, 16), vertical((0x2C, 0x33, 0x47), (0x1A, 0x1C, 0x25), 0, 160))
    c.fill(circle(80, 74, 58), BLUE, alpha=0.12)
    c.fill(circle(80, 74, 40), BLUE, alpha=0.10)


@image("IconGuestUserCenterBanner1", 160, 160, scales=(2,))
def banner_rewards(c):
    banner_card(c)
    c.fill(rounded_rect(48, 72, 112, 122, 4), GOLD)                   # box
    c.fill(rounded_rect(42, 58, 118, 74, 4), (0xF0, 0xC2, 0x4A))      # lid
    c.fill(rounded_rect(74, 58, 86, 122, 1), BLUE)                    # ribbon
    c.fill(ring(70, 50, 8, 4.5), BLUE)                                # bow
    c.fill(ring(90, 50, 8, 4.5), BLUE)
    for x, y, r in ((36, 40, 3), (126, 44, 2.5), (120, 96, 2)):       # sparkles
        c.fill(circle(x, y, r), WHITE, alpha=0.8)


@image("IconGuestUserCenterBanner2", 160, 160, scales=(2,))
def banner_one_account(c):
    banner_card(c)
    tiles = [(40, 40), (120, 40), (40, 112), (120, 112)]
    for x, y in tiles:
        c.fill(segment(80, 76, x, y, 2.5), LIGHT, alpha=0.6)
    for (x, y), colour in zip(tiles, (BLUE, GOLD, GREEN, RED)):
        c.fill(rounded_rect(x - 13, y - 13, x + 13, y + 13, 6), colour)
        c.fill(circle(x, y, 4.5), WHITE, alpha=0.9)
    c.fill(circle(80, 76, 24), WHITE)
    c.fill(circle(80, 70, 8), BLUE_DARK)
    c.fill(intersect(circle(80, 96, 15), circle(80, 76, 22)), BLUE_DARK)


@image("IconGuestUserCenterBanner3", 160, 160, scales=(2,))
def banner_save_progress(c):
    banner_card(c)
    cloud = union(circle(62, 84, 20), circle(86, 72, 26), circle(108, 88, 16),
                  rounded_rect(42, 84, 124, 104, 10))
    c.fill(cloud, WHITE)
    c.fill(segment(83, 96, 83, 70, 6), BLUE)
    c.fill(polygon([(83, 58), (96, 74), (70, 74)]), BLUE)
    c.fill(rounded_rect(42, 118, 118, 126, 4), LINE)                  # progress bar
    c.fill(rounded_rect(42, 118, 100, 126, 4), GOLD)


@image("IconGuestUserCenterBanner4", 160, 160, scales=(2,))
def banner_any_device(c):
    banner_card(c)
    c.fill(rounded_rect(30, 48, 100, 122, 7), LIGHT)                  # tablet
    c.fill(rounded_rect(35, 53, 95, 117, 3), vertical(BLUE, BLUE_DARK, 53, 117))
    c.fill(rounded_rect(92, 66, 128, 130, 7), WHITE)                  # phone
    c.fill(rounded_rect(96, 73, 124, 122, 3), vertical(GOLD, (0xC8, 0x8E, 0x12), 73, 122))
    c.fill(circle(110, 126, 1.6), GREY)
    c.fill(polyline([(52, 86), (62, 96), (80, 76)], 4), WHITE)        # a tick on the tablet


def main():
    BUNDLE.mkdir(parents=True, exist_ok=True)
    count = 0
    for name, (width, height, scales, draw) in IMAGES.items():
        for scale in scales:
            canvas = Canvas(width, height, scale)
            draw(canvas)
            suffix = "" if scale == 1 else f"@{scale}x"
            (BUNDLE / f"{name}{suffix}.png").write_bytes(canvas.png())
            count += 1
    print(f"wrote {count} images to {BUNDLE}")


if __name__ == "__main__":
    main()
