#!/usr/bin/env python3
"""The Debian packages: built twice by scripts/package.sh into two fresh
folders (the same bytes each time), then their control fields and contents
read back with dpkg-deb; a program linked against the unpacked library gets
its dependency from dpkg-shlibdeps.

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
VERSION = LAYOUT["version"]
ARCH = LAYOUT["architecture"]
LIBDIR = shipped_layout.package_libdir(LAYOUT)
PROGRAM, LIBRARY, DEVELOPMENT = "kestrune", "libtqvelmora1", "libtqvelmora-dev"
DEBS = {name: f"{name}_{VERSION}_{ARCH}.deb" for name in (PROGRAM, LIBRARY, DEVELOPMENT)}
DBGSYMS = {name: f"{name}-dbgsym_{VERSION}_{ARCH}.ddeb" for name in (PROGRAM, LIBRARY)}


def dpkg_deb(*args):
    return subprocess.run(["dpkg-deb", *args], capture_output=True, text=True, check=True).stdout


def build_packages(folder):
    """scripts/package.sh into a fresh build folder; the package files made
    there, by name."""
    env = dict(os.environ, KESTRUNE_PACKAGE_JOBS="4")
    env.pop("SOURCE_DATE_EPOCH", None)
    subprocess.run([os.path.join(LAYOUT["source_dir"], "scripts", "package.sh"), folder], check=True,
                   stdout=subprocess.DEVNULL, env=env)
    return {os.path.basename(p): p for p in glob.glob(os.path.join(folder, "*.*deb"))}


def readelf(*args):
    return subprocess.run([LAYOUT["readelf"], *args], capture_output=True, text=True, check=True).stdout


class DebianPackages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(LAYOUT["deb_dir"], ignore_errors=True)
        # The second build in a folder of another name: nothing of the build
        # folder's path may reach the packages. (Qt's moc writes the way from
        # its output back to the sources, so the depth stays the same.)
        cls.built = build_packages(os.path.join(LAYOUT["deb_dir"], "a"))
        cls.again = build_packages(os.path.join(LAYOUT["deb_dir"], "b"))
        cls.unpacked = tempfile.TemporaryDirectory(prefix="kestrune-deb-")
        cls.trees = {}
        for name, deb in {**DEBS, **{n + "-dbgsym": f for n, f in DBGSYMS.items()}}.items():
            tree = os.path.join(cls.unpacked.name, name)
            dpkg_deb("-x", cls.built[deb], tree)
            cls.trees[name] = tree
        # The build trees are large; the lintian test needs only the packages.
        for folder in (os.path.join(LAYOUT["deb_dir"], "a"), os.path.join(LAYOUT["deb_dir"], "b")):
            for entry in os.listdir(folder):
                path = os.path.join(folder, entry)
                if os.path.isdir(path):
                    shutil.rmtree(path)
                elif not entry.endswith("deb"):
                    os.remove(path)

    @classmethod
    def tearDownClass(cls):
        cls.unpacked.cleanup()

    def field(self, package, name):
        return dpkg_deb("-f", self.built[package], name).strip()

    def control_member(self, package, member):
        """A file of the package's control archive, or None."""
        with tempfile.TemporaryDirectory() as control:
            dpkg_deb("-e", self.built[package], control)
            path = os.path.join(control, member)
            if not os.path.exists(path):
                return None
            with open(path, encoding="utf-8") as f:
                return f.read()

    def contents(self, package):
        """{path under /usr: mode string or "-> target"}, checking owners and
        folder modes on the way."""
        listed = {}
        for line in dpkg_deb("-c", self.built[package]).splitlines():
            mode, owner, _size, _date, _time, path = line.split(None, 5)
            self.assertEqual(owner, "root/root", line)
            if mode.startswith("d"):
                self.assertEqual(mode, "drwxr-xr-x", line)
                continue
            target = None
            if " -> " in path:
                path, target = path.split(" -> ")
            listed[os.path.relpath(path, "./usr")] = f"-> {target}" if target else mode
        return listed

    @staticmethod
    def modes(expected):
        return {path: bits if isinstance(bits, str) else ("-rwxr-xr-x" if bits == 0o755 else "-rw-r--r--")
                for path, bits in expected.items()}

    def test_reproducible(self):
        self.assertEqual(sorted(self.built), sorted(self.again))
        for name, path in self.built.items():
            with open(path, "rb") as first, open(self.again[name], "rb") as second:
                self.assertTrue(first.read() == second.read(), f"{name} differs between two builds")

    def test_packages_named_by_debian_rules(self):
        self.assertEqual(sorted(self.built), sorted(list(DEBS.values()) + list(DBGSYMS.values())))

    def test_control_fields(self):
        sections = {PROGRAM: "utils", LIBRARY: "libs", DEVELOPMENT: "libdevel"}
        for package, deb in DEBS.items():
            with self.subTest(package=package):
                self.assertEqual(self.field(deb, "Package"), package)
                self.assertEqual(self.field(deb, "Version"), VERSION)
                self.assertEqual(self.field(deb, "Architecture"), ARCH)
                self.assertEqual(self.field(deb, "Section"), sections[package])
                self.assertEqual(self.field(deb, "Source"), "kestrune")
                self.assertRegex(self.field(deb, "Maintainer"), r"^[^<>]+ <[^<>@\s]+@[^<>@\s]+>$")
                summary, _, long = self.field(deb, "Description").partition("\n")
                self.assertTrue(summary and not summary.lower().startswith(package), summary)
                self.assertGreater(len(long.splitlines()), 2, "a long description follows the summary")

    def depends(self, deb):
        found = {}
        for item in self.field(deb, "Depends").split(","):
            match = re.fullmatch(r"\s*([a-z0-9.+-]+)(?:\s*\((.+)\))?\s*", item)
            self.assertIsNotNone(match, item)
            found[match.group(1)] = match.group(2)
        return found

    def test_depends(self):
        program = self.depends(DEBS[PROGRAM])
        # dpkg-shlibdeps writes each library package with its minimum version.
        for package in ("libqt6widgets6", "libqt6gui6", "libqt6core6", "libstdc++6", "libc6"):
            self.assertRegex(program.get(package) or "", r"^>= \S+$", package)
        self.assertIn("qt6-qpa-plugins", program)
        # The library it loads, of this very version.
        self.assertEqual(program.get(LIBRARY), f"= {VERSION}")
        self.assertEqual(self.depends(DEBS[DEVELOPMENT]), {LIBRARY: f"= {VERSION}"})
        self.assertRegex(self.depends(DEBS[LIBRARY]).get("libc6") or "", r"^>= \S+$")

    def test_contents(self):
        expected = {
            PROGRAM: shipped_layout.program_files(LAYOUT),
            LIBRARY: {**shipped_layout.library_files(LAYOUT, LIBDIR), **shipped_layout.library_documents(LAYOUT)},
            DEVELOPMENT: {**shipped_layout.development_files(LAYOUT, LIBDIR),
                          **shipped_layout.development_documents(LAYOUT)},
        }
        for package, files in expected.items():
            with self.subTest(package=package):
                self.assertEqual(self.contents(DEBS[package]), self.modes(files))

    def test_program_keeps_no_copy_of_the_library(self):
        for path in shipped_layout.files_under(self.trees[PROGRAM]):
            self.assertNotIn("libtqVelmora", path)

    def test_program_looks_where_the_library_package_puts_the_library(self):
        # The program's second place is compiled in: it must be the folder in
        # which libtqvelmora1 installs the file of the SONAME.
        soname = f"libtqVelmora.so.{LAYOUT['soversion']}"
        self.assertTrue(os.path.islink(os.path.join(self.trees[LIBRARY], "usr", LIBDIR, soname)))
        with open(os.path.join(self.trees[PROGRAM], "usr", LAYOUT["bindir"], "kestrune"), "rb") as program:
            strings = set(re.findall(rb"[\x20-\x7e]{4,}", program.read()))
        self.assertIn(f"/usr/{LIBDIR}".encode(), strings)
        self.assertIn(soname.encode(), strings)

    def test_binaries_stripped_of_debugging_information_and_comments(self):
        program = os.path.join(self.trees[PROGRAM], "usr", LAYOUT["bindir"], "kestrune")
        library = os.path.join(self.trees[LIBRARY], "usr", LIBDIR, f"libtqVelmora.so.{LAYOUT['library_version']}")
        for binary in (program, library):
            sections = readelf("-S", "-W", binary)
            self.assertNotRegex(sections, r"\.(symtab|comment|debug_\w+)\b", binary)

    def test_debug_symbols_by_build_id(self):
        for package, binary in ((PROGRAM, f"{LAYOUT['bindir']}/kestrune"),
                                (LIBRARY, f"{LIBDIR}/libtqVelmora.so.{LAYOUT['library_version']}")):
            with self.subTest(package=package):
                notes = readelf("-n", os.path.join(self.trees[package], "usr", binary))
                build_id = re.search(r"Build ID: ([0-9a-f]+)", notes).group(1)
                debug = os.path.join(self.trees[package + "-dbgsym"], "usr", "lib", "debug", ".build-id",
                                     build_id[:2], build_id[2:] + ".debug")
                self.assertTrue(os.path.isfile(debug), debug)
                self.assertRegex(readelf("-S", "-W", debug), r"\.debug_info\b")
                self.assertEqual(self.depends(DBGSYMS[package]), {package: f"= {VERSION}"})

    def test_library_soname_versions_and_trigger(self):
        library = os.path.join(self.trees[LIBRARY], "usr", LIBDIR, f"libtqVelmora.so.{LAYOUT['library_version']}")
        self.assertIn(f"Library soname: [libtqVelmora.so.{LAYOUT['soversion']}]", readelf("-d", library))
        symbols = readelf("--dyn-syms", "-W", library)
        for name in shipped_layout.OPERATIONS:
            self.assertRegex(symbols, rf"\bFUNC\s+GLOBAL\s+DEFAULT\s+\d+\s+{name}@@TQVELMORA_1\b")
        self.assertEqual(self.control_member(DEBS[LIBRARY], "shlibs").strip(),
                         f"libtqVelmora {LAYOUT['soversion']} {LIBRARY} (>= {VERSION})")
        self.assertEqual(self.control_member(DEBS[LIBRARY], "triggers").strip(), "activate-noawait ldconfig")
        for script in ("postinst", "postrm"):
            self.assertIsNone(self.control_member(DEBS[LIBRARY], script), f"{script}: ldconfig is a trigger")

    def test_shlibdeps_for_a_program_built_against_the_library(self):
        # A source tree as dpkg-shlibdeps expects it while a package is built:
        # debian/control, and the library's package unpacked with its
        # control files under debian/<package>/DEBIAN.
        with tempfile.TemporaryDirectory(prefix="tqvelmora-shlibdeps-") as work:
            os.makedirs(os.path.join(work, "debian"))
            with open(os.path.join(work, "debian", "control"), "w", encoding="utf-8") as control:
                control.write("Source: user\n\nPackage: user\nArchitecture: any\n")
            staged = os.path.join(work, "debian", LIBRARY)
            dpkg_deb("-R", self.built[DEBS[LIBRARY]], staged)
            dev = self.trees[DEVELOPMENT]
            program = os.path.join(work, "user")
            subprocess.run(["cc", "-o", program, "-x", "c", "-", f"-I{dev}/usr/{LAYOUT['includedir']}",
                            f"-L{staged}/usr/{LIBDIR}", "-l:libtqVelmora.so.1"],
                           input="#include <tqVelmora.h>\nint main(void) { return CNV_HexStrFromBytes(0, 0, "
                                 "(const uint8_t*)\"\", 0); }\n",
                           text=True, check=True)
            done = subprocess.run(["dpkg-shlibdeps", "-O", program], cwd=work, capture_output=True, text=True,
                                  check=True)
            self.assertRegex(done.stdout, rf"shlibs:Depends=.*\b{LIBRARY} \(>= {re.escape(VERSION)}\)")

    def test_changelog_and_copyright(self):
        for package in DEBS:
            with self.subTest(package=package):
                docs = os.path.join(self.trees[package], "usr", "share", "doc", package)
                with gzip.open(os.path.join(docs, "changelog.gz"), "rt", encoding="utf-8") as changelog:
                    self.assertRegex(changelog.readline(),
                                     rf"^kestrune \({re.escape(VERSION)}\) \w+; urgency=\w+$")
                with open(os.path.join(docs, "copyright"), encoding="utf-8") as copyright_file:
                    self.assertTrue(copyright_file.readline().startswith(
                        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"))


if __name__ == "__main__":
    unittest.main()
