#!/usr/bin/env python3
"""Checks the committed icon files: the ICO directory and bitmap headers say
what the icon must hold (exactly its three pictures), the PNGs of the hicolor
theme and the SVG show the same drawing in the same colours, and every
committed file is exactly what the generator writes.

usage: check_icon.py ICON_FOLDER
"""

import importlib.util
import re
import struct
import sys
import unittest
import xml.etree.ElementTree as ET
import zlib
from pathlib import Path

FOLDER = Path(sys.argv.pop(1) if len(sys.argv) > 1 else ".")


def load_generator():
    module_spec = importlib.util.spec_from_file_location("make_icon", FOLDER / "make_icon.py")
    module = importlib.util.module_from_spec(module_spec)
    module_spec.loader.exec_module(module)
    return module


class IcoDirectory(unittest.TestCase):
    def setUp(self):
        self.data = (FOLDER / "kestrune.ico").read_bytes()

    def test_directory_and_images(self):
        reserved, kind, count = struct.unpack_from("<HHH", self.data, 0)
        self.assertEqual((reserved, kind, count), (0, 1, 3))
        # width, height, colour count, bits per pixel of each picture
        expected = [(32, 32, 2, 1), (32, 32, 16, 4), (16, 16, 16, 4)]
        end = 6 + 16 * count
        for number, (width, height, colours, bits) in enumerate(expected):
            with self.subTest(picture=number):
                w, h, c, res, planes, bpp, size, offset = struct.unpack_from("<BBBBHHII", self.data, 6 + 16 * number)
                self.assertEqual((w, h, c, res, planes, bpp), (width, height, colours, 0, 1, bits))
                self.assertEqual(offset, end, "pictures follow each other without gaps")
                end = offset + size
                (hsize, bw, bh, bplanes, bbits, compression, image_size,
                 _, _, used, _) = struct.unpack_from("<IiiHHIIiiII", self.data, offset)
                self.assertEqual((hsize, bw, bh, bplanes, bbits, compression), (40, width, 2 * height, 1, bits, 0))
                self.assertIn(used, (0, colours))
                row = lambda bpp_: (width * bpp_ + 31) // 32 * 4
                xor_and = height * (row(bits) + row(1))
                self.assertEqual(image_size, xor_and)
                self.assertEqual(size, 40 + 4 * colours + xor_and)
                # The AND mask makes some pixels transparent and leaves others.
                mask = self.data[offset + 40 + 4 * colours + height * row(bits):offset + size]
                self.assertTrue(any(mask) and any(b != 0xFF for b in mask))
        self.assertEqual(end, len(self.data))

    def test_png_renderings(self):
        for size in SIZES:
            with self.subTest(size=size):
                png = (FOLDER / f"kestrune-{size}.png").read_bytes()
                self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
                self.assertEqual(png[12:16], b"IHDR")
                self.assertEqual(struct.unpack(">II", png[16:24]), (size, size))


# The pictures of the hicolor theme; software centres want 64x64 or more.
SIZES = (16, 32, 48, 64, 128, 256)


def rgba_rows(path):
    """The pixels of one of our PNGs (8-bit RGBA, filter type none), as rows
    of (r, g, b, a)."""
    data = path.read_bytes()
    width, height, depth, kind = struct.unpack(">IIBB", data[16:26])
    assert (depth, kind) == (8, 6), f"{path.name}: not 8-bit RGBA"
    idat, pos = b"", 8
    while pos < len(data):
        length, chunk = struct.unpack(">I4s", data[pos:pos + 8])
        if chunk == b"IDAT":
            idat += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = 1 + 4 * width
    rows = []
    for row in range(height):
        line = raw[row * stride:(row + 1) * stride]
        assert line[0] == 0, f"{path.name}: filter type {line[0]}"
        rows.append([tuple(line[1 + 4 * i:5 + 4 * i]) for i in range(width)])
    return rows


class SameDrawing(unittest.TestCase):
    """The larger pictures are the 32x32 one drawn finer: the same colours,
    and, sampled at the 32x32 grid, the same pixels coloured (the black
    outline is thinner at 48x48)."""

    def setUp(self):
        self.reference = rgba_rows(FOLDER / "kestrune-32.png")
        self.colours = {p[:3] for line in self.reference for p in line if p[3]}

    def test_theme_pictures_follow_the_32x32_picture(self):
        for size in (48, 64, 128, 256):
            with self.subTest(size=size):
                rows = rgba_rows(FOLDER / f"kestrune-{size}.png")
                self.assertEqual({p[:3] for line in rows for p in line if p[3]}, self.colours)
                scale = size / 32
                def coloured(pixel):
                    return pixel[3] and pixel[:3] != (0, 0, 0)

                differ = sum(coloured(rows[int((r + 0.5) * scale)][int((c + 0.5) * scale)]) != coloured(p)
                             for r, line in enumerate(self.reference) for c, p in enumerate(line))
                # Edges may fall either way; the drawing may not.
                self.assertLessEqual(differ, 32 * 32 // 20, f"{differ} of 1024 grid pixels differ")

    def test_svg_is_the_drawing_as_vectors(self):
        root = ET.parse(FOLDER / "kestrune.svg").getroot()
        self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")
        self.assertEqual(root.get("viewBox"), "0 0 32 32")
        text = (FOLDER / "kestrune.svg").read_text(encoding="ascii")
        used = {tuple(int(h[i:i + 2], 16) for i in (0, 2, 4)) for h in re.findall(r'"#([0-9a-f]{6})"', text)}
        self.assertEqual(used, self.colours)


class Reproducible(unittest.TestCase):
    def test_committed_files_equal_generator_output(self):
        outputs = load_generator().outputs()
        self.assertEqual(set(outputs), {"kestrune.ico", "kestrune.svg"} | {f"kestrune-{n}.png" for n in SIZES})
        for name, content in outputs.items():
            with self.subTest(file=name):
                self.assertEqual((FOLDER / name).read_bytes(), content,
                                 f"{name} differs from what make_icon.py writes; run it again")


if __name__ == "__main__":
    unittest.main()
