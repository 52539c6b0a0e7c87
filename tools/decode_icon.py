#!/usr/bin/python3
"""Decodes an icon PNG into a C++ source holding its pixels as straight 8-bit RGBA.

A minimal PNG reader: it accepts exactly what the icon files are, 8-bit RGBA (colour type 6),
non-interlaced, and undoes all five row filters. Anything else is refused with a message, so a
changed icon file cannot slip into the build in a form this reader misunderstands.

Usage: decode_icon.py INPUT.png OUTPUT.cpp SYMBOL WIDTH HEIGHT
The output defines `extern const std::uint8_t SYMBOL[WIDTH * HEIGHT * 4]` in namespace
vantorel::generated, row by row from the top.
"""

import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


class PngError(Exception):
    pass


def chunks(data):
    """The (type, body) pairs of a PNG file, with lengths and checksums verified."""
    if not data.startswith(SIGNATURE):
        raise PngError("not a PNG file (bad signature)")
    position = len(SIGNATURE)
    while position < len(data):
        if position + 8 > len(data):
            raise PngError("truncated chunk header")
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        end = position + 8 + length
        if end + 4 > len(data):
            raise PngError(f"truncated {kind!r} chunk")
        body = data[position + 8:end]
        (crc,) = struct.unpack(">I", data[end:end + 4])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise PngError(f"checksum mismatch in {kind!r} chunk")
        yield kind, body
        position = end + 4
        if kind == b"IEND":
            return
    raise PngError("missing IEND chunk")


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def predictor(kind, left, up, upper_left):
    """What PNG filter `kind` (0 None, 1 Sub, 2 Up, 3 Average, 4 Paeth) predicts for a byte;
    None for a kind that does not exist. The encoder in draw_icons.py shares it."""
    if kind == 0:
        return 0
    if kind == 1:
        return left
    if kind == 2:
        return up
    if kind == 3:
        return (left + up) // 2
    if kind == 4:
        return paeth(left, up, upper_left)
    return None


def unfilter(raw, width, height, bpp=4):
    """Undoes the row filters (0 None, 1 Sub, 2 Up, 3 Average, 4 Paeth) of PNG filter method 0."""
    stride = width * bpp
    if len(raw) != height * (stride + 1):
        raise PngError(f"image data holds {len(raw)} bytes, expected {height * (stride + 1)}")
    pixels = bytearray()
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        row = bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = row[i - bpp] if i >= bpp else 0
            up = previous[i]
            upper_left = previous[i - bpp] if i >= bpp else 0
            predicted = predictor(kind, left, up, upper_left)
            if predicted is None:
                raise PngError(f"row {y} has unknown filter type {kind}")
            row[i] = (row[i] + predicted) & 0xFF
        pixels += row
        previous = row
    return bytes(pixels)


def decode(data):
    """(width, height, RGBA bytes) of an 8-bit RGBA non-interlaced PNG."""
    header = None
    compressed = bytearray()
    for kind, body in chunks(data):
        if kind == b"IHDR":
            if len(body) != 13:
                raise PngError("IHDR chunk has the wrong length")
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
    if header is None:
        raise PngError("missing IHDR chunk")
    width, height, depth, colour, compression, filtering, interlace = header
    if (depth, colour) != (8, 6):
        raise PngError(f"bit depth {depth} and colour type {colour}; "
                       "only 8-bit RGBA (8, 6) is read")
    if compression != 0 or filtering != 0:
        raise PngError("unknown compression or filter method")
    if interlace != 0:
        raise PngError("interlaced images are not read")
    if width == 0 or height == 0:
        raise PngError("empty image")
    try:
        raw = zlib.decompress(bytes(compressed))
    except zlib.error as error:
        raise PngError(f"image data does not inflate: {error}") from None
    return width, height, unfilter(raw, width, height)


def cpp_source(symbol, source_name, pixels):
    lines = [
        f"// Generated from {source_name} by tools/decode_icon.py; do not edit.",
        "#include <cstdint>",
        "",
        "namespace vantorel::generated {",
        f"extern const std::uint8_t {symbol}[{len(pixels)}];",
        f"const std::uint8_t {symbol}[{len(pixels)}] = {{",
    ]
    for i in range(0, len(pixels), 16):
        lines.append("    " + ", ".join(str(b) for b in pixels[i:i + 16]) + ",")
    lines += ["};", "}  // namespace vantorel::generated", ""]
    return "\n".join(lines)


def main(argv):
    if len(argv) != 6:
        sys.stderr.write(__doc__)
        return 2
    source, output, symbol, width, height = argv[1:]
    try:
        with open(source, "rb") as f:
            got_width, got_height, pixels = decode(f.read())
    except (OSError, PngError) as error:
        sys.stderr.write(f"decode_icon: {source}: {error}\n")
        return 1
    if (got_width, got_height) != (int(width), int(height)):
        sys.stderr.write(f"decode_icon: {source}: {got_width}x{got_height}, "
                         f"expected {width}x{height}\n")
        return 1
    with open(output, "w", encoding="ascii") as f:
        f.write(cpp_source(symbol, source.replace("\\", "/").split("/")[-1], pixels))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
