#!/usr/bin/env python3
"""The places the program used to search for its library, and must not: with
nothing (or a copy cut short) beside the program, the real library waits in
the folder the old RUNPATH named ($ORIGIN/../lib/<triplet>/kestrune), in
$ORIGIN/../lib and in an absolute LD_LIBRARY_PATH entry, and none of them is
used; and a copy of the program run from a folder under /tmp that other
users can write to refuses the library beside it (a private folder there is
the user's own: /tmp's sticky bit keeps others from replacing it)."""

import contextlib
import os
import re
import shutil
import sysconfig
import tempfile
import unittest

import kestrune_gui as gui
from desktop_setup import APPLICATION_TITLE, BYTES_BUTTON, DesktopTestCase, parse_arguments
from library_file import library_file_name

ARGS = parse_arguments()
LIBRARY = library_file_name(ARGS.library)
TRIPLET = sysconfig.get_config_var("MULTIARCH") or "x86_64-linux-gnu"


@contextlib.contextmanager
def copies_made_in(folder):
    """The isolated copy of the program is made in `folder` (the harness makes
    it with tempfile, in its default folder)."""
    before = tempfile.tempdir
    tempfile.tempdir = folder
    try:
        yield
    finally:
        tempfile.tempdir = before


@contextlib.contextmanager
def library_search_path(desktop, folder):
    """LD_LIBRARY_PATH for the programs started meanwhile."""
    desktop.env["LD_LIBRARY_PATH"] = folder
    try:
        yield
    finally:
        del desktop.env["LD_LIBRARY_PATH"]


def mapped_libraries(pid):
    """The files named like the library that process pid has mapped."""
    with open(f"/proc/{pid}/maps", encoding="utf-8") as maps:
        return {line.split(None, 5)[5].strip() for line in maps
                if len(line.split(None, 5)) == 6 and LIBRARY.split(".so")[0] in line}


class LibraryPlaces(DesktopTestCase):
    def one_error_box(self, program):
        self.desktop.click(program.button(BYTES_BUTTON))
        boxes = program.boxes_of_one_run(gui.close_by_mouse)
        self.assertEqual(len(boxes), 1, boxes)
        self.assertEqual((boxes[0].title, boxes[0].icon), (APPLICATION_TITLE, "error"), boxes[0])
        self.assertTrue(program.alive(), "the program ended")
        return boxes[0].text

    def test_neither_the_old_runpath_nor_ld_library_path_is_searched(self):
        with tempfile.TemporaryDirectory(prefix="kestrune-places-") as top:
            # The copy of the program goes to top/kestrune-e2e-*/, so that
            # $ORIGIN/../lib is top/lib.
            planted = [os.path.join(top, "lib", TRIPLET, "kestrune"), os.path.join(top, "lib"),
                       os.path.join(top, "search-path")]
            for folder in planted:
                os.makedirs(folder, exist_ok=True)
                shutil.copy2(ARGS.library, os.path.join(folder, LIBRARY))
            with copies_made_in(top), library_search_path(self.desktop, planted[-1]), \
                    self.desktop.program(ARGS.program, isolated=True) as program:
                beside = os.path.join(program.folder, LIBRARY)
                self.assertRegex(self.one_error_box(program),
                                 rf"^Kestrune cannot find the library {re.escape(LIBRARY)} in "
                                 rf"{re.escape(program.folder)} or in /")
                self.assertEqual(mapped_libraries(program.pid), set())

                with open(ARGS.library, "rb") as real, open(beside, "wb") as cut:
                    cut.write(real.read(30000))
                self.assertRegex(self.one_error_box(program),
                                 rf"^The library file {re.escape(beside)} is cut short \(.*\)\.$")
                self.assertEqual(mapped_libraries(program.pid), set())

                # The real library beside the program is the one it loads.
                shutil.copy2(ARGS.library, beside)
                self.desktop.click(program.button(BYTES_BUTTON))
                self.assertByteRoundTrip(program.boxes_of_one_run(gui.close_by_mouse),
                                         ARGS.key_hex, ARGS.iv_hex)
                self.assertEqual(mapped_libraries(program.pid), {beside})
                self.assertClosesCleanly(program)

    def test_a_copy_in_a_shared_folder_under_tmp_refuses_the_library_beside_it(self):
        with copies_made_in("/tmp"), self.desktop.program(ARGS.program, isolated=True) as program:
            self.assertTrue(program.folder.startswith("/tmp/"), program.folder)
            beside = os.path.join(program.folder, LIBRARY)
            shutil.copy2(ARGS.library, beside)
            os.chmod(program.folder, 0o1777)
            self.assertEqual(self.one_error_box(program),
                             f"The library file {beside} is refused, because other users can "
                             f"write to the folder {program.folder} (its mode is 1777).")
            self.assertEqual(mapped_libraries(program.pid), set())
            self.assertIsNotNone(program.form(), "Form1 stays open")
            self.assertClosesCleanly(program)

if __name__ == "__main__":
    unittest.main()
