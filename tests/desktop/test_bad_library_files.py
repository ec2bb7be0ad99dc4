#!/usr/bin/env python3
"""The built program with a bad file under the library's name next to it: a
copy cut short (the loader would die of SIGBUS), a FIFO and a device (its
open() would wait for ever), a folder, a library for another processor and a
file that is no library. Each press shows one error box that names the file
and what is wrong with it, the window stays usable, and once the real
library takes the bad file's place the next press runs the round trip."""

import os
import shutil
import struct
import unittest

import kestrune_gui as gui
from desktop_setup import (APPLICATION_TITLE, BYTES_BUTTON, HEX_BUTTON, DesktopTestCase,
                           parse_arguments)

ARGS = parse_arguments()
LIBRARY = "libtqVelmora.so"

# ELF header fields (64-bit): the class byte, and e_machine at offset 18.
EI_CLASS, ELFCLASS32 = 4, 1
E_MACHINE, EM_AARCH64 = 18, 183


def real_library():
    with open(ARGS.library, "rb") as file:
        return file.read()


def write(path, data):
    with open(path, "wb") as file:
        file.write(data)


def cut(size):
    return lambda path: write(path, real_library()[:size])


def with_header_byte(offset, value):
    def make(path):
        data = bytearray(real_library())
        data[offset:offset + len(value)] = value
        write(path, bytes(data))
    return make


# (what, how to make it at a path, what the box must say of it)
BAD_FILES = [
    ("cut at 1000 bytes", cut(1000), "is cut short"),
    ("cut at 30000 bytes", cut(30000), "is cut short"),
    ("cut at 90000 bytes", cut(90000), "is cut short"),
    ("a FIFO", os.mkfifo, "is not a regular file"),
    ("a folder", os.mkdir, "is not a regular file"),
    ("a device", lambda path: os.symlink("/dev/zero", path), "is not a regular file"),
    ("an aarch64 library", with_header_byte(E_MACHINE, struct.pack("<H", EM_AARCH64)),
     "is built for another kind of processor"),
    ("a 32-bit library", with_header_byte(EI_CLASS, bytes([ELFCLASS32])),
     "is built for another kind of processor"),
    ("a text file", lambda path: write(path, b"not a library\n"), "is not a shared library"),
]


def remove(path):
    if os.path.isdir(path) and not os.path.islink(path):
        os.rmdir(path)
    else:
        os.remove(path)


class BadLibraryFiles(DesktopTestCase):
    def test_each_bad_file_gets_its_box_and_a_good_one_works_later(self):
        with self.desktop.program(ARGS.program, isolated=True) as program:
            path = os.path.join(program.folder, LIBRARY)
            for number, (what, make, problem) in enumerate(BAD_FILES):
                with self.subTest(what):
                    make(path)
                    try:
                        # Either button, by turns: the same refusal.
                        self.desktop.click(program.button((BYTES_BUTTON, HEX_BUTTON)[number % 2]))
                        boxes = program.boxes_of_one_run(gui.close_by_mouse)
                        self.assertEqual(len(boxes), 1, boxes)
                        self.assertEqual((boxes[0].title, boxes[0].icon),
                                         (APPLICATION_TITLE, "error"), boxes[0])
                        self.assertIn(f"{path} {problem}", boxes[0].text)
                        self.assertTrue(program.alive(), "the program ended")
                        self.assertIsNotNone(program.form(), "Form1 stays open")
                    finally:
                        remove(path)

            shutil.copy2(ARGS.library, path)
            self.desktop.click(program.button(BYTES_BUTTON))
            self.assertByteRoundTrip(program.boxes_of_one_run(gui.close_by_mouse), ARGS.key_hex, ARGS.iv_hex)
            self.assertClosesCleanly(program)


if __name__ == "__main__":
    unittest.main()
