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


OPERATIONS = ("CNV_HexStrFromBytes", "CNV_BytesFromHexStr", "PAD_BytesBlock", "PAD_UnpadBytes",
              "PAD_HexBlock", "PAD_UnpadHex", "TDEA_BytesMode", "TDEA_HexMode")


def package_libdir(layout):
    """The library folder of the Debian packages, relative to /usr."""
    return f"lib/{layout['multiarch']}"


def program_files(layout):
    """{relative path: permission bits} of the program's files (package
    kestrune)."""
    app_id = layout["app_id"]
    share = layout["datadir"]
    icons = f"{share}/icons/hicolor"
    files = {
        f"{layout['bindir']}/kestrune": 0o755,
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


def library_files(layout, libdir):
    """{relative path: permission bits, or "-> target" for a link} of the
    shared library (package libtqvelmora1)."""
    real = f"libtqVelmora.so.{layout['library_version']}"
    return {
        f"{libdir}/{real}": 0o644,
        f"{libdir}/libtqVelmora.so.{layout['soversion']}": f"-> {real}",
    }


def library_documents(layout):
    doc = f"{layout['datadir']}/doc/libtqvelmora1"
    return {f"{doc}/copyright": 0o644, f"{doc}/changelog.gz": 0o644}


def development_files(layout, libdir):
    """{relative path: bits or "-> target"} of the development tree
    (package libtqvelmora-dev, without its documents)."""
    cmake = f"{libdir}/cmake/tqVelmora"
    files = {
        f"{layout['includedir']}/tqVelmora.h": 0o644,
        f"{layout['includedir']}/tqVelmoraOperations.h": 0o644,
        f"{libdir}/libtqVelmora.so": f"-> libtqVelmora.so.{layout['soversion']}",
        f"{libdir}/pkgconfig/tqvelmora.pc": 0o644,
        f"{cmake}/tqVelmoraConfig.cmake": 0o644,
        f"{cmake}/tqVelmoraConfigVersion.cmake": 0o644,
        f"{cmake}/tqVelmoraTargets.cmake": 0o644,
        f"{cmake}/tqVelmoraTargets-release.cmake": 0o644,
    }
    for page in ("tqVelmora",) + OPERATIONS:
        files[f"{layout['mandir']}/man3/{page}.3.gz"] = 0o644
    return files


def development_documents(layout):
    doc = f"{layout['datadir']}/doc/libtqvelmora-dev"
    return {f"{doc}/copyright": 0o644, f"{doc}/changelog.gz": 0o644,
            f"{doc}/examples/tqvelmora_example.c": 0o644, f"{doc}/examples/CMakeLists.txt": 0o644,
            f"{doc}/examples/README": 0o644}


def expected_files(layout):
    """Every file that `cmake --install` puts into a prefix."""
    libdir = layout["libdir"]
    return {**program_files(layout), **library_files(layout, libdir), **library_documents(layout),
            **development_files(layout, libdir), **development_documents(layout)}


def files_under(root):
    """{relative path: permission bits} of every non-directory below root."""
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.islink(path):
                found[os.path.relpath(path, root)] = "-> " + os.readlink(path)
            else:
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
