#!/usr/bin/env python3
"""The message boxes under a real window manager (openbox, with the title bar
of Debian's default configuration): the frame shows every box's whole title,
and no box asks for minimise or maximise."""

import contextlib
import subprocess
import tempfile
import os
import unittest

import kestrune_gui as gui
from desktop_setup import APPLICATION_TITLE, BYTES_BUTTON, HEX_BUTTON, DesktopTestCase, parse_arguments

ARGS = parse_arguments()

# Debian's default title bar (icon, label, iconify, maximize, close), with
# the font named, so that the test does not depend on the user's settings.
OPENBOX_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme>
    <name>Clearlooks</name>
    <titleLayout>NLIMC</titleLayout>
    <font place="ActiveWindow"><name>DejaVu Sans</name><size>8</size><weight>Bold</weight></font>
    <font place="InactiveWindow"><name>DejaVu Sans</name><size>8</size><weight>Bold</weight></font>
  </theme>
</openbox_config>
"""
# The title bar's icon on the left and its three buttons on the right, which
# the label never covers.
ICON_ROOM = 24
BUTTON_ROOM = 80
# _MOTIF_WM_HINTS: flags, functions, decorations (the Motif window manager's
# MWM_HINTS_*, MWM_FUNC_* and MWM_DECOR_* bits).
MWM_HINTS_FUNCTIONS, MWM_HINTS_DECORATIONS = 1, 2
MWM_FUNC_ALL, MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE = 1, 8, 16
MWM_DECOR_ALL, MWM_DECOR_MINIMIZE, MWM_DECOR_MAXIMIZE = 1, 32, 64


@contextlib.contextmanager
def window_manager(desktop):
    """openbox on the desktop, for as long as the block runs."""
    with tempfile.TemporaryDirectory(prefix="kestrune-openbox-") as folder:
        config = os.path.join(folder, "rc.xml")
        with open(config, "w", encoding="utf-8") as out:
            out.write(OPENBOX_CONFIG)
        wm = subprocess.Popen(["openbox", "--sm-disable", "--config-file", config],
                              env=desktop.server.env(extra=dict(desktop.env, HOME=folder)),
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        try:
            # openbox is running once it owns the root window's
            # _NET_SUPPORTING_WM_CHECK.
            gui.wait_for(lambda: "window id" in desktop.run(
                "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False), "openbox to run")
            yield wm
        finally:
            gui.x11.stop(wm)


def frame_extents(desktop, window):
    """(left, right, top, bottom) of the frame around window."""
    out = desktop.server.property_text(window, "_NET_FRAME_EXTENTS")
    return tuple(int(value) for value in out.split("=")[1].split(","))


def title_span(desktop, window):
    """The width of the title's text as the frame draws it: from the first to
    the last column of the label with white (text) pixels."""
    x, y, width, _ = desktop.server.geometry(window)
    left, right, top, _ = frame_extents(desktop, window)
    strip_x, strip_y, strip_width, strip_height = x - left, y - top + 2, width + left + right, top - 4
    pixels = desktop.pixels(strip_x, strip_y, strip_width, strip_height)
    columns = [column for column in range(ICON_ROOM, strip_width - BUTTON_ROOM)
               if any(min(pixels[row * strip_width + column]) > 235 for row in range(strip_height))]
    return columns[-1] - columns[0] + 1 if columns else 0


def reference_span(desktop, title):
    """The title's width in a frame far wider than it (an xmessage window)."""
    with subprocess.Popen(["xmessage", "-title", title, "-geometry", "700x60+10+10", "reference"],
                          env=desktop.server.env(extra=desktop.env), stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) as reference:
        try:
            # (xmessage sets no _NET_WM_PID; no other window has the title now.)
            window = desktop.server.wait_for_window(f"^{title}$")
            gui.wait_for(lambda: "=" in desktop.server.property_text(window, "_NET_FRAME_EXTENTS"),
                         "the reference window framed")
            gui.wait_for(lambda: title_span(desktop, window) > 0, "the reference title drawn")
            return title_span(desktop, window)
        finally:
            gui.x11.stop(reference)


class BoxTitles(DesktopTestCase):
    def test_every_title_shows_whole_and_no_box_asks_for_minimise_or_maximise(self):
        with window_manager(self.desktop):
            seen = {}
            # The library that refuses every key: the Hex round trip's one
            # short box under the application's title; then the real library:
            # the two boxes of a round trip.
            with self.desktop.program(ARGS.program, isolated=True,
                                      with_files=[ARGS.refuses_key_library]) as program:
                self.desktop.click(program.button(HEX_BUTTON))
                box = program.wait_for_box()
                self.assertEqual(box.title, APPLICATION_TITLE, box)
                seen[box.title] = self.inspect(program)
                program.close_box_by_mouse(box)
            with self.desktop.program(ARGS.program) as program:
                self.desktop.click(program.button(BYTES_BUTTON))
                for title in ("Encryption Output", "Decryption Output"):
                    box = program.wait_for_box()
                    self.assertEqual(box.title, title, box)
                    seen[title] = self.inspect(program)
                    program.close_box_by_mouse(box)
                self.assertClosesCleanly(program)
            for title, (span, hints, allowed) in seen.items():
                with self.subTest(title=title):
                    self.assertAlmostEqual(span, reference_span(self.desktop, title), delta=2,
                                           msg="the frame cuts the title")
                    flags, functions, decorations = hints
                    self.assertTrue(flags & MWM_HINTS_FUNCTIONS and flags & MWM_HINTS_DECORATIONS, hints)
                    self.assertFalse(functions & (MWM_FUNC_ALL | MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE), hints)
                    self.assertFalse(decorations & (MWM_DECOR_ALL | MWM_DECOR_MINIMIZE | MWM_DECOR_MAXIMIZE),
                                     hints)
                    self.assertNotIn("_NET_WM_ACTION_MAXIMIZE", allowed)

    def inspect(self, program):
        """The open box's title width, Motif hints and allowed actions."""
        window = program._box_window()  # pylint: disable=protected-access
        gui.wait_for(lambda: title_span(self.desktop, window) > 0, "the box's title drawn")
        motif = self.desktop.server.property_text(window, "_MOTIF_WM_HINTS").split("=")[1]
        hints = tuple(int(value, 16) for value in motif.split(",")[:3])
        allowed = self.desktop.server.property_text(window, "_NET_WM_ALLOWED_ACTIONS")
        return title_span(self.desktop, window), hints, allowed


if __name__ == "__main__":
    unittest.main()
