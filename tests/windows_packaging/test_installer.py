#!/usr/bin/env python3
"""The installer, in a fresh Wine prefix on a private X server: a silent
install puts exactly the expected files, shortcut and registry entries in
place; the installed program runs and a press gives the round trip's boxes;
the installer refuses to run over a running Kestrune; a second silent install
(an upgrade, also one that moves the program with /D=) leaves one entry; the
silent uninstall leaves the files and the program's registry keys as they
were before the install. The uninstaller carries the version record and the
icon.

usage: test_installer.py SETTINGS_JSON
"""

import sys
import zipfile

import shell_link
import windows_packages
from wine_prefix import WinePrefix

settings = windows_packages.settings_or_skip(sys.argv)
from kestrune_x11 import XServer  # noqa: E402 (found through the settings)

DEFAULT_DIR = "C:\\Program Files\\Kestrune"
# A folder whose parent does not exist before either: the uninstall removes
# both.
MOVED_PARENT = "C:\\Tools"
MOVED_DIR = MOVED_PARENT + "\\Kestrune"
UNINSTALL_KEY = "software\\microsoft\\windows\\currentversion\\uninstall\\kestrune"
APP_KEY = "software\\kestrune"
SHORTCUT = "ProgramData/Microsoft/Windows/Start Menu/Programs/Kestrune.lnk"
# What a file listing compares: all of drive C: but the system folder and the
# temporary folders (where an NSIS uninstaller leaves the copy of itself that
# it runs, for Windows to delete at the next start).
SKIPPED = ("windows",)

failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def listing(prefix):
    entries = prefix.listing(".", skip=SKIPPED)
    return {e for e in entries if "/Temp/" not in e and not e.endswith("/Temp/")}


def program_keys(prefix):
    """The registry keys of the program, in both hives, with their values."""
    keys = {}
    for hive in ("system.reg", "user.reg"):
        for key, values in prefix.registry(hive).items():
            if "kestrune" in key:
                keys[f"{hive}:{key}"] = values
    return keys


def relative(windows_dir):
    """A folder of drive C: as listing() names it."""
    return windows_dir[3:].replace("\\", "/")


with zipfile.ZipFile(settings.zip_file) as archive:
    zip_files = {n.split("/", 1)[1]: archive.read(n) for n in archive.namelist() if not n.endswith("/")}
# The installer ships what the zip holds but the zip's readme, and adds its
# uninstaller.
payload = {name: data for name, data in zip_files.items() if name != "README.txt"}


def expected_entries(install_dir):
    folder = relative(install_dir)
    return ({f"{folder}/{name}" for name in payload} | {f"{folder}/uninstall.exe", SHORTCUT}
            | {f"{'/'.join(folder.split('/')[:i])}/" for i in range(1, folder.count("/") + 2)})


def check_install(prefix, before, install_dir, created, what):
    """The files, shortcut and registry entries of an install in install_dir,
    for which the installer made the folder created (and those in it)."""
    after = listing(prefix)
    added = after - before
    expect(added == expected_entries(install_dir) - before and not before - after,
           f"{what}: added exactly the program's files and shortcut; added {sorted(added)}, "
           f"removed {sorted(before - after)}")
    folder = prefix.host_path(install_dir)
    for name, data in payload.items():
        expect((folder / name).is_file() and (folder / name).read_bytes() == data,
               f"{what}: {name} is the packaged one")

    link = shell_link.read(prefix.drive_c / SHORTCUT)
    exe = install_dir + "\\kestrune.exe"
    expect(link["target"] == exe and link["working_dir"] == install_dir and not link["arguments"],
           f"{what}: the shortcut starts {exe} in {install_dir}: {link}")
    expect(link["icon_location"] == exe and link["icon_index"] == 0, f"{what}: the shortcut has the program's icon")

    keys = program_keys(prefix)
    expect(set(keys) == {f"system.reg:{UNINSTALL_KEY}", f"system.reg:{APP_KEY}"},
           f"{what}: the uninstall entry and the program's key, in the 64-bit view, and no others: {sorted(keys)}")
    entry = keys.get(f"system.reg:{UNINSTALL_KEY}", {})
    size = entry.pop("EstimatedSize", None)
    total = sum(p.stat().st_size for p in folder.iterdir())
    expect(isinstance(size, int) and abs(size - total / 1024) <= len(list(folder.iterdir())),
           f"{what}: EstimatedSize {size} KiB for {total} bytes")
    uninstaller = f'"{install_dir}\\uninstall.exe"'
    expect(entry == {
        "DisplayName": "Kestrune", "DisplayVersion": settings.version, "Publisher": "The Kestrune developers",
        "DisplayIcon": exe + ",0", "InstallLocation": install_dir, "UninstallString": uninstaller,
        "QuietUninstallString": uninstaller + " /S", "NoModify": 1, "NoRepair": 1},
        f"{what}: the uninstall entry: {entry}")
    expect(keys.get(f"system.reg:{APP_KEY}") == {"InstallDir": install_dir, "CreatedFolder": created},
           f"{what}: the program's key: {keys.get(f'system.reg:{APP_KEY}')}")


def refuse_with_message(server, prefix, program, image, caption, what):
    """Run as a user runs it, over a running Kestrune, the installer (or the
    uninstaller) says so in a box before anything else, and ends when it is
    closed. image is the file name of the process that shows the box (the
    uninstaller runs a copy of itself, Un.exe), caption its title."""
    from kestrune_x11 import stop, wait_for
    started = prefix.start(program)
    try:
        boxes = wait_for(lambda: [w for w in windows_packages.report_windows(prefix, settings.driver(), image)
                                  if w.get("visible") and w.get("text")],
                         windows_packages.WINDOW_TIMEOUT, interval=0.5, what=f"the {what}'s box")
        expect([(b["title"], b["text"]) for b in boxes] == [
            (caption, f"Kestrune is running from {DEFAULT_DIR}. Close Kestrune, then try again.")],
            f"the {what}'s only window is a box that says why it stops: {boxes}")
        box = server.wait_for_window(f"^{caption}$", timeout=windows_packages.WINDOW_TIMEOUT)
        windows_packages.activate(server, box)
        server.run("xdotool", "key", "Return")
        wait_for(lambda: not windows_packages.report_windows(prefix, settings.driver(), image),
                 windows_packages.WINDOW_TIMEOUT, interval=0.5, what=f"the refused {what} to end")
    finally:
        stop(started)


with XServer() as server, WinePrefix(settings.wine64, settings.wineserver, server.display) as prefix:
    setup = str(settings.setup_file)
    before_files = listing(prefix)
    before_keys = program_keys(prefix)
    expect(not before_keys, f"a fresh prefix has no keys of the program: {sorted(before_keys)}")

    # A silent install.
    done = prefix.run(setup, "/S")
    prefix.wait()
    expect(done.returncode == 0, f"silent install ends with 0, not {done.returncode}")
    check_install(prefix, before_files, DEFAULT_DIR, DEFAULT_DIR, "install")
    for failure in windows_packages.check_resources(settings, prefix.host_path(DEFAULT_DIR + "\\uninstall.exe"),
                                                    "uninstaller"):
        expect(False, failure)
    installed = listing(prefix)

    # The installed program runs; over it, the installer refuses and changes
    # nothing.
    installed_exe = DEFAULT_DIR + "\\kestrune.exe"
    with windows_packages.RunningProgram(server, prefix, installed_exe, settings.driver()) as program:
        boxes = program.bytes_round_trip()
        expect(boxes == settings.expected_boxes(), f"a press gives the round trip's boxes: {boxes}")
        done = prefix.run(setup, "/S")
        expect(done.returncode != 0, "a silent install over a running Kestrune fails")
        refuse_with_message(server, prefix, setup, settings.setup_file.name, f"Kestrune {settings.version} Setup",
                            "installer")
        refuse_with_message(server, prefix, DEFAULT_DIR + "\\uninstall.exe", "Un.exe",
                            f"Kestrune {settings.version} Uninstall", "uninstaller")
    prefix.wait()
    check_install(prefix, before_files, DEFAULT_DIR, DEFAULT_DIR, "refused install")

    # Upgrades: in place, then into another folder with /D=, which moves it.
    done = prefix.run(setup, "/S")
    prefix.wait()
    expect(done.returncode == 0, f"upgrade ends with 0, not {done.returncode}")
    check_install(prefix, before_files, DEFAULT_DIR, DEFAULT_DIR, "upgrade")
    expect(listing(prefix) == installed, "an upgrade in place leaves the same files")
    done = prefix.run(setup, "/S", "/D=" + MOVED_DIR)
    prefix.wait()
    expect(done.returncode == 0, f"upgrade with /D= ends with 0, not {done.returncode}")
    check_install(prefix, before_files, MOVED_DIR, MOVED_PARENT, "upgrade into another folder")
    moved_exe = MOVED_DIR + "\\kestrune.exe"
    with windows_packages.RunningProgram(server, prefix, moved_exe, settings.driver()) as program:
        boxes = program.bytes_round_trip()
        expect(boxes == settings.expected_boxes(), f"the moved program runs: {boxes}")
    prefix.wait()

    # The silent uninstall, as the list of installed programs runs it.
    quiet = program_keys(prefix).get(f"system.reg:{UNINSTALL_KEY}", {}).get("QuietUninstallString", "")
    uninstaller, _, argument = quiet.rpartition(" ")
    prefix.run(uninstaller.strip('"'), argument)
    # The uninstaller runs a copy of itself from the temporary folder and
    # returns at once; the copy has finished when the prefix is idle.
    prefix.wait()
    after_files = listing(prefix)
    expect(after_files == before_files,
           f"the uninstall leaves the files as before: left {sorted(after_files - before_files)}, "
           f"took {sorted(before_files - after_files)}")
    after_keys = program_keys(prefix)
    expect(after_keys == before_keys, f"the uninstall leaves no keys of the program: {sorted(after_keys)}")

if failures:
    sys.exit(f"{len(failures)} check(s) failed")
print("installer: install, shortcut, entry, program, refusal while running, upgrades, uninstall")
