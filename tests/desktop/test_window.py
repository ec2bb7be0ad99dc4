#!/usr/bin/env python3
"""End-to-end: the built program on a real X server, with the library absent.

usage: test_window.py <desktop_setup arguments> [unittest arguments]
"""

import unittest

import kestrune_x11 as x11
from desktop_setup import parse_arguments

PROGRAM = parse_arguments().program

# The flags of WM_NORMAL_HINTS (ICCCM 4.1.2.3).
US_POSITION, US_SIZE, P_POSITION, P_SIZE = 1, 2, 4, 8


class StartAndClose(unittest.TestCase):
    def test_window_without_library_then_close(self):
        with x11.XServer() as server, x11.Program(server, PROGRAM) as program:
            window = server.wait_for_window("^Form1$", pid=program.pid)
            self.assertEqual(server.find_windows(".", pid=program.pid), [window],
                             "one top-level window")
            self.assertEqual(server.text_property(window, "_NET_WM_NAME"), "Form1")
            self.assertEqual(server.text_property(window, "WM_NAME"), "Form1")
            # No window manager runs, so the window is exactly the client area.
            self.assertEqual(server.geometry(window)[2:], (312, 213))
            icon = server.property_text(window, "_NET_WM_ICON")
            self.assertIn("Icon (32 x 32)", icon)
            self.assertIn("Icon (16 x 16)", icon)
            self.assertIn("WM_DELETE_WINDOW", server.property_text(window, "WM_PROTOCOLS"))
            self.assertIsNone(program.process.poll(), "still running before the close")

            server.request_close(window)
            status, _, err = program.wait()
            self.assertEqual(status, 0, err)
            self.assertNotIn("ERROR: AddressSanitizer", err)
            self.assertNotIn("runtime error:", err)

    def test_size_hints_carry_the_size_and_no_position(self):
        # The window system places Form1: the program asks for its client size
        # and for no position, neither user- nor program-specified.
        with x11.XServer() as server, x11.Program(server, PROGRAM) as program:
            window = server.wait_for_window("^Form1$", pid=program.pid)
            hints = server.size_hints(window)
            self.assertTrue(hints["flags"] & (US_SIZE | P_SIZE), hints)
            self.assertEqual((hints["width"], hints["height"]), (312, 213))
            self.assertFalse(hints["flags"] & (US_POSITION | P_POSITION), hints)
            server.request_close(window)
            status, _, err = program.wait()
            self.assertEqual(status, 0, err)

    def test_dense_screen_scales_the_window(self):
        # Sizes are device-independent: at twice the density Qt doubles them.
        with x11.XServer() as server, \
                x11.Program(server, PROGRAM, env={"QT_SCALE_FACTOR": "2"}) as program:
            window = server.wait_for_window("^Form1$", pid=program.pid)
            self.assertEqual(server.geometry(window)[2:], (624, 426))
            server.request_close(window)
            status, _, err = program.wait()
            self.assertEqual(status, 0, err)


if __name__ == "__main__":
    unittest.main()
