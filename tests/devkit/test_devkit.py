#!/usr/bin/env python3
"""The development tree as a developer uses it. This build's library and
development files are installed (`cmake --install`, components library and
development) into a fresh prefix, which is then moved, and from there:

- the example (examples/) is built through pkg-config and through
  find_package(tqVelmora 1 CONFIG), and both programs print the ciphertext
  that OpenSSL computes, the text again and the wrong key's code;
- find_package refuses a request for version 2;
- the example runs clean under valgrind's memcheck, default options;
- every manual page renders with man without a warning, and says what the
  header says.

usage: test_devkit.py SETTINGS_JSON [unittest arguments, such as a class name]
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

with open(sys.argv.pop(1), encoding="utf-8") as f:
    S = json.load(f)

KEY = "0123456789ABCDEFFEDCBA987654321089ABCDEF01234567"
IV = "1234567890ABCDEF"
TEXT = "Hello world!"
OPERATIONS = ("CNV_HexStrFromBytes", "CNV_BytesFromHexStr", "PAD_BytesBlock", "PAD_UnpadBytes",
              "PAD_HexBlock", "PAD_UnpadHex", "TDEA_BytesMode", "TDEA_HexMode")


def run(*args, **kwargs):
    kwargs.setdefault("check", True)
    return subprocess.run(args, capture_output=True, text=True, timeout=300, **kwargs)


class InstalledTree(unittest.TestCase):
    """A fresh, moved development tree in self.prefix (not under /tmp, like a
    developer's own folder)."""

    @classmethod
    def setUpClass(cls):
        os.makedirs(S["scratch_dir"], exist_ok=True)
        cls.scratch = tempfile.TemporaryDirectory(prefix=f"{cls.__name__}-", dir=S["scratch_dir"])
        installed = os.path.join(cls.scratch.name, "installed")
        for component in ("library", "development"):
            run(S["cmake"], "--install", S["build_dir"], "--prefix", installed, "--component", component)
        cls.prefix = os.path.join(cls.scratch.name, "moved", "tqvelmora")
        os.makedirs(os.path.dirname(cls.prefix))
        shutil.move(installed, cls.prefix)
        cls.libdir = os.path.join(cls.prefix, S["libdir"])

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def build_with_pkg_config(self):
        env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(self.libdir, "pkgconfig"))
        env.pop("PKG_CONFIG_LIBDIR", None)
        flags = run(S["pkg_config"], "--cflags", "--libs", "tqvelmora", env=env).stdout.split()
        program = os.path.join(self.scratch.name, "example-pkg-config")
        # The tree is not on the loader's path: the program names it.
        run(S["cc"], "-std=c99", "-Wall", "-Wextra", "-Wpedantic", "-Werror", "-O2", "-g", "-o", program,
            os.path.join(S["source_dir"], "examples", "tqvelmora_example.c"), *flags, f"-Wl,-rpath,{self.libdir}")
        return program

    def configure_example(self, name, source=None):
        build = os.path.join(self.scratch.name, name)
        return build, run(S["cmake"], "-S", source or os.path.join(S["source_dir"], "examples"), "-B", build,
                          "-G", S["generator"], f"-DCMAKE_MAKE_PROGRAM={S['make_program']}",
                          f"-DCMAKE_PREFIX_PATH={self.prefix}", "-DCMAKE_C_FLAGS=-Wall -Wextra -Werror",
                          check=False)

    def build_with_find_package(self):
        build, configured = self.configure_example("example-cmake")
        self.assertEqual(configured.returncode, 0, configured.stderr)
        run(S["cmake"], "--build", build)
        return os.path.join(build, "tqvelmora_example")


class Example(InstalledTree):
    def expected_output(self):
        cipher = subprocess.run([S["openssl"], "enc", "-des-ede3-cbc", "-K", KEY, "-iv", IV], input=TEXT.encode(),
                                capture_output=True, check=True).stdout
        return (f"plaintext:  {TEXT}\nciphertext: {cipher.hex().upper()}\ndecrypted:  {TEXT}\n"
                "wrong key:  TQV_E_BAD_PADDING\n")

    def test_built_through_pkg_config_and_find_package(self):
        expected = self.expected_output()
        for how, build in (("pkg-config", self.build_with_pkg_config), ("find_package", self.build_with_find_package)):
            with self.subTest(how=how):
                program = build()
                done = run(program, check=False)
                self.assertEqual((done.returncode, done.stderr), (0, ""))
                self.assertEqual(done.stdout, expected)
                # The library it runs with is the moved tree's.
                needed = run("readelf", "-d", program).stdout
                self.assertIn(f"Shared library: [libtqVelmora.so.{S['soversion']}]", needed)

    def test_package_version_checked(self):
        project = os.path.join(self.scratch.name, "wants-2")
        os.makedirs(project)
        with open(os.path.join(project, "CMakeLists.txt"), "w", encoding="utf-8") as f:
            f.write("cmake_minimum_required(VERSION 3.16)\nproject(wants LANGUAGES C)\n"
                    "find_package(tqVelmora 2 CONFIG REQUIRED)\n")
        _, configured = self.configure_example("wants-2-build", project)
        self.assertNotEqual(configured.returncode, 0)
        self.assertIn(S["version"], configured.stderr, "the refusal names the version found")


class Valgrind(InstalledTree):
    def test_example_clean_under_memcheck(self):
        program = self.build_with_pkg_config()
        done = run(S["valgrind"], "--error-exitcode=99", program, check=False)
        summary = re.search(r"ERROR SUMMARY: (\d+) errors", done.stderr)
        self.assertTrue(done.returncode == 0 and summary and summary.group(1) == "0",
                        f"valgrind ended with {done.returncode}:\n{done.stderr[-6000:]}")


def words(text):
    """The words of a text, one space between them, without hyphens: a page
    breaks words at the end of a line, at their own hyphen or at one that
    groff adds, and the two cannot be told apart."""
    text = re.sub(r"(\w)-\n\s*", r"\1", text)
    return " ".join(text.replace("-", "").split())


class ManualPages(InstalledTree):
    def render(self, page):
        env = dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ="", MANWIDTH="80")
        done = run(S["man"], "--warnings", "-E", "UTF-8", "-l", "-Tutf8", page, env=env, check=False)
        self.assertEqual((done.returncode, done.stderr), (0, ""), page)
        # Without bold and underlining, in the header's characters.
        text = re.sub(r".\x08", "", done.stdout)
        text = text.translate({0x2010: "-", 0x2212: "-", 0x2018: "'", 0x2019: "'"})
        return text

    @staticmethod
    def section(text, name):
        match = re.search(rf"^{name}\n(.*?)(?=^[A-Z][A-Z ]+\n|\Z)", text, re.M | re.S)
        return match.group(1) if match else ""

    def header_comments(self):
        """{operation: its comment} and the opening comment, from the
        installed header."""
        with open(os.path.join(self.prefix, S["includedir"], "tqVelmora.h"), encoding="utf-8") as f:
            header = f.read()
        opening = re.match(r"/\*(.*?)\*/", header, re.S).group(1)
        comments = {}
        for name in OPERATIONS:
            match = re.search(rf"/\*((?:(?!\*/).)*)\*/\nTQV_API [^(]* {name}\(", header, re.S)
            comments[name] = match.group(1)
        clean = lambda c: words(re.sub(r"^-+$", "", re.sub(r"^ ?\* ?", "", c, flags=re.M), flags=re.M))
        return {name: clean(c) for name, c in comments.items()}, clean(opening)

    def test_every_page_renders_without_a_warning_with_the_usual_sections(self):
        folder = os.path.join(self.prefix, S["mandir"], "man3")
        pages = sorted(os.listdir(folder))
        self.assertEqual(pages, sorted(f"{name}.3.gz" for name in ("tqVelmora",) + OPERATIONS))
        for page in pages:
            with self.subTest(page=page):
                text = self.render(os.path.join(folder, page))
                for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "RETURN VALUE", "ERRORS", "EXAMPLES",
                                "SEE ALSO"):
                    self.assertTrue(self.section(text, section).strip(), f"{page}: no {section}")

    def test_pages_say_what_the_header_says(self):
        folder = os.path.join(self.prefix, S["mandir"], "man3")
        comments, opening = self.header_comments()
        for name, comment in comments.items():
            with self.subTest(page=name):
                text = self.render(os.path.join(folder, f"{name}.3.gz"))
                self.assertIn(comment, words(self.section(text, "DESCRIPTION")))
                self.assertIn(f"{name}(", self.section(text, "SYNOPSIS"))
        conventions = words(self.section(self.render(os.path.join(folder, "tqVelmora.3.gz")), "DESCRIPTION"))
        # The list items' bullets are the header's dashes (gone with the
        # hyphens).
        self.assertIn(opening, conventions.replace("\u2022 ", ""))


if __name__ == "__main__":
    unittest.main()
