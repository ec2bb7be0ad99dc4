#!/usr/bin/env python3
"""Makes the zip and the installer from the Windows build with
scripts/package-windows.sh, for the other tests of this folder.

usage: make_packages.py SETTINGS_JSON PACKAGE_SCRIPT
"""

import subprocess
import sys

import windows_packages

settings = windows_packages.settings_or_skip(sys.argv)
subprocess.run([sys.argv[2], str(settings.windows_build), str(settings.packages)], check=True)
for made in (settings.zip_file, settings.setup_file):
    if not made.is_file():
        sys.exit(f"{made} was not made")
    print(f"{made.name}: {made.stat().st_size} bytes")
