#!/usr/bin/env python3
"""The portable zip: one folder with the program, its library, the DLLs they
import that Windows lacks (all without symbols), a readme that names them and
the copyright; unpacked into a folder
whose path has spaces and letters outside ASCII, it runs from there under
Wine, a press gives the round trip's boxes, and the library is loaded from
that folder only, even with broken copies in the current folder and in
system32.

usage: test_zip.py SETTINGS_JSON
"""

import re
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

import windows_packages
from wine_prefix import WinePrefix

settings = windows_packages.settings_or_skip(sys.argv)
from kestrune_x11 import XServer  # noqa: E402 (found through the settings)

failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def imports(path):
    """The DLL names a PE file imports, in lower case."""
    out = subprocess.run([settings.objdump, "-p", str(path)], capture_output=True, text=True,
                         check=True).stdout
    return {line.split(":", 1)[1].strip().lower() for line in out.splitlines() if "DLL Name:" in line}


with zipfile.ZipFile(settings.zip_file) as archive:
    names = archive.namelist()
    top = {name.split("/", 1)[0] for name in names}
    expect(top == {settings.folder}, f"one top folder {settings.folder}, not {sorted(top)}")
    files = {name.split("/", 1)[1] for name in names if "/" in name and not name.endswith("/")}
    expect(all(name.count("/") <= 1 for name in names), "no subfolders in the zip")
    for required in ("kestrune.exe", "tqVelmora.dll", "README.txt", "copyright.txt"):
        expect(required in files, f"{required} in the zip")
    readme = archive.read(f"{settings.folder}/README.txt").decode("ascii")
    expect(f"Kestrune {settings.version} " in readme, "the readme names the version")
    # It tells the user which DLLs to keep beside the program: exactly those
    # that ship.
    flat = " ".join(readme.split())
    named = set(re.findall(r"[\w.-]+\.dll", flat, re.I))
    shipped_dlls = {name for name in files if name.lower().endswith(".dll")}
    expect(named == shipped_dlls, f"the readme names the DLLs that ship, {sorted(shipped_dlls)}: {sorted(named)}")
    expect("other DLLs" not in flat or len(shipped_dlls) > 1, "the readme speaks of other DLLs, but there are none")
    expect("\r\n" in readme and "\n" not in readme.replace("\r\n", ""), "the readme has Windows line ends")
    copyright_text = archive.read(f"{settings.folder}/copyright.txt").decode("utf-8")
    expect(copyright_text.replace("\r\n", "\n") == settings.copyright.read_text(encoding="utf-8"),
           "copyright.txt is the project's copyright file")

with XServer() as server, WinePrefix(settings.wine64, settings.wineserver, server.display) as prefix, \
        tempfile.TemporaryDirectory() as scratch:
    # Spaces and letters outside ASCII, on drive C: like a user's folder.
    unpacked = prefix.drive_c / "users" / "Public" / "Zip Prüfung Ærø"
    with zipfile.ZipFile(settings.zip_file) as archive:
        archive.extractall(unpacked)
    folder = unpacked / settings.folder
    windows_folder = "C:\\users\\Public\\Zip Prüfung Ærø\\" + settings.folder

    # Shipped without symbols, but with the relocations.
    for name in sorted(n for n in files if n.lower().endswith((".exe", ".dll"))):
        for failure in windows_packages.check_stripped(folder / name, name):
            expect(False, failure)

    # Every DLL is shipped or part of Windows (here: of the fresh prefix), and
    # every DLL shipped is needed: the library, or imported by a shipped file.
    system32 = {p.name.lower() for p in (prefix.drive_c / "windows" / "system32").iterdir()}
    shipped = {name.lower() for name in files}
    needed = {"tqvelmora.dll"}
    for name in sorted(n for n in files if n.lower().endswith((".exe", ".dll"))):
        for dll in imports(folder / name):
            needed.add(dll)
            expect(dll in shipped or dll in system32, f"{name} imports {dll}, which is neither shipped nor Windows'")
    strays = {n for n in shipped if n.endswith(".dll")} - needed
    expect(not strays, f"no DLL shipped that nothing needs: {sorted(strays)}")

    # Broken libraries of the same name where a careless loader would look:
    # the current folder and the system folder.
    decoy_folder = Path(scratch) / "current folder"
    decoy_folder.mkdir()
    for decoy in (decoy_folder / "tqVelmora.dll", prefix.drive_c / "windows" / "system32" / "tqVelmora.dll"):
        decoy.write_bytes(b"not a DLL")

    trace_file = Path(scratch) / "loaddll.txt"
    with windows_packages.RunningProgram(server, prefix, windows_folder + "\\kestrune.exe", settings.driver(),
                                         cwd=decoy_folder, trace_file=trace_file) as program:
        boxes = program.bytes_round_trip()
    expect(boxes == settings.expected_boxes(), f"a press gives the round trip's boxes: {boxes}")
    prefix.wait()
    loaded = windows_packages.loaded_libraries(trace_file.read_text(encoding="utf-8", errors="replace"),
                                               "tqVelmora.dll")
    expect(loaded == [windows_folder + "\\tqVelmora.dll"],
           f"tqVelmora.dll loaded once, from {windows_folder}; loaded: {loaded}")

if failures:
    sys.exit(f"{len(failures)} check(s) failed")
print("zip: contents, start from a path with spaces and non-ASCII letters, round trip, library from its folder")
