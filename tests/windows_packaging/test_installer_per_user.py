#!/usr/bin/env python3
"""The per-user install beside the machine-wide one, in a fresh Wine prefix:
/CurrentUser puts Kestrune into the user's LocalAppData\\Programs, its
shortcut into the user's Start menu and its entries into HKCU only, and it
runs from there; a machine-wide install beside it stays apart; each
uninstall, run as the list of installed programs runs it, takes away its own
install only and leaves nothing in the temporary folder. An upgrade of the
per-user install, run without a switch, stays per-user.

(Wine's user is an administrator, so the installer run by a user without
administrator rights, which can only install for that user, is not tried
here; its manifest asks for "highestAvailable", test_setup_resources.py.)

usage: test_installer_per_user.py SETTINGS_JSON
"""

import sys

import windows_packages
from installer_checks import ALL_USERS, Checks, current_user, expected_entries, listing, program_keys
from wine_prefix import WinePrefix

settings = windows_packages.settings_or_skip(sys.argv)
from kestrune_x11 import XServer  # noqa: E402 (found through the settings)

checks = Checks(settings)
expect = checks.expect

with XServer() as server, WinePrefix(settings.wine64, settings.wineserver, server.display) as prefix:
    setup = str(settings.setup_file)
    me = current_user(prefix)
    before_files = listing(prefix)
    before_keys = program_keys(prefix)
    # The folders above the per-user one that the install makes (Programs
    # does not exist in a fresh prefix): the uninstall removes them again.
    programs = me.default_dir.rsplit("\\", 1)[0]
    created = programs if not prefix.host_path(programs).exists() else me.default_dir

    done = prefix.run(setup, "/S", "/CurrentUser")
    prefix.wait()
    expect(done.returncode == 0, f"per-user install ends with 0, not {done.returncode}")
    checks.install(prefix, before_files, me.default_dir, created, me, "per-user install")
    expect(not any(k.startswith("system.reg:") for k in program_keys(prefix)),
           f"a per-user install writes nothing into HKLM: {sorted(program_keys(prefix))}")
    with windows_packages.RunningProgram(server, prefix, me.default_dir + "\\kestrune.exe",
                                         settings.driver()) as program:
        boxes = program.bytes_round_trip()
        expect(boxes == settings.expected_boxes(), f"the per-user program runs: {boxes}")
    prefix.wait()

    # An upgrade without a switch finds the per-user install and stays so.
    done = prefix.run(setup, "/S")
    prefix.wait()
    expect(done.returncode == 0, f"upgrade of the per-user install ends with 0, not {done.returncode}")
    checks.install(prefix, before_files, me.default_dir, created, me, "upgrade of the per-user install")
    per_user = listing(prefix)

    # The machine-wide install beside it.
    done = prefix.run(setup, "/S", "/AllUsers")
    prefix.wait()
    expect(done.returncode == 0, f"machine-wide install ends with 0, not {done.returncode}")
    per_user_entries = expected_entries(checks.payload, me.default_dir, me)
    checks.install(prefix, before_files, ALL_USERS.default_dir, ALL_USERS.default_dir, ALL_USERS,
                   "machine-wide install beside the per-user one", others=[per_user_entries])
    checks.install(prefix, before_files, me.default_dir, created, me, "the per-user install beside it",
                   others=[expected_entries(checks.payload, ALL_USERS.default_dir, ALL_USERS)])

    # Each uninstall takes its own.
    checks.uninstall(prefix, me)
    checks.install(prefix, before_files, ALL_USERS.default_dir, ALL_USERS.default_dir, ALL_USERS,
                   "machine-wide install after the per-user uninstall")
    checks.uninstall(prefix, ALL_USERS)
    after_files = listing(prefix)
    expect(after_files == before_files,
           f"the uninstalls leave the files as before: left {sorted(after_files - before_files)}, "
           f"took {sorted(before_files - after_files)}")
    expect(program_keys(prefix) == before_keys, f"no keys of the program left: {sorted(program_keys(prefix))}")

if checks.failures:
    sys.exit(f"{len(checks.failures)} check(s) failed")
print("per-user install: folder, shortcut, HKCU entry, program, upgrade, beside a machine-wide install, uninstalls")
