#!/usr/bin/env python3
"""The built program with a library that refuses the key at both Triple-DES
operations (and does everything else for real): one failure box per click,
with the error icon for the byte round trip and without it for the hex one."""

import unittest

import kestrune_gui as gui
from desktop_setup import (APPLICATION_TITLE, BYTES_BUTTON, HEX_BUTTON, DesktopTestCase,
                            parse_arguments)

ARGS = parse_arguments()

# TQV_E_BAD_KEY, what the stand-in's TDEA_BytesMode and TDEA_HexMode return.
REFUSED = "Encryption failed. Error = -9"


class RefusedKey(DesktopTestCase):
    def program(self):
        # A copy of the program alone in a folder with the stand-in, which
        # the binding finds there as libtqVelmora.so.
        return self.desktop.program(ARGS.program, isolated=True,
                                    with_files=[ARGS.refuses_key_library])

    def test_each_button_by_mouse_shows_one_failure_box(self):
        with self.program() as program:
            for caption, icon in ((BYTES_BUTTON, "error"), (HEX_BUTTON, None)):
                with self.subTest(caption):
                    self.desktop.click(program.button(caption))
                    boxes = program.boxes_of_one_run(gui.close_by_mouse)
                    self.assertEqual(len(boxes), 1, boxes)
                    self.assertBox(boxes[0], APPLICATION_TITLE, REFUSED, icon)
            self.assertClosesCleanly(program)

    def test_keyboard_presses_the_focused_button(self):
        # The icon tells the two round trips apart: Space at start runs the
        # byte one, Tab then Space the hex one.
        with self.program() as program:
            program.wait_for_focus(BYTES_BUTTON)
            self.desktop.type_keys(program.form_window, "space")
            boxes = program.boxes_of_one_run(gui.close_by_key)
            self.assertEqual(len(boxes), 1, boxes)
            self.assertBox(boxes[0], APPLICATION_TITLE, REFUSED, "error")

            program.wait_for_focus(BYTES_BUTTON)
            self.desktop.type_keys(program.form_window, "Tab")
            program.wait_for_focus(HEX_BUTTON)
            self.desktop.type_keys(program.form_window, "space")
            boxes = program.boxes_of_one_run(gui.close_by_key)
            self.assertEqual(len(boxes), 1, boxes)
            self.assertBox(boxes[0], APPLICATION_TITLE, REFUSED, None)
            self.assertClosesCleanly(program)


if __name__ == "__main__":
    unittest.main()
