#!/usr/bin/env python3
"""The installed tree: `cmake --install` into a fresh prefix, the prefix
moved somewhere else, its files checked, and the program started from there
on a private Xvfb.

The program loads the library from two places only: its own folder, or the
library folder compiled into it as an absolute path (the configured
prefix's). A moved prefix is neither, and LD_LIBRARY_PATH does not count:
pressed there, "Do `Bytes' Test" must give the box that the library cannot
be loaded. With the library's file (by its SONAME) beside the program, as in
an unpackaged build, the press must load that copy.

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

SONAME = f"libtqVelmora.so.{LAYOUT['soversion']}"


def mapped_files(pid, prefix):
    """Paths of the files whose names start with `prefix` that process pid
    has mapped."""
    found = set()
    with open(f"/proc/{pid}/maps", encoding="utf-8") as maps:
        for line in maps:
            fields = line.split(None, 5)
            if len(fields) == 6 and os.path.basename(fields[5].strip()).startswith(prefix):
                found.add(fields[5].strip())
    return found


def window_pid(server, window):
    """The process that owns a window, from its _NET_WM_PID."""
    return int(server.run("xdotool", "getwindowpid", str(window)))


class InstalledProgram(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Not under /tmp: a folder that other users can write to is refused
        # along the whole path.
        scratch_root = os.path.join(LAYOUT["build_dir"], "tests", "packaging")
        cls.scratch = tempfile.TemporaryDirectory(prefix="installed-", dir=scratch_root)
        os.chmod(cls.scratch.name, 0o755)
        installed = os.path.join(cls.scratch.name, "installed")
        subprocess.run([LAYOUT["cmake"], "--install", LAYOUT["build_dir"], "--prefix", installed],
                       check=True, stdout=subprocess.DEVNULL)
        # A relocated prefix must work as it is, so the tree is moved away
        # from where it was installed: nothing can lean on the old path.
        cls.prefix = os.path.join(cls.scratch.name, "moved", "prefix")
        os.makedirs(os.path.dirname(cls.prefix))
        shutil.move(installed, cls.prefix)
        cls.program = os.path.join(cls.prefix, LAYOUT["bindir"], "kestrune")
        cls.libdir = os.path.join(cls.prefix, LAYOUT["libdir"])

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_installed_files_and_modes(self):
        self.assertEqual(shipped_layout.files_under(self.prefix), shipped_layout.expected_files(LAYOUT))

    def test_no_search_path_in_the_program(self):
        rpath, runpath = shipped_layout.dynamic_search_paths(LAYOUT["readelf"], self.program)
        self.assertEqual((rpath, runpath), ([], []), "the program names its library folders itself")

    def press_bytes(self, program, env=None):
        """Starts the program, presses "Do `Bytes' Test" and returns (title
        of the box that comes, libtqVelmora files mapped then)."""
        with x11.XServer() as server, x11.Program(server, program, isolated=False, env=env) as running:
            window = server.wait_for_window("^Form1$")
            self.assertEqual(window_pid(server, window), running.pid)
            self.assertEqual(mapped_files(running.pid, "libtqVelmora"), set(),
                             "the library is loaded at the first press, not at start")
            # The Bytes button has the focus when the window opens; Space presses it.
            server.run("xdotool", "windowfocus", "--sync", str(window))
            server.run("xdotool", "key", "space")
            box = server.wait_for_window("^(Encryption Output|Kestrune)$")
            self.assertEqual(window_pid(server, box), running.pid)
            return server.text_property(box, "WM_NAME"), mapped_files(running.pid, "libtqVelmora")

    def test_moved_prefix_library_not_taken_from_elsewhere(self):
        if os.path.exists(os.path.join(LAYOUT["full_libdir"], SONAME)):
            self.skipTest(f"{LAYOUT['full_libdir']}/{SONAME} is installed on this machine")
        title, mapped = self.press_bytes(self.program, env={"LD_LIBRARY_PATH": self.libdir})
        self.assertEqual(mapped, set(), "no library from LD_LIBRARY_PATH or the loader's path")
        self.assertEqual(title, "Kestrune", "the box that the library cannot be loaded")

    def test_library_beside_the_program_is_loaded(self):
        folder = os.path.join(self.scratch.name, "beside")
        os.makedirs(folder)
        program = shutil.copy2(self.program, folder)
        beside = shutil.copy2(os.path.join(self.libdir, SONAME), os.path.join(folder, SONAME))
        title, mapped = self.press_bytes(program)
        self.assertEqual(title, "Encryption Output", "the press should reach the encryption box")
        self.assertEqual(mapped, {os.path.realpath(beside)})


if __name__ == "__main__":
    unittest.main()
