#!/usr/bin/env python3
"""Makes the zip and the installer from the Windows build with
scripts/package-windows.sh, for the other tests of this folder.

usage: make_packages.py SETTINGS_JSON PACKAGE_SCRIPT
"""

import os
import subprocess
import sys

import windows_packages

settings = windows_packages.settings_or_skip(sys.argv)
# No certificate: the packages the other tests try are unsigned (test_signing
# makes signed ones of its own). The homepage is a stand-in that the
# installer's tests look for in the uninstall entry.
env = {name: value for name, value in os.environ.items() if not name.startswith("KESTRUNE_SIGN_")}
env["KESTRUNE_HOMEPAGE_URL"] = settings.homepage
subprocess.run([sys.argv[2], str(settings.windows_build), str(settings.packages)], check=True, env=env)
for made in (settings.zip_file, settings.setup_file):
    if not made.is_file():
        sys.exit(f"{made} was not made")
    print(f"{made.name}: {made.stat().st_size} bytes")
