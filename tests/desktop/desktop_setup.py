"""What the desktop tests share: their command line, the captions and texts
they look for, and the ciphertext that OpenSSL computes for the settings."""

import argparse
import resource
import subprocess
import sys
import unittest

import kestrune_gui as gui

BYTES_BUTTON = "Do `Bytes' Test"
HEX_BUTTON = "Do `Hex' Test"
PLAINTEXT = "Hello world!"
APPLICATION_TITLE = "Kestrune"
# Room for a box under an address-space limit, far below the 2 GiB that a
# stand-in's sizing call asks for.
HEADROOM = 512 << 20


def parse_arguments():
    """Takes the harness's own arguments off sys.argv, leaving unittest's."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="the built kestrune")
    parser.add_argument("--library", required=True, help="the real libtqVelmora.so")
    parser.add_argument("--refuses-key-library", required=True,
                        help="the stand-in libtqVelmora.so that refuses every key")
    parser.add_argument("--asks-too-much-library", required=True,
                        help="the stand-in libtqVelmora.so whose sizing calls ask for 2^31 - 1")
    parser.add_argument("--absurd-results-library", required=True,
                        help="the stand-in libtqVelmora.so that gives absurd sizes and counts")
    parser.add_argument("--stray-plugin", required=True,
                        help="a Qt platform plugin that says so on stderr when it is loaded")
    parser.add_argument("--key-hex", required=True, help="the TestKeyHex setting")
    parser.add_argument("--iv-hex", required=True, help="the TestIvHex setting")
    arguments, rest = parser.parse_known_args()
    sys.argv[1:] = rest
    return arguments


def limit_address_space(pid, headroom):
    """Lowers the address-space limit of a running process to what it uses
    now plus headroom."""
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        used_kib = next(int(line.split()[1]) for line in status if line.startswith("VmSize:"))
    limit = used_kib * 1024 + headroom
    resource.prlimit(pid, resource.RLIMIT_AS, (limit, limit))


def openssl_ciphertext_hex(key_hex, iv_hex, plaintext=PLAINTEXT):
    """Triple-DES CBC with PKCS #7 padding of the plaintext, by OpenSSL's
    command-line tool, as upper-case hex."""
    done = subprocess.run(["openssl", "enc", "-des-ede3-cbc", "-K", key_hex, "-iv", iv_hex],
                          input=plaintext.encode("cp1252"), capture_output=True,
                          timeout=gui.TIMEOUT, check=True)
    return done.stdout.hex().upper()


class DesktopTestCase(unittest.TestCase):
    """One private desktop for all the tests of a file (its buses are
    process-wide); each test starts and ends its own run of the program."""

    desktop = None

    @classmethod
    def setUpClass(cls):
        cls.desktop = gui.Desktop().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.__exit__(None, None, None)

    def assertBox(self, box, title, text, icon):
        """The box as the user sees it: title (in the accessible tree and on
        the X window), text, and icon (None, or "error")."""
        self.assertEqual((box.title, box.text, box.icon), (title, text, icon), box)
        self.assertEqual(box.window_title, title, "the title of the box's X window")

    def assertByteRoundTrip(self, boxes, key_hex, iv_hex):
        """The byte round trip's two boxes: the ciphertext OpenSSL computes for
        the key and IV, then the plaintext in brackets, neither with an icon."""
        self.assertEqual([(box.title, box.text, box.icon) for box in boxes],
                         [("Encryption Output", "Ciphertext = " + openssl_ciphertext_hex(
                             key_hex, iv_hex), None),
                          ("Decryption Output", f"[{PLAINTEXT}]", None)])

    def assertClosesCleanly(self, program):
        """Form1 closes, the program ends with status 0 and no sanitizer
        finding."""
        status, err = program.close_window()
        self.assertEqual(status, 0, err)
        self.assertNotIn("ERROR: AddressSanitizer", err)
        self.assertNotIn("runtime error:", err)
