#!/usr/bin/env python3
"""How far the glyphs of one screen moved between two renders of it (Debian 12's and Debian 13's).

    glyph-shift.py A.png B.png

Prints one line: the largest shift of a glyph in pixels, where, and how many glyphs of A are not
found in B within reach. A glyph is a connected run of ink (pixels darker than 96 of 255: the texts are near black, the bars and buttons lighter) of A;
its shift is the offset at which B's pixels differ least from A's over the glyph's box, and it is
found there when less than half of its ink differs."""

import math
import subprocess
import sys

REACH = 6  # px: further than this a glyph counts as not found, not as moved


def grey(path):
    """The image as rows of 0..255, through ImageMagick's PGM."""
    data = subprocess.run(["convert", path, "-colorspace", "gray", "-depth", "8", "pgm:-"],
                          check=True, capture_output=True).stdout
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:]
    return width, height, [pixels[y * width:(y + 1) * width] for y in range(height)]


def glyphs(width, height, rows):
    """Connected runs of ink (8-neighbours): (centre x, centre y, box width, box height, pixels)."""
    dark = [[v < 96 for v in row] for row in rows]
    # Spread by a pixel, so that the strokes of one Chinese, Japanese or Korean character, which
    # stand apart, are one run: a lone stroke matches too many places of its neighbours.
    ink = [[any(dark[j][i] for j in range(max(0, y - 1), min(height, y + 2)) for i in range(max(0, x - 1), min(width, x + 2)))
            for x in range(width)] for y in range(height)]
    seen = [[False] * width for _ in range(height)]
    found = []
    for y in range(height):
        for x in range(width):
            if not ink[y][x] or seen[y][x]:
                continue
            stack, points = [(x, y)], []
            seen[y][x] = True
            while stack:
                px, py = stack.pop()
                points.append((px, py))
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        nx, ny = px + dx, py + dy
                        if 0 <= nx < width and 0 <= ny < height and ink[ny][nx] and not seen[ny][nx]:
                            seen[ny][nx] = True
                            stack.append((nx, ny))
            xs = [p[0] for p in points]
            ys = [p[1] for p in points]
            # Large runs are frames and icons, not glyphs (a run may be a word, the glyphs of a
            # line being a pixel apart at places).
            if 3 <= len(points) and max(xs) - min(xs) < 120 and max(ys) - min(ys) < 30:
                found.append((sum(xs) / len(xs), sum(ys) / len(ys), max(xs) - min(xs), max(ys) - min(ys), len(points),
                              min(xs), min(ys)))
    return found


def shift_of(glyph, a_rows, b_rows, width, height):
    """The distance to the offset of B that covers the glyph's box of A about as well as the best
    one does (least summed difference of grey), and whether B holds the glyph there at all."""
    cx, cy, w, h, _, x0, y0 = glyph
    box = [(x, y) for y in range(y0 - 1, y0 + h + 2) for x in range(x0 - 1, x0 + w + 2)
           if 0 <= x < width and 0 <= y < height]
    ink = sum(255 - a_rows[y][x] for x, y in box)
    costs = []
    for dy in range(-REACH, REACH + 1):
        for dx in range(-REACH, REACH + 1):
            cost = 0
            for x, y in box:
                bx, by = x + dx, y + dy
                b = b_rows[by][bx] if 0 <= bx < width and 0 <= by < height else 255
                cost += abs(a_rows[y][x] - b)
            costs.append((cost, math.hypot(dx, dy)))
    least = min(c for c, _ in costs)
    # The nearest offset that fits about as well as the best: the two releases rasterise the same
    # outline a little differently (JUCE 7 hints it to the pixel rows, JUCE 8 does not).
    distance = min(d for c, d in costs if c <= least * 1.1 + 8 * len(box) / 10)
    # Found where less than half of the glyph's ink differs.
    return distance, least < ink / 2


def main():
    a = grey(sys.argv[1])
    b = grey(sys.argv[2])
    if a[:2] != b[:2]:
        print(f"sizes differ: {a[0]}x{a[1]} and {b[0]}x{b[1]}")
        return
    width, height = a[0], a[1]
    largest, where, unmatched = 0.0, None, 0
    found = glyphs(*a)
    for glyph in found:
        distance, matched = shift_of(glyph, a[2], b[2], width, height)
        if not matched:
            unmatched += 1
        elif distance > largest:
            largest, where = distance, (round(glyph[0]), round(glyph[1]))
    print(f"largest glyph shift {largest:.1f} px" + (f" at {where}" if where else "")
          + f"; {len(found)} glyphs, {unmatched} not found within {REACH} px")


main()
