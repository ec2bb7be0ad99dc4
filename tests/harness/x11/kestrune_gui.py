"""Drives the real Kestrune program on a private X server, as a user would.

Built on the X harness kestrune_x11 (beside it: a private Xvfb, the
program started on it, WM_DELETE_WINDOW). On top of it, a Desktop runs a
private D-Bus session bus and the accessibility (AT-SPI) bus. Input comes
from xdotool, through the X server: keys and mouse clicks. What the program
shows is read back through AT-SPI (python3-pyatspi): Form1, its buttons and
their places on the screen, message boxes with their titles, texts and icons.
The title of a box is also read from its X window; whether its icon is the
error icon is judged by colour, from a screenshot of the place where AT-SPI
says the icon is.

The buses and the daemons they start on demand run in one process group that
the Desktop makes and ends; nothing else is touched. Every wait is bounded.
"""

import contextlib
import os
import select
import signal
import subprocess
import sys
import tempfile
import time

import kestrune_x11 as x11

TIMEOUT = 20.0
# How long no message box may show before we take it that none is coming. A
# round trip shows its next box at once, while handling the input that closed
# the previous one, so this is a wide margin.
QUIET = 1.5


class GuiError(AssertionError):
    """What shows on the screen is not what the test expects."""


def pump():
    """Lets the accessibility client library take in the events it has been
    sent; it has no thread of its own for that."""
    glib = sys.modules.get("gi.repository.GLib")
    if glib is not None:
        context = glib.MainContext.default()
        while context.iteration(False):
            pass


def wait_for(condition, what, timeout=TIMEOUT, interval=0.05):
    """Polls condition(), taking in accessibility events before each look,
    until it gives something true, and returns that."""
    def pumped():
        pump()
        return condition()
    try:
        return x11.wait_for(pumped, timeout, interval, what)
    except TimeoutError:
        raise GuiError(f"timed out after {timeout:g} s waiting for {what}") from None


def _group_alive(group):
    try:
        os.killpg(group, 0)
        return True
    except ProcessLookupError:
        return False


class Desktop:
    """A private Xvfb with a session bus and an accessibility bus; a context
    manager. There is one per test process: the accessibility client library
    connects once, to the buses that os.environ names when it is imported."""

    _used = False

    def __init__(self):
        self.server = x11.XServer()
        self.env = {}
        self._runtime_dir = None
        self._daemons = []
        self._group = None
        self.atspi = None

    def __enter__(self):
        if Desktop._used:
            raise RuntimeError("one Desktop per process")
        Desktop._used = True
        try:
            self.server.__enter__()
            # Its own XDG_RUNTIME_DIR (mode 0700), so nothing meets the
            # user's session.
            self._runtime_dir = tempfile.TemporaryDirectory(prefix="kestrune-gui-")
            self.env = {"DISPLAY": self.server.display,
                        "XDG_RUNTIME_DIR": self._runtime_dir.name}
            self._start_session_bus()
            self._start_accessibility_bus()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for daemon in reversed(self._daemons):
            with contextlib.suppress(Exception):
                x11.stop(daemon)
        if self._group is not None:
            # The daemons that the buses started on demand (the accessibility
            # registry, the accessibility bus's own dbus-daemon) are in the
            # group too. They end with their buses; then end what is left.
            with contextlib.suppress(GuiError):
                wait_for(lambda: not _group_alive(self._group), "the buses to end", timeout=3)
            with contextlib.suppress(ProcessLookupError):
                os.killpg(self._group, signal.SIGKILL)
        with contextlib.suppress(Exception):
            self.server.__exit__(None, None, None)
        if self._runtime_dir is not None:
            self._runtime_dir.cleanup()
        return False

    def _spawn(self, args, **kwargs):
        daemon = subprocess.Popen(args, env=self.server.env(extra=self.env),
                                  process_group=self._group or 0, stdin=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, **kwargs)
        if self._group is None:
            self._group = daemon.pid
        self._daemons.append(daemon)
        return daemon

    def _start_session_bus(self):
        bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                           "--print-address=1"], stdout=subprocess.PIPE)
        ready, _, _ = select.select([bus.stdout], [], [], TIMEOUT)
        address = bus.stdout.readline().decode().strip() if ready else ""
        bus.stdout.close()
        if not address:
            raise RuntimeError("dbus-daemon did not report its address")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_accessibility_bus(self):
        self._spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                    stdout=subprocess.DEVNULL)
        wait_for(lambda: self.run("dbus-send", "--session", "--print-reply",
                                  "--dest=org.a11y.Bus", "/org/a11y/bus",
                                  "org.a11y.Bus.GetAddress", check=False).startswith("method"),
                 "the accessibility bus")
        os.environ.update(self.env)
        import pyatspi  # pylint: disable=import-outside-toplevel
        from gi.repository import Atspi  # pylint: disable=import-outside-toplevel
        self.atspi = pyatspi
        # Read everything afresh from the program at each look: a cached
        # state or list of windows is only as fresh as the events that came
        # in, and a test must see what shows now.
        pyatspi.Registry.getDesktop(0).setCacheMask(Atspi.Cache.NONE)

    # --- tools -------------------------------------------------------------------

    def run(self, *args, check=True, binary=False):
        """Runs a client tool on this desktop and returns its output."""
        return self.server.run(*args, check=check, binary=binary, extra_env=self.env)

    def program(self, executable, isolated=False, with_files=(), env=None):
        """The program, to run on this desktop (see Program)."""
        return Program(self, executable, isolated, with_files, env)

    # --- input -------------------------------------------------------------------

    def type_keys(self, window, *keys):
        """Gives window the X input focus and types keys (xdotool names).
        No window manager runs, so nothing gives the focus back to Form1
        when a box over it closes; a user would click the window first."""
        self.run("xdotool", "windowfocus", "--sync", str(window))
        self.run("xdotool", "key", "--delay", "40", *keys)

    def click(self, accessible, where=None):
        """Clicks the left mouse button over an accessible: at its middle, or
        at (x, y) on the screen."""
        x, y, width, height = self.extents(accessible)
        if width <= 0 or height <= 0:
            raise GuiError(f"{describe(accessible)} has no area on the screen")
        x, y = where or (x + width // 2, y + height // 2)
        # The X server handles the motion and the button in order. (--sync
        # would wait for ever when the pointer is already there.)
        self.run("xdotool", "mousemove", str(x), str(y), "click", "1")

    # --- the screen -------------------------------------------------------------

    def extents(self, accessible):
        """(x, y, width, height) of an accessible on the screen."""
        box = accessible.queryComponent().getExtents(self.atspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def showing(self, accessible):
        return accessible.getState().contains(self.atspi.STATE_SHOWING)

    def pixels(self, x, y, width, height):
        """The screen's pixels in a rectangle, as (r, g, b) tuples."""
        raw = self.run("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                       "-depth", "8", "rgb:-", binary=True)
        if len(raw) != width * height * 3:
            raise GuiError(f"the screenshot has {len(raw)} bytes for {width}x{height} pixels")
        return [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]


def children(accessible):
    return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]


def descendants(accessible):
    for child in children(accessible):
        yield child
        yield from descendants(child)


def describe(accessible):
    return f"{accessible.getRoleName()} {accessible.name!r}"


class MessageBox:
    """What a user sees of one open message box."""

    def __init__(self, title, text, icon, window_title, ok):
        self.title = title                # the box's accessible name: its title
        self.text = text                  # its message
        self.icon = icon                  # None (no icon), "error", or "other"
        self.window_title = window_title  # _NET_WM_NAME of its X window
        self.ok = ok                      # accessible of its OK button

    def __repr__(self):
        return f"MessageBox(title={self.title!r}, text={self.text!r}, icon={self.icon!r})"


class Program:
    """The program running on a Desktop; a context manager.

    isolated=False runs the executable where it was built, next to the
    library. isolated=True runs a copy from a fresh folder that holds only
    with_files, with LD_LIBRARY_PATH unset (kestrune_x11.Program). env adds
    variables to the program's environment."""

    def __init__(self, desktop, executable, isolated, with_files, env=None):
        self.desktop = desktop
        env = dict(desktop.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   **(env or {}))
        self._run = x11.Program(desktop.server, executable, isolated=isolated,
                                with_files=with_files, env=env)
        self.form_window = None
        self._app = None

    def __enter__(self):
        self._run.__enter__()
        try:
            self.form_window = self.desktop.server.wait_for_window("^Form1$", pid=self.pid)
            self._app = wait_for(self._find_app, "the program on the accessibility bus")
            wait_for(self.form, "Form1 on the accessibility bus")
        except BaseException:
            self._run.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        return self._run.__exit__(*exc)

    @property
    def pid(self):
        return self._run.pid

    def alive(self):
        return self._run.process.poll() is None

    @property
    def folder(self):
        """The folder of the isolated copy of the program."""
        return self._run.folder

    def _find_app(self):
        for app in children(self.desktop.atspi.Registry.getDesktop(0)):
            with contextlib.suppress(Exception):
                if app.get_process_id() == self.pid:
                    return app
        return None

    def form(self):
        """The accessible of Form1 while it shows, else None."""
        for window in children(self._app):
            if window.name == "Form1" and self.desktop.showing(window):
                return window
        return None

    def button(self, caption):
        """The push button of Form1 with this caption."""
        form = self.form()
        if form is None:
            raise GuiError("Form1 is not showing")
        for child in descendants(form):
            if child.getRoleName() == "push button" and child.name == caption:
                return child
        raise GuiError(f"Form1 has no button {caption!r}")

    def wait_for_focus(self, caption):
        """Gives Form1 the X input focus, as clicking its frame would, and
        waits until the button with this caption shows the keyboard focus."""
        def focused():
            if self._focused_button() == caption:
                return True
            # Until Form1 has the X focus, no widget of it shows the focus.
            self.desktop.run("xdotool", "windowfocus", str(self.form_window))
            return False
        wait_for(focused, f"the focus on {caption!r}", interval=0.2)

    def _focused_button(self):
        form = self.form()
        if form is None:
            return None
        focused = [child.name for child in descendants(form)
                   if child.getRoleName() == "push button"
                   and child.getState().contains(self.desktop.atspi.STATE_FOCUSED)]
        return focused[0] if len(focused) == 1 else None

    def _open_boxes(self):
        return [window for window in children(self._app)
                if window.getRoleName() in ("alert", "dialog") and self.desktop.showing(window)]

    # --- message boxes -------------------------------------------------------------

    def wait_for_box(self, timeout=TIMEOUT):
        """Waits until a message box shows, checks that it is the only one,
        and reads it."""
        def one_box():
            if not self.alive():
                status, _, err = self._run.wait()
                raise GuiError(f"the program ended ({status}) instead of showing a box: {err}")
            boxes = self._open_boxes()
            if len(boxes) > 1:
                raise GuiError(f"{len(boxes)} message boxes show at once")
            return boxes[0] if boxes else None
        box = wait_for(one_box, "a message box", timeout)
        wait_for(lambda: self._ok_button(box), "the OK button of the box")
        return self._read_box(box)

    def _box_within(self, quiet):
        """Whether a message box shows now or within the quiet time."""
        deadline = time.monotonic() + quiet
        while True:
            pump()
            if self._open_boxes():
                return True
            if time.monotonic() > deadline:
                return False
            time.sleep(0.05)

    def assert_no_box(self, quiet=QUIET):
        """Checks that no message box shows, now or for the quiet time."""
        if self._box_within(quiet):
            raise GuiError(f"unexpected message box: {self.wait_for_box()!r}")

    def box_extents(self):
        """(x, y, width, height) of the one box that shows."""
        boxes = self._open_boxes()
        if len(boxes) != 1:
            raise GuiError(f"not one box but {len(boxes)}")
        return self.desktop.extents(boxes[0])

    def assert_box_stays(self, box, quiet=QUIET):
        """Checks that box stays the one box that shows for the quiet time."""
        deadline = time.monotonic() + quiet
        while time.monotonic() < deadline:
            pump()
            titles = [window.name for window in self._open_boxes()]
            if titles != [box.title] or not self.desktop.showing(box.ok):
                raise GuiError(f"the boxes {titles} show instead of {box!r} alone")
            time.sleep(0.05)

    def boxes_of_one_run(self, close):
        """Reads every box that one click brings up, closing each with
        close(program, box), until no other follows; returns them in order."""
        boxes = [self.wait_for_box()]
        while True:
            close(self, boxes[-1])
            if not self._box_within(QUIET):
                return boxes
            boxes.append(self.wait_for_box())

    def _ok_button(self, box):
        for child in descendants(box):
            if child.getRoleName() == "push button" and child.name == "OK" \
                    and self.desktop.showing(child):
                return child
        return None

    def _read_box(self, box):
        shown = [child for child in descendants(box) if self.desktop.showing(child)]
        # Qt names a label by its text; its labels have no Text interface.
        labels = [child for child in shown if child.getRoleName() == "label"]
        if len(labels) != 1:
            raise GuiError(f"the box has not one text but {[describe(c) for c in labels]}")
        # The icon of a QMessageBox is a label showing a picture, which AT-SPI
        # gives the role "image"; with no icon that label is hidden.
        images = [child for child in shown if child.getRoleName() in ("image", "icon")
                  and self.desktop.extents(child)[2] > 0]
        if len(images) > 1:
            raise GuiError("the box shows more than one picture")
        icon = self._icon_kind(images[0]) if images else None
        return MessageBox(box.name, labels[0].name, icon, self._box_window_title(),
                          self._ok_button(box))

    def _icon_kind(self, image):
        """'error' when most of the icon's coloured pixels are red, as in
        the error icon; 'other' for any other icon (warning, information,
        question)."""
        coloured = [(r, g, b) for r, g, b in self.desktop.pixels(*self.desktop.extents(image))
                    if max(r, g, b) - min(r, g, b) > 60]
        red = sum(1 for r, g, b in coloured if r > g + 60 and r > b + 60)
        return "error" if coloured and red * 2 > len(coloured) else "other"

    def _box_window(self):
        windows = [w for w in self.desktop.server.find_windows(".", pid=self.pid)
                   if w != self.form_window]
        if len(windows) != 1:
            raise GuiError(f"not one X window besides Form1 but {len(windows)}")
        return windows[0]

    def _box_window_title(self):
        return self.desktop.server.text_property(self._box_window(), "_NET_WM_NAME")

    def close_box_by_key(self, box, key="Return"):
        """Dismisses the box from the keyboard: its OK button has the focus."""
        self.desktop.type_keys(self._box_window(), key)
        self._wait_closed(box)

    def close_box_by_mouse(self, box):
        """Dismisses the box by clicking its OK button."""
        self.desktop.click(box.ok)
        self._wait_closed(box)

    def close_box_by_window_manager(self, box):
        """Dismisses the box the way the close button of a window frame does
        (WM_DELETE_WINDOW)."""
        self.desktop.server.request_close(self._box_window())
        self._wait_closed(box)

    def _wait_closed(self, box):
        # The next box may already show; what must go is this box's button.
        def gone():
            try:
                return not self.desktop.showing(box.ok)
            except Exception:  # pylint: disable=broad-except
                return True    # the accessible is gone with its box
        wait_for(gone, f"the box {box.title!r} to close")

    # --- the window ---------------------------------------------------------------

    def wait_for_end(self):
        """Waits for the program to end by itself and returns its exit status
        and what it wrote to stderr."""
        try:
            status, _, err = self._run.wait()
        except subprocess.TimeoutExpired as timeout:
            raise GuiError("the program did not end") from timeout
        return status, err

    def close_window(self):
        """Closes Form1 as a window manager would and returns the program's
        exit status and what it wrote to stderr."""
        self.desktop.server.request_close(self.form_window)
        try:
            status, _, err = self._run.wait()
        except subprocess.TimeoutExpired as timeout:
            raise GuiError("the program did not end when Form1 was closed") from timeout
        return status, err


def close_by_key(program, box):
    program.close_box_by_key(box)


def close_by_mouse(program, box):
    program.close_box_by_mouse(box)


def close_by_window_manager(program, box):
    program.close_box_by_window_manager(box)
