#!/usr/bin/env python3
"""Paints the program's icons into PNG files beside this script.

Run it again after changing a picture and commit the PNGs; the build only
reads them. Plain Python: shapes are sampled several times per pixel and
averaged, so edges come out smooth without any imaging library.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


class Canvas:
    def __init__(self, size, samples):
        self.size = size
        self.samples = samples
        n = size * samples
        self.n = n
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(n * n)]  # premultiplied RGBA, 0..1

    def fill(self, inside, color, box=None):
        """Composites `color` over every sample point for which inside(x, y) holds.

        Coordinates are in output pixels; `box` (x0, y0, x1, y1) limits the scan."""
        n, s = self.n, self.samples
        r, g, b, a = (c / 255.0 for c in color)
        x0, y0, x1, y1 = box if box else (0, 0, self.size, self.size)
        i0, i1 = max(0, int(x0 * s) - 1), min(n, int(math.ceil(x1 * s)) + 1)
        j0, j1 = max(0, int(y0 * s) - 1), min(n, int(math.ceil(y1 * s)) + 1)
        for j in range(j0, j1):
            y = (j + 0.5) / s
            row = j * n
            for i in range(i0, i1):
                x = (i + 0.5) / s
                if inside(x, y):
                    p = self.px[row + i]
                    k = 1.0 - a
                    p[0] = r * a + p[0] * k
                    p[1] = g * a + p[1] * k
                    p[2] = b * a + p[2] * k
                    p[3] = a + p[3] * k

    def circle(self, cx, cy, radius, color):
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius, color,
                  (cx - radius, cy - radius, cx + radius, cy + radius))

    def ring(self, cx, cy, outer, inner, color):
        def inside(x, y):
            d = (x - cx) ** 2 + (y - cy) ** 2
            return inner * inner <= d <= outer * outer
        self.fill(inside, color, (cx - outer, cy - outer, cx + outer, cy + outer))

    def rounded_rect(self, x0, y0, x1, y1, radius, color):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            dx = max(x0 + radius - x, 0, x - (x1 - radius))
            dy = max(y0 + radius - y, 0, y - (y1 - radius))
            return dx * dx + dy * dy <= radius * radius
        self.fill(inside, color, (x0, y0, x1, y1))

    def polygon(self, points, color):
        def inside(x, y):
            result = False
            for k in range(len(points)):
                (xa, ya), (xb, yb) = points[k], points[k - 1]
                if (ya > y) != (yb > y) and x < (xb - xa) * (y - ya) / (yb - ya) + xa:
                    result = not result
            return result
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.fill(inside, color, (min(xs), min(ys), max(xs), max(ys)))

    def gear(self, cx, cy, outer, inner, hole, teeth, color):
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            if d < hole or d > outer:
                return False
            if d <= inner:
                return True
            angle = (math.atan2(y - cy, x - cx) / (2 * math.pi) * teeth) % 1.0
            return 0.25 <= angle <= 0.75
        self.fill(inside, color, (cx - outer, cy - outer, cx + outer, cy + outer))

    def save(self, name):
        size, s = self.size, self.samples
        raw = bytearray()
        for y in range(size):
            raw.append(0)  # no filter
            for x in range(size):
                acc = [0.0, 0.0, 0.0, 0.0]
                for j in range(s):
                    row = (y * s + j) * self.n + x * s
                    for i in range(s):
                        p = self.px[row + i]
                        for c in range(4):
                            acc[c] += p[c]
                alpha = acc[3] / (s * s)
                if alpha <= 0:
                    raw += b"\0\0\0\0"
                    continue
                raw += bytes(min(255, round(acc[c] / acc[3] * 255)) for c in range(3))
                raw.append(min(255, round(alpha * 255)))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        png += chunk(b"IEND", b"")
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(png)


def app_icon(size):
    """A remote control: graphite body, red power key, blue direction ring, play key."""
    c = Canvas(size, 3)
    u = size / 64.0
    c.rounded_rect(17 * u, 3 * u, 47 * u, 61 * u, 9 * u, (28, 31, 36, 255))
    c.rounded_rect(18.5 * u, 4.5 * u, 45.5 * u, 59.5 * u, 7.5 * u, (52, 57, 66, 255))
    c.circle(40 * u, 11 * u, 3.2 * u, (229, 57, 53, 255))
    c.ring(32 * u, 27 * u, 10.5 * u, 6.5 * u, (59, 143, 217, 255))
    c.circle(32 * u, 27 * u, 4.5 * u, (215, 222, 230, 255))
    c.polygon([(28.5 * u, 40 * u), (38.5 * u, 45.5 * u), (28.5 * u, 51 * u)], (120, 200, 110, 255))
    for x in (24, 32, 40):
        c.circle(x * u, 55.5 * u, 1.8 * u, (150, 158, 170, 255))
    c.save("qarn.png")


def dot(name, color, rim):
    c = Canvas(16, 8)
    c.circle(8, 8, 5.5, rim)
    c.circle(8, 8, 4.5, color)
    c.circle(6.6, 6.6, 1.4, (255, 255, 255, 110))
    c.save(name)


def settings(name, color):
    c = Canvas(16, 8)
    c.gear(8, 8, 7.2, 5.2, 2.2, 8, color)
    c.save(name)


if __name__ == "__main__":
    app_icon(256)
    dot("tab_0.png", (229, 57, 53, 255), (150, 30, 30, 255))    # last request failed
    dot("tab_1.png", (90, 90, 90, 255), (50, 50, 50, 255))      # the blink's dark phase
    dot("tab_2.png", (67, 160, 71, 255), (30, 100, 35, 255))    # last request answered
    settings("tab_3.png", (64, 64, 64, 255))                    # settings, light style
    settings("tab_4.png", (225, 225, 225, 255))                 # settings, dark style
