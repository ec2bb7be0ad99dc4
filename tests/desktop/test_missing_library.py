#!/usr/bin/env python3
"""The built program with no library anywhere it looks: a click shows one
error box whose sentence names the library and the folders looked in, the
window stays usable, and a library put in place later is found by the next
click."""

import re
import shutil
import unittest

import kestrune_gui as gui
from desktop_setup import (APPLICATION_TITLE, BYTES_BUTTON, HEX_BUTTON, DesktopTestCase,
                           parse_arguments)
from library_file import library_file_name

ARGS = parse_arguments()
LIBRARY = library_file_name(ARGS.library)


def missing_sentence(folder):
    """The box's sentence: the program's folder, then the installed library
    folder that the build compiled in (some absolute folder)."""
    return re.compile(rf"Kestrune cannot find the library {re.escape(LIBRARY)} in "
                      rf"{re.escape(folder)} or in /\S*\.")


class MissingLibrary(DesktopTestCase):
    def assertMissingLibraryBox(self, boxes, folder):
        self.assertEqual(len(boxes), 1, boxes)
        box = boxes[0]
        self.assertEqual((box.title, box.window_title, box.icon),
                         (APPLICATION_TITLE, APPLICATION_TITLE, "error"), box)
        self.assertTrue(missing_sentence(folder).fullmatch(box.text), box.text)

    def test_box_then_window_stays_usable(self):
        # A copy of the program alone in a folder; LD_LIBRARY_PATH is unset.
        with self.desktop.program(ARGS.program, isolated=True) as program:
            self.desktop.click(program.button(BYTES_BUTTON))
            first = program.boxes_of_one_run(gui.close_by_mouse)
            self.assertMissingLibraryBox(first, program.folder)
            self.assertIsNotNone(program.form(), "Form1 stays open")

            # Again, by either button and either way of pressing (a click
            # leaves the focus on the button clicked).
            self.desktop.click(program.button(HEX_BUTTON))
            self.assertMissingLibraryBox(program.boxes_of_one_run(gui.close_by_key), program.folder)
            program.wait_for_focus(HEX_BUTTON)
            self.desktop.type_keys(program.form_window, "space")
            again = program.boxes_of_one_run(gui.close_by_key)
            self.assertMissingLibraryBox(again, program.folder)
            self.assertEqual(again[0].text, first[0].text)
            self.assertClosesCleanly(program)

    def test_a_later_click_finds_a_library_put_in_place(self):
        # The failure to load is not remembered: the next click looks again.
        with self.desktop.program(ARGS.program, isolated=True) as program:
            self.desktop.click(program.button(BYTES_BUTTON))
            self.assertMissingLibraryBox(program.boxes_of_one_run(gui.close_by_mouse),
                                         program.folder)

            shutil.copy2(ARGS.library, f"{program.folder}/{LIBRARY}")
            self.desktop.click(program.button(BYTES_BUTTON))
            self.assertByteRoundTrip(program.boxes_of_one_run(gui.close_by_mouse), ARGS.key_hex, ARGS.iv_hex)
            self.assertClosesCleanly(program)


if __name__ == "__main__":
    unittest.main()
