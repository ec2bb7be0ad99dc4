#!/usr/bin/env python3
"""The built program meets an error that nothing traps: a library whose sizing
call asks for more memory than the program may have. One error box under the
application's title reports it, and when it is dismissed the program ends
with status 1."""

import unittest

from desktop_setup import (APPLICATION_TITLE, BYTES_BUTTON, HEADROOM, DesktopTestCase,
                           limit_address_space, parse_arguments)

ARGS = parse_arguments()


class UnexpectedError(DesktopTestCase):
    def test_reported_under_the_application_title_then_the_program_ends(self):
        with self.desktop.program(ARGS.program, isolated=True,
                                  with_files=[ARGS.asks_too_much_library]) as program:
            limit_address_space(program.pid, HEADROOM)
            self.desktop.click(program.button(BYTES_BUTTON))
            box = program.wait_for_box()
            self.assertEqual((box.title, box.window_title, box.icon),
                             (APPLICATION_TITLE, APPLICATION_TITLE, "error"), box)
            self.assertEqual(box.text, "Kestrune ran out of memory.", box)
            # The program waits at the box, and ends only once it is dismissed.
            program.assert_box_stays(box)
            self.assertTrue(program.alive(), "the program ended before the box was dismissed")
            program.close_box_by_mouse(box)
            status, err = program.wait_for_end()
            self.assertEqual(status, 1, err)
            self.assertNotIn("runtime error:", err)


if __name__ == "__main__":
    unittest.main()
