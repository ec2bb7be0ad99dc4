#!/usr/bin/env python3
"""The built program over a library that gives results no library should
(tests/desktop/standins/absurd_results): a sizing call that asks for 2^31 - 1
bytes or characters, under an address-space limit far below that, or a
filling call that reports one more than the room it was given. No crash:
each run either goes on or ends in one clear error box under the
application's title, after which the program ends with status 1. No box
names a C++ type."""

import unittest

from desktop_setup import (APPLICATION_TITLE, BYTES_BUTTON, HEADROOM, HEX_BUTTON, PLAINTEXT,
                           DesktopTestCase, limit_address_space, parse_arguments)

ARGS = parse_arguments()

OUT_OF_MEMORY = (APPLICATION_TITLE, "Kestrune ran out of memory.", "error")
CIPHERTEXT_HIDDEN = ("Encryption Output", "Ciphertext = ", None)  # HexFromBytes traps every error
DECRYPTED = ("Decryption Output", f"[{PLAINTEXT}]", None)
CIPHERTEXT = "ciphertext"  # the ciphertext box, whatever its hex


def impossible(operation, reported, room, unit):
    return (APPLICATION_TITLE, f"The library tqVelmora gave an impossible result: {operation} reported "
            f"{reported} {unit} written into room for {room}.", "error")


# (button, operation, call, the boxes in order, whether the program ends)
CASES = [
    (BYTES_BUTTON, "CNV_HexStrFromBytes", "sizing", [CIPHERTEXT_HIDDEN, DECRYPTED], False),
    (BYTES_BUTTON, "CNV_HexStrFromBytes", "filling", [CIPHERTEXT_HIDDEN, DECRYPTED], False),
    (BYTES_BUTTON, "CNV_BytesFromHexStr", "sizing", [OUT_OF_MEMORY], True),
    (BYTES_BUTTON, "CNV_BytesFromHexStr", "filling", [impossible("CNV_BytesFromHexStr", 25, 24, "bytes")], True),
    (BYTES_BUTTON, "PAD_BytesBlock", "sizing", [OUT_OF_MEMORY], True),
    (BYTES_BUTTON, "PAD_BytesBlock", "filling", [impossible("PAD_BytesBlock", 17, 16, "bytes")], True),
    (BYTES_BUTTON, "PAD_UnpadBytes", "filling",
     [CIPHERTEXT, impossible("PAD_UnpadBytes", 17, 16, "bytes")], True),
    (HEX_BUTTON, "CNV_HexStrFromBytes", "sizing", [OUT_OF_MEMORY], True),
    (HEX_BUTTON, "CNV_HexStrFromBytes", "filling",
     [impossible("CNV_HexStrFromBytes", 25, 24, "characters")], True),
    (HEX_BUTTON, "PAD_HexBlock", "sizing", [OUT_OF_MEMORY], True),
    (HEX_BUTTON, "CNV_BytesFromHexStr", "sizing", [CIPHERTEXT, OUT_OF_MEMORY], True),
    (HEX_BUTTON, "CNV_BytesFromHexStr", "filling",
     [CIPHERTEXT, impossible("CNV_BytesFromHexStr", 13, 12, "bytes")], True),
]


class AbsurdResults(DesktopTestCase):
    def test_each_absurd_result_goes_on_or_ends_in_one_clear_box(self):
        for button, operation, call, expected, ends in CASES:
            with self.subTest(button=button, operation=operation, call=call):
                self.run_case(button, operation, call, expected, ends)

    def run_case(self, button, operation, call, expected, ends):
        env = {"KESTRUNE_ABSURD_OPERATION": operation, "KESTRUNE_ABSURD_CALL": call}
        with self.desktop.program(ARGS.program, isolated=True, env=env,
                                  with_files=[ARGS.absurd_results_library]) as program:
            limit_address_space(program.pid, HEADROOM)
            self.desktop.click(program.button(button))
            seen = []
            for _ in expected:
                box = program.wait_for_box()
                seen.append((box.title, box.text, box.icon))
                program.close_box_by_mouse(box)
            wanted = [seen[i] if want == CIPHERTEXT and seen[i][0] == "Encryption Output" else want
                      for i, want in enumerate(expected)]
            self.assertEqual(seen, wanted)
            for title, text, _ in seen:
                self.assertNotRegex(text, r"std::|bad_alloc|_M_|::", (title, text))
            if ends:
                status, err = program.wait_for_end()
                self.assertEqual(status, 1, err)
            else:
                program.assert_no_box()
                self.assertClosesCleanly(program)


if __name__ == "__main__":
    unittest.main()
