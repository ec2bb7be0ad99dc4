#!/usr/bin/env python3
"""Compiles the generated Windows resource script with windres and checks the
version record and the icon it yields, by decompiling the compiled resource.

usage: check_version_resource.py WINDRES RC_FILE VERSION
"""

import re
import subprocess
import sys
import tempfile
from pathlib import Path

windres, rc_file, version = sys.argv[1:4]
# windres writes the four numbers as "1, 0, 0, 0".
numbers = ", ".join(str(int(n)) for n in (version.split(".") + ["0"] * 4)[:4])

with tempfile.TemporaryDirectory() as folder:
    res = Path(folder) / "kestrune.res"
    subprocess.run([windres, "--input-format=rc", "--output-format=res", rc_file, str(res)], check=True)
    text = subprocess.run([windres, "--input-format=res", "--output-format=rc", str(res)],
                          check=True, capture_output=True, text=True).stdout

failures = []
def expect(pattern, what):
    if not re.search(pattern, text, re.M):
        failures.append(what)

expect(rf"^\s*FILEVERSION {numbers}\b", f"FILEVERSION {numbers}")
expect(rf"^\s*PRODUCTVERSION {numbers}\b", f"PRODUCTVERSION {numbers}")
for key, value in [("ProductName", "Kestrune"), ("InternalName", "Kestrune"), ("CompanyName", "The Kestrune developers"),
                   ("FileVersion", version), ("ProductVersion", version)]:
    expect(rf'VALUE "{key}", "{re.escape(value)}"', f"{key} = {value}")
# The icon group: 32x32 in 2 colours (1 bpp), 32x32 and 16x16 in 16 (4 bpp).
expect(r"RT_GROUP_ICON", "an icon group")
expect(r"Has 3 elements", "three pictures")
for size, colours, bits in [(32, 2, 1), (32, 16, 4), (16, 16, 4)]:
    octal = "".join(f"\\{value:03o}" for value in (size, size, colours, 0))
    expect(rf'"{re.escape(octal)}", 1, {bits},', f"a {size}x{size} picture in {colours} colours")
if failures:
    print(text)
    sys.exit("missing from the compiled resource: " + "; ".join(failures))
print("version record and icon compiled")
