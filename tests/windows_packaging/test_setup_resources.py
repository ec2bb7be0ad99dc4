#!/usr/bin/env python3
"""The installer carries a version record with the project's version, the
application icon, and a manifest with visual styles, DPI awareness and the
"highestAvailable" execution level (the uninstaller is checked once
installed, by test_installer.py).

usage: test_setup_resources.py SETTINGS_JSON
"""

import sys

import windows_packages

settings = windows_packages.settings_or_skip(sys.argv)
failures = windows_packages.check_resources(settings, settings.setup_file, "installer")
failures += windows_packages.check_setup_manifest(settings.setup_file, "installer")
if failures:
    sys.exit("\n".join(failures))
print("installer: version record, icon and manifest")
