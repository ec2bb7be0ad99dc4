"""A harness for end-to-end tests of the Kestrune program on a real X server.

Starts a private Xvfb on a free display and the program on it, finds the
program's windows, reads their titles and geometry, and closes windows the way
a window manager does (WM_DELETE_WINDOW). Cleans up only the processes it
started. Python 3 standard library, the X11 client library (through ctypes),
xdotool, xprop and xwininfo.
"""

import contextlib
import ctypes
import ctypes.util
import os
import random
import re
import select
import shutil
import subprocess
import tempfile
import time

DEFAULT_TIMEOUT = 20.0
_START_TRIES = 10
_FIRST_DISPLAY, _LAST_DISPLAY = 100, 30000


def _read_line(fd, timeout):
    """Reads up to a newline from fd (Xvfb writes the number and the newline
    separately, and dies if the pipe is closed in between); "" on timeout."""
    deadline = time.monotonic() + timeout
    data = b""
    while not data.endswith(b"\n"):
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        chunk = os.read(fd, 64) if ready else b""
        if not chunk:
            break
        data += chunk
    return data.decode(errors="replace").strip()


def _accepts_clients(display):
    """True if an X client can connect to display."""
    done = subprocess.run(["xprop", "-display", display, "-root", "-len", "0", "_NET_SUPPORTED"],
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=DEFAULT_TIMEOUT,
                          check=False)
    return done.returncode == 0


def wait_for(condition, timeout=DEFAULT_TIMEOUT, interval=0.05, what="condition"):
    """Polls condition() until it returns something true, and returns it."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out waiting for {what}")
        time.sleep(interval)


def stop(process, grace=5.0):
    """Ends a process that we started: politely first, then for certain."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class XServer:
    """A private Xvfb; use as a context manager. display is like ":3"."""

    def __init__(self, width=1024, height=768, depth=24):
        # -noreset: an X server otherwise resets whenever its last client leaves,
        # refusing connections meanwhile, and our probes are short-lived clients.
        self._args = ["-screen", "0", f"{width}x{height}x{depth}", "-nolisten", "tcp", "-noreset"]
        self.process = None
        self.display = None

    def __enter__(self):
        # Xvfb's own choice of a free display (-displayfd without a number)
        # races when several servers start at once: two may end up on one
        # socket. So each try takes a random display number, which Xvfb's lock
        # file makes exclusive, and the server must answer a client before it
        # counts as started.
        for _ in range(_START_TRIES):
            number = random.randrange(_FIRST_DISPLAY, _LAST_DISPLAY)
            if self._start(number) and _accepts_clients(f":{number}"):
                self.display = f":{number}"
                return self
            stop(self.process)
        raise RuntimeError("could not start Xvfb on a free display")

    def _start(self, number):
        """Starts Xvfb on display number; true once it reports it is ready."""
        read_end, write_end = os.pipe()
        try:
            self.process = subprocess.Popen(
                ["Xvfb", f":{number}", "-displayfd", str(write_end), *self._args],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write_end)
            write_end = None
            return _read_line(read_end, DEFAULT_TIMEOUT) == str(number)
        except BaseException:
            if self.process is not None:
                stop(self.process)
            raise
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)

    def __exit__(self, *exc):
        stop(self.process)
        return False

    def env(self, base=None, extra=None):
        """An environment for clients of this server: base (default: ours)
        with this display, and the variables of extra on top."""
        env = dict(os.environ if base is None else base)
        env["DISPLAY"] = self.display
        env.pop("QT_QPA_PLATFORM", None)
        env.update(extra or {})
        return env

    def run(self, *args, check=True, binary=False, extra_env=None):
        """Runs an X client tool against this server, with extra_env added to
        its environment; returns its stdout (bytes if binary)."""
        done = subprocess.run(list(args), env=self.env(extra=extra_env), capture_output=True,
                              text=not binary, timeout=DEFAULT_TIMEOUT, check=False)
        if check and done.returncode != 0:
            err = done.stderr if isinstance(done.stderr, str) else done.stderr.decode(errors="replace")
            raise RuntimeError(f"{args[0]} failed ({done.returncode}): {err.strip()}")
        return done.stdout

    # --- Windows -------------------------------------------------------------

    def find_windows(self, title_regex, pid=None):
        """Ids of the mapped windows whose title matches title_regex."""
        args = ["xdotool", "search", "--onlyvisible", "--name", title_regex]
        if pid is not None:
            # --all: both the title and the process must match (xdotool's
            # default is either).
            args[2:2] = ["--all", "--pid", str(pid)]
        out = self.run(*args, check=False)
        return [int(line) for line in out.split()]

    def wait_for_window(self, title_regex, pid=None, timeout=DEFAULT_TIMEOUT):
        """The one mapped window whose title matches, once it appears."""
        return wait_for(lambda: (self.find_windows(title_regex, pid) or [None])[0],
                        timeout, what=f"a window titled {title_regex!r}")

    def text_property(self, window, name):
        """The value of a text property (WM_NAME, _NET_WM_NAME...), or None."""
        out = self.run("xprop", "-id", str(window), name)
        match = re.match(r'^\S+\(\w+\) = "(.*)"$', out.strip(), re.S)
        if not match:
            return None
        # xprop escapes quotes and backslashes inside the value.
        return re.sub(r'\\(["\\])', r"\1", match.group(1))

    def property_text(self, window, name):
        """xprop's printout of one property."""
        return self.run("xprop", "-id", str(window), name)

    def size_hints(self, window):
        """The window's WM_NORMAL_HINTS as ICCCM 4.1.2.3 lays them out: a dict
        with flags, x, y, width and height (the fields the program sets)."""
        out = self.run("xprop", "-id", str(window), "-f", "WM_NORMAL_HINTS", "32i", " $0+\n",
                       "WM_NORMAL_HINTS")
        match = re.match(r"^WM_NORMAL_HINTS\(WM_SIZE_HINTS\) (-?\d+(?:, -?\d+)*)$", out.strip())
        if not match:
            raise RuntimeError(f"no WM_NORMAL_HINTS on window {window}: {out.strip()}")
        fields = [int(value) for value in match.group(1).split(", ")]
        return dict(zip(("flags", "x", "y", "width", "height"), fields))

    def geometry(self, window):
        """(x, y, width, height) of a window, as xwininfo gives them."""
        out = self.run("xwininfo", "-id", str(window))
        values = {key: int(value) for key, value in
                  re.findall(r"^\s*(Absolute upper-left X|Absolute upper-left Y|Width|Height):\s*(-?\d+)",
                             out, re.M)}
        return (values["Absolute upper-left X"], values["Absolute upper-left Y"],
                values["Width"], values["Height"])

    def request_close(self, window):
        """Asks a window to close as a window manager would: a WM_DELETE_WINDOW
        client message of the WM_PROTOCOLS protocol."""
        _send_delete_window(self.display, window)

    def screenshot(self, path):
        """Writes a PNG of the whole screen (needs ImageMagick's import)."""
        self.run("import", "-window", "root", path)


# --- WM_DELETE_WINDOW through libX11 -------------------------------------------

class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


_CLIENT_MESSAGE = 33
_NO_EVENT_MASK = 0


def _send_delete_window(display_name, window):
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(_XEvent)]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError(f"cannot open display {display_name}")
    try:
        event = _XEvent()
        event.xclient.type = _CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        if not xlib.XSendEvent(display, window, 0, _NO_EVENT_MASK, ctypes.byref(event)):
            raise RuntimeError("XSendEvent failed")
        xlib.XFlush(display)
    finally:
        xlib.XCloseDisplay(display)


# --- The program -------------------------------------------------------------

class Program:
    """The Kestrune program running on an XServer; use as a context manager.

    With isolated=True (the default) a copy of the executable runs from a fresh
    temporary folder that holds nothing else, with LD_LIBRARY_PATH unset, so
    the library cannot be found. Extra files (such as the library) can be
    placed next to the copy with with_files. args go on its command line.
    """

    def __init__(self, server, executable, isolated=True, with_files=(), env=None, args=()):
        self.server = server
        self._executable = executable
        self._args = list(args)
        self._isolated = isolated
        self._with_files = list(with_files)
        self._extra_env = dict(env or {})
        self._folder = None
        self.process = None

    def __enter__(self):
        program = self._executable
        if self._isolated:
            self._folder = tempfile.TemporaryDirectory(prefix="kestrune-e2e-")
            program = shutil.copy2(self._executable, self._folder.name)
            for extra in self._with_files:
                shutil.copy2(extra, self._folder.name)
        env = self.server.env()
        env.pop("LD_LIBRARY_PATH", None)
        env.update(self._extra_env)
        self.process = subprocess.Popen([program, *self._args], env=env, cwd=self.folder,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        return self

    def __exit__(self, *exc):
        with contextlib.suppress(Exception):
            stop(self.process)
        for stream in (self.process.stdout, self.process.stderr):
            with contextlib.suppress(Exception):
                stream.close()
        if self._folder is not None:
            self._folder.cleanup()
        return False

    @property
    def pid(self):
        return self.process.pid

    @property
    def folder(self):
        """The folder that holds the isolated copy of the program, or None
        when the program runs where it was built."""
        return self._folder.name if self._folder is not None else None

    def wait(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the program to end; returns (status, stdout, stderr)."""
        out, err = self.process.communicate(timeout=timeout)
        return self.process.returncode, out, err
