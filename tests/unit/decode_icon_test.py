#!/usr/bin/python3
"""The build's PNG reader (tools/decode_icon.py): every row filter, and the files it refuses."""

import pathlib
import struct
import sys
import unittest
import zlib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools"))
import decode_icon  # noqa: E402


def chunk(kind, body):
    return (struct.pack(">I", len(body)) + kind + body +
            struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))


def png(width, height, raw, depth=8, colour=6, interlace=0):
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    return (decode_icon.SIGNATURE + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def _pixels(width, height):
    """Rows of RGBA pixels from a fixed pseudo-random sequence. The values are kept small so that
    the Paeth predictor often meets ties, where its order of preference decides the result."""
    state, rows = 12345, []
    for _ in range(height):
        row = bytearray()
        for _ in range(width * 4):
            state = (state * 1103515245 + 12345) % 2**31
            row.append((state >> 16) % 6)
        rows.append(bytes(row))
    return rows


SIZE = 8
PIXELS = _pixels(SIZE, SIZE)


def filtered(kind, row, previous):
    """Row `kind`-filtered, written out from the definitions in the PNG standard."""
    out = bytearray()
    for i, value in enumerate(row):
        a = row[i - 4] if i >= 4 else 0
        b = previous[i]
        c = previous[i - 4] if i >= 4 else 0
        if kind == 0:
            predictor = 0
        elif kind == 1:
            predictor = a
        elif kind == 2:
            predictor = b
        elif kind == 3:
            predictor = (a + b) // 2
        else:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
        out.append((value - predictor) % 256)
    return bytes(out)


class DecodeIcon(unittest.TestCase):
    def test_every_filter_type_round_trips(self):
        for kind in range(5):
            raw, previous = b"", bytes(SIZE * 4)
            for row in PIXELS:
                raw += bytes([kind]) + filtered(kind, row, previous)
                previous = row
            with self.subTest(filter=kind):
                self.assertEqual(decode_icon.decode(png(SIZE, SIZE, raw)),
                                 (SIZE, SIZE, b"".join(PIXELS)))

    def test_refusals(self):
        good_raw = b"".join(b"\x00" + row for row in PIXELS)
        good = png(SIZE, SIZE, good_raw)
        cases = {
            "not a PNG file": b"GIF89a" + good[6:],
            "checksum mismatch": good[:-5] + bytes([good[-5] ^ 1]) + good[-4:],
            "only 8-bit RGBA": png(SIZE, SIZE, good_raw, colour=2),
            "only 8-bit RGBA ": png(SIZE, SIZE, good_raw, depth=16),
            "interlaced": png(SIZE, SIZE, good_raw, interlace=1),
            "unknown filter type 5": png(SIZE, SIZE, b"\x05" + good_raw[1:]),
            f"expected {SIZE * (SIZE * 4 + 1)}": png(SIZE, SIZE, good_raw[:-1]),
            "missing IEND": good[:-12],
        }
        for reason, data in cases.items():
            with self.subTest(reason=reason):
                with self.assertRaises(decode_icon.PngError) as caught:
                    decode_icon.decode(data)
                self.assertIn(reason.strip(), str(caught.exception))


if __name__ == "__main__":
    unittest.main()
