#!/usr/bin/env python3
"""Writes the UI's sprite atlas: assets/ui/sprites.png and its index assets/ui/sprites.txt.

Every sprite is drawn here from a few shapes (discs, rings, boxes, polygons, strokes) with
3 x 3 supersampling, so the edges are smooth at any size the UI scales them to. Sprites that the
scenes tint (coins, diamonds, meters, panels) are drawn in greys and white, so the `Image`'s
colour gives them theirs; flags and the animals' portraits carry their own colours and are
shown with a white tint.

The index has one line per sprite: `name x y width height` in atlas pixels. Run
`python3 scripts/gen_sprites.py` from the repository root after a change; it writes the same
files on every run, and both are committed. Python's standard library only.
"""

import math
import pathlib
import struct
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "assets" / "ui"
ATLAS = 512
PAD = 2  # transparent pixels around every sprite, so linear filtering never bleeds
SS = 3   # supersampling per axis


# ---------------------------------------------------------------------------------------------
# Shapes: each is a test (x, y) -> bool in the sprite's unit square (origin top-left, y down).

def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def box(x0, y0, x1, y1, radius=0.0):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        if radius <= 0:
            return True
        qx = max(x0 + radius - x, 0, x - (x1 - radius))
        qy = max(y0 + radius - y, 0, y - (y1 - radius))
        return qx * qx + qy * qy <= radius * radius
    return inside


def poly(*points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                hit = not hit
        return hit
    return inside


def stroke(ax, ay, bx, by, width):
    """A line from a to b with round ends."""
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy or 1e-9

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        px, py = ax + t * dx - x, ay + t * dy - y
        return px * px + py * py <= (width / 2) ** 2
    return inside


def arc(cx, cy, r, width, a0, a1):
    """Part of a ring, from angle a0 to a1 (degrees, clockwise from 12 o'clock)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > width / 2:
            return False
        a = math.degrees(math.atan2(x - cx, cy - y)) % 360
        return (a0 <= a <= a1) if a0 <= a1 else (a >= a0 or a <= a1)
    return inside


def grey(v, a=1.0):
    return (v, v, v, a)


class Sprite:
    """Layers painted in order: (shape, colour) or (shape, colour function of x, y)."""

    def __init__(self, name, w, h):
        self.name, self.w, self.h = name, w, h
        self.layers = []

    def add(self, shape, colour):
        self.layers.append((shape, colour))
        return self

    def render(self):
        out = []
        n = SS * SS
        for py in range(self.h):
            row = []
            for px in range(self.w):
                acc = [0.0, 0.0, 0.0, 0.0]
                for sy in range(SS):
                    for sx in range(SS):
                        x = (px + (sx + 0.5) / SS) / self.w
                        y = (py + (sy + 0.5) / SS) / self.h
                        c = [0.0, 0.0, 0.0, 0.0]  # premultiplied
                        for shape, colour in self.layers:
                            if shape(x, y):
                                top = colour(x, y) if callable(colour) else colour
                                a = top[3]
                                c = [top[i] * a + c[i] * (1 - a) for i in range(3)] + [
                                    a + c[3] * (1 - a)]
                        for i in range(4):
                            acc[i] += c[i]
                a = acc[3] / n
                # Back to straight alpha for the PNG.
                rgb = [acc[i] / acc[3] if acc[3] > 0 else 0 for i in range(3)]
                row.append(tuple(round(max(0, min(1, v)) * 255) for v in rgb + [a]))
            out.append(row)
        return out


def everywhere(x, y):
    return True


# ---------------------------------------------------------------------------------------------
# The sprites.

def coin():
    s = Sprite("coin", 64, 64)
    s.add(disc(0.5, 0.5, 0.48), grey(0.72))
    s.add(disc(0.5, 0.5, 0.40), lambda x, y: grey(0.95 - 0.25 * y))
    s.add(ring(0.5, 0.5, 0.30, 0.34), grey(0.7))
    s.add(box(0.44, 0.3, 0.56, 0.7, 0.04), grey(0.72))  # the coin's mark
    s.add(disc(0.36, 0.3, 0.06), grey(1.0, 0.8))       # a glint
    return s


def diamond():
    s = Sprite("diamond", 64, 64)
    top, girdle, tip = 0.18, 0.38, 0.92
    s.add(poly((0.28, top), (0.72, top), (0.94, girdle), (0.5, tip), (0.06, girdle)), grey(0.7))
    s.add(poly((0.28, top), (0.5, top), (0.38, girdle), (0.06, girdle)), grey(0.95))
    s.add(poly((0.5, top), (0.72, top), (0.62, girdle), (0.38, girdle)), grey(1.0))
    s.add(poly((0.06, girdle), (0.38, girdle), (0.5, tip)), grey(0.82))
    s.add(poly((0.38, girdle), (0.62, girdle), (0.5, tip)), grey(0.95))
    return s


def lock():
    """A padlock on a dimmed square: laid over a control that cannot be used yet."""
    s = Sprite("lock", 64, 64)
    s.add(box(0.0, 0.0, 1.0, 1.0, 0.12), grey(0.0, 0.55))
    s.add(arc(0.5, 0.42, 0.15, 0.07, 270, 90), grey(0.85))  # the shackle
    s.add(box(0.35, 0.42, 0.42, 0.5), grey(0.85))
    s.add(box(0.58, 0.42, 0.65, 0.5), grey(0.85))
    s.add(box(0.28, 0.48, 0.72, 0.8, 0.05), grey(0.9))
    s.add(disc(0.5, 0.6, 0.05), grey(0.25))
    s.add(box(0.48, 0.6, 0.52, 0.71), grey(0.25))
    return s


def paw():
    s = Sprite("paw", 64, 64)
    s.add(poly((0.3, 0.62), (0.5, 0.5), (0.7, 0.62), (0.76, 0.8), (0.6, 0.9), (0.4, 0.9),
               (0.24, 0.8)), grey(1.0))
    for cx, cy in ((0.2, 0.45), (0.38, 0.26), (0.62, 0.26), (0.8, 0.45)):
        s.add(disc(cx, cy, 0.1), grey(1.0))
    return s


def clock():
    s = Sprite("clock", 64, 64)
    s.add(disc(0.5, 0.5, 0.46), grey(1.0))
    s.add(disc(0.5, 0.5, 0.37), grey(0.15))
    for k in range(12):
        a = math.radians(30 * k)
        s.add(disc(0.5 + 0.3 * math.sin(a), 0.5 - 0.3 * math.cos(a), 0.025), grey(0.8))
    s.add(stroke(0.5, 0.5, 0.5, 0.24, 0.07), grey(1.0))
    s.add(stroke(0.5, 0.5, 0.69, 0.5, 0.07), grey(1.0))
    s.add(disc(0.5, 0.5, 0.05), grey(1.0))
    return s


FLAGS = [  # made-up banners: stripes top to bottom, and an emblem
    ([(0.1, 0.45, 0.55), (0.95, 0.95, 0.9), (0.1, 0.45, 0.55)], "paw"),
    ([(0.1, 0.6, 0.2), (1, 0.85, 0.1), (0.1, 0.6, 0.2)], "disc"),
    ([(0.5, 0.2, 0.6), (0.5, 0.2, 0.6), (0.95, 0.8, 0.2)], "star"),
    ([(0.8, 0.35, 0.1), (0.2, 0.2, 0.25), (0.8, 0.35, 0.1)], "ring"),
]


def flag(i):
    stripes, emblem = FLAGS[i]
    s = Sprite(f"flag{i}", 96, 64)
    for k, c in enumerate(stripes):
        # A little cloth shading across the flag.
        s.add(box(0, k / 3, 1, (k + 1) / 3),
              lambda x, y, c=c: tuple(v * (0.88 + 0.12 * math.cos(x * 9)) for v in c) + (1,))
    if emblem == "disc":
        s.add(disc(0.5, 0.5, 0.13), (0.1, 0.6, 0.2, 1))
    elif emblem == "paw":
        s.add(disc(0.5, 0.56, 0.08), (0.1, 0.35, 0.45, 1))
        for cx in (0.42, 0.5, 0.58):
            s.add(disc(cx, 0.4, 0.035), (0.1, 0.35, 0.45, 1))
    elif emblem == "ring":
        s.add(ring(0.5, 0.5, 0.1, 0.16), (1, 1, 1, 1))
    elif emblem == "star":
        pts = []
        for k in range(10):
            r = 0.3 if k % 2 == 0 else 0.13
            a = math.radians(36 * k)
            pts.append((0.12 + r * 0.66 * math.sin(a), 0.5 - r * math.cos(a)))
        s.add(poly(*pts), (1, 1, 1, 1))
    s.add(box(0, 0, 1, 0.03), grey(0, 0.3))
    return s


def hand():
    """A hand pointing down at a control."""
    s = Sprite("hand", 64, 64)
    dark = grey(0.15)
    for grow, colour in ((0.035, dark), (0.0, grey(1.0))):
        s.add(box(0.26 - grow, 0.06 - grow, 0.74 + grow, 0.5 + grow, 0.12), colour)  # the palm
        s.add(stroke(0.5, 0.42, 0.5, 0.9, 0.17 + 2 * grow), colour)   # the pointing finger
        s.add(stroke(0.25, 0.3, 0.16, 0.5, 0.13 + 2 * grow), colour)  # the thumb
    s.add(stroke(0.38, 0.45, 0.38, 0.55, 0.04), grey(0.6))
    s.add(stroke(0.62, 0.45, 0.62, 0.55, 0.04), grey(0.6))
    s.add(box(0.3, 0.04, 0.7, 0.12), grey(0.55))  # the sleeve's cuff
    return s


def skill(i):
    """The five skills' symbols: bite, pounce, roar, claw storm, leap."""
    s = Sprite(f"skill{i}", 64, 64)
    white = grey(1.0)
    if i == 0:  # bite: two fangs in a jaw
        s.add(arc(0.5, 0.2, 0.42, 0.08, 130, 230), white)
        s.add(poly((0.3, 0.48), (0.42, 0.48), (0.36, 0.78)), white)
        s.add(poly((0.58, 0.48), (0.7, 0.48), (0.64, 0.78)), white)
    elif i == 1:  # pounce: an arc with an arrowhead
        s.add(arc(0.5, 0.75, 0.4, 0.09, 290, 60), white)
        s.add(poly((0.78, 0.5), (0.95, 0.62), (0.76, 0.72)), white)
        s.add(disc(0.16, 0.68, 0.07), white)
    elif i == 2:  # roar: a mouth and sound waves
        s.add(disc(0.3, 0.5, 0.13), white)
        for r in (0.28, 0.4):
            s.add(arc(0.3, 0.5, r, 0.07, 50, 130), white)
    elif i == 3:  # claw storm: three slashes in a swirl
        s.add(arc(0.5, 0.5, 0.42, 0.05, 200, 340), grey(1.0, 0.6))
        for k in range(3):
            d = 0.16 * (k - 1)
            s.add(stroke(0.3 + d, 0.22, 0.58 + d, 0.8, 0.08), white)
    else:  # leap: an arrow up over the ground
        s.add(stroke(0.5, 0.72, 0.5, 0.3, 0.12), white)
        s.add(poly((0.3, 0.36), (0.5, 0.12), (0.7, 0.36)), white)
        s.add(stroke(0.18, 0.86, 0.82, 0.86, 0.06), white)
    return s


def attack():
    s = Sprite("attack", 64, 64)
    for k in range(3):
        d = 0.18 * (k - 1)
        s.add(poly((0.28 + d, 0.15), (0.36 + d, 0.15), (0.74 + d, 0.85), (0.66 + d, 0.85)),
              grey(1.0))
    return s


def sprint():
    s = Sprite("sprint", 64, 64)
    for dx in (0.0, 0.26):
        s.add(poly((0.2 + dx, 0.2), (0.36 + dx, 0.2), (0.62 + dx, 0.5), (0.36 + dx, 0.8),
                   (0.2 + dx, 0.8), (0.46 + dx, 0.5)), grey(1.0))
    return s


def pause():
    s = Sprite("pause", 64, 64)
    s.add(ring(0.5, 0.5, 0.4, 0.46), grey(1.0))
    s.add(box(0.34, 0.3, 0.45, 0.7, 0.02), grey(1.0))
    s.add(box(0.55, 0.3, 0.66, 0.7, 0.02), grey(1.0))
    return s


def joystick():
    """The joystick's base: a ring with arrows; the knob is drawn over it where it is."""
    s = Sprite("joystick", 96, 96)
    s.add(disc(0.5, 0.5, 0.48), grey(1.0, 0.22))
    s.add(ring(0.5, 0.5, 0.44, 0.48), grey(1.0, 0.7))
    for a in range(0, 360, 90):
        r = math.radians(a)
        tip = (0.5 + 0.4 * math.sin(r), 0.5 - 0.4 * math.cos(r))
        left = (0.5 + 0.32 * math.sin(r) - 0.06 * math.cos(r), 0.5 - 0.32 * math.cos(r) - 0.06 * math.sin(r))
        right = (0.5 + 0.32 * math.sin(r) + 0.06 * math.cos(r), 0.5 - 0.32 * math.cos(r) + 0.06 * math.sin(r))
        s.add(poly(tip, left, right), grey(1.0, 0.7))
    return s


def knob():
    s = Sprite("knob", 64, 64)
    s.add(disc(0.5, 0.52, 0.47), grey(0.0, 0.35))
    s.add(disc(0.5, 0.5, 0.45), lambda x, y: grey(1.0 - 0.3 * y, 0.9))
    s.add(ring(0.5, 0.5, 0.3, 0.34), grey(0.7, 0.8))
    return s


def badge():
    s = Sprite("badge", 32, 32)
    s.add(disc(0.5, 0.5, 0.48), grey(1.0))
    s.add(box(0.44, 0.2, 0.56, 0.6, 0.05), grey(0.3))
    s.add(disc(0.5, 0.75, 0.07), grey(0.3))
    return s


def chest_closed():
    s = Sprite("chest_closed", 96, 80)
    s.add(box(0.08, 0.18, 0.92, 0.92, 0.05), lambda x, y: grey(0.95 - 0.2 * y))
    s.add(box(0.08, 0.18, 0.92, 0.42, 0.08), grey(1.0))  # the lid
    s.add(box(0.08, 0.4, 0.92, 0.46), grey(0.45))
    for x0 in (0.18, 0.74):
        s.add(box(x0, 0.18, x0 + 0.08, 0.92), grey(0.55))  # the bands
    s.add(box(0.42, 0.36, 0.58, 0.58, 0.03), grey(1.0, 1.0))
    s.add(disc(0.5, 0.45, 0.035), grey(0.2))
    return s


def promo(i):
    """Panels of the promotions: a faint pattern the panel's colour darkens."""
    s = Sprite(f"promo{i}", 128, 64)
    s.add(box(0, 0, 1, 1, 0.06), grey(0.8))
    if i == 0:
        for k in range(8):
            s.add(stroke(k / 7 - 0.2, 1.1, k / 7 + 0.2, -0.1, 0.05), grey(1.0))
    elif i == 1:
        for k in range(6):
            s.add(disc(0.1 + k * 0.16, 0.2 + 0.6 * (k % 2), 0.09), grey(1.0))
    else:
        for k in range(5):
            s.add(box(0.05 + 0.19 * k, 0.15, 0.15 + 0.19 * k, 0.85, 0.02), grey(1.0))
    return s


def bar():
    """A meter's fill: a glossy band the meter's colour tints."""
    s = Sprite("bar", 64, 16)
    s.add(box(0, 0, 1, 1, 0.0), lambda x, y: grey(1.0 - 0.35 * y))
    s.add(box(0, 0.12, 1, 0.3), grey(1.0, 0.5))
    return s


def vignette(name, edge_alpha, centre_alpha, claws=False):
    s = Sprite(name, 96, 54)
    s.add(everywhere, lambda x, y: grey(
        1.0, centre_alpha + (edge_alpha - centre_alpha) *
        min(1.0, (((x - 0.5) * 2) ** 2 + ((y - 0.5) * 2) ** 2) ** 1.5 / 2)))
    if claws:
        for k in range(3):
            d = 0.1 * (k - 1)
            s.add(poly((0.42 + d, 0.22), (0.45 + d, 0.22), (0.6 + d, 0.78), (0.57 + d, 0.78)),
                  grey(0.2, 0.9))
    return s


def minimap():
    s = Sprite("minimap", 64, 64)
    s.add(disc(0.5, 0.5, 0.5), grey(0.85))
    for k in (0.25, 0.5, 0.75):
        s.add(box(k - 0.006, 0, k + 0.006, 1), grey(1.0, 0.25))
        s.add(box(0, k - 0.006, 1, k + 0.006), grey(1.0, 0.25))
    s.add(ring(0.5, 0.5, 0.47, 0.5), grey(1.0, 0.8))
    return s


# Portraits of the five animals of the shop, in their coats' colours.
PORTRAITS = [  # coat, stripes
    ((0.95, 0.55, 0.15), (0.15, 0.08, 0.05)),
    ((0.95, 0.95, 0.95), (0.2, 0.2, 0.25)),
    ((0.95, 0.8, 0.3), (0.45, 0.25, 0.05)),
    ((0.22, 0.22, 0.24), (0.05, 0.05, 0.05)),
    ((0.85, 0.3, 0.1), (0.3, 0.05, 0.02)),
]


def portrait(n):
    coat, stripe = PORTRAITS[n - 1]
    c = coat + (1,)
    st = stripe + (1,)
    s = Sprite(f"portrait{n}", 64, 64)
    s.add(disc(0.5, 0.5, 0.5), (0.2, 0.3, 0.2, 1))  # the portrait's ground
    s.add(disc(0.24, 0.26, 0.12), c)                  # ears
    s.add(disc(0.76, 0.26, 0.12), c)
    s.add(disc(0.24, 0.26, 0.06), (0.9, 0.7, 0.7, 1))
    s.add(disc(0.76, 0.26, 0.06), (0.9, 0.7, 0.7, 1))
    s.add(disc(0.5, 0.55, 0.33), c)                   # the head
    s.add(disc(0.5, 0.7, 0.17), (1, 1, 1, 1))         # the muzzle
    for side in (-1, 1):
        s.add(stroke(0.5 + side * 0.3, 0.45, 0.5 + side * 0.2, 0.5, 0.04), st)  # stripes
        s.add(stroke(0.5 + side * 0.31, 0.58, 0.5 + side * 0.22, 0.6, 0.035), st)
        s.add(disc(0.5 + side * 0.13, 0.47, 0.05), (0.1, 0.1, 0.05, 1))  # eyes
        s.add(disc(0.5 + side * 0.13 + 0.015, 0.46, 0.015), (1, 1, 0.8, 1))
    s.add(stroke(0.5, 0.24, 0.5, 0.34, 0.04), st)
    s.add(stroke(0.42, 0.27, 0.45, 0.36, 0.03), st)
    s.add(stroke(0.58, 0.27, 0.55, 0.36, 0.03), st)
    s.add(poly((0.44, 0.62), (0.56, 0.62), (0.5, 0.69)), (0.85, 0.45, 0.5, 1))  # the nose
    return s


def loading_backdrop():
    """The loading screen's ground: a vignette with hills along the bottom."""
    s = Sprite("loading_backdrop", 128, 72)
    s.add(everywhere, lambda x, y: grey(1.0 - 0.5 * min(1.0, ((x - 0.5) ** 2 + (y - 0.45) ** 2) * 2.2)))
    s.add(lambda x, y: y > 0.82 + 0.05 * math.sin(x * 9) + 0.03 * math.sin(x * 23), grey(0.45))
    return s


def sprites():
    out = [coin(), diamond(), lock(), paw(), clock(), hand(), attack(), sprint(), pause(),
           joystick(), knob(), badge(), chest_closed(), bar(), minimap(), loading_backdrop(),
           vignette("damage_vignette", 0.85, 0.0),
           vignette("race_lost", 1.0, 0.55, claws=True)]
    out += [flag(i) for i in range(len(FLAGS))]
    out += [skill(i) for i in range(5)]
    out += [promo(i) for i in range(3)]
    out += [portrait(n) for n in range(1, len(PORTRAITS) + 1)]
    return out


# ---------------------------------------------------------------------------------------------
# Packing (shelves, tallest first) and the PNG writer.

def pack(items):
    placed, x, y, shelf = [], 0, 0, 0
    for s in sorted(items, key=lambda s: (-s.h, s.name)):
        w, h = s.w + 2 * PAD, s.h + 2 * PAD
        if x + w > ATLAS:
            x, y, shelf = 0, y + shelf, 0
        if y + h > ATLAS:
            raise SystemExit("the sprites do not fit the atlas; make it larger")
        placed.append((s, x + PAD, y + PAD))
        x += w
        shelf = max(shelf, h)
    return placed


def write_png(path, width, height, pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    path.write_bytes(png)


def main():
    atlas = [[0] * (ATLAS * 4) for _ in range(ATLAS)]
    lines = []
    for s, x, y in pack(sprites()):
        for j, row in enumerate(s.render()):
            for i, (r, g, b, a) in enumerate(row):
                atlas[y + j][(x + i) * 4:(x + i) * 4 + 4] = [r, g, b, a]
        lines.append(f"{s.name} {x} {y} {s.w} {s.h}")
    OUT.mkdir(parents=True, exist_ok=True)
    write_png(OUT / "sprites.png", ATLAS, ATLAS, atlas)
    (OUT / "sprites.txt").write_text(
        "# The UI's sprites in sprites.png: name x y width height (pixels). Written by\n"
        "# scripts/gen_sprites.py; do not edit by hand.\n" + "\n".join(sorted(lines)) + "\n")
    print(f"{len(lines)} sprites in {OUT / 'sprites.png'}")


if __name__ == "__main__":
    main()
