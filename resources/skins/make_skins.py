#!/usr/bin/env python3
"""Draws the eleven skin pictures of the main window as Windows bitmaps.

Run from anywhere: python3 resources/skins/make_skins.py
The pictures are the program's own: seeded pseudo-random textures, so every run writes the same
bytes. Every picture is dark enough for the light label colours a skin switches to, and tiles
without a visible seam (every texture wraps around at its edges). ImageA is stored with a
256-colour palette, all others with 24-bit colour.
"""

import math
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write_bmp(path, width, height, pixels, palette=None):
    """pixels: rows top to bottom of (r, g, b), or of palette indexes when a palette is given."""
    bits = 8 if palette else 24
    row_bytes = (width * bits // 8 + 3) & ~3
    colours = len(palette) if palette else 0
    offset = 14 + 40 + 4 * colours
    size = offset + row_bytes * height
    out = bytearray()
    out += struct.pack('<2sIHHI', b'BM', size, 0, 0, offset)
    out += struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, row_bytes * height,
                       3780, 3780, colours, colours)
    for r, g, b in palette or []:
        out += bytes((b, g, r, 0))
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for value in pixels[y]:
            if palette:
                row.append(value)
            else:
                r, g, b = value
                row += bytes((b, g, r))
        row += bytes(row_bytes - len(row))
        out += row
    with open(path, 'wb') as f:
        f.write(out)


def clamp(v):
    return max(0, min(255, int(round(v))))


class Noise:
    """Smooth value noise that wraps around a width × height picture with `cells` cells across."""

    def __init__(self, seed, cells_x, cells_y):
        rng = random.Random(seed)
        self.cx, self.cy = cells_x, cells_y
        self.grid = [[rng.random() for _ in range(cells_x)] for _ in range(cells_y)]

    def at(self, u, v):
        """u, v in [0, 1): the noise value in [0, 1]."""
        x, y = u * self.cx, v * self.cy
        x0, y0 = int(x) % self.cx, int(y) % self.cy
        x1, y1 = (x0 + 1) % self.cx, (y0 + 1) % self.cy
        fx, fy = x - int(x), y - int(y)
        sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        g = self.grid
        top = g[y0][x0] * (1 - sx) + g[y0][x1] * sx
        bottom = g[y1][x0] * (1 - sx) + g[y1][x1] * sx
        return top * (1 - sy) + bottom * sy


def fractal(seed, w, h, octaves=3, base=3):
    layers = [Noise(seed + i, base * 2 ** i, max(1, round(base * 2 ** i * h / w)))
              for i in range(octaves)]

    def value(x, y):
        total, weight, amp = 0.0, 0.0, 1.0
        for layer in layers:
            total += amp * layer.at(x / w, y / h)
            weight += amp
            amp *= 0.5
        return total / weight
    return value


def picture(w, h, colour_of):
    return [[colour_of(x, y) for x in range(w)] for y in range(h)]


def speckled_magenta(w, h):
    rng = random.Random(1)
    n = fractal(11, w, h)
    def c(x, y):
        v = n(x, y)
        speck = 70 if rng.random() < 0.12 else 0
        return (clamp(70 + 60 * v + speck), clamp(10 + 20 * v), clamp(60 + 50 * v + speck * 0.8))
    return picture(w, h, c)


def teal_swirls(w, h):
    n = fractal(21, w, h, base=2)
    def c(x, y):
        a = 2 * math.pi * x / w
        b = 2 * math.pi * y / h
        swirl = math.sin(2 * a + 3 * math.sin(b) + 6 * n(x, y))
        v = 0.5 + 0.5 * swirl
        return (clamp(5 + 15 * v), clamp(50 + 60 * v), clamp(60 + 60 * v))
    return picture(w, h, c)


def stone_blocks(w, h):
    rng = random.Random(3)
    n = fractal(31, w, h, base=4)
    shades = [rng.uniform(0.7, 1.2) for _ in range(8)]
    def c(x, y):
        row = y // 16
        shift = 0 if row % 2 == 0 else w // 2
        col = ((x + shift) % w) // 17
        mortar = y % 16 == 15 or (x + shift) % w % 17 == 16 or (x + shift) % w == w - 1
        if mortar:
            return (28, 20, 14)
        s = shades[(row * 3 + col) % len(shades)] * (0.8 + 0.4 * n(x, y))
        return (clamp(95 * s), clamp(62 * s), clamp(38 * s))
    return picture(w, h, c)


def crumpled_blue(w, h):
    n = fractal(41, w, h, octaves=4, base=4)
    def c(x, y):
        dx = n((x + 1) % w, y) - n((x - 1) % w, y)
        dy = n(x, (y + 1) % h) - n(x, (y - 1) % h)
        light = 0.6 + 4.0 * (dx - dy)
        return (clamp(20 + 40 * light), clamp(60 + 70 * light), clamp(150 + 90 * light))
    return picture(w, h, c)


def mauve_granite(w, h):
    rng = random.Random(5)
    n = fractal(51, w, h, base=5)
    def c(x, y):
        v = n(x, y) + rng.uniform(-0.15, 0.15)
        return (clamp(80 + 50 * v), clamp(68 + 40 * v), clamp(84 + 50 * v))
    return picture(w, h, c)


def fronds(w, h):
    n = fractal(61, w, h, base=2)
    centres = [(0.2, 0.3), (0.7, 0.65), (0.45, 0.9)]
    def c(x, y):
        green = 0.0
        for cx, cy in centres:
            for ox in (-1, 0, 1):
                for oy in (-1, 0, 1):
                    px = (x / w - cx - ox) * w
                    py = (y / h - cy - oy) * h
                    r = math.hypot(px, py)
                    if r < 22:
                        angle = math.atan2(py, px)
                        leaf = 0.5 + 0.5 * math.cos(9 * angle + r * 0.25)
                        green = max(green, leaf * (1 - r / 22))
        base = n(x, y)
        return (clamp(10 + 20 * green), clamp(20 + 150 * green + 10 * base),
                clamp(70 + 40 * base - 30 * green))
    return picture(w, h, c)


def purple_facets(w, h):
    rng = random.Random(7)
    seeds = [(rng.uniform(0, w), rng.uniform(0, h), rng.uniform(0.5, 1.2)) for _ in range(9)]
    def c(x, y):
        best, shade = None, 1.0
        for sx, sy, s in seeds:
            dx = min(abs(x - sx), w - abs(x - sx))
            dy = min(abs(y - sy), h - abs(y - sy))
            d = dx * dx + dy * dy
            if best is None or d < best:
                best, shade = d, s
        return (clamp(70 * shade), clamp(25 * shade), clamp(105 * shade))
    return picture(w, h, c)


def blue_blots(w, h):
    n = fractal(81, w, h, base=3)
    def c(x, y):
        v = n(x, y)
        if v > 0.62:
            g = 70 + 80 * (v - 0.62)
            return (clamp(g), clamp(g), clamp(g + 10))
        return (clamp(10 + 15 * v), clamp(15 + 20 * v), clamp(70 + 40 * v))
    return picture(w, h, c)


def teal_speckles(w, h):
    rng = random.Random(9)
    def c(x, y):
        if rng.random() < 0.18:
            return (clamp(rng.uniform(30, 60)), clamp(rng.uniform(120, 160)),
                    clamp(rng.uniform(120, 150)))
        return (8, clamp(rng.uniform(45, 60)), clamp(rng.uniform(55, 70)))
    return picture(w, h, c)


def pebbles(w, h):
    """Brown pebbles, as palette indexes with their 256-colour palette."""
    rng = random.Random(10)
    palette = [(clamp(30 + 110 * i / 255), clamp(20 + 75 * i / 255), clamp(10 + 45 * i / 255))
               for i in range(256)]
    stones = [(rng.uniform(0, w), rng.uniform(0, h), rng.uniform(4, 8), rng.uniform(0.5, 1.0))
              for _ in range(26)]
    def c(x, y):
        level = 0.12
        for sx, sy, r, s in stones:
            dx = min(abs(x - sx), w - abs(x - sx))
            dy = min(abs(y - sy), h - abs(y - sy))
            d = math.hypot(dx, dy * 1.2)
            if d < r:
                level = max(level, s * (1 - 0.6 * d / r))
        return clamp(level * 255)
    return picture(w, h, c), palette


def fruit_collage(w, h):
    """Darkened fruit: overlapping shaded discs in fruit colours, with leaves and stalks."""
    rng = random.Random(11)
    colours = [(200, 30, 30), (230, 140, 20), (220, 200, 40), (90, 160, 40), (110, 30, 120),
               (240, 90, 80)]
    fruits = []
    for _ in range(30):
        fruits.append((rng.uniform(0, w), rng.uniform(0, h), rng.uniform(9, 20),
                       rng.choice(colours)))
    n = fractal(111, w, h, base=4)
    def c(x, y):
        colour = (25 + 20 * n(x, y), 35 + 25 * n(x, y), 20)
        for fx, fy, r, (cr, cg, cb) in fruits:
            dx = (x - fx + w / 2) % w - w / 2
            dy = (y - fy + h / 2) % h - h / 2
            d = math.hypot(dx, dy)
            if d < r:
                light = 0.55 + 0.45 * max(0.0, -(dx + dy) / (1.5 * r)) + 0.3 * (1 - d / r)
                colour = (cr * light, cg * light, cb * light)
        darken = 0.42
        return tuple(clamp(v * darken) for v in colour)
    return picture(w, h, c)


SKINS = [
    ('1', 41, 23, speckled_magenta),
    ('2', 54, 35, teal_swirls),
    ('3', 33, 32, stone_blocks),
    ('4', 62, 32, crumpled_blue),
    ('5', 34, 36, mauve_granite),
    ('6', 60, 58, fronds),
    ('7', 46, 40, purple_facets),
    ('8', 48, 54, blue_blots),
    ('9', 44, 34, teal_speckles),
    ('A', 58, 40, pebbles),
    ('B', 125, 118, fruit_collage),
]


def main():
    for code, w, h, draw in SKINS:
        result = draw(w, h)
        path = os.path.join(HERE, 'Image%s.bmp' % code)
        if isinstance(result, tuple):
            write_bmp(path, w, h, result[0], palette=result[1])
        else:
            write_bmp(path, w, h, result)


if __name__ == '__main__':
    main()
