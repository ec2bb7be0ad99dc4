"""End-to-end tests of kestrune.exe under Wine on a private Xvfb: the rows of
the Linux end-to-end tests, pressed by keyboard and mouse through the X
server (xdotool) and read back through Win32 by window_report.exe.

usage: test_wine_program.py --launcher L --prefix P --report R --x11-harness D
                            --program kestrune.exe --library tqVelmora.dll
                            --refuses-key stand-in.dll
Runs alone (ctest RUN_SERIAL): it ends the prefix's wineserver before and
after, so that Wine's desktop process lives on this test's display.
"""

import argparse
import os
import shutil
import sys
import unittest

from wine_desktop import WineDesktop

CIPHERTEXT = "Ciphertext = E7812B01E7B39CDE47E4F3765C3B7F88"
DECRYPTED = "[Hello world!]"
BYTES, HEX = "Do `Bytes' Test", "Do `Hex' Test"
ARGS = None


class WineProgram(unittest.TestCase):
    # One display and one Wine session for all cases; each case ends the
    # program it started.
    @classmethod
    def setUpClass(cls):
        cls.desktop = WineDesktop(ARGS.launcher, ARGS.prefix, ARGS.report, ARGS.x11_harness)
        cls.desktop.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.__exit__(None, None, None)

    def setUp(self):
        self.addCleanup(self.desktop.end_programs)

    def start(self, library=None, planted=None):
        """Starts the program from a folder of its own holding library (if any)
        as tqVelmora.dll, with a current directory holding planted (if any)
        under the same name; returns Form1."""
        files = {ARGS.program: "kestrune.exe"}
        if library:
            files[library] = "tqVelmora.dll"
        self.folder = self.desktop.place("program", files)
        current = self.desktop.place("current", {planted: "tqVelmora.dll"} if planted else {})
        self.process = self.desktop.start(os.path.join(self.folder, "kestrune.exe"), cwd=current)
        return self.desktop.form()

    def expect_box(self, form, title, text, icon, previous=None):
        box = self.desktop.box(previous)
        self.assertEqual((box["title"], box["text"], box["icon"]), (title, text, icon))
        self.assertEqual(box["owner"], form["hwnd"], "the box is owned by Form1")
        self.assertEqual(box["focus"], "OK")
        return box

    def expect_round_trip(self, form, dismiss_key="Return"):
        """The two boxes of a successful round trip, each closed by a key."""
        first = self.expect_box(form, "Encryption Output", CIPHERTEXT, False)
        self.assertFalse(self.desktop.form_state(form)["enabled"], "Form1 takes no input under a box")
        self.desktop.dismiss(first, dismiss_key)
        second = self.expect_box(form, "Decryption Output", DECRYPTED, False, previous=first)
        self.desktop.dismiss(second, dismiss_key)
        self.assertEqual(self.desktop.quiet(0.5), [])
        self.assertTrue(self.desktop.form_state(form)["enabled"])

    def test_form1_at_start_and_the_bytes_trip_by_keyboard(self):
        self.start(ARGS.library)
        # The focus goes to cmdDoBytesTest as the window is shown.
        form = self.desktop.wait_for(lambda: self.desktop.focused(BYTES), "the focus on the Bytes button")
        # Wine's default is 96 dots per inch: 15 twips to the pixel.
        self.assertEqual(form["dpi"], 96)
        self.assertEqual(form["client"], [312, 213])
        buttons = {c["caption"]: c for c in form["children"] if c["class"].lower() == "button"}
        self.assertEqual(set(buttons), {BYTES, HEX})
        self.assertEqual(buttons[BYTES]["rect"], [88, 52, 141, 41])
        self.assertEqual(buttons[HEX]["rect"], [88, 108, 141, 41])
        self.assertTrue(buttons[BYTES]["default"])
        self.assertFalse(buttons[HEX]["default"])

        self.desktop.keys("Form1", "Return")
        self.expect_round_trip(form)
        # Once more: two presses, two complete round trips.
        self.desktop.keys("Form1", "space")
        self.expect_round_trip(form, dismiss_key="space")

    def test_tab_moves_the_focus_and_the_default_look_and_the_mouse_presses(self):
        form = self.start(ARGS.library)
        self.desktop.keys("Form1", "Tab")
        form = self.desktop.wait_for(lambda: self.desktop.focused(HEX), "the focus on the Hex button")
        buttons = {c["caption"]: c for c in form["children"]}
        self.assertTrue(buttons[HEX]["default"])
        self.assertFalse(buttons[BYTES]["default"])
        self.desktop.keys("Form1", "Return")
        self.expect_round_trip(form)
        self.desktop.keys("Form1", "shift+Tab")
        self.desktop.wait_for(lambda: self.desktop.focused(BYTES), "the focus back on the Bytes button")
        self.desktop.keys("Form1", "Tab", "Tab")
        self.desktop.wait_for(lambda: self.desktop.focused(BYTES), "Tab twice: the focus around to Bytes")

        self.desktop.click(form, HEX)
        self.expect_round_trip(form)
        self.desktop.click(form, BYTES)
        self.expect_round_trip(form)

    def test_the_arrow_keys_move_the_focus_round_the_buttons(self):
        # As on Linux, and as in a dialog box: Up and Left go back, Down and
        # Right go on, round the two buttons; no arrow presses a button.
        self.start(ARGS.library)
        self.desktop.wait_for(lambda: self.desktop.focused(BYTES), "the focus on the Bytes button")
        for key, focused in (("Down", HEX), ("Down", BYTES), ("Right", HEX), ("Up", BYTES),
                             ("Left", HEX), ("Left", BYTES)):
            self.desktop.keys("Form1", key)
            form = self.desktop.wait_for(lambda want=focused: self.desktop.focused(want),
                                         f"{key}: the focus on {focused!r}")
        self.assertEqual(self.desktop.quiet(), [])
        self.desktop.keys("Form1", "Right")
        form = self.desktop.wait_for(lambda: self.desktop.focused(HEX), "Right: the focus on the Hex button")
        buttons = {c["caption"]: c for c in form["children"]}
        self.assertTrue(buttons[HEX]["default"])
        self.desktop.keys("Form1", "Return")
        self.expect_round_trip(form)

    def test_escape_and_letters_press_nothing(self):
        self.start(ARGS.library)
        form = self.desktop.wait_for(lambda: self.desktop.focused(BYTES), "the focus on the Bytes button")
        self.desktop.keys("Form1", "Escape", "d", "b", "h", "t", "alt+d", "alt+b")
        self.assertEqual(self.desktop.quiet(), [])
        self.assertEqual(self.desktop.form_state(form)["focus"], BYTES)

    def test_no_click_reaches_form1_while_a_box_is_open(self):
        form = self.start(ARGS.library)
        self.desktop.keys("Form1", "Return")
        first = self.expect_box(form, "Encryption Output", CIPHERTEXT, False)
        self.desktop.click(form, HEX)
        self.desktop.click(form, BYTES)
        boxes = self.desktop.quiet(1.0)
        self.assertEqual([b["hwnd"] for b in boxes], [first["hwnd"]])
        self.desktop.dismiss(first)
        second = self.expect_box(form, "Decryption Output", DECRYPTED, False, previous=first)
        self.desktop.dismiss(second)
        self.assertEqual(self.desktop.quiet(), [])

    def test_a_library_that_refuses_the_key(self):
        form = self.start(ARGS.refuses_key)
        self.desktop.keys("Form1", "Return")
        box = self.expect_box(form, "Kestrune", "Encryption failed. Error = -9", True)
        self.desktop.dismiss(box)
        self.assertEqual(self.desktop.quiet(), [])
        self.desktop.keys("Form1", "Tab")
        self.desktop.wait_for(lambda: self.desktop.focused(HEX), "the focus on the Hex button")
        self.desktop.keys("Form1", "Return")
        box = self.expect_box(form, "Kestrune", "Encryption failed. Error = -9", False)
        self.desktop.dismiss(box)
        self.assertEqual(self.desktop.quiet(), [])

    def test_a_missing_library_is_reported_and_found_once_it_is_there(self):
        form = self.start(library=None)
        self.desktop.keys("Form1", "Return")
        box = self.desktop.box()
        self.assertEqual((box["title"], box["icon"], box["owner"]), ("Kestrune", True, form["hwnd"]))
        self.assertIn("tqVelmora.dll", box["text"])
        self.assertIn(os.path.basename(self.folder), box["text"])
        # One sentence: the library and the one folder it is looked for in.
        self.assertRegex(box["text"], r"^Kestrune cannot find the library tqVelmora\.dll in [A-Z]:\\.+\.$")
        self.desktop.dismiss(box)
        self.assertEqual(self.desktop.quiet(0.5), [])
        self.assertIsNone(self.process.poll(), "the program goes on")

        shutil.copyfile(ARGS.library, os.path.join(self.folder, "tqVelmora.dll"))
        self.desktop.keys("Form1", "Return")
        self.expect_round_trip(form)

    def test_a_library_planted_in_the_current_directory_is_not_loaded(self):
        form = self.start(library=None, planted=ARGS.library)
        self.desktop.keys("Form1", "Return")
        box = self.desktop.box()
        self.assertEqual((box["title"], box["icon"]), ("Kestrune", True))
        self.assertIn("cannot find the library tqVelmora.dll", box["text"])
        self.desktop.dismiss(box)

    def test_closing_form1_ends_the_program(self):
        self.start(ARGS.library)
        self.desktop.server.request_close(self.desktop.x_window("Form1"))
        self.assertEqual(self.process.wait(30), 0)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ("launcher", "prefix", "report", "x11-harness", "program", "library", "refuses-key"):
        parser.add_argument(f"--{name}", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
