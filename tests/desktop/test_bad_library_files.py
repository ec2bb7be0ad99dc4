#!/usr/bin/env python3
"""The built program with a bad file under the library's name next to it: a
copy cut short (the loader would die of SIGBUS), a FIFO and a device (its
open() would wait for ever), a folder, a library for another processor, a
file that is no library, and good copies in reach of other users (the file
or its folder writable by others, the file of another user, a link into a
folder that others can write to). Each press shows one error box whose one
sentence names the file and what is wrong with it, the window stays usable,
and once the real library takes the bad file's place the next press runs the
round trip."""

import os
import shutil
import struct
import unittest

import kestrune_gui as gui
from desktop_setup import (APPLICATION_TITLE, BYTES_BUTTON, HEX_BUTTON, DesktopTestCase,
                           parse_arguments)
from library_file import library_file_name

ARGS = parse_arguments()
LIBRARY = library_file_name(ARGS.library)
OTHER_USER = 4321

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


def good_copy(then):
    def make(path):
        shutil.copy2(ARGS.library, path)
        then(path)
    return make


def open_folder(path):
    return os.path.join(os.path.dirname(path), "open")


def link_into_open_folder(path):
    """The real library in a folder beside the program that anyone can write
    to, and a link to it under the library's name."""
    folder = open_folder(path)
    os.mkdir(folder)
    os.chmod(folder, 0o777)
    shutil.copy2(ARGS.library, os.path.join(folder, LIBRARY))
    os.symlink(os.path.join(folder, LIBRARY), path)


def writable_by_others(folder, mode):
    return f"is refused, because other users can write to the folder {folder} (its mode is {mode})"


# (what, how to make it at a path, what the box's sentence says after the
# file's name: a function of the path)
BAD_FILES = [
    ("cut at 1000 bytes", cut(1000), lambda path: "is cut short"),
    ("cut at 30000 bytes", cut(30000), lambda path: "is cut short"),
    ("cut at 90000 bytes", cut(90000), lambda path: "is cut short"),
    ("a FIFO", os.mkfifo, lambda path: "is not a regular file"),
    ("a folder", os.mkdir, lambda path: "is not a regular file"),
    ("a device", lambda path: os.symlink("/dev/zero", path), lambda path: "is not a regular file"),
    ("an aarch64 library", with_header_byte(E_MACHINE, struct.pack("<H", EM_AARCH64)),
     lambda path: "is built for another kind of processor (ELF machine 183)"),
    ("a 32-bit library", with_header_byte(EI_CLASS, bytes([ELFCLASS32])),
     lambda path: "is built for another kind of processor (it is 32-bit)"),
    ("a text file", lambda path: write(path, b"not a library\n"),
     lambda path: "is not a shared library"),
    ("a copy that others can write to", good_copy(lambda path: os.chmod(path, 0o666)),
     lambda path: "is refused, because other users can write to it (its mode is 0666)"),
    ("a copy of another user", good_copy(lambda path: os.chown(path, OTHER_USER, -1)),
     lambda path: f"is refused, because it belongs to another user (uid {OTHER_USER})"),
    ("a copy in a folder that others can write to",
     good_copy(lambda path: os.chmod(os.path.dirname(path), 0o777)),
     lambda path: writable_by_others(os.path.dirname(path), "0777")),
    ("a link into a folder that others can write to", link_into_open_folder,
     lambda path: writable_by_others(open_folder(path), "0777")),
]


def remove(path):
    """Takes away what a row made, and gives the program's folder its mode back."""
    os.chmod(os.path.dirname(path), 0o700)
    if os.path.isdir(path) and not os.path.islink(path):
        os.rmdir(path)
    else:
        os.remove(path)
    if os.path.isdir(open_folder(path)):
        shutil.rmtree(open_folder(path))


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
                        # One sentence, the file named once.
                        sentence = f"The library file {path} {problem(path)}"
                        self.assertTrue(boxes[0].text.startswith(sentence), boxes[0].text)
                        self.assertTrue(boxes[0].text.endswith("."), boxes[0].text)
                        self.assertEqual(boxes[0].text.count(LIBRARY), 1, boxes[0].text)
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
