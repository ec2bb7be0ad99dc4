#!/usr/bin/env python3
"""Code signing of the Windows packages, with a throwaway certificate that
OpenSSL makes here: scripts/package-windows.sh, given a password-protected
PKCS #12 file, signs the program, the library, the installer and the
uninstaller that the installer writes (osslsigncode verify accepts each
against the certificate), never shows the password, and the signed program
installs and runs; a wrong password stops it before any package is written;
a PEM key and certificate sign too; the unsigned packages of the other tests
carry no signature.

usage: test_signing.py SETTINGS_JSON
"""

import json
import os
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

import windows_packages
from wine_prefix import WinePrefix

settings = windows_packages.settings_or_skip(sys.argv)
from kestrune_x11 import XServer  # noqa: E402 (found through the settings)

OSSLSIGNCODE = json.loads(Path(sys.argv[1]).read_text(encoding="utf-8"))["osslsigncode"]
PASSWORD = "throwaway-7Qv2-password"
failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def run(*args, env=None):
    return subprocess.run([str(a) for a in args], capture_output=True, text=True, errors="replace", timeout=300,
                          env=env)


def verify(path, ca):
    done = run(OSSLSIGNCODE, "verify", "-CAfile", ca, "-in", path)
    return done.returncode == 0 and "Signature verification: ok" in done.stdout, done.stdout + done.stderr


def package(out, **sign):
    """package-windows.sh into out with the signing variables given (and no
    others from our environment)."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("KESTRUNE_SIGN_")}
    env["KESTRUNE_HOMEPAGE_URL"] = settings.homepage
    env.update({f"KESTRUNE_SIGN_{k.upper()}": str(v) for k, v in sign.items()})
    return run(settings.scripts / "package-windows.sh", settings.windows_build, out, env=env)


with tempfile.TemporaryDirectory(prefix="kestrune-signing-") as scratch:
    scratch = Path(scratch)
    key, cert, p12 = scratch / "key.pem", scratch / "cert.pem", scratch / "cert.p12"
    password_file, wrong_file = scratch / "password.txt", scratch / "wrong.txt"
    password_file.write_text(PASSWORD + "\n")
    wrong_file.write_text("not the password\n")
    done = run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
               "-days", "2", "-subj", "/CN=Kestrune throwaway test signing",
               "-addext", "extendedKeyUsage=codeSigning", "-addext", "keyUsage=critical,digitalSignature")
    if done.returncode != 0:
        sys.exit(f"openssl could not make the certificate: {done.stderr}")
    done = run("openssl", "pkcs12", "-export", "-inkey", key, "-in", cert, "-out", p12,
               "-passout", f"file:{password_file}")
    if done.returncode != 0:
        sys.exit(f"openssl could not make the PKCS #12 file: {done.stderr}")

    # Unsigned: the packages of the other tests.
    with zipfile.ZipFile(settings.zip_file) as archive:
        archive.extractall(scratch / "unsigned")
    unsigned = scratch / "unsigned" / settings.folder
    for path in (settings.setup_file, unsigned / "kestrune.exe", unsigned / "tqVelmora.dll"):
        ok, out = verify(path, cert)
        expect(not ok, f"{path.name} of the unsigned packages has no signature: {out}")

    # Signed with the PKCS #12 file.
    signed_out = scratch / "signed"
    done = package(signed_out, pkcs12=p12, password_file=password_file)
    expect(done.returncode == 0, f"package-windows.sh signs: {done.stdout}{done.stderr}")
    expect(PASSWORD not in done.stdout + done.stderr, "the password is never shown")
    setup = signed_out / settings.setup_file.name
    with zipfile.ZipFile(signed_out / settings.zip_file.name) as archive:
        archive.extractall(scratch / "signed-zip")
    signed = scratch / "signed-zip" / settings.folder
    for path in (setup, signed / "kestrune.exe", signed / "tqVelmora.dll"):
        ok, out = verify(path, cert)
        expect(ok, f"{path.name} is signed: {out}")
    for name in ("kestrune.exe", "tqVelmora.dll"):
        for failure in windows_packages.check_stripped(signed / name, f"signed {name}"):
            expect(False, failure)

    # The signed installer installs a signed uninstaller and a program that runs.
    with XServer() as server, WinePrefix(settings.wine64, settings.wineserver, server.display) as prefix:
        done = prefix.run(str(setup), "/S")
        prefix.wait()
        expect(done.returncode == 0, f"the signed installer installs: {done.returncode}")
        installed = "C:\\Program Files\\Kestrune"
        for name in ("uninstall.exe", "kestrune.exe"):
            ok, out = verify(prefix.host_path(f"{installed}\\{name}"), cert)
            expect(ok, f"the installed {name} is signed: {out}")
        with windows_packages.RunningProgram(server, prefix, installed + "\\kestrune.exe",
                                             settings.driver()) as program:
            boxes = program.bytes_round_trip()
            expect(boxes == settings.expected_boxes(), f"the signed program runs: {boxes}")
        prefix.wait()

    # A wrong password: no package at all, rather than an unsigned one.
    wrong_out = scratch / "wrong"
    done = package(wrong_out, pkcs12=p12, password_file=wrong_file)
    expect(done.returncode != 0, "a wrong password stops package-windows.sh")
    made = sorted(p.name for p in wrong_out.glob("*.*")) if wrong_out.exists() else []
    expect(not [n for n in made if n.endswith((".zip", ".exe"))], f"no package written with a wrong password: {made}")

    # A PEM key and certificate instead.
    copy = scratch / "pem.exe"
    copy.write_bytes((unsigned / "kestrune.exe").read_bytes())
    env = {k: v for k, v in os.environ.items() if not k.startswith("KESTRUNE_SIGN_")}
    env.update({"KESTRUNE_SIGN_CERT": str(cert), "KESTRUNE_SIGN_KEY": str(key)})
    done = run(settings.scripts / "sign-windows.sh", copy, env=env)
    ok, out = verify(copy, cert)
    expect(done.returncode == 0 and ok, f"a PEM key and certificate sign: {done.stderr} {out}")

if failures:
    sys.exit(f"{len(failures)} check(s) failed")
print("signing: program, library, installer and uninstaller signed and verified; wrong password; PEM; unsigned")
