#!/usr/bin/env python3
"""The built program with no library anywhere it looks: a click shows one
error box that names the library, the window stays usable, and a library
put in place later is found by the next click."""

import shutil
import unittest

import kestrune_gui as gui
from desktop_setup import (APPLICATION_TITLE, BYTES_BUTTON, HEX_BUTTON, DesktopTestCase,
                            parse_arguments)

ARGS = parse_arguments()
LIBRARY = "libtqVelmora.so"


class MissingLibrary(DesktopTestCase):
    def assertMissingLibraryBox(self, boxes):
        self.assertEqual(len(boxes), 1, boxes)
        box = boxes[0]
        self.assertEqual((box.title, box.window_title, box.icon),
                         (APPLICATION_TITLE, APPLICATION_TITLE, "error"), box)
        self.assertIn(LIBRARY, box.text)

    def test_box_then_window_stays_usable(self):
        # A copy of the program alone in a folder; LD_LIBRARY_PATH is unset.
        with self.desktop.program(ARGS.program, isolated=True) as program:
            self.desktop.click(program.button(BYTES_BUTTON))
            first = program.boxes_of_one_run(gui.close_by_mouse)
            self.assertMissingLibraryBox(first)
            self.assertIsNotNone(program.form(), "Form1 stays open")

            # Again, by either button and either way of pressing (a click
            # leaves the focus on the button clicked).
            self.desktop.click(program.button(HEX_BUTTON))
            self.assertMissingLibraryBox(program.boxes_of_one_run(gui.close_by_key))
            program.wait_for_focus(HEX_BUTTON)
            self.desktop.type_keys(program.form_window, "space")
            again = program.boxes_of_one_run(gui.close_by_key)
            self.assertMissingLibraryBox(again)
            self.assertEqual(again[0].text, first[0].text)
            self.assertClosesCleanly(program)

    def test_a_later_click_finds_a_library_put_in_place(self):
        # The failure to load is not remembered: the next click looks again.
        with self.desktop.program(ARGS.program, isolated=True) as program:
            self.desktop.click(program.button(BYTES_BUTTON))
            self.assertMissingLibraryBox(program.boxes_of_one_run(gui.close_by_mouse))

            shutil.copy2(ARGS.library, program.folder)
            self.desktop.click(program.button(BYTES_BUTTON))
            self.assertByteRoundTrip(program.boxes_of_one_run(gui.close_by_mouse), ARGS.key_hex, ARGS.iv_hex)
            self.assertClosesCleanly(program)


if __name__ == "__main__":
    unittest.main()
