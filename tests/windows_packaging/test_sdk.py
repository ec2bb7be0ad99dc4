#!/usr/bin/env python3
"""The tqVelmora SDK zip (scripts/package-windows-sdk.sh, called by
scripts/package-windows.sh): one folder with the headers, the DLL, the
MinGW and the Microsoft import libraries, the .def file, the CMake package,
the manual pages as text, the example, a readme and the copyright. Unpacked,
the example is cross-built against it with MinGW-w64, once by hand and once
through find_package, and both run under Wine with the right results; a
program linked by lld-link (Microsoft's linker's rules) through
tqVelmora.lib runs too.

usage: test_sdk.py SETTINGS_JSON WINE_LAUNCHER MINGW_CC TOOLCHAIN_FILE CLANG LLD_LINK
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

import windows_packages

settings = windows_packages.settings_or_skip(sys.argv)
launcher, mingw_cc, toolchain, clang, lld_link = sys.argv[2:7]
folder = f"tqvelmora-{settings.version}-win64-sdk"
sdk_zip = settings.packages / f"{folder}.zip"
KEY = "0123456789ABCDEFFEDCBA987654321089ABCDEF01234567"
IV = "1234567890ABCDEF"
TEXT = "Hello world!"
OPERATIONS = ["CNV_BytesFromHexStr", "CNV_HexStrFromBytes", "PAD_BytesBlock", "PAD_HexBlock",
              "PAD_UnpadBytes", "PAD_UnpadHex", "TDEA_BytesMode", "TDEA_HexMode"]
PAGES = ["tqVelmora"] + OPERATIONS

failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def run(*args, **kwargs):
    return subprocess.run([str(a) for a in args], capture_output=True, text=True, timeout=300, **kwargs)


def wine(program, cwd):
    done = run(launcher, program, cwd=cwd)
    return done.returncode, done.stdout.replace("\r\n", "\n"), done.stderr


with zipfile.ZipFile(sdk_zip) as archive:
    names = archive.namelist()
    top = {name.split("/", 1)[0] for name in names}
    expect(top == {folder}, f"one top folder {folder}, not {sorted(top)}")
    files = {name.split("/", 1)[1] for name in names if not name.endswith("/")}
    required = {"include/tqVelmora.h", "bin/tqVelmora.dll", "lib/libtqVelmora.dll.a", "lib/tqVelmora.lib",
                "lib/tqVelmora.def", "lib/cmake/tqVelmora/tqVelmoraConfig.cmake",
                "lib/cmake/tqVelmora/tqVelmoraConfigVersion.cmake", "lib/cmake/tqVelmora/tqVelmoraTargets.cmake",
                "examples/tqvelmora_example.c", "examples/CMakeLists.txt", "README.txt", "copyright.txt"}
    required |= {f"man/{page}.3.txt" for page in PAGES}
    expect(required <= files, f"the SDK holds {sorted(required - files)}")
    expect(not [n for n in files if n.endswith(".exe")], "no program in the SDK")
    readme = archive.read(f"{folder}/README.txt").decode("ascii")
    expect(f"tqVelmora {settings.version} " in readme, "the readme names the version")
    expect("\r\n" in readme and "\n" not in readme.replace("\r\n", ""), "the readme has Windows line ends")
    page = archive.read(f"{folder}/man/TDEA_HexMode.3.txt").decode("ascii")
    expect("SYNOPSIS" in page and "TDEA_HexMode(" in page and "\b" not in page, "the pages are plain text")

expected_cipher = subprocess.run(["openssl", "enc", "-des-ede3-cbc", "-K", KEY, "-iv", IV], input=TEXT.encode(),
                                 capture_output=True, check=True).stdout.hex().upper()
expected_output = (f"plaintext:  {TEXT}\nciphertext: {expected_cipher}\ndecrypted:  {TEXT}\n"
                   "wrong key:  TQV_E_BAD_PADDING\n")

# Under the build folder: the shared Wine prefix maps it as drive Z:.
scratch_root = settings.packages.parent / "sdk-test"
shutil.rmtree(scratch_root, ignore_errors=True)
scratch_root.mkdir(parents=True)
with tempfile.TemporaryDirectory(dir=scratch_root) as scratch:
    scratch = Path(scratch)
    with zipfile.ZipFile(sdk_zip) as archive:
        archive.extractall(scratch)
    sdk = scratch / folder

    # The DLL exports exactly the eight operations.
    listing = run(settings.objdump, "-p", sdk / "bin" / "tqVelmora.dll", check=True).stdout
    table = re.search(r"\[Ordinal/Name Pointer\] Table\n((?:\s+\[\s*\d+\] .*\n)*)", listing)
    exported = sorted(re.findall(r"\] (\S+)", table.group(1))) if table else []
    expect(exported == OPERATIONS, f"the DLL exports the eight operations, not {exported}")

    # By hand with MinGW: -I, -L, -l.
    by_hand = scratch / "by-hand"
    by_hand.mkdir()
    built = run(mingw_cc, "-std=c99", "-Wall", "-Wextra", "-Werror", "-O2", f"-I{sdk / 'include'}",
                sdk / "examples" / "tqvelmora_example.c", f"-L{sdk / 'lib'}", "-ltqVelmora",
                "-o", by_hand / "example.exe")
    expect(built.returncode == 0, f"MinGW builds the example by hand: {built.stderr}")

    # Through find_package with the same toolchain as the build. Its
    # toolchain file keeps packages to the MinGW root, so the package's
    # folder is named (on Windows itself, CMAKE_PREFIX_PATH=<sdk> does).
    cmake_build = scratch / "cmake-build"
    configured = run("cmake", "-S", sdk / "examples", "-B", cmake_build, "-G", "Ninja",
                     f"-DCMAKE_TOOLCHAIN_FILE={toolchain}", f"-DtqVelmora_DIR={sdk / 'lib' / 'cmake' / 'tqVelmora'}",
                     "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_C_FLAGS=-Wall -Wextra -Werror")
    expect(configured.returncode == 0, f"find_package(tqVelmora 1 CONFIG) works: {configured.stderr}")
    if configured.returncode == 0:
        built = run("cmake", "--build", cmake_build)
        expect(built.returncode == 0, f"the CMake build of the example: {built.stdout}{built.stderr}")

    # Microsoft's linker rules: an object for the MSVC ABI (no C runtime),
    # linked by lld-link through tqVelmora.lib alone. Its exit code is what
    # the library returned for "hex of three bytes" (6) when right, else 1.
    msvc = scratch / "msvc"
    msvc.mkdir()
    (msvc / "probe.c").write_text(
        "#include <tqVelmora.h>\n"
        "int start(void) {\n"
        "    static const uint8_t bytes[3] = {0x01, 0xAB, 0xFF};\n"
        "    char text[7] = {0};\n"
        "    int32_t n = CNV_HexStrFromBytes(text, 6, bytes, 3);\n"
        "    return n == 6 && text[0] == '0' && text[3] == 'B' && text[5] == 'F' ? 6 : 1;\n"
        "}\n", encoding="ascii")
    compiled = run(clang, "--target=x86_64-pc-windows-msvc", "-ffreestanding", "-O2", "-c",
                   f"-I{sdk / 'include'}", msvc / "probe.c", "-o", msvc / "probe.obj")
    expect(compiled.returncode == 0, f"clang compiles the probe for the MSVC ABI: {compiled.stderr}")
    linked = run(lld_link, "/nologo", "/entry:start", "/subsystem:console", "/nodefaultlib",
                 f"/out:{msvc / 'probe.exe'}", msvc / "probe.obj", sdk / "lib" / "tqVelmora.lib")
    expect(linked.returncode == 0, f"lld-link accepts tqVelmora.lib: {linked.stdout}{linked.stderr}")

    # Each program beside the SDK's DLL, run under Wine.
    for program in (by_hand / "example.exe", cmake_build / "tqvelmora_example.exe"):
        if program.is_file():
            shutil.copy2(sdk / "bin" / "tqVelmora.dll", program.parent)
            status, out, err = wine(program, program.parent)
            expect((status, out) == (0, expected_output),
                   f"{program.parent.name}: the example's results under Wine ({status}): {out!r} {err!r}")
    if (msvc / "probe.exe").is_file():
        shutil.copy2(sdk / "bin" / "tqVelmora.dll", msvc)
        status, _, err = wine(msvc / "probe.exe", msvc)
        expect(status == 6, f"the lld-link program calls the DLL through tqVelmora.lib: exit {status} {err!r}")
shutil.rmtree(scratch_root, ignore_errors=True)

if failures:
    sys.exit(f"{len(failures)} check(s) failed")
print("SDK: contents, exports, example built by MinGW by hand and through find_package, run under Wine; "
      "tqVelmora.lib taken by lld-link")
