#!/usr/bin/env python3
"""The real program, freshly started, runs out of memory at the first press,
where the library is loaded: the address-space limit is lowered to what the
program uses plus a margin of a few KiB, too little to map the library. A box
that reports the library says so plainly ("Kestrune ran out of memory while
loading the library ..."), never the loader's "failed to map segment". What
happens after it (the report of the shortage, the end of the program) is
test_low_memory.py's.

Run against the build without sanitizers only: they reserve terabytes of
address space."""

import resource
import time
import unittest

import kestrune_gui as gui
from desktop_setup import APPLICATION_TITLE, BYTES_BUTTON, DesktopTestCase, parse_arguments
from library_file import library_file_name

ARGS = parse_arguments()
MARGINS = [0, 4 << 10, 64 << 10]
REPORT = "An unexpected error ended Kestrune"


def settled_address_space(pid):
    """The address space the program uses once it waits, in bytes."""
    def used():
        with open(f"/proc/{pid}/status", encoding="ascii") as status:
            return next(int(line.split()[1]) for line in status if line.startswith("VmSize:")) << 10
    last = used()
    for _ in range(20):
        time.sleep(0.1)
        now = used()
        if now == last:
            break
        last = now
    return last


class LowMemoryLibrary(DesktopTestCase):
    def test_a_library_that_cannot_be_mapped_is_reported_as_memory_run_out(self):
        library = f"{ARGS.program.rsplit('/', 1)[0]}/{library_file_name(ARGS.library)}"
        said = []
        for margin in MARGINS:
            with self.subTest(margin=margin), self.desktop.program(ARGS.program) as program:
                button = program.button(BYTES_BUTTON)
                limit = settled_address_space(program.pid) + margin
                resource.prlimit(program.pid, resource.RLIMIT_AS, (limit, limit))
                self.desktop.click(button)
                box = program.wait_for_box()
                self.assertEqual(box.title, APPLICATION_TITLE, box)
                # The shortage may strike before the library is tried; then
                # the first box is the report of it.
                if not box.text.startswith(REPORT):
                    self.assertEqual(box.text, "Kestrune ran out of memory while loading the library "
                                               f"{library}.")
                said.append(box.text)
        self.assertTrue(any(not text.startswith(REPORT) for text in said),
                        f"no press got as far as the library: {said}")


if __name__ == "__main__":
    unittest.main()
