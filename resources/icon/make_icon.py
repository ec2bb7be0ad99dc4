#!/usr/bin/env python3
"""Draws the Kestrune application icon and writes it in the formats we ship.

The picture is a bold "K" with a gold key beneath it, outlined in black. It is
described once as shapes in a 32-unit square and sampled at pixel centres, so
every picture comes from the same drawing; the SVG draws the same shapes as
vectors.

Writes into the output folder (default: this script's folder):
  kestrune.ico     three pictures: 32x32 in 2 colours (1 bpp), 32x32 in 16
                   colours (4 bpp) and 16x16 in 16 colours (4 bpp), each a
                   BMP-in-ICO image with its XOR bitmap and AND mask
  kestrune-N.png   the 16-colour NxN picture with transparency, for N = 16,
                   32 (the Windows pictures), 48, 64, 128 and 256 (for the
                   hicolor theme, where software centres want 64 or more)
  kestrune.svg     the scalable picture

The output depends on nothing but this file: running it again gives the same
bytes. Python 3 standard library only.
"""

import math
import struct
import sys
import zlib
from pathlib import Path

# The standard 16-colour palette of Windows icons, in (red, green, blue).
PALETTE_16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
PALETTE_2 = [(0, 0, 0), (255, 255, 255)]

BLACK, OLIVE, NAVY, BLUE, YELLOW, WHITE = 0, 3, 4, 12, 11, 15

# What a point of the drawing is: nothing, part of the letter or part of the key.
EMPTY, LETTER, LETTER_SHADE, KEY, KEY_SHADE = range(5)


def _segment_distance(px, py, ax, ay, bx, by):
    """Distance from point p to the segment a-b."""
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def _shape_at(x, y):
    """The part of the drawing at (x, y), in a square 32 units wide."""
    # The letter K: a stem, an arm rising to the right and a leg falling to it.
    if 5 <= x < 11 and 2 <= y < 21:
        return LETTER_SHADE if x >= 9.5 else LETTER
    if x >= 10 and (_segment_distance(x, y, 11, 13, 25, 4) <= 3
                    or _segment_distance(x, y, 13, 11, 24.5, 18.5) <= 3):
        return LETTER
    # The key: a ring, a shaft and two teeth.
    ring = math.hypot(x - 8, y - 26.5)
    if 2.2 <= ring <= 4.8:
        return KEY
    if 12 <= x < 29 and 25 <= y < 28:
        return KEY_SHADE if y >= 27 else KEY
    if (22 <= x < 24.5 or 26 <= x < 28.5) and 28 <= y < 31:
        return KEY
    return EMPTY


def _grown(filled, reach):
    """filled (rows of booleans) grown by reach pixels in each direction,
    diagonals included: one pass along the rows, one along the columns."""
    size = len(filled)

    def along(line):
        return [any(line[max(0, i - reach):i + reach + 1]) for i in range(size)]

    rows = [along(line) for line in filled]
    columns = [along([rows[r][c] for r in range(size)]) for c in range(size)]
    return [[columns[c][r] for c in range(size)] for r in range(size)]


def draw(size, colours, outline):
    """Rows of palette indexes (None is transparent) for a size x size picture.

    colours maps each part of the drawing to a palette index; the outline, if
    asked for, is black in every palette (too heavy for the smallest picture)
    and one unit of the drawing wide: one pixel at 32x32, more in the larger
    pictures.
    """
    scale = 32 / size
    parts = [[_shape_at((col + 0.5) * scale, (row + 0.5) * scale) for col in range(size)]
             for row in range(size)]
    near = _grown([[part != EMPTY for part in line] for line in parts], max(1, size // 32))
    rows = []
    for row in range(size):
        line = []
        for col in range(size):
            part = parts[row][col]
            if part != EMPTY:
                line.append(colours[part])
            else:
                line.append(BLACK if outline and near[row][col] else None)
        rows.append(line)
    return rows


COLOURS_16 = {LETTER: BLUE, LETTER_SHADE: NAVY, KEY: YELLOW, KEY_SHADE: OLIVE}
COLOURS_2 = {LETTER: 1, LETTER_SHADE: 1, KEY: 1, KEY_SHADE: 1}


def _packed_rows(rows, bits):
    """Bottom-up rows of bits-per-pixel values, each padded to 4 bytes."""
    out = bytearray()
    for line in reversed(rows):
        value, count, packed = 0, 0, bytearray()
        for index in line:
            value = (value << bits) | index
            count += bits
            if count == 8:
                packed.append(value)
                value, count = 0, 0
        if count:
            packed.append(value << (8 - count))
        packed.extend(b"\0" * (-len(packed) % 4))
        out += packed
    return bytes(out)


def bmp_image(rows, palette, bits):
    """One BMP-in-ICO picture: header, palette, XOR bitmap, AND mask."""
    size = len(rows)
    xor = _packed_rows([[0 if i is None else i for i in line] for line in rows], bits)
    mask = _packed_rows([[1 if i is None else 0 for i in line] for line in rows], 1)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bits, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    colours = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)
    return header + colours + xor + mask


def ico_file(images):
    """An ICO file of (size, colour count, bits per pixel, image bytes)."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries, data = b"", b""
    for size, colour_count, bits, image in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, colour_count % 256, 0,
                               1, bits, len(image), offset + len(data))
        data += image
    return directory + entries + data


def png_file(rows, palette):
    """An 8-bit RGBA PNG of the picture, transparent where rows hold None."""
    raw = bytearray()
    for line in rows:
        raw.append(0)  # filter type: none
        for index in line:
            raw += bytes(palette[index]) + b"\xff" if index is not None else b"\0\0\0\0"

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    size = len(rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def _hex(index):
    return "#%02x%02x%02x" % PALETTE_16[index]


def svg_file():
    """The drawing of _shape_at as an SVG in the same 32-unit square: the
    outline is the shapes drawn one unit wider in black, under the shapes."""
    # (shape, x-clip) pairs: each shape as SVG elements without paint, and
    # whether it is cut at x = 10 as the letter's arms are.
    letter_arms = ('<path d="M11 13L25 4M13 11L24.5 18.5" fill="none" stroke-linecap="round" '
                   'stroke-width="{w}" stroke="{c}" clip-path="url(#{clip})"/>')
    ring = '<circle cx="8" cy="26.5" r="3.5" fill="none" stroke-width="{w}" stroke="{c}"/>'
    boxes = [(5, 2, 4.5, 19, LETTER), (9.5, 2, 1.5, 19, LETTER_SHADE), (12, 25, 17, 2, KEY),
             (12, 27, 17, 1, KEY_SHADE), (22, 28, 2.5, 3, KEY), (26, 28, 2.5, 3, KEY)]

    def box(x, y, w, h, fill, grow):
        return (f'<rect x="{x - grow:g}" y="{y - grow:g}" width="{w + 2 * grow:g}" height="{h + 2 * grow:g}" '
                f'fill="{fill}"/>')

    black = _hex(BLACK)
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 32 32">',
        '  <title>Kestrune</title>',
        '  <defs>',
        '    <clipPath id="arms"><rect x="10" y="0" width="22" height="32"/></clipPath>',
        '    <clipPath id="arms-outline"><rect x="9" y="0" width="23" height="32"/></clipPath>',
        '  </defs>',
        '  <g id="outline">',
        '    ' + letter_arms.format(w=8, c=black, clip="arms-outline"),
        '    ' + ring.format(w=4.6, c=black),
    ]
    lines += ['    ' + box(x, y, w, h, black, 1) for x, y, w, h, _ in boxes]
    lines += [
        '  </g>',
        '  <g id="shapes">',
        # The arms first: where they meet the stem, the stem's colours win.
        '    ' + letter_arms.format(w=6, c=_hex(COLOURS_16[LETTER]), clip="arms"),
        '    ' + ring.format(w=2.6, c=_hex(COLOURS_16[KEY])),
    ]
    lines += ['    ' + box(x, y, w, h, _hex(COLOURS_16[part]), 0) for x, y, w, h, part in boxes]
    lines += ['  </g>', '</svg>', '']
    return "\n".join(lines).encode("ascii")


# The sizes of the hicolor theme's pictures, beside the Windows ones.
THEME_SIZES = (48, 64, 128, 256)


def outputs():
    """File name -> bytes of everything the generator writes."""
    mono32 = draw(32, COLOURS_2, outline=True)
    colour32 = draw(32, COLOURS_16, outline=True)
    colour16 = draw(16, COLOURS_16, outline=False)
    files = {
        "kestrune.ico": ico_file([
            (32, 2, 1, bmp_image(mono32, PALETTE_2, 1)),
            (32, 16, 4, bmp_image(colour32, PALETTE_16, 4)),
            (16, 16, 4, bmp_image(colour16, PALETTE_16, 4)),
        ]),
        "kestrune-32.png": png_file(colour32, PALETTE_16),
        "kestrune-16.png": png_file(colour16, PALETTE_16),
        "kestrune.svg": svg_file(),
    }
    for size in THEME_SIZES:
        files[f"kestrune-{size}.png"] = png_file(draw(size, COLOURS_16, outline=True), PALETTE_16)
    return files


def main(argv):
    folder = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent
    folder.mkdir(parents=True, exist_ok=True)
    for name, content in outputs().items():
        (folder / name).write_bytes(content)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
