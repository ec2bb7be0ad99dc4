"""A fresh Wine prefix of its own for one test, on a given X display.

Runs Windows programs in it, waits for all of them to end (which is when
wineserver has saved the registry), lists its files and reads its registry
files. Ends only its own wineserver, by its prefix. Python 3 standard library.
"""

import os
import re
import shutil
import subprocess
import tempfile
from pathlib import Path, PureWindowsPath

TIMEOUT = 120


class WinePrefix:
    """Use as a context manager: makes the prefix in a temporary folder and
    removes it again. wine64 and wineserver are the paths of those programs."""

    def __init__(self, wine64, wineserver, display):
        self.wine64 = wine64
        self.wineserver = wineserver
        self.display = display
        self._folder = None
        self.path = None

    def __enter__(self):
        self._folder = tempfile.mkdtemp(prefix="kestrune-wine-")
        self.path = Path(self._folder) / "prefix"
        try:
            self.run("wineboot", "--init", check=True)
            self.wait()
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        # This prefix's server and whatever still runs in it; nothing else.
        subprocess.run([self.wineserver, "-k"], env=self.env(), capture_output=True, timeout=TIMEOUT, check=False)
        subprocess.run([self.wineserver, "-w"], env=self.env(), capture_output=True, timeout=TIMEOUT, check=False)
        shutil.rmtree(self._folder, ignore_errors=True)
        return False

    def env(self, debug="-all"):
        env = dict(os.environ)
        env.update({
            "WINEPREFIX": str(self.path),
            "WINEARCH": "win64",
            "WINELOADER": self.wine64,
            "WINESERVER": self.wineserver,
            "WINEDEBUG": debug,
            # No Mono or Gecko installers (they would go to the network), no
            # menu entries or file associations written into $HOME.
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
            "DISPLAY": self.display,
        })
        return env

    def run(self, program, *args, check=False, cwd=None):
        """Runs a Windows program to its end; the CompletedProcess."""
        done = subprocess.run([self.wine64, program, *args], env=self.env(), cwd=cwd, capture_output=True,
                              text=True, errors="replace", timeout=TIMEOUT, check=False)
        if check and done.returncode != 0:
            raise RuntimeError(f"{program} {' '.join(args)} ended with {done.returncode}: {done.stderr.strip()}")
        return done

    def start(self, program, *args, cwd=None, debug="-all", stderr=None):
        """Starts a Windows program and returns its Popen (of the wine loader)."""
        return subprocess.Popen([self.wine64, program, *args], env=self.env(debug), cwd=cwd,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=stderr if stderr is not None else subprocess.DEVNULL)

    def wait(self):
        """Waits until every program in the prefix has ended and wineserver
        has written the registry files and quit."""
        subprocess.run([self.wineserver, "-w"], env=self.env(), capture_output=True, timeout=TIMEOUT, check=True)

    @property
    def drive_c(self):
        return self.path / "drive_c"

    def host_path(self, windows_path):
        """The Linux path of a path on drive C:."""
        parts = PureWindowsPath(windows_path).parts
        if not parts or parts[0].upper() != "C:\\":
            raise ValueError(f"not on drive C: {windows_path}")
        return self.drive_c.joinpath(*parts[1:])

    def listing(self, *folders, skip=()):
        """Every file and folder under the given folders of drive C:, as
        paths relative to drive C:, leaving out the subtrees in skip."""
        entries = set()
        for folder in folders:
            root = self.drive_c / folder
            for here, dirs, files in os.walk(root):
                relative = Path(here).relative_to(self.drive_c)
                dirs[:] = [d for d in dirs if (relative / d).as_posix() not in skip]
                entries.update(f"{relative / name}/" for name in dirs)
                entries.update(str(relative / name) for name in files)
        return entries

    def registry(self, hive="system.reg"):
        """The keys of a registry file (after wait()): {key: {name: value}},
        keys in lower case; values as Python strings or ints."""
        return parse_registry(self.path.joinpath(hive).read_text(encoding="utf-8", errors="replace"))


_KEY = re.compile(r"^\[(.+)\](?: \d+)?$")
_VALUE = re.compile(r'^("(?:[^"\\]|\\.)*"|@)=(.*)$')


def _unquote(text):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "0": "\0"}.get(m.group(1), m.group(1)), text[1:-1])


def parse_registry(text):
    """Wine's registry file format: [key] lines, then "name"=value lines."""
    keys = {}
    current = None
    for line in text.splitlines():
        match = _KEY.match(line)
        if match:
            current = keys.setdefault(_unquote('"' + match.group(1) + '"').lower(), {})
            continue
        match = _VALUE.match(line)
        if current is None or not match:
            continue
        name = "" if match.group(1) == "@" else _unquote(match.group(1))
        raw = match.group(2)
        if raw.startswith('"'):
            current[name] = _unquote(raw)
        elif raw.startswith("dword:"):
            current[name] = int(raw[6:], 16)
        else:
            current[name] = raw
    return keys
