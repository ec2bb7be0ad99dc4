#!/usr/bin/env python3
"""End-to-end: memory runs out during a press. The address-space limit of the
running program is lowered to what it uses plus a small margin, from none to
a few MiB, and a button is pressed: on a fresh start (the library not loaded
yet, no box shown yet), and after a first round trip. Each run must end with
the report of the error on stderr (and in a box under "Kestrune" when one can
be shown) and status 1, or, where the margin is room enough, with the round
trip's two boxes and the program still running. When memory runs short while
the round trip's last box is up, the report's box comes after that box.
Never a signal, never silence, never a hang.

Run against the build without sanitizers only: they reserve terabytes of
address space and bring an allocator of their own.

usage: test_low_memory.py <desktop_setup arguments> [unittest arguments]
"""

import resource
import time
import unittest

import kestrune_x11 as x11
from desktop_setup import APPLICATION_TITLE, parse_arguments

PROGRAM = parse_arguments().program
ROUND_TRIP_TITLES = ["Encryption Output", "Decryption Output"]
REPORT = "Kestrune ran out of memory."
KIB, MIB = 1 << 10, 1 << 20
# The memory the program sets aside at start for the last report.
RESERVE = 16 * MIB
# Margins with which a first press must run out of memory, and margins with
# which it may run out or get through. After a first round trip, what a press
# needs is there already: it may get through with any margin.
MUST_RUN_OUT = [0, 4 * KIB, 64 * KIB]
MAY_GET_THROUGH = [256 * KIB, 1 * MIB, 2 * MIB, 4 * MIB]
MAY_GET_THROUGH_WARM = [0, 64 * KIB, 1 * MIB]
# The middle of "Do `Bytes' Test" in Form1's client area, in pixels.
BYTES_BUTTON = (88 + 141 // 2, 52 + 41 // 2)
# How long the program may take for each box, or to end.
PATIENCE = 15.0


def used_address_space(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmSize:")) * KIB


def settled_address_space(pid):
    """What the program uses once it has drawn its window and waits."""
    last = used_address_space(pid)
    for _ in range(20):
        time.sleep(0.1)
        now = used_address_space(pid)
        if now == last:
            return now
        last = now
    return last


def close_boxes(server, program, form, done, before_close=lambda title, box: None):
    """Closes each box that comes, until done(titles) or the program ends or
    no box comes within PATIENCE of the last; returns the titles of the
    boxes. before_close(title, box) runs while each box is up."""
    titles = []
    deadline = time.monotonic() + PATIENCE
    while not done(titles) and time.monotonic() < deadline \
            and program.process.poll() is None:
        boxes = [w for w in server.find_windows(".", pid=program.pid) if w != form]
        if not boxes:
            time.sleep(0.1)
            continue
        if len(boxes) != 1:
            raise AssertionError(f"{len(boxes)} boxes at once after {titles}")
        title = server.text_property(boxes[0], "_NET_WM_NAME")
        titles.append(title)
        before_close(title, boxes[0])
        server.request_close(boxes[0])
        x11.wait_for(lambda: program.process.poll() is not None
                     or boxes[0] not in server.find_windows(".", pid=program.pid),
                     PATIENCE, what=f"the box {title!r} to close")
        deadline = time.monotonic() + PATIENCE
    return titles


def press(server, program, form, before_close=lambda title, box: None):
    """Presses the Bytes button and closes each box that comes, until the
    round trip's two boxes have shown or the program ends; returns the titles
    of the boxes."""
    x, y, _, _ = server.geometry(form)
    server.run("xdotool", "mousemove", str(x + BYTES_BUTTON[0]), str(y + BYTES_BUTTON[1]),
               "click", "1")
    return close_boxes(server, program, form, lambda titles: titles == ROUND_TRIP_TITLES, before_close)


def end_after_round_trip(server, program, form, titles):
    """Asks the window to close once a press has shown the round trip's boxes,
    and closes each box that still comes; returns the titles of all boxes."""
    # Memory may have run short while the round trip's last box was up: the
    # report's box comes after it, and the window's close waits for that
    # box, which is closed in turn like the others.
    server.request_close(form)
    return titles + close_boxes(server, program, form, lambda _: False)


def press_with_margin(server, margin, warm):
    """Presses the Bytes button with the address space limited to the use of
    the moment plus margin; returns the titles of the boxes seen (each closed
    in turn), the exit status and stderr. warm: a first press, with no limit,
    has loaded the library and shown the round trip's boxes."""
    with x11.Program(server, PROGRAM, isolated=False) as program:
        form = server.wait_for_window("^Form1$", pid=program.pid)
        if warm and press(server, program, form) != ROUND_TRIP_TITLES:
            raise AssertionError("the first press, with no limit, did not get through")
        limit = settled_address_space(program.pid) + margin
        resource.prlimit(program.pid, resource.RLIMIT_AS, (limit, limit))
        titles = press(server, program, form)
        if program.process.poll() is None and titles == ROUND_TRIP_TITLES:
            titles = end_after_round_trip(server, program, form, titles)
        status, _, err = program.wait(PATIENCE)
        return titles, status, err


class PressWithLittleMemory(unittest.TestCase):
    def check(self, margins, warm, may_get_through):
        with x11.XServer() as server:
            for margin in margins:
                with self.subTest(margin=margin):
                    titles, status, err = press_with_margin(server, margin, warm)
                    if may_get_through and titles == ROUND_TRIP_TITLES and status == 0:
                        continue
                    self.assertEqual(status, 1, f"boxes {titles}, stderr: {err}")
                    self.assertIn(REPORT, err)
                    # Boxes of the round trip may come first, and the box of a
                    # library that could not be mapped; the report's box, if
                    # one could be shown, comes last.
                    self.assertLessEqual(set(titles), {APPLICATION_TITLE, *ROUND_TRIP_TITLES}, titles)
                    round_trip = [title for title in titles if title in ROUND_TRIP_TITLES]
                    self.assertEqual(titles[:len(round_trip)], ROUND_TRIP_TITLES[:len(round_trip)], titles)

    def test_a_first_press_that_runs_out_of_memory_ends_with_the_report(self):
        self.check(MUST_RUN_OUT, warm=False, may_get_through=False)

    def test_with_more_room_a_first_press_ends_with_the_report_or_gets_through(self):
        self.check(MAY_GET_THROUGH, warm=False, may_get_through=True)

    def test_after_a_round_trip_a_press_ends_with_the_report_or_gets_through(self):
        self.check(MAY_GET_THROUGH_WARM, warm=True, may_get_through=True)

    def test_memory_that_runs_short_under_the_last_box_is_reported_after_it(self):
        # The round trip gets through on its own memory, then the last box,
        # resized with no room left, draws on the reserve.
        def no_room_under_last_box(title, box):
            if title != ROUND_TRIP_TITLES[-1]:
                return
            used = used_address_space(program.pid)
            resource.prlimit(program.pid, resource.RLIMIT_AS, (used, used))
            server.run("xdotool", "windowsize", str(box), "900", "700")
            # Giving the reserve back shrinks the address space by its size.
            x11.wait_for(lambda: used_address_space(program.pid) < used - RESERVE // 2, PATIENCE,
                         what="the box to run short of memory")

        with x11.XServer() as server, x11.Program(server, PROGRAM, isolated=False) as program:
            form = server.wait_for_window("^Form1$", pid=program.pid)
            self.assertEqual(press(server, program, form), ROUND_TRIP_TITLES)
            titles = press(server, program, form, no_room_under_last_box)
            self.assertEqual(titles, ROUND_TRIP_TITLES)
            titles = end_after_round_trip(server, program, form, titles)
            status, _, err = program.wait(PATIENCE)
        self.assertEqual((titles, status), ([*ROUND_TRIP_TITLES, APPLICATION_TITLE], 1), err)
        self.assertIn(REPORT, err)


if __name__ == "__main__":
    unittest.main()
