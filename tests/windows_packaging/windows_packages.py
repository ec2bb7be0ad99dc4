"""What the tests of the Windows packages share: their settings (a JSON file
written by CMake), the skip when there is no Windows build, and running the
packaged program under Wine on a private X server: start it, press
"Do `Bytes' Test" and read both boxes of the round trip with the Windows
build's test driver (window_report.exe), and the ciphertext OpenSSL expects.
"""

import json
import re
import subprocess
import sys
import time
from pathlib import Path

import pe_resources

# ctest counts this exit status as a skip (SKIP_RETURN_CODE).
SKIP = 77
WINDOW_TIMEOUT = 60.0


class Settings:
    def __init__(self, path):
        values = json.loads(Path(path).read_text(encoding="utf-8"))
        self.version = values["version"]
        self.windows_build = Path(values["windows_build"])
        self.packages = Path(values["packages"])
        self.wine64 = values["wine64"]
        self.wineserver = values["wineserver"]
        self.objdump = values["objdump"]
        self.icon = Path(values["icon"])
        self.copyright = Path(values["copyright"])
        self.harness_dir = values["harness_dir"]
        self.homepage = values["homepage"]
        self.scripts = Path(values["scripts"])
        self.folder = f"Kestrune-{self.version}"
        self.zip_file = self.packages / f"kestrune-{self.version}-win64.zip"
        self.setup_file = self.packages / f"kestrune-{self.version}-setup.exe"
        sys.path.insert(0, self.harness_dir)

    def windows_program(self):
        """The folder of the Windows build's kestrune.exe and tqVelmora.dll,
        or None when there is no Windows build."""
        for folder in (self.windows_build / "bin", self.windows_build):
            if (folder / "kestrune.exe").is_file() and (folder / "tqVelmora.dll").is_file():
                return folder
        return None


    def cache_value(self, name):
        """A value of the Windows build's CMake cache."""
        cache = (self.windows_build / "CMakeCache.txt").read_text(encoding="utf-8")
        match = re.search(rf"^{re.escape(name)}:[A-Z]+=(.*)$", cache, re.M)
        if not match:
            raise KeyError(f"{name} is not in {self.windows_build}/CMakeCache.txt")
        return match.group(1)

    def driver(self):
        """The Windows build's test driver, which reports the program's
        windows and boxes."""
        return self.windows_program() / "window_report.exe"

    def dialog_report(self):
        """The tool that reports every control of a program's windows (an
        installer's pages), built in this folder."""
        return self.windows_program() / "dialog_report.exe"

    def expected_boxes(self):
        """The texts of the two boxes of a round trip with the build's key and
        IV: the ciphertext as OpenSSL computes it, then the plaintext."""
        done = subprocess.run(["openssl", "enc", "-des-ede3-cbc", "-K", self.cache_value("TestKeyHex"),
                               "-iv", self.cache_value("TestIvHex")],
                              input=PLAINTEXT.encode("cp1252"), capture_output=True, timeout=60, check=True)
        return [("Encryption Output", "Ciphertext = " + done.stdout.hex().upper()),
                ("Decryption Output", f"[{PLAINTEXT}]")]


PLAINTEXT = "Hello world!"


def check_resources(settings, path, what):
    """What is wrong with the version record and the icon of a PE file, as
    a list of messages."""
    failures = []
    record = pe_resources.version_record(path)
    quad = ".".join(str(int(n)) for n in (settings.version.split(".") + ["0"] * 4)[:4])
    if not record or (record["ProductVersion"], record["FileVersion"]) != (quad, quad):
        failures.append(f"{what}: version record {quad}: {record}")
    strings = record["strings"] if record else {}
    for name, value in (("ProductName", "Kestrune"), ("ProductVersion", settings.version),
                        ("FileVersion", settings.version), ("CompanyName", "The Kestrune developers")):
        if strings.get(name) != value:
            failures.append(f"{what}: {name} = {value!r}, not {strings.get(name)!r}")
    if pe_resources.ico_file_images(settings.icon) not in pe_resources.icon_groups(path):
        failures.append(f"{what}: no icon group is the application icon")
    return failures


def check_setup_manifest(path, what):
    """What is wrong with the manifest of the installer or the uninstaller:
    visual styles, DPI awareness and an install that needs no administrator
    for a user without administrator rights."""
    import xml.etree.ElementTree as ET
    text = pe_resources.manifest(path)
    if text is None:
        return [f"{what}: no manifest"]
    root = ET.fromstring(text)
    failures = []
    names = {e.get("name"): e.get("version") for e in root.iter() if e.tag.endswith("assemblyIdentity")}
    if names.get("Microsoft.Windows.Common-Controls") != "6.0.0.0":
        failures.append(f"{what}: no dependency on Common Controls 6: {text}")
    settings = {e.tag.rsplit("}", 1)[-1]: (e.text or "").strip() for e in root.iter()}
    if settings.get("dpiAware", "").lower() not in ("true", "true/pm"):
        failures.append(f"{what}: not DPI aware: {text}")
    if "PerMonitorV2" not in settings.get("dpiAwareness", ""):
        failures.append(f"{what}: not per-monitor DPI aware (v2): {text}")
    levels = [e.get("level") for e in root.iter() if e.tag.endswith("requestedExecutionLevel")]
    if levels != ["highestAvailable"]:
        failures.append(f"{what}: execution level {levels}, not highestAvailable")
    return failures


def check_stripped(path, what):
    """What is wrong with a shipped program or DLL: any COFF symbol left, or
    the relocations gone with them."""
    failures = []
    table, count = pe_resources.coff_symbols(path)
    if (table, count) != (0, 0):
        failures.append(f"{what}: {count} COFF symbols left (table at {table})")
    if not pe_resources.base_relocations(path):
        failures.append(f"{what}: the base relocations are gone")
    return failures


def settings_or_skip(argv):
    """The settings of argv[1]; ends the test as skipped, saying so, when the
    Windows build it needs is not there."""
    settings = Settings(argv[1])
    if settings.windows_program() is None:
        print(f"SKIPPED: the Windows build {settings.windows_build} has no kestrune.exe next to tqVelmora.dll "
              "(in bin/ or at its top), so there is nothing to package")
        sys.exit(SKIP)
    if not settings.driver().is_file():
        print(f"SKIPPED: the Windows build has kestrune.exe but not its test driver {settings.driver()}, "
              "which reads the program's boxes")
        sys.exit(SKIP)
    return settings


# --- The program under Wine ---------------------------------------------------

def wine_text(text):
    """A path as Wine's debug channels print it: \\\\ for a backslash and
    \\XXXX (hex) for a character outside ASCII."""
    return re.sub(r"\\(\\|[0-9a-fA-F]{4})",
                  lambda m: "\\" if m.group(1) == "\\" else chr(int(m.group(1), 16)), text)


def loaded_libraries(trace, name):
    """The paths from which Wine's loaddll channel says a DLL of that name
    (any case) was loaded."""
    paths = [wine_text(m.group(1)) for m in re.finditer(r'Loaded L"([^"]*)"', trace)]
    return [p for p in paths if p.lower().endswith("\\" + name.lower())]


def report_windows(prefix, driver, image):
    """The top-level windows of the programs of that image name (such as
    kestrune.exe) in the prefix, as the Windows build's test driver reports
    them: dicts with "title", "text" (of a message box), "visible" and more."""
    done = prefix.run(str(driver), image, check=True)
    return [json.loads(line) for line in done.stdout.splitlines() if line.startswith("{")]


def activate(server, window):
    """Makes an X window of Wine's the active one: with no window manager, a
    click into it does. (2, 2) is inside the client area and off the buttons."""
    server.run("xdotool", "mousemove", "--window", str(window), "2", "2", "click", "1")


class RunningProgram:
    """kestrune.exe started in a Wine prefix on an X server; use as a context
    manager, which closes its window (or ends it) on the way out."""

    def __init__(self, server, prefix, program, driver, cwd=None, trace_file=None):
        self.server = server
        self.prefix = prefix
        self.driver = str(driver)
        self._trace = open(trace_file, "w", encoding="utf-8") if trace_file else None
        self.process = prefix.start(program, cwd=cwd, debug="-all,+loaddll" if trace_file else "-all",
                                    stderr=self._trace)
        self.form = None

    def __enter__(self):
        self.form = self.server.wait_for_window("^Form1$", timeout=WINDOW_TIMEOUT)
        return self

    def __exit__(self, *exc):
        from kestrune_x11 import stop
        try:
            # After a failure a box may hold the window: no polite close then.
            if exc[0] is None and self.process.poll() is None and self.server.find_windows("^Form1$"):
                self.server.request_close(self.form)
                self.process.wait(WINDOW_TIMEOUT)
        except Exception:
            pass
        stop(self.process)
        if self._trace:
            self._trace.close()
        return False

    def _activate(self, window):
        activate(self.server, window)

    def press_bytes_test(self):
        """Presses "Do `Bytes' Test" with Space, as the focus is on it when
        the window opens."""
        self._activate(self.form)
        time.sleep(0.3)
        self.server.run("xdotool", "key", "space")

    def windows(self):
        """The top-level windows of kestrune.exe as the test driver reports
        them."""
        return report_windows(self.prefix, self.driver, "kestrune.exe")

    def dismiss_box(self, title):
        """Waits for the message box of that title, reads its text and closes
        it with Enter; returns the text. Another box coming instead (such as
        an error) fails at once, with its title and text."""
        from kestrune_x11 import wait_for

        def boxes():
            return [w for w in self.windows() if w.get("visible") and w.get("class") == "#32770"]

        shown = wait_for(boxes, WINDOW_TIMEOUT, interval=0.3, what=f"the box {title!r}")
        if [w.get("title") for w in shown] != [title]:
            raise AssertionError(f"the box {title!r} expected, the program shows "
                                 f"{[(w.get('title'), w.get('text')) for w in shown]}")
        box = self.server.wait_for_window(f"^{re.escape(title)}$", timeout=WINDOW_TIMEOUT)
        self._activate(box)
        time.sleep(0.3)
        self.server.run("xdotool", "key", "Return")
        wait_for(lambda: not self.server.find_windows(f"^{re.escape(title)}$"), WINDOW_TIMEOUT,
                 what=f"the box {title!r} to close")
        return shown[0].get("text")

    def bytes_round_trip(self):
        """One press, then the encryption box and after it the decryption
        box, each read and closed in turn: [(title, text), (title, text)].
        Raises TimeoutError if a box does not come."""
        self.press_bytes_test()
        return [(title, self.dismiss_box(title)) for title in ("Encryption Output", "Decryption Output")]
