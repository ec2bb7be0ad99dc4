"""What the tests of the installer share: the two kinds of install (for anyone
who uses the computer, and only for the current user) with their folders,
Start menus and registry hives; the file listing of a Wine prefix; the check
of an install's files, shortcut and registry entries; the refusal over a
running Kestrune.
"""

import time
import zipfile

import shell_link
import windows_packages

UNINSTALL_KEY = "software\\microsoft\\windows\\currentversion\\uninstall\\kestrune"
APP_KEY = "software\\kestrune"
# What a file listing compares: all of drive C: but the system folder. The
# temporary folders are in it: an install or an uninstall leaves nothing
# there either.
SKIPPED = ("windows",)


class Kind:
    """One kind of install: its default folder, its shortcut (relative to
    drive C:) and the registry file of its hive."""

    def __init__(self, name, default_dir, start_menu, hive, switch):
        self.name = name
        self.default_dir = default_dir
        self.shortcut = start_menu + "/Kestrune.lnk"
        self.hive = hive
        self.switch = switch


ALL_USERS = Kind("for anyone", "C:\\Program Files\\Kestrune",
                 "ProgramData/Microsoft/Windows/Start Menu/Programs", "system.reg", "/AllUsers")


def current_user(prefix):
    """The per-user kind for the prefix's user."""
    user = next(p.name for p in (prefix.drive_c / "users").iterdir() if p.name not in ("Public",))
    return Kind("only for me", f"C:\\users\\{user}\\AppData\\Local\\Programs\\Kestrune",
                f"users/{user}/AppData/Roaming/Microsoft/Windows/Start Menu/Programs", "user.reg", "/CurrentUser")


def listing(prefix):
    return prefix.listing(".", skip=SKIPPED)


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


def zip_payload(settings):
    """{name: bytes} of what the installer ships: the zip's files but its
    readme, which is about the zip."""
    with zipfile.ZipFile(settings.zip_file) as archive:
        files = {n.split("/", 1)[1]: archive.read(n) for n in archive.namelist() if not n.endswith("/")}
    return {name: data for name, data in files.items() if name != "README.txt"}


def expected_entries(payload, install_dir, kind):
    folder = relative(install_dir)
    return ({f"{folder}/{name}" for name in payload} | {f"{folder}/uninstall.exe", kind.shortcut}
            | {f"{'/'.join(folder.split('/')[:i])}/" for i in range(1, folder.count("/") + 2)})


class Checks:
    """Collects failures; expect() records and prints one."""

    def __init__(self, settings):
        self.settings = settings
        self.failures = []
        self.payload = zip_payload(settings)

    def expect(self, condition, what):
        if not condition:
            self.failures.append(what)
            print("FAIL:", what)

    def install(self, prefix, before, install_dir, created, kind, what, others=()):
        """The files, shortcut and registry entries of an install of that kind
        in install_dir, for which the installer made the folder created (and
        those in it); others are the entries of installs that stay beside it."""
        expect = self.expect
        after = listing(prefix)
        added = after - before
        wanted = expected_entries(self.payload, install_dir, kind)
        for other in others:
            wanted |= other
        expect(added == wanted - before and not before - after,
               f"{what}: added exactly the program's files and shortcut; added {sorted(added)}, "
               f"removed {sorted(before - after)}")
        folder = prefix.host_path(install_dir)
        for name, data in self.payload.items():
            expect((folder / name).is_file() and (folder / name).read_bytes() == data,
                   f"{what}: {name} is the packaged one")

        link = shell_link.read(prefix.drive_c / kind.shortcut)
        exe = install_dir + "\\kestrune.exe"
        expect(link["target"] == exe and link["working_dir"] == install_dir and not link["arguments"],
               f"{what}: the shortcut starts {exe} in {install_dir}: {link}")
        expect(link["icon_location"] == exe and link["icon_index"] == 0,
               f"{what}: the shortcut has the program's icon")

        keys = {k: v for k, v in program_keys(prefix).items() if k.startswith(kind.hive + ":")}
        expect(set(keys) == {f"{kind.hive}:{UNINSTALL_KEY}", f"{kind.hive}:{APP_KEY}"},
               f"{what}: the uninstall entry and the program's key in {kind.hive} (the 64-bit view), "
               f"and no others: {sorted(keys)}")
        entry = dict(keys.get(f"{kind.hive}:{UNINSTALL_KEY}", {}))
        size = entry.pop("EstimatedSize", None)
        total = sum(p.stat().st_size for p in folder.iterdir())
        expect(isinstance(size, int) and abs(size - total / 1024) <= len(list(folder.iterdir())),
               f"{what}: EstimatedSize {size} KiB for {total} bytes")
        # The day of the install, in local time (the day before if the
        # install ran over midnight).
        date = entry.pop("InstallDate", None)
        today = {time.strftime("%Y%m%d"), time.strftime("%Y%m%d", time.localtime(time.time() - 600))}
        expect(date in today, f"{what}: InstallDate {date!r}, not {sorted(today)}")
        uninstaller = f'"{install_dir}\\uninstall.exe"'
        settings = self.settings
        expect(entry == {
            "DisplayName": "Kestrune", "DisplayVersion": settings.version, "Publisher": "The Kestrune developers",
            "Comments": "Triple-DES CBC round trips through the tqVelmora library",
            "URLInfoAbout": settings.homepage, "HelpLink": settings.homepage,
            "DisplayIcon": exe + ",0", "InstallLocation": install_dir, "UninstallString": uninstaller,
            "QuietUninstallString": uninstaller + " /S", "NoModify": 1, "NoRepair": 1},
            f"{what}: the uninstall entry: {entry}")
        expect(keys.get(f"{kind.hive}:{APP_KEY}") == {"InstallDir": install_dir, "CreatedFolder": created},
               f"{what}: the program's key: {keys.get(f'{kind.hive}:{APP_KEY}')}")

    def uninstall(self, prefix, kind):
        """Runs the quiet uninstall of that kind, as the list of installed
        programs runs it, and waits until its copy in the temporary folder has
        ended and removed itself."""
        quiet = program_keys(prefix).get(f"{kind.hive}:{UNINSTALL_KEY}", {}).get("QuietUninstallString", "")
        self.expect(quiet, f"a quiet uninstall command of the install {kind.name}")
        uninstaller, _, argument = quiet.rpartition(" ")
        prefix.run(uninstaller.strip('"'), argument)
        # The uninstaller runs a copy of itself from the temporary folder and
        # returns at once; the copy, and what removes it, have finished when
        # the prefix is idle.
        prefix.wait()


def refuse_with_message(checks, server, prefix, program, image, caption, what, folder):
    """Run as a user runs it, over a running Kestrune, the installer (or the
    uninstaller) says so in a box before anything else, and ends when it is
    closed. image is the file name of the process that shows the box (the
    uninstaller runs a copy of itself, Un.exe), caption its title."""
    from kestrune_x11 import stop, wait_for
    settings = checks.settings
    started = prefix.start(program)
    try:
        boxes = wait_for(lambda: [w for w in windows_packages.report_windows(prefix, settings.driver(), image)
                                  if w.get("visible") and w.get("text")],
                         windows_packages.WINDOW_TIMEOUT, interval=0.5, what=f"the {what}'s box")
        checks.expect([(b["title"], b["text"]) for b in boxes] == [
            (caption, f"Kestrune is running from {folder}. Close Kestrune, then try again.")],
            f"the {what}'s only window is a box that says why it stops: {boxes}")
        box = server.wait_for_window(f"^{caption}$", timeout=windows_packages.WINDOW_TIMEOUT)
        windows_packages.activate(server, box)
        server.run("xdotool", "key", "Return")
        wait_for(lambda: not windows_packages.report_windows(prefix, settings.driver(), image),
                 windows_packages.WINDOW_TIMEOUT, interval=0.5, what=f"the refused {what} to end")
    finally:
        stop(started)
