#!/usr/bin/env python3
"""End-to-end: the program has no command line. Qt's own options change
nothing: the caption, the client size, the placement and the size hints are
those of a plain start, and no plugin is loaded from a folder that the
command line names.

usage: test_command_line.py <desktop_setup arguments> [unittest arguments]
The stray plugin is a Qt platform plugin that writes STRAY_MARKER to stderr
when it is loaded.
"""

import shutil
import tempfile
import unittest

import kestrune_x11 as x11
from desktop_setup import parse_arguments

ARGS = parse_arguments()
PROGRAM = ARGS.program
STRAY_PLUGIN = ARGS.stray_plugin
STRAY_MARKER = "STRAY PLUGIN LOADED"
# Qt takes the first platform of this list that it can load. Only the stray
# plugin has the first one's name, so Qt loads it if it looks in the stray
# plugin's folder; it is not a real platform, and Qt goes on to xcb.
PLATFORMS = {"QT_QPA_PLATFORM": "kestrune-stray;xcb"}


def look(server, program):
    """What a user and a window manager see of Form1, and the files mapped
    into the program."""
    window = server.wait_for_window(".", pid=program.pid)
    seen = {"windows": len(server.find_windows(".", pid=program.pid)),
            "_NET_WM_NAME": server.text_property(window, "_NET_WM_NAME"),
            "WM_NAME": server.text_property(window, "WM_NAME"),
            "geometry": server.geometry(window),
            "size hints": server.size_hints(window)}
    with open(f"/proc/{program.pid}/maps", encoding="utf-8") as maps:
        mapped = maps.read()
    return window, seen, mapped


class QtOptionsAreIgnored(unittest.TestCase):
    def setUp(self):
        # Where -platformpluginpath points: a folder with the stray plugin.
        folder = tempfile.TemporaryDirectory(prefix="kestrune-plugins-")
        self.addCleanup(folder.cleanup)
        self.plugin_dir = folder.name
        shutil.copy2(STRAY_PLUGIN, self.plugin_dir)

    def run_program(self, args):
        """Starts the program with args, looks at it, closes it; returns what
        it saw and checks that the program ended cleanly."""
        with x11.XServer() as server, x11.Program(server, PROGRAM, args=args, env=PLATFORMS) as program:
            window, seen, mapped = look(server, program)
            server.request_close(window)
            status, _, err = program.wait()
        self.assertEqual(status, 0, err)
        self.assertNotIn(STRAY_MARKER, err)
        self.assertNotIn(self.plugin_dir, mapped)
        return seen

    def test_options_change_nothing(self):
        plain = self.run_program([])
        self.assertEqual((plain["_NET_WM_NAME"], plain["geometry"][2:]), ("Form1", (312, 213)))
        for args in (["-qwindowtitle", "Other"],
                     ["-qwindowgeometry", "500x400+200+150"],
                     ["-geometry", "500x400+200+150", "-title", "Other"],
                     ["-platformpluginpath", self.plugin_dir],
                     ["-qwindowtitle", "Other", "-qwindowgeometry", "500x400+200+150",
                      "-platformpluginpath", self.plugin_dir]):
            with self.subTest(args=args):
                self.assertEqual(self.run_program(args), plain)


if __name__ == "__main__":
    unittest.main()
