#!/usr/bin/env python3
"""The installed program: `cmake --install` into a fresh prefix, the prefix
moved somewhere else, and the program started from there on a private Xvfb.
A press of "Do `Bytes' Test" must load the library from the moved prefix (the
build tree's copy, and the original prefix, being out of its reach).

usage: test_installed_program.py LAYOUT_JSON [unittest arguments]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import shipped_layout

LAYOUT = shipped_layout.load(sys.argv.pop(1))
sys.path.insert(0, LAYOUT["harness_dir"])
import kestrune_x11 as x11  # noqa: E402


def mapped_files(pid, name):
    """Paths of the files named `name` that process pid has mapped."""
    found = set()
    with open(f"/proc/{pid}/maps", encoding="utf-8") as maps:
        for line in maps:
            fields = line.split(None, 5)
            if len(fields) == 6 and os.path.basename(fields[5].strip()) == name:
                found.add(fields[5].strip())
    return found


def window_pid(server, window):
    """The process that owns a window, from its _NET_WM_PID."""
    return int(server.run("xdotool", "getwindowpid", str(window)))


class InstalledProgram(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="kestrune-install-")
        installed = os.path.join(cls.scratch.name, "installed")
        subprocess.run([LAYOUT["cmake"], "--install", LAYOUT["build_dir"], "--prefix", installed],
                       check=True, stdout=subprocess.DEVNULL)
        # A relocated prefix must work as it is, so the tree is moved away
        # from where it was installed: nothing can lean on the old path.
        cls.prefix = os.path.join(cls.scratch.name, "moved", "prefix")
        os.makedirs(os.path.dirname(cls.prefix))
        shutil.move(installed, cls.prefix)
        cls.program = os.path.join(cls.prefix, LAYOUT["bindir"], "kestrune")
        cls.library = os.path.join(cls.prefix, LAYOUT["private_libdir"], "libtqVelmora.so")

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_installed_files_and_modes(self):
        self.assertEqual(shipped_layout.files_under(self.prefix),
                         shipped_layout.expected_files(LAYOUT))

    def test_runpath_names_the_private_library_folder(self):
        rpath, runpath = shipped_layout.dynamic_search_paths(LAYOUT["readelf"], self.program)
        self.assertEqual(rpath, [], "no RPATH, which would outrank LD_LIBRARY_PATH")
        self.assertEqual(len(runpath), 1, runpath)
        self.assertTrue(runpath[0].startswith("$ORIGIN/"), runpath)
        self.assertEqual(shipped_layout.resolve_origin(runpath[0], self.program),
                         os.path.dirname(self.library))
        # The binding tries the program's own folder first; nothing may be there.
        self.assertFalse(os.path.exists(os.path.join(os.path.dirname(self.program),
                                                     "libtqVelmora.so")))

    def test_bytes_press_loads_the_installed_library(self):
        with x11.XServer() as server, x11.Program(server, self.program, isolated=False) as program:
            window = server.wait_for_window("^Form1$")
            self.assertEqual(window_pid(server, window), program.pid)
            self.assertEqual(mapped_files(program.pid, "libtqVelmora.so"), set(),
                             "the library is loaded at the first press, not at start")
            # The Bytes button has the focus when the window opens; Space presses it.
            server.run("xdotool", "windowfocus", "--sync", str(window))
            server.run("xdotool", "key", "space")
            box = server.wait_for_window("^(Encryption Output|Kestrune)$")
            self.assertEqual(window_pid(server, box), program.pid)
            self.assertEqual(server.text_property(box, "WM_NAME"), "Encryption Output",
                             "the press should reach the encryption box, not an error box")
            self.assertEqual(mapped_files(program.pid, "libtqVelmora.so"),
                             {os.path.realpath(self.library)})


if __name__ == "__main__":
    unittest.main()
