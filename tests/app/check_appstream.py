#!/usr/bin/env python3
"""What software centres and docks read of an installed Kestrune:

- appstreamcli compose over the installed tree keeps the component, with
  cached icons of 64x64 and 128x128 (it drops a component without an icon of
  64x64 or more, and GNOME Software and Discover then never show it);
- the metainfo with a homepage and the screenshots' folder set
  (resources/linux/Metainfo.cmake) validates, and names both screenshots;
- the desktop entry's StartupWMClass is the class in WM_CLASS of the
  installed program's window on a private X server.

usage: check_appstream.py SETTINGS_JSON
"""

import gzip
import json
import re
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
from pathlib import Path

SETTINGS = json.loads(Path(sys.argv.pop(1)).read_text(encoding="utf-8"))
sys.path.insert(0, SETTINGS["harness_dir"])
APP_ID = SETTINGS["app_id"]
ORIGIN = "kestrune"


def run(*args):
    done = subprocess.run([str(a) for a in args], capture_output=True, text=True, timeout=300)
    return done.returncode, done.stdout + done.stderr


class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="kestrune-appstream-")
        cls.root = Path(cls.scratch.name) / "root"
        status, out = run(SETTINGS["cmake"], "--install", SETTINGS["build_dir"], "--prefix", cls.root / "usr")
        if status != 0:
            raise RuntimeError(f"cmake --install failed ({status}):\n{out}")

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_compose_keeps_the_component_with_its_icons(self):
        result = Path(self.scratch.name) / "composed"
        status, out = run(SETTINGS["appstreamcli"], "compose", "--no-net", f"--origin={ORIGIN}",
                          f"--result-root={result}", self.root)
        print(out)
        self.assertEqual(status, 0, f"appstreamcli compose failed:\n{out}")
        self.assertNotRegex(out, r"\b[EW]: ", "compose reports an error or a warning")
        catalog = result / "usr/share/swcatalog/xml" / f"{ORIGIN}.xml.gz"
        components = ET.fromstring(gzip.decompress(catalog.read_bytes())).findall("component")
        self.assertEqual([c.findtext("id") for c in components], [APP_ID])
        cached = {(int(i.get("width")), int(i.get("height"))): i.text
                  for i in components[0].findall("icon") if i.get("type") == "cached"}
        for size in (64, 128):
            with self.subTest(size=size):
                self.assertIn((size, size), cached)
                icon = result / "usr/share/swcatalog/icons" / ORIGIN / f"{size}x{size}" / cached[(size, size)]
                self.assertTrue(icon.is_file(), f"{icon} is not there")

    def test_startup_wm_class_is_the_window_class(self):
        from kestrune_x11 import Program, XServer
        desktop = (self.root / "usr/share/applications" / f"{APP_ID}.desktop").read_text(encoding="utf-8")
        declared = re.findall(r"^StartupWMClass=(.*)$", desktop, re.M)
        self.assertEqual(len(declared), 1, "one StartupWMClass in the desktop entry")
        with XServer() as server, Program(server, self.root / "usr/bin/kestrune", isolated=False):
            window = server.wait_for_window("^Form1$")
            out = server.property_text(window, "WM_CLASS")
        # WM_CLASS(STRING) = "instance", "class"
        match = re.match(r'^WM_CLASS\(STRING\) = "([^"]*)", "([^"]*)"$', out.strip())
        self.assertIsNotNone(match, out)
        self.assertEqual(match.group(2), declared[0])


class WithAddresses(unittest.TestCase):
    def test_homepage_and_screenshots_validate(self):
        with tempfile.TemporaryDirectory() as scratch:
            output = Path(scratch) / f"{APP_ID}.metainfo.xml"
            base = "https://www.example.org/kestrune"
            status, out = run(SETTINGS["cmake"], f"-DTEMPLATE={SETTINGS['metainfo_template']}",
                              f"-DOUTPUT={output}", f"-DKESTRUNE_APP_ID={APP_ID}",
                              f"-DKESTRUNE_APP_NAME={SETTINGS['app_name']}",
                              f"-DPROJECT_VERSION={SETTINGS['version']}", f"-DKESTRUNE_HOMEPAGE_URL={base}",
                              f"-DKESTRUNE_SCREENSHOTS_URL={base}/docs/", "-P", SETTINGS["metainfo_script"])
            self.assertEqual(status, 0, out)
            status, out = run(SETTINGS["appstreamcli"], "validate", "--no-net", "--pedantic", output)
            self.assertEqual(status, 0, out)
            self.assertNotRegex(out, r"(?m)^[EW]: ", out)
            component = ET.parse(output).getroot()
            self.assertEqual([u.text for u in component.findall("url[@type='homepage']")], [base])
            images = [s.findtext("image") for s in component.findall("screenshots/screenshot")]
            self.assertEqual(images, [f"{base}/docs/screenshot.png", f"{base}/docs/screenshot-decrypted.png"])
            # The pictures named are the README's.
            for image in images:
                self.assertTrue((Path(SETTINGS["source_dir"]) / "docs" / image.rsplit("/", 1)[1]).is_file(), image)

    def test_an_address_that_is_not_a_web_address_is_refused(self):
        with tempfile.TemporaryDirectory() as scratch:
            for value in ("docs/", "file:///usr/share/doc/kestrune", 'https://x.org/"<a>'):
                with self.subTest(value=value):
                    status, out = run(SETTINGS["cmake"], f"-DTEMPLATE={SETTINGS['metainfo_template']}",
                                      f"-DOUTPUT={scratch}/m.xml", f"-DKESTRUNE_SCREENSHOTS_URL={value}",
                                      "-P", SETTINGS["metainfo_script"])
                    self.assertNotEqual(status, 0)
                    self.assertIn("KESTRUNE_SCREENSHOTS_URL must be an http or https address", out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
