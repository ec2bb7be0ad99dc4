"""A harness for end-to-end tests of kestrune.exe under Wine on a private Xvfb.

The program runs in a Wine prefix of its own (made once by the build's
launcher), on a display of its own. Input comes from xdotool through the X
server; what the program shows is read back through Win32 itself by
window_report.exe, which runs in the same prefix. Everything started here is
stopped here: the Windows processes by ending the prefix's wineserver
(kestrune-wine --stop), the X server by its process.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

DEFAULT_TIMEOUT = 30.0


class WineDesktop:
    """Xvfb plus a Wine prefix for the program; use as a context manager."""

    def __init__(self, launcher, prefix, report_exe, x11_harness):
        sys.path.insert(0, x11_harness)
        import kestrune_x11  # the Linux tests' X harness: Xvfb, xdotool, waiting
        self._x11 = kestrune_x11
        self.launcher = launcher
        self.prefix = prefix
        self.report_exe = report_exe
        self.server = kestrune_x11.XServer(width=800, height=600)
        self.folder = None
        self._programs = []

    def __enter__(self):
        self.server.__enter__()
        # Wine's desktop process keeps the display it was started on: none of
        # an earlier run may be left.
        self.stop_wine()
        self.folder = tempfile.mkdtemp(prefix="kestrune-wine-e2e-")
        return self

    def __exit__(self, *exc):
        try:
            self.end_programs()
            self.stop_wine()
        finally:
            self.server.__exit__(*exc)
            shutil.rmtree(self.folder, ignore_errors=True)
        return False

    def end_programs(self):
        """Ends the programs started here (each a Windows process of Wine's)
        and waits until Win32 no longer shows their windows."""
        for program in self._programs:
            if program.poll() is None:
                program.terminate()
        for program in self._programs:
            try:
                program.wait(10)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
        self._programs.clear()
        self.wait_for(lambda: not self.visible(), "the program's windows to go")
        shutil.rmtree(os.path.join(self.folder, "program"), ignore_errors=True)
        shutil.rmtree(os.path.join(self.folder, "current"), ignore_errors=True)

    def env(self, extra=None):
        env = self.server.env(extra={"KESTRUNE_WINE_PREFIX": self.prefix})
        env.update(extra or {})
        return env

    def stop_wine(self):
        """Ends every Windows process of the prefix and its wineserver."""
        subprocess.run([self.launcher, "--stop"], env=self.env(), timeout=60, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    # --- the program ---------------------------------------------------------

    def place(self, name, files):
        """A folder name under ours holding copies of files (path -> name in it)."""
        folder = os.path.join(self.folder, name)
        os.makedirs(folder, exist_ok=True)
        for source, target in files.items():
            shutil.copyfile(source, os.path.join(folder, target))
        return folder

    def start(self, executable, cwd):
        """Starts a Windows program of folder executable, in directory cwd."""
        program = subprocess.Popen([self.launcher, executable], cwd=cwd, env=self.env(),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self._programs.append(program)
        return program

    # --- what Win32 says ------------------------------------------------------

    def windows(self, image="kestrune.exe"):
        """The top-level windows of the program's processes, as dicts."""
        # Into a file, not a pipe: a Wine process that the report happens to
        # start (the desktop process, on the first window call) inherits its
        # output and would hold a pipe open for as long as it lives.
        with tempfile.TemporaryFile(mode="w+", dir=self.folder) as output:
            done = subprocess.run([self.launcher, self.report_exe, image], env=self.env(),
                                  stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.DEVNULL,
                                  timeout=DEFAULT_TIMEOUT, check=False)
            if done.returncode != 0:
                raise RuntimeError(f"window_report failed with status {done.returncode}")
            output.seek(0)
            return [json.loads(line) for line in output.read().splitlines() if line.startswith("{")]

    def visible(self, image="kestrune.exe"):
        return [w for w in self.windows(image) if w["visible"]]

    def wait_for(self, condition, what, timeout=DEFAULT_TIMEOUT):
        return self._x11.wait_for(condition, timeout=timeout, interval=0.1, what=what)

    def form(self):
        """Form1, once it is shown."""
        def shown():
            forms = [w for w in self.visible() if w["title"] == "Form1" and w["class"] == "KestruneForm1"]
            return forms[0] if len(forms) == 1 else None
        return self.wait_for(shown, "Form1")

    def box(self, previous=None):
        """The one message box that is open (a different one than previous)."""
        def one_box():
            boxes = [w for w in self.visible() if w["class"] == "#32770"]
            if len(boxes) == 1 and (previous is None or boxes[0]["hwnd"] != previous["hwnd"]):
                return boxes[0]
            return None
        return self.wait_for(one_box, "a message box")

    def boxes(self):
        return [w for w in self.visible() if w["class"] == "#32770"]

    # --- input ------------------------------------------------------------------

    def x_window(self, title):
        return self.server.wait_for_window(f"^{title}$")

    def keys(self, title, *keys):
        """Gives the X window titled title the input focus and types keys."""
        window = self.x_window(title)
        self.server.run("xdotool", "windowfocus", "--sync", str(window))
        self.server.run("xdotool", "key", "--delay", "60", *keys)

    def click(self, window, child_caption):
        """Clicks the middle of the child control of window with that caption;
        Wine's screen coordinates are the X root window's."""
        child = next(c for c in window["children"] if c["caption"] == child_caption)
        left, top, width, height = child["rect"]
        x, y = window["origin"][0] + left + width // 2, window["origin"][1] + top + height // 2
        self.server.run("xdotool", "mousemove", str(x), str(y), "click", "1")

    def dismiss(self, box, key="Return"):
        """Closes a box from the keyboard (its OK button has the focus)."""
        self.keys(box["title"], key)
        self.wait_for(lambda: all(b["hwnd"] != box["hwnd"] for b in self.boxes()), "the box to close")

    def quiet(self, seconds=1.5):
        """Waits a moment and returns the boxes then open."""
        time.sleep(seconds)
        return self.boxes()

    def form_state(self, form):
        """Form1 as it is now."""
        return next(w for w in self.windows() if w["hwnd"] == form["hwnd"])

    def focused(self, caption):
        """Form1, if the control captioned caption has the focus."""
        forms = [w for w in self.visible() if w["title"] == "Form1"]
        return forms[0] if len(forms) == 1 and forms[0]["focus"] == caption else None
