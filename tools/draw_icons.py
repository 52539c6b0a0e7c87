#!/usr/bin/python3
"""Draws the Vantorel mark and writes every icon file of the bundle into icons/.

The mark is a light "V" on a navy (#07111f) rounded square. It is drawn from one set of shapes
at every size, each pixel averaging a grid of samples (supersampling) so that edges are smooth.
The files written are 32x32.png, 128x128.png, 128x128@2x.png (256 x 256), icon.icns and
icon.ico; the PNG files are 8-bit RGBA, non-interlaced. The output depends on nothing but this
script, so running it again writes the same bytes.

Usage: /usr/bin/python3 tools/draw_icons.py [output directory, default: icons/ of the checkout]
"""

import pathlib
import struct
import sys
import zlib

from decode_icon import predictor

NAVY = (0x07, 0x11, 0x1F)
LIGHT = (0xE6, 0xEE, 0xF8)

# The shapes, in a unit square with y growing downwards.
CORNER_RADIUS = 0.22
# The "V": an outline traced clockwise from the top of its left arm.
V_OUTLINE = [
    (0.20, 0.24),
    (0.36, 0.24),
    (0.50, 0.60),
    (0.64, 0.24),
    (0.80, 0.24),
    (0.58, 0.78),
    (0.42, 0.78),
]


def inside_rounded_square(x, y):
    """Whether a point lies in the unit square with rounded corners."""
    if not (0.0 <= x <= 1.0 and 0.0 <= y <= 1.0):
        return False
    r = CORNER_RADIUS
    cx = min(max(x, r), 1.0 - r)
    cy = min(max(y, r), 1.0 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def inside_polygon(x, y, outline):
    """Even-odd rule: count the edges a ray to the right crosses."""
    inside = False
    count = len(outline)
    for i in range(count):
        x1, y1 = outline[i]
        x2, y2 = outline[(i + 1) % count]
        if (y1 > y) != (y2 > y):
            cross = x1 + (y - y1) * (x2 - x1) / (y2 - y1)
            if x < cross:
                inside = not inside
    return inside


def draw(size):
    """The mark at size x size pixels as rows of straight (not premultiplied) RGBA bytes."""
    # A 16 x 16 grid of samples for the small icons, down to 4 x 4 for large ones, where a pixel
    # is small against the shapes anyway.
    grid = min(16, max(4, 512 // size))
    samples = grid * grid
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            covered = 0
            mark = 0
            for sy in range(grid):
                y = (py + (sy + 0.5) / grid) / size
                for sx in range(grid):
                    x = (px + (sx + 0.5) / grid) / size
                    if inside_rounded_square(x, y):
                        covered += 1
                        if inside_polygon(x, y, V_OUTLINE):
                            mark += 1
            if covered == 0:
                row += bytes(4)
                continue
            # Colour of the covered part (navy with the light mark over it); alpha is the share
            # of the pixel the square covers.
            share = mark / covered
            colour = [round(n + (l - n) * share) for n, l in zip(NAVY, LIGHT)]
            row += bytes(colour + [round(255 * covered / samples)])
        rows.append(bytes(row))
    return rows


# ---- PNG ----

def _filtered(kind, row, previous):
    """One row under PNG filter `kind` (0 None, 1 Sub, 2 Up, 3 Average, 4 Paeth), 4 bytes/pixel."""
    out = bytearray(len(row))
    for i, value in enumerate(row):
        left = row[i - 4] if i >= 4 else 0
        up = previous[i]
        upper_left = previous[i - 4] if i >= 4 else 0
        out[i] = (value - predictor(kind, left, up, upper_left)) & 0xFF
    return bytes(out)


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(rows):
    """An 8-bit RGBA PNG. Each row takes the filter with the smallest sum of absolute values,
    the usual heuristic, so the files use several filter types."""
    height = len(rows)
    width = len(rows[0]) // 4
    previous = bytes(len(rows[0]))
    raw = bytearray()
    for row in rows:
        candidates = [_filtered(kind, row, previous) for kind in range(5)]
        cost = [sum(b if b < 128 else 256 - b for b in c) for c in candidates]
        kind = cost.index(min(cost))
        raw += bytes([kind]) + candidates[kind]
        previous = row
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) +
            _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b""))


# ---- ICNS: PNG-coded entries ----

ICNS_TYPES = [(b"icp4", 16), (b"icp5", 32), (b"icp6", 64), (b"ic07", 128), (b"ic08", 256),
              (b"ic09", 512)]


def icns(images):
    entries = b""
    for kind, size in ICNS_TYPES:
        data = images[size]
        entries += kind + struct.pack(">I", 8 + len(data)) + data
    return b"icns" + struct.pack(">I", 8 + len(entries)) + entries


# ---- ICO: a PNG entry for 256 x 256, bitmap entries for the small sizes ----

ICO_BITMAP_SIZES = (48, 32, 24, 16)


def _ico_bitmap(rows):
    """A 32-bit BGRA device-independent bitmap with its AND mask, bottom row first."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for i in range(0, len(row), 4):
            r, g, b, a = row[i:i + 4]
            pixels += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x in range(size):
            if row[4 * x + 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(pixels) + bytes(mask)


def ico(rows_by_size, png_256):
    # Largest first: readers do not care about the order, except GdkPixbuf, which reads the
    # bitmaps wrongly when a PNG entry follows them.
    entries = [(256, png_256)]
    entries += [(size, _ico_bitmap(rows_by_size[size])) for size in ICO_BITMAP_SIZES]
    directory = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    blobs = b""
    for size, data in entries:
        stored = 0 if size == 256 else size  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", stored, stored, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        blobs += data
    return directory + blobs


def main():
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else (
        pathlib.Path(__file__).resolve().parent.parent / "icons")
    out.mkdir(parents=True, exist_ok=True)
    sizes = sorted({16, 24, 32, 48, 64, 128, 256, 512})
    rows = {size: draw(size) for size in sizes}
    pngs = {size: png(rows[size]) for size in sizes}
    files = {
        "32x32.png": pngs[32],
        "128x128.png": pngs[128],
        "128x128@2x.png": pngs[256],
        "icon.icns": icns(pngs),
        "icon.ico": ico(rows, pngs[256]),
    }
    for name, data in files.items():
        (out / name).write_bytes(data)
        print(f"wrote {out / name} ({len(data)} bytes)")


if __name__ == "__main__":
    main()
