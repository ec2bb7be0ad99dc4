#!/usr/bin/env python3
"""The Debian package: built with CPack into a fresh folder, then its control
fields and its contents read back with dpkg-deb.

usage: test_deb.py LAYOUT_JSON [unittest arguments]
"""

import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import shipped_layout

LAYOUT = shipped_layout.load(sys.argv.pop(1))


def dpkg_deb(*args):
    return subprocess.run(["dpkg-deb", *args], capture_output=True, text=True, check=True).stdout


def build_package():
    """Builds the package into the layout's deb folder (emptied first); the
    lintian test reads it from there."""
    shutil.rmtree(LAYOUT["deb_dir"], ignore_errors=True)
    os.makedirs(LAYOUT["deb_dir"])
    subprocess.run([LAYOUT["cpack"], "-G", "DEB", "--config",
                    os.path.join(LAYOUT["build_dir"], "CPackConfig.cmake"), "-B", LAYOUT["deb_dir"]],
                   check=True, stdout=subprocess.DEVNULL)
    return glob.glob(os.path.join(LAYOUT["deb_dir"], "*.deb"))


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.built = build_package()
        cls.deb = LAYOUT["deb_file"]
        cls.unpacked = tempfile.TemporaryDirectory(prefix="kestrune-deb-")
        dpkg_deb("-x", cls.deb, cls.unpacked.name)

    @classmethod
    def tearDownClass(cls):
        cls.unpacked.cleanup()

    def field(self, name):
        return dpkg_deb("-f", self.deb, name).strip()

    def test_one_package_named_by_debian_rules(self):
        self.assertEqual(self.built, [self.deb])

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "kestrune")
        self.assertEqual(self.field("Version"), LAYOUT["version"])
        self.assertEqual(self.field("Architecture"), LAYOUT["architecture"])
        self.assertEqual(self.field("Section"), "utils")
        self.assertEqual(self.field("Priority"), "optional")
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^<>@\s]+@[^<>@\s]+>$")
        summary, _, long = self.field("Description").partition("\n")
        self.assertTrue(summary and not summary.lower().startswith("kestrune"), summary)
        self.assertGreater(len(long.splitlines()), 2, "a long description follows the summary")

    def test_depends_computed_from_the_binaries(self):
        depends = {}
        for item in self.field("Depends").split(","):
            match = re.fullmatch(r"\s*([a-z0-9.+-]+)(?:\s*\((.+)\))?\s*", item)
            self.assertIsNotNone(match, item)
            depends[match.group(1)] = match.group(2)
        # dpkg-shlibdeps writes each library package with its minimum version.
        for package in ("libqt6widgets6", "libqt6gui6", "libqt6core6", "libstdc++6", "libc6"):
            self.assertIn(package, depends)
            self.assertRegex(depends[package] or "", r"^>= \S+$", package)
        self.assertIn("qt6-qpa-plugins", depends)

    def test_contents_owned_by_root_with_debian_modes(self):
        listed = {}
        for line in dpkg_deb("-c", self.deb).splitlines():
            mode, owner, _size, _date, _time, path = line.split(None, 5)
            self.assertEqual(owner, "root/root", line)
            if mode.startswith("d"):
                self.assertEqual(mode, "drwxr-xr-x", line)
            else:
                listed[os.path.relpath(path, "./usr")] = mode
        expected = {path: "-rwxr-xr-x" if bits == 0o755 else "-rw-r--r--"
                    for path, bits in shipped_layout.expected_files(LAYOUT).items()}
        self.assertEqual(listed, expected)

    def test_binaries_stripped_and_library_found_through_runpath(self):
        usr = os.path.join(self.unpacked.name, "usr")
        program = os.path.join(usr, LAYOUT["bindir"], "kestrune")
        library = os.path.join(usr, LAYOUT["private_libdir"], "libtqVelmora.so")
        for binary in (program, library):
            sections = subprocess.run([LAYOUT["readelf"], "-S", "-W", binary], capture_output=True,
                                      text=True, check=True).stdout
            self.assertNotRegex(sections, r"\.(symtab|debug_\w+)\b", binary)
        _, runpath = shipped_layout.dynamic_search_paths(LAYOUT["readelf"], program)
        self.assertEqual([shipped_layout.resolve_origin(entry, program) for entry in runpath],
                         [os.path.dirname(library)])

    def test_changelog_and_copyright(self):
        docs = os.path.join(self.unpacked.name, "usr", LAYOUT["docdir"])
        with gzip.open(os.path.join(docs, "changelog.gz"), "rt", encoding="utf-8") as changelog:
            self.assertRegex(changelog.readline(),
                             rf"^kestrune \({re.escape(LAYOUT['version'])}\) \w+; urgency=\w+$")
        with open(os.path.join(docs, "copyright"), encoding="utf-8") as copyright_file:
            self.assertTrue(copyright_file.readline().startswith(
                "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"))


if __name__ == "__main__":
    unittest.main()
