#!/usr/bin/env python3
"""The installer as a user clicks through it, in a fresh Wine prefix on a
private X server, with Enter on each page: the welcome page under our own
branding (no "Nullsoft Install System"), the licence page with the copyright
and licence, the "Choose Users" page with both kinds of install (for anyone,
chosen for an administrator), the folder page with Program Files\\Kestrune,
and the finish page, whose ticked "Run Kestrune" starts the installed
program. The pages' controls are read through Win32 (dialog_report.exe).

usage: test_installer_pages.py SETTINGS_JSON
"""

import json
import re
import sys

import windows_packages
from installer_checks import ALL_USERS, Checks, listing, program_keys
from wine_prefix import WinePrefix

settings = windows_packages.settings_or_skip(sys.argv)
from kestrune_x11 import XServer, stop, wait_for  # noqa: E402 (found through the settings)

checks = Checks(settings)
expect = checks.expect
TITLE = f"Kestrune {settings.version} Setup"


def controls(prefix):
    """The visible controls of the installer's window: [(class, text,
    enabled, checked)], or None while it has no window."""
    done = prefix.run(str(settings.dialog_report()), settings.setup_file.name, check=True)
    windows = [json.loads(line) for line in done.stdout.splitlines() if line.startswith("{")]
    # (The pages but the welcome and finish pages add a space to the title.)
    windows = [w for w in windows if w["visible"] and w["title"].strip() == TITLE]
    if not windows:
        return None
    return [(c["class"], c["text"], c["enabled"], c["checked"]) for c in windows[0]["controls"] if c["visible"]]


def page_with(prefix, pattern, what):
    """Waits for the page that shows a control whose text matches pattern;
    its controls."""
    def shown():
        found = controls(prefix)
        return found if found and any(re.search(pattern, text) for _, text, _, _ in found) else None
    return wait_for(shown, windows_packages.WINDOW_TIMEOUT, interval=0.5, what=what)


def texts(page):
    return [text for _, text, _, _ in page]


with XServer() as server, WinePrefix(settings.wine64, settings.wineserver, server.display) as prefix:
    before_files = listing(prefix)
    setup = prefix.start(str(settings.setup_file))
    try:
        window = server.wait_for_window(f"^{re.escape(TITLE)}$", timeout=windows_packages.WINDOW_TIMEOUT)

        def press_enter():
            windows_packages.activate(server, window)
            server.run("xdotool", "key", "Return")

        welcome = page_with(prefix, r"^Welcome to .*Kestrune", "the welcome page")
        expect("Nullsoft" not in " ".join(texts(welcome)), f"no Nullsoft branding: {texts(welcome)}")

        press_enter()
        licence = page_with(prefix, r"Copyright 2026 The Kestrune developers", "the licence page")
        # The welcome and finish pages hide the branding line; the others show it.
        expect(f"Kestrune {settings.version}, The Kestrune developers" in texts(licence),
               f"our branding on the installer's window: {texts(licence)}")
        shown = next(text for _, text, _, _ in licence if "Copyright 2026" in text)
        expected_text = settings.copyright.read_text(encoding="utf-8")
        expect(" ".join(shown.split()) == " ".join(expected_text.split()),
               f"the licence page shows the copyright file: {shown!r}")
        expect("Nullsoft" not in " ".join(texts(licence)), "no Nullsoft branding on the licence page")

        press_enter()
        users = page_with(prefix, r"Only for me", "the Choose Users page")
        radios = {text: (enabled, checked) for kind, text, enabled, checked in users if kind == "Button"
                  and text in ("&Anyone who uses this computer (needs administrator rights)", "&Only for me")}
        expect(radios == {"&Anyone who uses this computer (needs administrator rights)": (True, True),
                          "&Only for me": (True, False)},
               f"both kinds offered, for anyone chosen for an administrator: {radios}")

        press_enter()
        folder = page_with(prefix, r"^C:\\Program Files\\Kestrune$", "the folder page with Program Files")

        press_enter()
        finish = page_with(prefix, r"^&Run Kestrune$", "the finish page")
        run_box = [(enabled, checked) for kind, text, enabled, checked in finish if text == "&Run Kestrune"]
        expect(run_box == [(True, True)], f"'Run Kestrune' offered and ticked: {run_box}")
        expect("Nullsoft" not in " ".join(texts(finish)), "no Nullsoft branding on the finish page")

        press_enter()
        form = server.wait_for_window("^Form1$", timeout=windows_packages.WINDOW_TIMEOUT)
        started = windows_packages.report_windows(prefix, settings.driver(), "kestrune.exe")
        expect([w["title"] for w in started if w.get("visible")] == ["Form1"],
               f"the finish page started the installed Kestrune: {started}")
        server.request_close(form)
        wait_for(lambda: not server.find_windows("^Form1$"), windows_packages.WINDOW_TIMEOUT,
                 what="Kestrune to close")
        # The installer ends by itself after its last page, removing its
        # plug-in folder from Temp on the way out: ending it here first would
        # leave that folder behind.
        wait_for(lambda: setup.poll() is not None, windows_packages.WINDOW_TIMEOUT, interval=0.5,
                 what="the installer to end by itself")
    finally:
        stop(setup)
    prefix.wait()
    checks.install(prefix, before_files, ALL_USERS.default_dir, ALL_USERS.default_dir, ALL_USERS,
                   "install through the pages")
    expect(set(program_keys(prefix)) == {f"system.reg:{k}" for k in
                                         ("software\\microsoft\\windows\\currentversion\\uninstall\\kestrune",
                                          "software\\kestrune")}, "the entries of a machine-wide install")

if checks.failures:
    sys.exit(f"{len(checks.failures)} check(s) failed")
print("installer pages: branding, licence, Choose Users, folder, finish page that runs Kestrune")
