#!/usr/bin/env python3
"""The installer, in a fresh Wine prefix on a private X server: a silent
install (for anyone who uses the computer, an administrator's default) puts
exactly the expected files, shortcut and registry entries in place, the
uninstall entry filled in fully; the installed program runs and a press gives
the round trip's boxes; the installer refuses to run over a running
Kestrune; a second silent install (an upgrade, also one that moves the
program with /D=) leaves one entry; the silent uninstall leaves the files
(the temporary folder included) and the program's registry keys as they were
before the install. The uninstaller carries the version record, the icon and
the manifest of the installer.

usage: test_installer.py SETTINGS_JSON
"""

import sys

import windows_packages
from installer_checks import ALL_USERS, Checks, listing, program_keys, refuse_with_message
from wine_prefix import WinePrefix

settings = windows_packages.settings_or_skip(sys.argv)
from kestrune_x11 import XServer  # noqa: E402 (found through the settings)

DEFAULT_DIR = ALL_USERS.default_dir
# A folder whose parent does not exist before either: the uninstall removes
# both.
MOVED_PARENT = "C:\\Tools"
MOVED_DIR = MOVED_PARENT + "\\Kestrune"

checks = Checks(settings)
expect = checks.expect

with XServer() as server, WinePrefix(settings.wine64, settings.wineserver, server.display) as prefix:
    setup = str(settings.setup_file)
    before_files = listing(prefix)
    before_keys = program_keys(prefix)
    expect(not before_keys, f"a fresh prefix has no keys of the program: {sorted(before_keys)}")

    # A silent install.
    done = prefix.run(setup, "/S")
    prefix.wait()
    expect(done.returncode == 0, f"silent install ends with 0, not {done.returncode}")
    checks.install(prefix, before_files, DEFAULT_DIR, DEFAULT_DIR, ALL_USERS, "install")
    uninstaller_exe = prefix.host_path(DEFAULT_DIR + "\\uninstall.exe")
    for failure in (windows_packages.check_resources(settings, uninstaller_exe, "uninstaller")
                    + windows_packages.check_setup_manifest(uninstaller_exe, "uninstaller")):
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
        refuse_with_message(checks, server, prefix, setup, settings.setup_file.name,
                            f"Kestrune {settings.version} Setup", "installer", DEFAULT_DIR)
        refuse_with_message(checks, server, prefix, DEFAULT_DIR + "\\uninstall.exe", "Un.exe",
                            f"Kestrune {settings.version} Uninstall", "uninstaller", DEFAULT_DIR)
    prefix.wait()
    checks.install(prefix, before_files, DEFAULT_DIR, DEFAULT_DIR, ALL_USERS, "refused install")

    # Upgrades: in place, then into another folder with /D=, which moves it.
    done = prefix.run(setup, "/S")
    prefix.wait()
    expect(done.returncode == 0, f"upgrade ends with 0, not {done.returncode}")
    checks.install(prefix, before_files, DEFAULT_DIR, DEFAULT_DIR, ALL_USERS, "upgrade")
    expect(listing(prefix) == installed, "an upgrade in place leaves the same files")
    done = prefix.run(setup, "/S", "/D=" + MOVED_DIR)
    prefix.wait()
    expect(done.returncode == 0, f"upgrade with /D= ends with 0, not {done.returncode}")
    checks.install(prefix, before_files, MOVED_DIR, MOVED_PARENT, ALL_USERS, "upgrade into another folder")
    moved_exe = MOVED_DIR + "\\kestrune.exe"
    with windows_packages.RunningProgram(server, prefix, moved_exe, settings.driver()) as program:
        boxes = program.bytes_round_trip()
        expect(boxes == settings.expected_boxes(), f"the moved program runs: {boxes}")
    prefix.wait()

    # The silent uninstall, as the list of installed programs runs it.
    checks.uninstall(prefix, ALL_USERS)
    after_files = listing(prefix)
    expect(after_files == before_files,
           f"the uninstall leaves the files as before: left {sorted(after_files - before_files)}, "
           f"took {sorted(before_files - after_files)}")
    after_keys = program_keys(prefix)
    expect(after_keys == before_keys, f"the uninstall leaves no keys of the program: {sorted(after_keys)}")

if checks.failures:
    sys.exit(f"{len(checks.failures)} check(s) failed")
print("installer: install, shortcut, entry, program, refusal while running, upgrades, uninstall, nothing in Temp")
