#!/usr/bin/env python3
"""Draws every picture the game names by sprite and writes them as PNG files beside this script.

Standard library only: each picture is a stack of shapes given as signed distance functions
on a 100 x 100 design grid (y down), filled with flat colours or gradients and anti-aliased by
their distance to the edge. Every item is a "sticker": a thick dark outline around bright,
saturated shapes with a light gloss, the look of the rest of the interface.

    python3 assets/art/make_art.py          # rewrites every picture
    python3 assets/art/make_art.py skin_4   # only the ones named
"""
import math
import os
import struct
import sys
import zlib

SIZE = 128  # pixels a side
UNIT = SIZE / 100.0
HERE = os.path.dirname(os.path.abspath(__file__))

INK = (0x1E, 0x11, 0x50)  # the outline colour of the interface
WHITE = (255, 255, 255)
OUTLINE = 4.2  # design units


def hexc(s):
    s = s.lstrip('#')
    return tuple(int(s[i:i + 2], 16) for i in (0, 2, 4))


def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def lighter(c, t=0.35):
    return lerp(c, WHITE, t)


def darker(c, t=0.3):
    return lerp(c, (0, 0, 0), t)


# --- shapes: functions (x, y) -> signed distance in design units, and their bounding boxes ---

class Shape:
    def __init__(self, sdf, box):
        self.sdf = sdf
        self.box = box  # x0, y0, x1, y1 in design units

    def grow(self, by):
        x0, y0, x1, y1 = self.box
        return Shape(lambda x, y, f=self.sdf: f(x, y) - by, (x0 - by, y0 - by, x1 + by, y1 + by))

    def __or__(self, other):
        a, b = self.sdf, other.sdf
        return Shape(lambda x, y: min(a(x, y), b(x, y)), union_box(self.box, other.box))

    def __sub__(self, other):
        a, b = self.sdf, other.sdf
        return Shape(lambda x, y: max(a(x, y), -b(x, y)), self.box)

    def __and__(self, other):
        a, b = self.sdf, other.sdf
        return Shape(lambda x, y: max(a(x, y), b(x, y)), self.box)


def union_box(a, b):
    return (min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3]))


def circle(cx, cy, r):
    return Shape(lambda x, y: math.hypot(x - cx, y - cy) - r, (cx - r, cy - r, cx + r, cy + r))


def ellipse(cx, cy, rx, ry):
    k = min(rx, ry)
    return Shape(lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1.0) * k, (cx - rx, cy - ry, cx + rx, cy + ry))


def rbox(x0, y0, x1, y1, r=0.0):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2
    r = min(r, hx, hy)

    def f(x, y):
        qx, qy = abs(x - cx) - hx + r, abs(y - cy) - hy + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return Shape(f, (x0, y0, x1, y1))


def capsule(ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1e-9

    def f(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
        return math.hypot(x - ax - dx * t, y - ay - dy * t) - r
    return Shape(f, (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r))


def poly(points):
    pts = list(points)
    n = len(pts)

    def f(x, y):
        d = float('inf')
        inside = False
        for i in range(n):
            ax, ay = pts[i]
            bx, by = pts[i - 1]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            ll = ex * ex + ey * ey or 1e-9
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / ll))
            d = min(d, math.hypot(wx - ex * t, wy - ey * t))
            if (ay > y) != (by > y) and x < ax + (bx - ax) * (y - ay) / (by - ay):
                inside = not inside
        return -d if inside else d
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    return Shape(f, (min(xs), min(ys), max(xs), max(ys)))


def star(cx, cy, outer, inner, points=5, turn=-90.0):
    pts = []
    for i in range(points * 2):
        a = math.radians(turn + i * 180.0 / points)
        r = outer if i % 2 == 0 else inner
        pts.append((cx + math.cos(a) * r, cy + math.sin(a) * r))
    return poly(pts)


def ring(cx, cy, r, width):
    return Shape(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2,
                 (cx - r - width, cy - r - width, cx + r + width, cy + r + width))


def arc(cx, cy, r, width, start, end):
    """A stroke along a circle from `start` to `end` degrees (0 = right, clockwise, y down)."""
    a0, a1 = math.radians(start), math.radians(end)
    p0 = (cx + math.cos(a0) * r, cy + math.sin(a0) * r)
    p1 = (cx + math.cos(a1) * r, cy + math.sin(a1) * r)
    span = (a1 - a0) % (2 * math.pi)

    def f(x, y):
        a = (math.atan2(y - cy, x - cx) - a0) % (2 * math.pi)
        if a <= span:
            return abs(math.hypot(x - cx, y - cy) - r) - width / 2
        return min(math.hypot(x - p0[0], y - p0[1]), math.hypot(x - p1[0], y - p1[1])) - width / 2
    return Shape(f, (cx - r - width, cy - r - width, cx + r + width, cy + r + width))


# --- fills ---

def vgrad(top, bottom, y0, y1):
    return lambda x, y: lerp(top, bottom, max(0.0, min(1.0, (y - y0) / ((y1 - y0) or 1))))


def radial(centre, edge, cx, cy, r):
    return lambda x, y: lerp(centre, edge, max(0.0, min(1.0, math.hypot(x - cx, y - cy) / r)))


class Picture:
    def __init__(self):
        self.px = [0.0] * (SIZE * SIZE * 4)  # premultiplied RGBA, 0..1

    def fill(self, shape, colour, alpha=1.0):
        """Paints the shape over what is there; `colour` is an RGB tuple or a function (x, y) -> RGB."""
        x0, y0, x1, y1 = shape.box
        px0, py0 = max(0, int(x0 * UNIT) - 1), max(0, int(y0 * UNIT) - 1)
        px1, py1 = min(SIZE, int(x1 * UNIT) + 2), min(SIZE, int(y1 * UNIT) + 2)
        sdf = shape.sdf
        flat = None if callable(colour) else tuple(c / 255.0 for c in colour)
        buf = self.px
        for py in range(py0, py1):
            y = (py + 0.5) / UNIT
            row = py * SIZE
            for px in range(px0, px1):
                x = (px + 0.5) / UNIT
                cover = 0.5 - sdf(x, y) * UNIT
                if cover <= 0.0:
                    continue
                a = min(1.0, cover) * alpha
                c = flat if flat else tuple(v / 255.0 for v in colour(x, y))
                i = (row + px) * 4
                keep = 1.0 - a
                buf[i] = c[0] * a + buf[i] * keep
                buf[i + 1] = c[1] * a + buf[i + 1] * keep
                buf[i + 2] = c[2] * a + buf[i + 2] * keep
                buf[i + 3] = a + buf[i + 3] * keep

    def sticker(self, shape, colour, outline=OUTLINE, gloss=True):
        """The interface's look: the outline first, then the shape, then a soft highlight on top."""
        if outline:
            self.fill(shape.grow(outline), INK)
        self.fill(shape, colour)
        if gloss:
            x0, y0, x1, y1 = shape.box
            band = rbox(x0, y0, x1, y0 + (y1 - y0) * 0.42, 0)
            self.fill(shape.grow(-max(1.5, (y1 - y0) * 0.07)) & band, WHITE, 0.22)

    def write(self, name):
        rows = []
        for py in range(SIZE):
            row = bytearray([0])
            for px in range(SIZE):
                i = (py * SIZE + px) * 4
                a = self.px[i + 3]
                if a <= 0.0:
                    row += b'\0\0\0\0'
                    continue
                row += bytes(max(0, min(255, int(round(self.px[i + k] / a * 255)))) for k in range(3))
                row.append(max(0, min(255, int(round(a * 255)))))
            rows.append(bytes(row))
        raw = b''.join(rows)

        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)
        png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', SIZE, SIZE, 8, 6, 0, 0, 0))
        png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
        with open(os.path.join(HERE, name + '.png'), 'wb') as f:
            f.write(png)


# --- shared parts ---

def eyes(p, cx, cy, gap=9.0, r=5.5, look=(0.8, 0.6)):
    for sx in (-1, 1):
        p.fill(ellipse(cx + sx * gap, cy, r, r * 1.25), WHITE)
        p.fill(circle(cx + sx * gap + look[0] * 1.6, cy + look[1] * 1.6, r * 0.55), INK)
        p.fill(circle(cx + sx * gap + look[0] * 1.6 - 1.0, cy + look[1] * 1.6 - 1.2, r * 0.18), WHITE)


def smile(p, cx, cy, w=9.0, width=3.0, colour=INK):
    p.fill(arc(cx, cy - w * 0.35, w, width, 25, 155), colour)


def bean(p, colour, top=18.0, bottom=90.0, half=27.0):
    """The racer: a round-topped bean, the shape every skin dresses."""
    body = capsule(50, top + half, 50, bottom - half, half)
    p.sticker(body, vgrad(lighter(colour, 0.2), darker(colour, 0.15), top, bottom))
    return body


# --- skins: the racer in each costume of the shop ---

def skin(base, extra=None, face=True, face_y=44.0):
    def draw(p):
        body = bean(p, hexc(base))
        if extra:
            extra(p, body)
        if face:
            eyes(p, 50, face_y)
            smile(p, 50, face_y + 13)
    return draw


def skin_caipira(p, body):
    p.fill(body & rbox(0, 66, 100, 100), hexc('#D2452F'))
    for x in (30, 42, 54, 66):
        p.fill(body & rbox(x, 66, x + 4, 100), hexc('#F3D16B'), 0.8)
    p.sticker(ellipse(50, 21, 36, 8), hexc('#F4C542'), gloss=False)
    p.sticker(rbox(33, 4, 67, 22, 8), hexc('#F4C542'))
    p.fill(rbox(33, 15, 67, 20), hexc('#B5402A'))


def skin_astronauta(p, body):
    p.sticker(ellipse(50, 45, 22, 17), vgrad(hexc('#7FD8FF'), hexc('#2A6FD6'), 28, 62))
    p.fill(ellipse(42, 38, 6, 3.5), WHITE, 0.7)
    p.sticker(circle(50, 10, 4), hexc('#FF4F5E'), outline=3)
    p.fill(rbox(48.5, 12, 51.5, 20), INK)
    p.sticker(rbox(36, 70, 64, 80, 4), hexc('#C9CCE0'), outline=3)


def skin_pirata(p, body):
    p.sticker(body & rbox(0, 14, 100, 34), hexc('#E0342F'), outline=0)
    for x in (34, 50, 66):
        p.fill(circle(x, 25, 2.6), WHITE)
    p.fill(capsule(32, 38, 68, 48, 1.6), INK)
    p.fill(ellipse(59, 44, 7, 6), INK)


def skin_ninja(p, body):
    p.fill(body & rbox(0, 36, 100, 54), hexc('#F2D6B5'))
    p.fill(body & rbox(0, 26, 100, 33), hexc('#E0342F'))
    p.fill(capsule(72, 30, 86, 22, 2.5), hexc('#E0342F'))
    p.fill(capsule(72, 30, 88, 34, 2.5), hexc('#E0342F'))
    for sx in (-1, 1):
        p.fill(capsule(50 + sx * 12, 45, 50 + sx * 5, 46, 2.2), INK)


def skin_bombeiro(p, body):
    p.sticker(ellipse(50, 24, 33, 7), hexc('#FFC21A'), gloss=False)
    p.sticker(rbox(28, 6, 72, 24, 14), hexc('#E0342F'))
    p.sticker(star(50, 15, 6, 2.6), hexc('#FFC21A'), outline=2, gloss=False)
    p.fill(body & rbox(0, 72, 100, 77), hexc('#FFC21A'))


def skin_robo(p, body):
    p.fill(body & rbox(0, 0, 100, 100), hexc('#A9B3C9'))
    p.sticker(rbox(30, 34, 70, 58, 6), hexc('#2A3150'), gloss=False)
    for sx in (-1, 1):
        p.fill(circle(50 + sx * 10, 46, 4.5), hexc('#5CF2FF'))
    p.fill(capsule(50, 18, 50, 6, 1.8), INK)
    p.sticker(circle(50, 6, 4), hexc('#FF4F5E'), outline=2.5)
    for y in (66, 74):
        p.fill(rbox(38, y, 62, y + 4, 2), hexc('#6E7896'))


def skin_zumbi(p, body):
    p.fill(capsule(30, 64, 44, 70, 1.4), INK)
    for x in (33, 37, 41):
        p.fill(capsule(x, 63, x + 1, 71, 1.0), INK)
    p.fill(circle(66, 30, 5), hexc('#5E8F4A'))


def skin_palhaco(p, body):
    for cx, cy, c in ((26, 26, '#FF4FA3'), (74, 26, '#2FB4FF'), (35, 14, '#FFC21A'), (65, 14, '#35D46A'), (50, 10, '#FF4F5E')):
        p.sticker(circle(cx, cy, 11), hexc(c), outline=3, gloss=False)


def skin_cavaleiro(p, body):
    p.fill(body & rbox(0, 0, 100, 62), vgrad(hexc('#E4E8F2'), hexc('#8E97B0'), 18, 62))
    p.fill(rbox(30, 40, 70, 46, 2), INK)
    for x in (38, 46, 54, 62):
        p.fill(rbox(x, 50, x + 3, 58, 1), INK)
    p.sticker(ellipse(50, 10, 7, 12), hexc('#E0342F'), outline=3)


def skin_dragao(p, body):
    for x, y in ((30, 30), (70, 30)):
        p.sticker(poly([(x - 6, y + 4), (x + 6, y + 4), (x + (-4 if x < 50 else 4), y - 16)]), hexc('#FFC21A'), outline=3, gloss=False)
    for y in (50, 62, 74):
        p.sticker(poly([(76, y - 5), (76, y + 5), (86, y)]), hexc('#FF9A1F'), outline=2.5, gloss=False)
    p.fill(body & ellipse(50, 78, 16, 12), hexc('#F4E28B'))


def skin_fantasma(p):
    wave = rbox(23, 18, 77, 80, 27)
    hem = None
    for x in range(23, 70, 18):
        c = circle(x + 9, 80, 9)
        hem = c if hem is None else hem | c
    ghost = wave | hem
    p.sticker(ghost, vgrad(WHITE, hexc('#C9D1F2'), 18, 90))
    p.fill(ellipse(41, 42, 5, 7), INK)
    p.fill(ellipse(59, 42, 5, 7), INK)
    p.fill(ellipse(50, 60, 6, 7), INK)
    p.fill(circle(33, 52, 4), hexc('#FF9EC8'), 0.7)
    p.fill(circle(67, 52, 4), hexc('#FF9EC8'), 0.7)


def crown(p, cx, cy, w, h, colour='#FFC21A'):
    pts = [(cx - w, cy + h), (cx - w, cy - h * 0.3), (cx - w * 0.5, cy + h * 0.25), (cx, cy - h),
           (cx + w * 0.5, cy + h * 0.25), (cx + w, cy - h * 0.3), (cx + w, cy + h)]
    p.sticker(poly(pts), vgrad(hexc('#FFE27A'), hexc(colour), cy - h, cy + h), outline=3.5)
    for dx, c in ((-w * 0.5, '#FF4F5E'), (0, '#2FB4FF'), (w * 0.5, '#35D46A')):
        p.fill(circle(cx + dx, cy + h * 0.5, h * 0.18), hexc(c))


def skin_rei(p, body):
    crown(p, 50, 12, 18, 10)
    p.fill(body & rbox(0, 70, 100, 100), hexc('#E0342F'))
    for x in (30, 44, 58, 70):
        p.fill(circle(x, 72, 2.5), WHITE)


def skin_lava(p, body):
    for pts in ([(30, 62), (40, 56), (46, 68), (56, 62)], [(58, 30), (66, 38), (62, 46)], [(34, 80), (44, 76), (52, 84), (64, 76)]):
        for a, b in zip(pts, pts[1:]):
            p.fill(capsule(a[0], a[1], b[0], b[1], 2.4), hexc('#FFE27A'))
    p.fill(circle(40, 24, 3.5), hexc('#FFC21A'), 0.9)


SKINS = {
    'skin_0': skin('#FF7A1A'),
    'skin_1': skin('#2F7BFF'),
    'skin_2': skin('#35D46A'),
    'skin_3': skin('#FF9A6A', skin_caipira),
    'skin_4': skin('#F2F4FA', skin_astronauta, face=False),
    'skin_5': skin('#FFB070', skin_pirata, face=False),
    'skin_6': skin('#2A2540', skin_ninja, face=False),
    'skin_7': skin('#FF6A3A', skin_bombeiro),
    'skin_8': skin('#A9B3C9', skin_robo, face=False),
    'skin_9': skin('#8DBF6A', skin_zumbi),
    'skin_10': skin('#FFFFFF', skin_palhaco),
    'skin_11': skin('#B7BFD6', skin_cavaleiro, face=False),
    'skin_12': skin('#3FBF5A', skin_dragao),
    'skin_13': skin_fantasma,
    'skin_14': skin('#9B5BFF', skin_rei),
    'skin_15': skin('#E0342F', skin_lava),
}


def clown_nose(draw):
    def wrapped(p):
        draw(p)
        p.sticker(circle(50, 52, 6), hexc('#FF2F4A'), outline=2.5)
    return wrapped


SKINS['skin_10'] = clown_nose(SKINS['skin_10'])


# --- accessories ---

def acc_bone(p):
    p.sticker(ellipse(66, 62, 26, 9), hexc('#2F7BFF'), gloss=False)
    p.sticker(rbox(20, 28, 74, 64, 26) & rbox(0, 0, 100, 62), vgrad(hexc('#FF4F5E'), hexc('#C22A3A'), 28, 62))
    p.sticker(circle(47, 28, 4), hexc('#FFC21A'), outline=2.5)


def acc_espada(p):
    p.sticker(capsule(30, 72, 74, 20, 8), vgrad(hexc('#8FF0FF'), hexc('#2FB4FF'), 20, 72))
    p.sticker(capsule(18, 62, 42, 82, 5), hexc('#FFC21A'))
    p.sticker(capsule(22, 84, 28, 90, 6), hexc('#FF4FA3'))


def acc_coroa(p):
    crown(p, 50, 52, 34, 24)


def acc_papagaio(p):
    body = ellipse(50, 56, 22, 28)
    p.sticker(poly([(40, 76), (60, 76), (56, 96), (44, 96)]), hexc('#2FB4FF'), gloss=False)
    p.sticker(body, vgrad(hexc('#FF4F5E'), hexc('#D22A3A'), 28, 84))
    p.sticker(ellipse(62, 62, 10, 18), hexc('#35D46A'), outline=3, gloss=False)
    p.sticker(poly([(38, 36), (24, 44), (36, 50)]), hexc('#FFC21A'), outline=3, gloss=False)
    p.fill(circle(44, 38, 6), WHITE)
    p.fill(circle(43, 38, 3), INK)


def acc_palha(p):
    p.sticker(ellipse(50, 62, 44, 14), vgrad(hexc('#FFE27A'), hexc('#E0B030'), 48, 76), gloss=False)
    p.sticker(rbox(28, 28, 72, 62, 18), vgrad(hexc('#FFE27A'), hexc('#E0B030'), 28, 62))
    p.fill(rbox(28, 50, 72, 58), hexc('#E0342F'))
    for x in range(32, 70, 8):
        p.fill(capsule(x, 32, x + 3, 46, 0.8), hexc('#C99220'), 0.7)


def acc_martelo(p):
    p.sticker(capsule(50, 46, 50, 90, 6), vgrad(hexc('#C98A4A'), hexc('#8A5A2A'), 46, 90))
    p.sticker(rbox(18, 14, 82, 46, 10), vgrad(hexc('#FF6AB8'), hexc('#D0307A'), 14, 46))
    p.fill(rbox(18, 26, 82, 32), hexc('#FFC21A'))


def acc_mochila(p):
    for x in (30, 70):
        p.sticker(poly([(x - 9, 78), (x + 9, 78), (x, 98)]), vgrad(hexc('#FFE27A'), hexc('#FF4F2A'), 78, 98), outline=2.5, gloss=False)
    for x in (30, 70):
        p.sticker(rbox(x - 14, 18, x + 14, 80, 12), vgrad(hexc('#D8DEF0'), hexc('#8E97B0'), 18, 80))
        p.fill(rbox(x - 14, 34, x + 14, 40), hexc('#FF4F5E'))
    p.sticker(rbox(42, 36, 58, 62, 4), hexc('#2A3150'), outline=3, gloss=False)


def acc_viking(p):
    for sx in (-1, 1):
        horn = poly([(50 + sx * 26, 52), (50 + sx * 36, 46), (50 + sx * 44, 14), (50 + sx * 30, 38)])
        p.sticker(horn, vgrad(WHITE, hexc('#E8DCC0'), 14, 52), outline=3.5, gloss=False)
    p.sticker(rbox(20, 30, 80, 76, 30) & rbox(0, 0, 100, 70), vgrad(hexc('#D8DEF0'), hexc('#8E97B0'), 30, 70))
    p.fill(rbox(20, 58, 80, 66), hexc('#C98A4A'))
    for x in (30, 42, 58, 70):
        p.fill(circle(x, 62, 2.2), hexc('#FFE27A'))


def acc_tocha(p):
    p.sticker(poly([(40, 46), (60, 46), (55, 94), (45, 94)]), vgrad(hexc('#C98A4A'), hexc('#7A4A20'), 46, 94))
    flame = circle(50, 34, 16) | poly([(35, 30), (50, 2), (65, 30)])
    p.sticker(flame, vgrad(hexc('#FFE27A'), hexc('#FF4F2A'), 4, 50), gloss=False)
    p.fill(circle(50, 38, 8) | poly([(43, 36), (50, 20), (57, 36)]), hexc('#FFF3B0'))


def acc_capa(p):
    cape = poly([(34, 14), (66, 14), (86, 90), (50, 82), (14, 90)])
    p.sticker(cape, vgrad(hexc('#FF4F5E'), hexc('#9A1F3A'), 14, 90))
    p.sticker(rbox(30, 10, 70, 20, 5), hexc('#FFC21A'), outline=3)
    p.sticker(circle(50, 15, 4), hexc('#2FB4FF'), outline=2)


def acc_cartola(p):
    p.sticker(ellipse(50, 76, 40, 10), hexc('#2A2540'), gloss=False)
    p.sticker(rbox(28, 14, 72, 76, 6), vgrad(hexc('#4A4370'), hexc('#1E1A30'), 14, 76))
    p.fill(rbox(28, 58, 72, 68), hexc('#FF4FA3'))


ACCESSORIES = {
    'accessory_0': acc_bone, 'accessory_1': acc_espada, 'accessory_2': acc_coroa, 'accessory_3': acc_papagaio,
    'accessory_4': acc_palha, 'accessory_5': acc_martelo, 'accessory_6': acc_mochila, 'accessory_7': acc_viking,
    'accessory_8': acc_tocha, 'accessory_9': acc_capa, 'accessory_10': acc_cartola,
}


# --- avatars: round portraits for the profile, the ranking and the rosters ---

def portrait(bg, draw_face):
    def draw(p):
        p.sticker(circle(50, 50, 44), radial(lighter(hexc(bg), 0.35), hexc(bg), 38, 34, 60), gloss=False)
        clip = circle(50, 50, 44)
        draw_face(p, clip)
        p.fill(ring(50, 50, 44, 4.5), INK)
    return draw


def face_sorriso(p, clip):
    p.sticker(circle(50, 54, 28), hexc('#FFC21A'))
    eyes(p, 50, 48, gap=10, r=4.5)
    smile(p, 50, 64, w=12, width=3.5)


def face_oculos(p, clip):
    p.sticker(circle(50, 56, 28), hexc('#FFB98A'))
    for sx in (-1, 1):
        p.sticker(rbox(50 + sx * 12 - 10, 42, 50 + sx * 12 + 10, 56, 5), hexc('#2A2540'), outline=2.5, gloss=False)
        p.fill(rbox(50 + sx * 12 - 6, 44, 50 + sx * 12 - 2, 48, 1.5), WHITE, 0.6)
    p.fill(rbox(46, 46, 54, 49), INK)
    smile(p, 50, 70, w=9, width=3)


def face_beta(p, clip):
    p.sticker(rbox(22, 28, 78, 82, 12), hexc('#A9B3C9'))
    p.fill(rbox(30, 40, 70, 56, 6), hexc('#2A3150'))
    p.fill(circle(40, 48, 4), hexc('#5CF2FF'))
    p.fill(circle(60, 48, 4), hexc('#5CF2FF'))
    for x in (36, 44, 52, 60):
        p.fill(rbox(x, 64, x + 5, 70, 1), hexc('#2A3150'))
    p.fill(capsule(50, 28, 50, 16, 1.8), INK)
    p.sticker(circle(50, 14, 4), hexc('#FF4F5E'), outline=2)


def face_gato(p, clip):
    for sx in (-1, 1):
        p.sticker(poly([(50 + sx * 12, 34), (50 + sx * 28, 30), (50 + sx * 26, 12)]), hexc('#FF9A1F'), outline=3, gloss=False)
    p.sticker(ellipse(50, 56, 30, 26), hexc('#FF9A1F'))
    eyes(p, 50, 52, gap=11, r=4.5, look=(0, 0.4))
    p.fill(poly([(46, 62), (54, 62), (50, 66)]), hexc('#FF4FA3'))
    for sy in (-1, 1):
        p.fill(capsule(24, 64 + sy * 3, 36, 64, 0.9), INK)
        p.fill(capsule(64, 64, 76, 64 + sy * 3, 0.9), INK)


def face_raposa(p, clip):
    for sx in (-1, 1):
        p.sticker(poly([(50 + sx * 10, 36), (50 + sx * 30, 36), (50 + sx * 26, 10)]), hexc('#FF6A1A'), outline=3, gloss=False)
    head = poly([(20, 40), (80, 40), (50, 84)]) | ellipse(50, 46, 30, 14)
    p.sticker(head, hexc('#FF6A1A'))
    p.fill(poly([(30, 52), (70, 52), (50, 84)]), WHITE)
    p.fill(circle(50, 82, 4), INK)
    p.fill(ellipse(39, 48, 3.5, 4.5), INK)
    p.fill(ellipse(61, 48, 3.5, 4.5), INK)


def face_coruja(p, clip):
    p.sticker(ellipse(50, 58, 30, 30), hexc('#9A6A4A'))
    for sx in (-1, 1):
        p.sticker(poly([(50 + sx * 14, 32), (50 + sx * 30, 34), (50 + sx * 28, 18)]), hexc('#9A6A4A'), outline=3, gloss=False)
        p.fill(circle(50 + sx * 12, 52, 10), WHITE)
        p.fill(ring(50 + sx * 12, 52, 10, 2.5), hexc('#FFC21A'))
        p.fill(circle(50 + sx * 12, 53, 4.5), INK)
    p.fill(poly([(45, 62), (55, 62), (50, 72)]), hexc('#FFC21A'))
    p.fill(ellipse(50, 80, 14, 6), hexc('#D8B890'))


def face_tubarao(p, clip):
    p.sticker(poly([(44, 30), (60, 30), (52, 10)]), hexc('#5A8FD6'), outline=3, gloss=False)
    p.sticker(ellipse(50, 58, 32, 26), hexc('#5A8FD6'))
    p.fill(ellipse(50, 70, 24, 12), WHITE)
    for i in range(8):
        x = 31 + i * 5
        p.fill(poly([(x, 64), (x + 5, 64), (x + 2.5, 70)]), INK, 0.85)
    p.fill(circle(36, 50, 4), INK)
    p.fill(circle(64, 50, 4), INK)


def face_coroa(p, clip):
    p.sticker(circle(50, 60, 24), hexc('#FFB98A'))
    crown(p, 50, 30, 20, 12)
    eyes(p, 50, 58, gap=9, r=4)
    smile(p, 50, 71, w=8, width=3)


def face_estrela(p, clip):
    p.sticker(star(50, 54, 30, 14), vgrad(hexc('#FFE27A'), hexc('#FFB01A'), 24, 84))
    p.fill(circle(43, 54, 3), INK)
    p.fill(circle(57, 54, 3), INK)
    smile(p, 50, 64, w=5, width=2.5)


def face_alien(p, clip):
    p.sticker(ellipse(50, 54, 26, 30), hexc('#7CF06A'))
    for sx in (-1, 1):
        p.fill(ellipse(50 + sx * 11, 50, 8, 11), INK)
        p.fill(circle(50 + sx * 11 - 2, 46, 2.5), WHITE)
    smile(p, 50, 74, w=6, width=2.5)


def face_panda(p, clip):
    for sx in (-1, 1):
        p.sticker(circle(50 + sx * 24, 30, 10), hexc('#2A2540'), outline=3, gloss=False)
    p.sticker(ellipse(50, 56, 30, 27), WHITE)
    for sx in (-1, 1):
        p.fill(ellipse(50 + sx * 12, 52, 8, 10), hexc('#2A2540'))
        p.fill(circle(50 + sx * 12, 51, 3), WHITE)
    p.fill(ellipse(50, 64, 5, 3.5), INK)


def face_sapo(p, clip):
    for sx in (-1, 1):
        p.sticker(circle(50 + sx * 16, 34, 11), hexc('#35D46A'), outline=3, gloss=False)
        p.fill(circle(50 + sx * 16, 34, 6), WHITE)
        p.fill(circle(50 + sx * 16, 35, 3.2), INK)
    p.sticker(ellipse(50, 60, 32, 22), hexc('#35D46A'))
    p.fill(arc(50, 52, 20, 3.5, 30, 150), INK)
    p.fill(circle(34, 64, 4), hexc('#FF9EC8'), 0.7)
    p.fill(circle(66, 64, 4), hexc('#FF9EC8'), 0.7)


def face_abobora(p, clip):
    p.sticker(rbox(46, 16, 54, 30, 2), hexc('#4A8A3A'), outline=3, gloss=False)
    p.sticker(ellipse(50, 58, 32, 27), hexc('#FF8A1A'))
    for x in (38, 62):
        p.fill(ellipse(x, 58, 3, 24), darker(hexc('#FF8A1A'), 0.15), 0.6)
    p.fill(poly([(34, 52), (44, 52), (39, 44)]), INK)
    p.fill(poly([(56, 52), (66, 52), (61, 44)]), INK)
    p.fill(poly([(32, 64), (68, 64), (60, 74), (50, 70), (40, 74)]), INK)


def face_urso(p, clip):
    for sx in (-1, 1):
        p.sticker(circle(50 + sx * 22, 32, 9), hexc('#B5763A'), outline=3, gloss=False)
    p.sticker(circle(50, 58, 28), hexc('#B5763A'))
    p.fill(ellipse(50, 68, 13, 10), hexc('#F0D0A0'))
    p.fill(ellipse(50, 63, 5, 3.5), INK)
    p.fill(circle(40, 52, 3.5), INK)
    p.fill(circle(60, 52, 3.5), INK)


def face_polvo(p, clip):
    for i in range(5):
        x = 28 + i * 11
        p.sticker(capsule(x, 66, x + (i - 2) * 2, 86, 5), hexc('#FF4FA3'), outline=3, gloss=False)
    p.sticker(ellipse(50, 48, 28, 24), hexc('#FF4FA3'))
    eyes(p, 50, 48, gap=10, r=4.5)


def face_pinguim(p, clip):
    p.sticker(ellipse(50, 58, 30, 30), hexc('#2A2540'))
    p.fill(ellipse(50, 64, 20, 22), WHITE)
    p.fill(circle(42, 50, 3.5), INK)
    p.fill(circle(58, 50, 3.5), INK)
    p.sticker(poly([(44, 58), (56, 58), (50, 66)]), hexc('#FFC21A'), outline=2, gloss=False)


def face_leao(p, clip):
    for i in range(12):
        a = math.radians(i * 30)
        p.sticker(circle(50 + math.cos(a) * 26, 56 + math.sin(a) * 26, 11), hexc('#E07A1A'), outline=3, gloss=False)
    p.sticker(circle(50, 56, 24), hexc('#FFC24A'))
    p.fill(circle(41, 52, 3.5), INK)
    p.fill(circle(59, 52, 3.5), INK)
    p.fill(poly([(45, 60), (55, 60), (50, 65)]), hexc('#7A3A1A'))
    smile(p, 50, 70, w=6, width=2.5)


AVATARS = {
    'avatar_0': portrait('#2FB4FF', face_sorriso), 'avatar_1': portrait('#FF4FA3', face_oculos),
    'avatar_2': portrait('#35D46A', face_beta), 'avatar_3': portrait('#9B7BFF', face_gato),
    'avatar_4': portrait('#2FD9C8', face_raposa), 'avatar_5': portrait('#FF9A1F', face_coruja),
    'avatar_6': portrait('#FFC21A', face_tubarao), 'avatar_7': portrait('#FF4F5E', face_coroa),
    'avatar_8': portrait('#4B2FB8', face_estrela), 'avatar_9': portrait('#FF6AB8', face_alien),
    'avatar_10': portrait('#7FD8FF', face_panda), 'avatar_11': portrait('#FFE27A', face_sapo),
    'avatar_12': portrait('#3A2A6A', face_abobora), 'avatar_13': portrait('#8FE08A', face_urso),
    'avatar_14': portrait('#2F7BFF', face_polvo), 'avatar_15': portrait('#FF8A5A', face_leao),
}


# --- emotes: the bubbles a racer pops over its head ---

def emoji(draw_face, colour='#FFC21A'):
    def draw(p):
        p.sticker(circle(50, 50, 40), radial(hexc('#FFE98A'), hexc(colour), 40, 36, 56))
        draw_face(p)
    return draw


def emo_oi(p):
    eyes(p, 50, 42, gap=13, r=5, look=(0, 0))
    smile(p, 50, 62, w=14, width=4)
    p.sticker(ellipse(84, 30, 9, 12), hexc('#FFB98A'), outline=3, gloss=False)


def emo_haha(p):
    for sx in (-1, 1):
        p.fill(arc(50 + sx * 14, 44, 7, 3.5, 200, 340), INK)
    p.fill(ellipse(50, 62, 18, 14) & rbox(0, 60, 100, 100), INK)
    p.fill(ellipse(50, 72, 10, 5), hexc('#FF4F5E'))
    p.fill(ellipse(22, 50, 5, 8), hexc('#7FD8FF'))
    p.fill(ellipse(78, 50, 5, 8), hexc('#7FD8FF'))


def emo_bravo(p):
    for sx in (-1, 1):
        p.fill(capsule(50 + sx * 6, 36, 50 + sx * 22, 30, 2.8), INK)
        p.fill(circle(50 + sx * 14, 46, 4.5), INK)
    p.fill(arc(50, 78, 14, 4, 210, 330), INK)


def emo_chorando(p):
    for sx in (-1, 1):
        p.fill(arc(50 + sx * 14, 38, 7, 3.5, 20, 160), INK)
        p.sticker(rbox(50 + sx * 14 - 4, 44, 50 + sx * 14 + 4, 86, 4), hexc('#2FB4FF'), outline=2, gloss=False)
    p.fill(arc(50, 78, 10, 4, 210, 330), INK)


def emo_uau(p):
    for sx in (-1, 1):
        p.fill(ellipse(50 + sx * 14, 42, 6, 8), WHITE)
        p.fill(circle(50 + sx * 14, 43, 3.5), INK)
    p.fill(ellipse(50, 68, 8, 10), INK)


def emo_gg(p):
    p.fill(capsule(30, 42, 42, 42, 3), INK)
    p.fill(capsule(58, 42, 70, 42, 3), INK)
    smile(p, 50, 60, w=14, width=4)
    p.sticker(rbox(26, 70, 74, 92, 8), hexc('#35D46A'), outline=3)
    for x in (38, 62):  # "GG" in two bold Gs
        p.fill(arc(x, 81, 6, 3, 40, 330), WHITE)
        p.fill(capsule(x, 81, x + 5, 81, 1.5), WHITE)


def emote_bandeira(p):
    p.sticker(capsule(26, 12, 26, 92, 4), vgrad(hexc('#D8DEF0'), hexc('#8E97B0'), 12, 92))
    flag = poly([(30, 14), (84, 18), (76, 36), (86, 54), (30, 50)])
    p.sticker(flag, vgrad(hexc('#35D46A'), hexc('#1F9A4A'), 14, 54))
    p.sticker(poly([(44, 32), (57, 24), (70, 32), (57, 40)]), hexc('#FFC21A'), outline=2, gloss=False)
    p.fill(circle(57, 32, 4.5), hexc('#2F7BFF'))


def emote_tchau(p):
    hand = rbox(30, 40, 70, 84, 16)
    for i, x in enumerate((32, 42, 52, 62)):
        hand = hand | capsule(x + 4, 44, x + 4 + (i - 1.5) * 2, 16 + abs(i - 1.5) * 4, 5)
    hand = hand | capsule(30, 66, 16, 50, 5.5)
    p.sticker(hand, hexc('#FFB98A'))
    for r in (10, 16):
        p.fill(arc(50, 50, 40 + r * 0.3, 3, 300 - r, 330 - r), hexc('#FFC21A'))


EMOTES = {
    'emoji_0': emoji(emo_oi), 'emoji_1': emoji(emo_haha), 'emoji_2': emoji(emo_bravo, '#FF6A3A'),
    'emoji_3': emoji(emo_chorando), 'emoji_4': emoji(emo_uau), 'emoji_5': emoji(emo_gg),
    'emote_bandeira': emote_bandeira, 'emote_tchau': emote_tchau,
}


# --- effects ---

def fire_fist(p):
    flame = circle(52, 58, 30) | poly([(24, 50), (34, 6), (48, 30), (60, 2), (70, 30), (84, 12), (82, 56)])
    p.sticker(flame, vgrad(hexc('#FFE27A'), hexc('#FF3A1A'), 4, 88), gloss=False)
    fist = rbox(30, 44, 72, 84, 14)
    p.sticker(fist, hexc('#FFB98A'))
    for x in (38, 48, 58):
        p.fill(capsule(x, 48, x, 58, 1.4), darker(hexc('#FFB98A'), 0.3))


def effect_bandeirao(p):
    p.sticker(capsule(20, 10, 20, 94, 4), vgrad(hexc('#D8DEF0'), hexc('#8E97B0'), 10, 94))
    cloth = poly([(24, 12), (90, 16), (82, 44), (92, 72), (24, 66)])
    p.sticker(cloth, vgrad(hexc('#FF4FA3'), hexc('#9B2F8A'), 12, 72))
    p.sticker(star(56, 40, 16, 7), hexc('#FFC21A'), outline=2.5, gloss=False)


def effect_tchau(p):
    emote_tchau(p)
    for cx, cy in ((82, 20), (16, 24), (86, 74)):
        p.sticker(star(cx, cy, 9, 3.5, 4, 0), hexc('#FFE27A'), outline=2, gloss=False)


def effect_ninja(p):
    p.sticker(star(50, 50, 40, 14, 4, -45), vgrad(hexc('#D8DEF0'), hexc('#6E7896'), 10, 90))
    p.fill(circle(50, 50, 8), INK)
    for a in (200, 230, 260):
        r = math.radians(a)
        p.fill(capsule(50 + math.cos(r) * 44, 50 + math.sin(r) * 44, 50 + math.cos(r) * 30, 50 + math.sin(r) * 30, 1.6),
               hexc('#2FB4FF'))


EFFECTS = {'effect_0': fire_fist, 'effect_1': effect_bandeirao, 'effect_2': effect_tchau, 'effect_3': effect_ninja,
           'effect_firepunch': fire_fist}


# --- medals, lock, badges ---

def medal(colour, rim, number):
    def draw(p):
        for sx, c in ((-1, '#2F7BFF'), (1, '#FF4F5E')):
            p.sticker(poly([(50 + sx * 4, 8), (50 + sx * 20, 8), (50 + sx * 8, 46), (50 - sx * 6, 46)]), hexc(c), outline=3, gloss=False)
        p.sticker(circle(50, 62, 30), radial(lighter(hexc(colour), 0.5), hexc(colour), 40, 52, 36))
        p.fill(ring(50, 62, 23, 3.5), hexc(rim))
        p.sticker(star(50, 62, 15, 6.5), lighter(hexc(colour), 0.55), outline=2.2, gloss=False)
        for i in range(number):
            p.fill(circle(50 + (i - (number - 1) / 2) * 8, 84, 2.4), hexc(rim))
    return draw


def lock(opened):
    def draw(p):
        shackle = arc(50, 44 if not opened else 34, 17, 8, 180, 360)
        if opened:
            shackle = shackle | capsule(33, 34, 33, 46, 4)
            shackle = arc(50, 30, 17, 8, 200, 360) | capsule(67, 30, 67, 50, 4)
        else:
            shackle = shackle | capsule(33, 44, 33, 56, 4) | capsule(67, 44, 67, 56, 4)
        p.sticker(shackle, vgrad(hexc('#E4E8F2'), hexc('#8E97B0'), 20, 56), gloss=False)
        body_colour = '#35D46A' if opened else '#FFC21A'
        p.sticker(rbox(22, 50, 78, 92, 10), vgrad(lighter(hexc(body_colour), 0.3), darker(hexc(body_colour), 0.1), 50, 92))
        p.fill(circle(50, 67, 6), INK)
        p.fill(rbox(47, 68, 53, 82, 2.5), INK)
    return draw


def verified(p):
    p.sticker(star(50, 50, 42, 34, 12), vgrad(hexc('#5CC8FF'), hexc('#1F7BE0'), 8, 92))
    p.fill(capsule(32, 52, 44, 64, 5) | capsule(44, 64, 70, 36, 5), WHITE)


def ready_mark(p):
    p.sticker(circle(50, 50, 40), vgrad(hexc('#5CF08A'), hexc('#1FA84A'), 10, 90))
    p.fill(capsule(30, 52, 44, 66, 6) | capsule(44, 66, 72, 36, 6), WHITE)


def vip_badge(p):
    p.sticker(rbox(8, 30, 92, 78, 20), vgrad(hexc('#FFE27A'), hexc('#FFA41A'), 30, 78))
    crown(p, 50, 22, 16, 9, '#FF4FA3')
    for x, letter in ((30, 'V'), (50, 'I'), (70, 'P')):
        if letter == 'V':
            p.fill(capsule(x - 7, 42, x, 66, 3.2) | capsule(x, 66, x + 7, 42, 3.2), INK)
        elif letter == 'I':
            p.fill(capsule(x, 42, x, 66, 3.2), INK)
        else:
            p.fill(capsule(x - 5, 42, x - 5, 66, 3.2) | arc(x - 2, 49, 7, 6.4, 270, 90) | capsule(x - 5, 42, x - 2, 42, 3.2)
                   | capsule(x - 5, 56, x - 2, 56, 3.2), INK)


def notice(p):
    """A pop-up notice's picture: a speech bubble with an exclamation mark."""
    bubble = rbox(8, 10, 92, 72, 22) | poly([(26, 64), (46, 64), (22, 90)])
    p.sticker(bubble, vgrad(hexc('#FFE27A'), hexc('#FFA41A'), 10, 90))
    p.fill(capsule(50, 24, 50, 46, 6.5), INK)
    p.fill(circle(50, 59, 6.5), INK)


def letter(p):
    """A mailbox row's picture: a closed envelope with a red seal."""
    p.sticker(rbox(8, 22, 92, 80, 8), vgrad(hexc('#FFFFFF'), hexc('#D8D0F0'), 22, 80))
    p.fill(capsule(14, 28, 50, 56, 3.2) | capsule(50, 56, 86, 28, 3.2), INK)
    p.sticker(circle(50, 56, 10), hexc('#FF4F5E'), outline=3)


def level_badge(p):
    shield = poly([(50, 6), (88, 18), (84, 60), (50, 94), (16, 60), (12, 18)])
    p.sticker(shield, vgrad(hexc('#B58AFF'), hexc('#5A2FD0'), 6, 94))
    p.fill(shield.grow(-9), hexc('#4B2FB8'), 0.35)
    p.sticker(star(50, 46, 24, 10), vgrad(hexc('#FFF3A0'), hexc('#FFB01A'), 22, 70), outline=3)
    p.sticker(poly([(20, 70), (80, 70), (74, 86), (26, 86)]), hexc('#FF4FA3'), outline=3)


# --- currency and prizes ---

def coin(p):
    p.sticker(ellipse(50, 54, 38, 38), hexc('#E0A010'), gloss=False)
    p.sticker(circle(50, 50, 38), radial(hexc('#FFF0A0'), hexc('#FFC21A'), 38, 38, 50))
    p.fill(ring(50, 50, 29, 3.5), hexc('#E0A010'))
    p.fill(rbox(44, 30, 56, 70, 4), hexc('#E0A010'))
    p.fill(rbox(46, 32, 54, 68, 3), hexc('#FFE27A'))


def gem(p):
    outline = poly([(28, 14), (72, 14), (92, 38), (50, 92), (8, 38)])
    p.sticker(outline, hexc('#2FD9F0'), gloss=False)
    p.fill(poly([(28, 14), (72, 14), (62, 38), (38, 38)]), hexc('#9CF6FF'))
    p.fill(poly([(8, 38), (38, 38), (50, 92)]), hexc('#1FA8D8'))
    p.fill(poly([(62, 38), (92, 38), (50, 92)]), hexc('#147FB8'))
    p.fill(poly([(38, 38), (62, 38), (50, 92)]), hexc('#5CE8FF'))
    p.fill(poly([(30, 18), (40, 18), (34, 30)]), WHITE, 0.8)


def exp(p):
    p.sticker(circle(50, 50, 40), radial(hexc('#C8A8FF'), hexc('#7B4BFF'), 36, 36, 52))
    bolt = poly([(56, 12), (28, 56), (48, 56), (42, 88), (74, 40), (54, 40)])
    p.sticker(bolt, vgrad(hexc('#FFF3A0'), hexc('#FFC21A'), 12, 88), outline=3)


def trophy(p):
    p.sticker(rbox(30, 78, 70, 92, 4), hexc('#8A5A2A'))
    p.sticker(rbox(44, 58, 56, 80, 2), hexc('#E0A010'), outline=3, gloss=False)
    for cx in (22, 78):  # the handles
        p.fill(ring(cx, 32, 11, 10), INK)
        p.fill(ring(cx, 32, 11, 4.5), hexc('#FFC21A'))
    cup = rbox(24, 12, 76, 40, 2) | ellipse(50, 40, 26, 24) & rbox(0, 40, 100, 100)
    p.sticker(cup, vgrad(hexc('#FFF0A0'), hexc('#FFB01A'), 12, 64))
    p.sticker(star(50, 34, 10, 4.5), WHITE, outline=0, gloss=False)


def room_card(p):
    p.sticker(rbox(12, 22, 88, 78, 10), vgrad(hexc('#FF6AB8'), hexc('#C2308A'), 22, 78))
    p.fill(rbox(12, 34, 88, 44), hexc('#1E1150'), 0.5)
    p.sticker(rbox(20, 52, 46, 70, 4), hexc('#FFC21A'), outline=2.5, gloss=False)
    for i in range(3):
        p.fill(capsule(54, 54 + i * 6, 80 - i * 8, 54 + i * 6, 1.6), WHITE, 0.9)


def chest(p):
    p.sticker(rbox(12, 46, 88, 90, 8), vgrad(hexc('#C98A4A'), hexc('#7A4A20'), 46, 90))
    lid = rbox(12, 18, 88, 50, 8) | ellipse(50, 30, 38, 16) & rbox(0, 14, 100, 50)
    p.sticker(lid, vgrad(hexc('#E0A060'), hexc('#9A6030'), 14, 50))
    for x in (26, 74):
        p.fill(rbox(x - 5, 18, x + 5, 90), hexc('#FFC21A'))
        p.fill(rbox(x - 5, 18, x + 5, 90) - rbox(x - 2, 18, x + 2, 90), hexc('#E0A010'), 0.6)
    p.sticker(rbox(40, 40, 60, 62, 5), hexc('#FFC21A'), outline=3)
    p.fill(circle(50, 49, 3.5), INK)
    p.fill(rbox(48.5, 50, 51.5, 57), INK)
    for cx, cy in ((20, 12), (80, 10), (62, 4)):
        p.sticker(star(cx, cy + 4, 7, 2.8, 4, 0), hexc('#FFF3A0'), outline=2, gloss=False)


def wheel_pointer(p):
    tip = poly([(50, 96), (22, 34), (78, 34)]) | circle(50, 30, 26)
    p.sticker(tip, vgrad(hexc('#FF6A7A'), hexc('#C81F3A'), 4, 96))
    p.sticker(circle(50, 30, 10), vgrad(hexc('#FFF3A0'), hexc('#FFC21A'), 20, 40), outline=3)


def play_icon(p):
    p.sticker(circle(50, 50, 42), vgrad(hexc('#5CF08A'), hexc('#1FA84A'), 8, 92))
    p.sticker(poly([(40, 28), (74, 50), (40, 72)]), WHITE, outline=0, gloss=False)


# --- on-screen controls ---

def control(colour, glyph):
    def draw(p):
        p.sticker(circle(50, 50, 44), radial(lighter(hexc(colour), 0.4), hexc(colour), 36, 34, 60))
        p.fill(ring(50, 50, 36, 2.5), WHITE, 0.5)
        glyph(p)
    return draw


def glyph_jump(p):
    p.sticker(poly([(50, 18), (76, 50), (60, 50), (60, 78), (40, 78), (40, 50), (24, 50)]), WHITE, outline=3, gloss=False)


def glyph_dash(p):
    for dx in (-14, 8):
        p.sticker(poly([(34 + dx, 28), (58 + dx, 50), (34 + dx, 72), (34 + dx, 58), (44 + dx, 50), (34 + dx, 42)]), WHITE,
                  outline=3, gloss=False)


def glyph_attack(p):
    fist = rbox(28, 34, 70, 72, 12) | capsule(66, 52, 80, 52, 8)
    p.sticker(fist, hexc('#FFB98A'), outline=3, gloss=False)
    for y in (42, 52, 62):
        p.fill(capsule(32, y, 44, y, 1.4), darker(hexc('#FFB98A'), 0.35))


def glyph_flag(p):
    p.fill(capsule(34, 22, 34, 80, 3.5), WHITE)
    p.sticker(poly([(38, 24), (74, 30), (64, 42), (74, 54), (38, 52)]), hexc('#FFC21A'), outline=3, gloss=False)


def joystick(p):
    p.fill(circle(50, 50, 47), INK, 0.45)
    p.fill(ring(50, 50, 44, 4), WHITE, 0.8)
    for a in (0, 90, 180, 270):
        r = math.radians(a)
        cx, cy = 50 + math.cos(r) * 34, 50 + math.sin(r) * 34
        q = [(cx + math.cos(r) * 6, cy + math.sin(r) * 6),
             (cx + math.cos(r + 2.2) * 6, cy + math.sin(r + 2.2) * 6),
             (cx + math.cos(r - 2.2) * 6, cy + math.sin(r - 2.2) * 6)]
        p.fill(poly(q), WHITE, 0.85)


CONTROLS = {
    'btn_Jump': control('#35D46A', glyph_jump), 'btn_Dash': control('#2FB4FF', glyph_dash),
    'btn_attack': control('#FF4F5E', glyph_attack), 'btn_bandeirao': control('#FF9A1F', glyph_flag),
    'joystick': joystick,
}


# --- course pictures: a postcard of each course for the lobby and the rooms ---

def postcard(sky_top, sky_bottom, draw_scene):
    def draw(p):
        frame = rbox(6, 10, 94, 90, 14)
        p.fill(frame.grow(OUTLINE), INK)
        p.fill(frame, vgrad(hexc(sky_top), hexc(sky_bottom), 10, 90))
        draw_scene(p, frame)
        p.fill(frame & rbox(6, 10, 94, 40), WHITE, 0.12)
    return draw


def scene_jungle(p, frame):
    for cx, cy, r, c in ((20, 60, 22, '#1F8A4A'), (80, 56, 24, '#1F8A4A'), (50, 68, 26, '#2FAA5A')):
        p.fill(frame & circle(cx, cy, r), hexc(c))
    p.fill(frame & rbox(6, 74, 94, 90), hexc('#8A5A2A'))
    p.sticker(frame & rbox(30, 62, 70, 70, 3), hexc('#C98A4A'), outline=2.5, gloss=False)
    p.sticker(circle(74, 26, 9), hexc('#FFE27A'), outline=2.5, gloss=False)


def scene_training(p, frame):
    scene_jungle(p, frame)
    for x in (24, 40, 56, 72):
        p.sticker(rbox(x - 4, 44, x + 4, 52, 2), hexc('#FF9A1F'), outline=2, gloss=False)


def scene_qualify(p, frame):
    scene_jungle(p, frame)
    p.sticker(capsule(50, 20, 50, 62, 2), WHITE, outline=2, gloss=False)
    p.sticker(poly([(52, 20), (74, 26), (52, 34)]), hexc('#FF4F5E'), outline=2.5, gloss=False)


def scene_fire_tower(p, frame):
    p.fill(frame & rbox(6, 74, 94, 90), hexc('#FF4F2A'))
    for i in range(4):
        p.sticker(rbox(34 + i * 3, 22 + i * 12, 66 - i * 3, 34 + i * 12, 3), hexc('#6E5A8A'), outline=2.5, gloss=False)
    for cx in (22, 78):
        p.sticker(circle(cx, 66, 8) | poly([(cx - 8, 64), (cx, 46), (cx + 8, 64)]), vgrad(hexc('#FFE27A'), hexc('#FF3A1A'), 46, 74),
                  outline=2.5, gloss=False)


def scene_ice(p, frame):
    p.fill(frame & rbox(6, 70, 94, 90), hexc('#D8F4FF'))
    for x, s in ((28, 16), (58, 20), (80, 12)):
        p.sticker(rbox(x - s / 2, 70 - s, x + s / 2, 70, 3), vgrad(WHITE, hexc('#7FD8FF'), 70 - s, 70), outline=2.5, gloss=False)
    for cx, cy in ((22, 26), (70, 22), (46, 36)):
        p.fill(star(cx, cy, 4, 1.5, 6), WHITE)


def scene_super_ice(p, frame):
    scene_ice(p, frame)
    p.sticker(rbox(36, 24, 64, 52, 4), vgrad(WHITE, hexc('#5CC8FF'), 24, 52), outline=3)


def scene_battle_ice(p, frame):
    scene_ice(p, frame)
    p.sticker(capsule(34, 30, 66, 58, 3), hexc('#FFC21A'), outline=2.5, gloss=False)
    p.sticker(capsule(66, 30, 34, 58, 3), hexc('#FFC21A'), outline=2.5, gloss=False)


def scene_glass(p, frame):
    p.fill(frame & rbox(6, 78, 94, 90), hexc('#2F7BFF'))
    for row in range(3):
        for col in range(2):
            x, y = 30 + col * 24 + row * 2, 30 + row * 16
            p.sticker(rbox(x, y, x + 18, y + 10, 2), hexc('#BFF4FF'), outline=2.2, gloss=False)
            if (row + col) % 2:
                p.fill(capsule(x + 4, y + 2, x + 12, y + 8, 0.8), INK, 0.6)


def scene_treino(p, frame):
    p.fill(frame & rbox(6, 72, 94, 90), hexc('#35D46A'))
    for x in (28, 50, 72):
        p.sticker(capsule(x, 48, x, 72, 2.5), hexc('#FFFFFF'), outline=2, gloss=False)
    p.sticker(circle(50, 40, 12), hexc('#FF4F5E'), outline=3, gloss=False)
    p.fill(circle(50, 40, 7), WHITE)
    p.fill(circle(50, 40, 3), hexc('#FF4F5E'))


COURSES = {
    'icon_jungle_adventure': postcard('#7FD8FF', '#C8F0FF', scene_jungle),
    'icon_jungle_training': postcard('#9FE8FF', '#E0FFF0', scene_training),
    'icon_qualify_jungle': postcard('#5CC8FF', '#C8F0FF', scene_qualify),
    'icon_fire_tower': postcard('#3A1A5A', '#FF8A3A', scene_fire_tower),
    'icon_super_ice_block': postcard('#5C9BFF', '#C8E8FF', scene_super_ice),
    'icon_battle_ice': postcard('#4B2FB8', '#9FD8FF', scene_battle_ice),
    'icon_fall_glass': postcard('#FF9ECB', '#FFE0B0', scene_glass),
    'icon_treino': postcard('#7FD8FF', '#E0F8FF', scene_treino),
}

PICTURES = {}
for table in (SKINS, ACCESSORIES, AVATARS, EMOTES, EFFECTS, CONTROLS, COURSES):
    PICTURES.update(table)
PICTURES.update({
    'medal_gold': medal('#FFC21A', '#C88A10', 1), 'medal_silver': medal('#C8D0E0', '#8890A8', 2),
    'medal_bronze': medal('#E08A4A', '#A0542A', 3),
    'icon_cadeado': lock(False), 'icon_cadeado_aberto': lock(True), 'verified': verified,
    'level_badge': level_badge, 'ready_mark': ready_mark, 'vip_badge': vip_badge, 'icon_coin': coin, 'icon_gem': gem, 'icon_exp': exp, 'icon_trophy': trophy,
    'icon_roomCustom': room_card, 'chest': chest, 'wheel_pointer': wheel_pointer, 'icon_play': play_icon,
    'icon_aviso': notice, 'icon_carta': letter,
})


def main(names):
    unknown = [n for n in names if n not in PICTURES]
    if unknown:
        sys.exit('no such picture: ' + ', '.join(unknown))
    for name in names or sorted(PICTURES):
        p = Picture()
        PICTURES[name](p)
        p.write(name)
    print(f'{len(names or PICTURES)} pictures written to {HERE}')


if __name__ == '__main__':
    main(sys.argv[1:])
