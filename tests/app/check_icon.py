#!/usr/bin/env python3
"""Checks the committed icon files: the ICO directory and bitmap headers say
what the icon must hold, and every committed file is exactly what the
generator writes.

usage: check_icon.py ICON_FOLDER
"""

import importlib.util
import struct
import sys
import unittest
from pathlib import Path

FOLDER = Path(sys.argv.pop(1) if len(sys.argv) > 1 else ".")


def load_generator():
    spec = importlib.util.spec_from_file_location("make_icon", FOLDER / "make_icon.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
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
        for size in (16, 32):
            with self.subTest(size=size):
                png = (FOLDER / f"kestrune-{size}.png").read_bytes()
                self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
                self.assertEqual(png[12:16], b"IHDR")
                self.assertEqual(struct.unpack(">II", png[16:24]), (size, size))


class Reproducible(unittest.TestCase):
    def test_committed_files_equal_generator_output(self):
        outputs = load_generator().outputs()
        self.assertEqual(set(outputs), {"kestrune.ico", "kestrune-16.png", "kestrune-32.png"})
        for name, content in outputs.items():
            with self.subTest(file=name):
                self.assertEqual((FOLDER / name).read_bytes(), content,
                                 f"{name} differs from what make_icon.py writes; run it again")


if __name__ == "__main__":
    unittest.main()
