"""What an installation of Kestrune holds, read from the layout.json that the
build writes, and checks shared by the tests of the installed tree and of the
Debian package."""

import json
import os
import re
import subprocess


def load(path):
    """The build's layout description (a dict)."""
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def expected_files(layout):
    """{relative path: permission bits} of every file an installation holds."""
    app_id = layout["app_id"]
    share = layout["datadir"]
    icons = f"{share}/icons/hicolor"
    files = {
        f"{layout['bindir']}/kestrune": 0o755,
        f"{layout['private_libdir']}/libtqVelmora.so": 0o644,
        f"{share}/applications/{app_id}.desktop": 0o644,
        f"{share}/metainfo/{app_id}.metainfo.xml": 0o644,
        f"{icons}/scalable/apps/{app_id}.svg": 0o644,
        f"{layout['mandir']}/man1/kestrune.1.gz": 0o644,
        f"{layout['docdir']}/copyright": 0o644,
        f"{layout['docdir']}/changelog.gz": 0o644,
    }
    for size in (16, 32, 48, 64, 128, 256):
        files[f"{icons}/{size}x{size}/apps/{app_id}.png"] = 0o644
    return files


def files_under(root):
    """{relative path: permission bits} of every non-directory below root."""
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            found[os.path.relpath(path, root)] = os.lstat(path).st_mode & 0o7777
    return found


def dynamic_search_paths(readelf, binary):
    """(RPATH entries, RUNPATH entries) of an ELF file, each a list."""
    out = subprocess.run([readelf, "-d", binary], capture_output=True, text=True,
                         check=True).stdout
    def entries(kind):
        found = re.findall(rf"\(({kind})\)\s+Library {kind.lower()}: \[(.*)\]", out)
        return [entry for _, value in found for entry in value.split(":")]
    return entries("RPATH"), entries("RUNPATH")


def resolve_origin(entry, binary):
    """A RUNPATH entry with $ORIGIN replaced by the folder of binary."""
    origin = os.path.dirname(os.path.realpath(binary))
    return os.path.normpath(re.sub(r"^\$(ORIGIN|\{ORIGIN\})", lambda _: origin, entry))
