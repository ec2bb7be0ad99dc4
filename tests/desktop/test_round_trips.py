#!/usr/bin/env python3
"""The built program with the real library, pressed by keyboard and mouse:
each button's two boxes, their exact titles and texts, against OpenSSL."""

import unittest

import kestrune_gui as gui
from desktop_setup import (BYTES_BUTTON, HEX_BUTTON, PLAINTEXT, DesktopTestCase,
                            openssl_ciphertext_hex, parse_arguments)

ARGS = parse_arguments()


def uncovered_point(rect, cover):
    """A point well inside rect (x, y, width, height) outside cover, or None."""
    x, y, width, height = rect
    cx, cy, cw, ch = cover
    for px in (x + width // 2, x + 4, x + width - 5):
        for py in (y + height // 2, y + 4, y + height - 5):
            if not (cx <= px < cx + cw and cy <= py < cy + ch):
                return px, py
    return None


class RoundTrips(DesktopTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.ciphertext = openssl_ciphertext_hex(ARGS.key_hex, ARGS.iv_hex)

    def assertRoundTrip(self, boxes):
        """Exactly the two boxes of a good round trip, neither with an icon."""
        self.assertEqual(len(boxes), 2, boxes)
        self.assertRegex(boxes[0].text, r"^Ciphertext = [0-9A-F]{32}$")
        self.assertBox(boxes[0], "Encryption Output", "Ciphertext = " + self.ciphertext, None)
        self.assertBox(boxes[1], "Decryption Output", f"[{PLAINTEXT}]", None)

    def test_keyboard(self):
        with self.desktop.program(ARGS.program) as program:
            window = program.form_window
            # At start the focus is on the first button in the tab order.
            program.wait_for_focus(BYTES_BUTTON)
            self.desktop.type_keys(window, "space")
            self.assertRoundTrip(program.boxes_of_one_run(gui.close_by_key))

            # Tab moves the focus to Hex, Enter presses it; the boxes are
            # dismissed with Space this time.
            program.wait_for_focus(BYTES_BUTTON)
            self.desktop.type_keys(window, "Tab")
            program.wait_for_focus(HEX_BUTTON)
            self.desktop.type_keys(window, "Return")
            self.assertRoundTrip(program.boxes_of_one_run(
                lambda program, box: program.close_box_by_key(box, "space")))

            # Tab again goes back to Bytes.
            program.wait_for_focus(HEX_BUTTON)
            self.desktop.type_keys(window, "Tab")
            program.wait_for_focus(BYTES_BUTTON)
            self.desktop.type_keys(window, "Return")
            self.assertRoundTrip(program.boxes_of_one_run(gui.close_by_key))
            self.assertClosesCleanly(program)

    def test_escape_and_letters_press_nothing(self):
        # No button answers Esc, and the captions have no mnemonics.
        with self.desktop.program(ARGS.program) as program:
            program.wait_for_focus(BYTES_BUTTON)
            self.desktop.type_keys(program.form_window, "Escape", "alt+b", "alt+h", "alt+d",
                                   "b", "h", "d", "alt+t")
            program.assert_no_box()
            self.assertClosesCleanly(program)

    def test_mouse(self):
        with self.desktop.program(ARGS.program) as program:
            for caption in (BYTES_BUTTON, HEX_BUTTON):
                with self.subTest(caption):
                    self.desktop.click(program.button(caption))
                    self.assertRoundTrip(program.boxes_of_one_run(gui.close_by_mouse))
            self.assertClosesCleanly(program)

    def test_same_button_twice_runs_two_round_trips(self):
        # The boxes are closed with the window frame's close request this
        # time; decryption follows however the ciphertext box is closed.
        with self.desktop.program(ARGS.program) as program:
            for caption in (BYTES_BUTTON, HEX_BUTTON):
                with self.subTest(caption):
                    boxes = []
                    for _ in range(2):
                        self.desktop.click(program.button(caption))
                        boxes += program.boxes_of_one_run(gui.close_by_window_manager)
                    self.assertEqual(len(boxes), 4, boxes)
                    self.assertRoundTrip(boxes[:2])
                    self.assertRoundTrip(boxes[2:])
            self.assertClosesCleanly(program)

    def test_window_takes_no_input_while_a_box_is_open(self):
        with self.desktop.program(ARGS.program) as program:
            self.desktop.click(program.button(BYTES_BUTTON))
            first = program.wait_for_box()
            cover = program.box_extents()
            clicked = 0
            for caption in (HEX_BUTTON, BYTES_BUTTON):
                button = program.button(caption)
                point = uncovered_point(self.desktop.extents(button), cover)
                if point is not None:
                    self.desktop.click(button, where=point)
                    clicked += 1
            self.assertGreater(clicked, 0, "the box covers both buttons")
            self.desktop.type_keys(program.form_window, "space")
            # The same box stays the only one, and after it comes only the
            # rest of the one round trip.
            program.assert_box_stays(first)
            self.assertRoundTrip(program.boxes_of_one_run(gui.close_by_key))
            self.assertClosesCleanly(program)


if __name__ == "__main__":
    unittest.main()
