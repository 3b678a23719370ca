"""The driver proves itself on a plain X client before it is trusted with
Vireta: if these fail, a failing journey says nothing about the program.

xmessage stands in for the program: it is small, always at hand where the
X utilities are, and has a button, a default action and a title.
"""

import os
import re
import subprocess
import tempfile
import unittest

import vireta_e2e
from vireta_e2e import Geometry, Image, Session, WaitTimeout, alive, pid_exists

BLUE = (0, 0, 255)
BLACK = (0, 0, 0)
RED = (255, 0, 0)
CYAN = (0, 255, 255)


def xmessage(session, *args, title="probe", place=None):
    """Starts an xmessage in blue on black, with its own title, centred on
    the screen or with its frame's corner at place."""
    where = ["-geometry", "+%d+%d" % place] if place else ["-center"]
    return session.spawn(
        ["xmessage", "-title", title, "-fg", "blue", "-bg", "black", *where, *args],
        log_name="xmessage",
    )


def ppm(width, height, pixels, maxval=255, comment=True):
    head = f"P6\n{'# made by hand' + chr(10) if comment else ''}{width} {height}\n{maxval}\n".encode()
    if maxval > 255:
        return head + bytes(b for p in pixels for c in p for b in (c, 0x55))
    return head + bytes(c for p in pixels for c in p)


class ImageTest(unittest.TestCase):
    """Pixel reading, without a display: every screenshot check rests on it."""

    # 4 by 2; the first row is blue, red, blue, black: its bytes hold
    # 00 FF FF (cyan) across the border of the first two pixels.
    PIXELS = [BLUE, RED, BLUE, BLACK, BLACK, BLUE, BLACK, BLACK]

    def setUp(self):
        self.image = Image.from_ppm(ppm(4, 2, self.PIXELS))

    def test_parses_the_header_with_or_without_comment_and_deep_samples(self):
        for comment, maxval in ((True, 255), (False, 255), (True, 65535)):
            with self.subTest(comment=comment, maxval=maxval):
                image = Image.from_ppm(ppm(4, 2, self.PIXELS, maxval, comment))
                self.assertEqual((image.width, image.height), (4, 2))
                self.assertEqual([image.pixel(x, y) for y in range(2) for x in range(4)], self.PIXELS)

    def test_counts_colours_in_rectangles(self):
        cases = [
            # colour, rect, tolerance, expected
            (BLUE, None, 0, 3),
            (BLACK, None, 0, 4),
            (CYAN, None, 0, 0),  # bytes of two neighbours are not a pixel
            (BLUE, (1, 0, 3, 2), 0, 2),
            (BLUE, (-5, -5, 6, 6), 0, 1),  # clipped to the picture
            (BLUE, (10, 10, 3, 3), 0, 0),
            ((0, 0, 250), None, 5, 3),
            ((0, 0, 250), None, 4, 0),
        ]
        for colour, rect, tolerance, expected in cases:
            with self.subTest(colour=colour, rect=rect, tolerance=tolerance):
                self.assertEqual(self.image.count(colour, rect, tolerance), expected)
                self.assertEqual(len(self.image.points(colour, rect, tolerance)), expected)

    def test_counts_everything_but_a_background(self):
        self.assertEqual(self.image.count_other(BLACK), 4)
        self.assertEqual(self.image.count_other(BLACK, (0, 1, 4, 1)), 1)

    def test_finds_and_bounds(self):
        self.assertEqual(self.image.find(BLUE), (0, 0))
        self.assertEqual(self.image.find(BLUE, (1, 0, 3, 2)), (2, 0))
        self.assertIsNone(self.image.find(CYAN))
        self.assertEqual(self.image.bounds(BLUE), Geometry(0, 0, 3, 2))
        self.assertEqual(self.image.bounds(RED), Geometry(1, 0, 1, 1))
        self.assertIsNone(self.image.bounds(CYAN))

    def test_crops_and_tallies(self):
        part = self.image.crop((1, 0, 2, 2))
        self.assertEqual([part.pixel(x, y) for y in range(2) for x in range(2)], [RED, BLUE, BLUE, BLACK])
        self.assertEqual(self.image.colours(), {BLUE: 3, BLACK: 4, RED: 1})

    def test_refuses_points_outside(self):
        with self.assertRaises(IndexError):
            self.image.pixel(4, 0)

    def test_reads_the_colours_the_program_writes(self):
        self.assertEqual(vireta_e2e.from_bgr(0xFF8080), (128, 128, 255))
        self.assertEqual(vireta_e2e.from_bgr(0x0000FF), (255, 0, 0))


class SessionTest(vireta_e2e.TestCase):
    def test_window_is_managed_drawn_and_closed(self):
        with self.session() as s:
            self.assertRegex(s.display, r"^:\d+$")
            message = xmessage(s, "hello, world")
            window = s.wait_window(name="probe", pid=None)
            self.assertEqual(s.window_name(window), "probe")
            self.assertEqual(s.find_windows(wm_class="xmessage"), [window])
            self.assertEqual(s.find_windows(name=re.compile("^pro")), [window])
            self.assertEqual(s.find_windows(name="no such window"), [])

            inner = s.geometry(window)
            frame = s.frame_extents(window)
            outer = s.outer_geometry(window)
            # openbox puts a title bar on it, so it really manages the window.
            self.assertGreater(frame.top, frame.bottom)
            # -center puts the middle of the window on the middle of the screen.
            self.assertLessEqual(abs(outer.x + outer.width / 2 - s.width / 2), 2)

            shot = s.screenshot("message")
            self.assertEqual(shot.width, vireta_e2e.SCREEN_WIDTH)
            text = shot.count(BLUE, inner)
            self.assertGreater(text, 20, "the blue text is inside the window")
            self.assertEqual(shot.count(BLUE), text, "and nowhere else")
            self.assertGreater(shot.count(BLACK, inner), text, "on black")
            self.assertEqual(shot.bounds(BLUE), shot.bounds(BLUE, inner))

            s.close_window(window)
            message.wait(10)
            s.wait_window_gone(window)
            self.assertEqual(s.find_windows(name="probe"), [])

    def test_click_focus_and_keys_reach_the_window(self):
        with self.session() as s:
            # The second window takes the focus as it opens; a click on the
            # first must bring it back, and its default button answers Return.
            first = xmessage(s, "-buttons", "one:11,two:12", "-default", "two", "first", title="first", place=(100, 100))
            first_window = s.wait_window(name="first")
            second = xmessage(s, "second", title="second", place=(500, 100))
            second_window = s.wait_window(name="second")
            vireta_e2e.wait_until(lambda: s.active_window() == second_window, message="the new window to get the focus")

            inner = s.geometry(first_window)
            s.click(inner.width // 2, 5, window=first_window)
            vireta_e2e.wait_until(lambda: s.active_window() == first_window, message="a click to focus")
            s.key("Return")
            self.assertEqual(first.wait(10), 12)
            self.assertEqual(s.outer_geometry(second_window)[:2], (500, 100))

            # A press and a release on a button; the button is the lowest
            # of xmessage's widgets.
            third = xmessage(s, "-buttons", "one:11,two:12", "third", title="third")
            third_window = s.wait_window(name="third")
            widgets = [s.geometry(w) for w in s.children(s.children(third_window)[0])]
            button = min(widgets, key=lambda g: (-g.y, g.x))
            s.mouse_down(1, button.x + button.width // 2, button.y + button.height // 2)
            self.assertTrue(alive(third), "a press alone does not answer")
            s.mouse_up(1)
            self.assertEqual(third.wait(10), 11)
            self.assertTrue(alive(second))

    def test_window_manager_moves_maximises_and_minimises(self):
        with self.session() as s:
            xmessage(s, "a window to push about", place=(40, 30))
            window = s.wait_window(name="probe")
            first = s.outer_geometry(window)
            self.assertEqual(first[:2], (40, 30))
            s.move_window(window, 300, 200)
            self.assertEqual(s.outer_geometry(window), Geometry(300, 200, first.width, first.height))

            s.maximize(window)
            vireta_e2e.wait_until(lambda: s.outer_geometry(window) == Geometry(0, 0, s.width, s.height),
                                  message=lambda: f"a maximised frame to fill the screen: {s.outer_geometry(window)}")
            s.restore(window)
            vireta_e2e.wait_until(lambda: s.outer_geometry(window) == Geometry(300, 200, first.width, first.height),
                                  message="the frame to come back")

            s.minimize(window)
            # Unmapped first; the window manager marks the state after.
            vireta_e2e.wait_until(lambda: "_NET_WM_STATE_HIDDEN" in s.window_state(window), 5,
                                  message=lambda: f"the minimised window's state: {s.window_state(window)}")
            self.assertFalse(s.is_viewable(window))
            self.assertEqual(s.find_windows(name="probe"), [])
            self.assertEqual(s.find_windows(name="probe", visible=False), [window])

    def test_clipboard_round_trip(self):
        with self.session() as s:
            self.assertEqual(s.clipboard_targets(), [])
            self.assertIsNone(s.clipboard_text())
            s.set_clipboard("Key1 : 5 Key2 : 7")
            self.assertEqual(s.clipboard_text(), "Key1 : 5 Key2 : 7")

            png = subprocess.run(
                ["convert", "ppm:-", "png:-"], input=ppm(4, 2, ImageTest.PIXELS), capture_output=True, check=True
            ).stdout
            s.set_clipboard(png, "image/png")
            picture = s.clipboard_image()
            self.assertEqual((picture.width, picture.height), (4, 2))
            self.assertEqual(picture.colours(), {BLUE: 3, BLACK: 4, RED: 1})

    def test_pointer_lands_where_asked(self):
        with self.session() as s:
            for place in ((0, 0), (1023, 767), (512, 300), (512, 300)):
                s.move(*place)
                self.assertEqual(s.pointer(), place)

    def test_ends_every_process_and_removes_its_folder(self):
        with self.session() as s:
            xmessage(s, "left running")
            s.wait_window(name="probe")
            started = list(s.processes)
            folder = s.tmp
            self.assertEqual(len(started), 3)  # Xvfb, openbox, xmessage
        for process in started:
            self.assertFalse(alive(process), process.args)
            self.assertFalse(pid_exists(process.pid), process.args)
        self.assertFalse(os.path.exists(folder))

    def test_sessions_side_by_side_have_their_own_displays(self):
        with self.session() as one, self.session() as two:
            self.assertNotEqual(one.display, two.display)
            xmessage(one, "one", title="only here")
            one.wait_window(name="only here")
            self.assertEqual(two.find_windows(name="only here"), [])

    def test_failure_keeps_screenshots_and_logs(self):
        with tempfile.TemporaryDirectory() as artifacts:
            with self.assertRaises(WaitTimeout):
                with Session("kept run", artifacts=artifacts) as s:
                    xmessage(s, "still here")
                    s.wait_window(name="probe")
                    s.screenshot("before")
                    s.wait_window(name="never shown", timeout=0.5)
            kept = sorted(os.listdir(os.path.join(artifacts, "kept_run")))
            self.assertTrue(any(name.endswith("-before.png") for name in kept), kept)
            self.assertTrue(any(name.endswith("-failure.png") for name in kept), kept)
            self.assertTrue(any(name.endswith("-openbox.log") for name in kept), kept)
            failure = Image.load(os.path.join(artifacts, "kept_run", [n for n in kept if "failure" in n][0]))
            self.assertGreater(failure.count(BLUE), 0, "the failure shot shows the screen as it was")

    def test_a_program_runs_from_a_folder_of_its_own(self):
        # Any executable will do to check the copying: a shell script that
        # writes where it lies and where it runs.
        with tempfile.TemporaryDirectory() as source, self.session() as s:
            script = os.path.join(source, "probe.sh")
            with open(script, "w") as f:
                f.write('#!/bin/sh\ncd "$(dirname "$0")" && pwd > where.txt && cat settings.ini >> where.txt\n'
                        'echo "$OLDPWD" > cwd.txt\necho to the log\n')
            os.chmod(script, 0o755)
            program = s.start_program(script, files={"settings.ini": "[settings]\r\n"})
            self.assertEqual(program.wait_exit(), 0)
            self.assertNotEqual(program.directory, source)
            self.assertEqual(program.read("where.txt"), f"{program.directory}\n[settings]\r\n".encode())
            self.assertNotEqual(program.read("cwd.txt").strip().decode(), program.directory)
            self.assertEqual(program.log(), "to the log\n")


if __name__ == "__main__":
    vireta_e2e.main()
