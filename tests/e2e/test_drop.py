"""A design file dragged from another program onto the main window's icon,
as from a file manager: the windows take its colours at once and the next
start remembers it. Dragged text brings no design. A file whose name holds
a line break loads too, but is not remembered: its name would break
settings.ini into lines of its own."""

import os
import time

import vireta_e2e
from journeys import MAIN_TITLE
from vireta_e2e import E2EError, from_bgr, wait_until

SOURCE_TITLE = "vireta drag source"
BLACK = (0, 0, 0)
BLUE = from_bgr(0xFF0000)  # the default design's drawing colour and dark edge
LIGHT = from_bgr(0xFF8080)  # and its light edge

RED_DESIGN = "[vireta design file]\r\nbackcolor=F00\r\nbordercolorlight=FF0\r\n"
RED = from_bgr(0x0000F0)
YELLOW = from_bgr(0x00F0F0)
GREEN_DESIGN = "[vireta design file]\r\nbackcolor=0F0\r\n"


def drag_source():
    path = os.environ.get("VIRETA_DRAGSOURCE")
    if not path or not os.access(path, os.X_OK):
        raise E2EError("no drag source: set VIRETA_DRAGSOURCE to the built vireta_dragsource")
    return path


class Drop(vireta_e2e.TestCase):
    def main_window(self, s, app):
        """Past the splash, with the main window's client area and the centre
        of its icon, from the layout's rules: the icon stands 169 pixels above
        the bottom, centred in the column right of the canvas, whose light
        right edge is found on the screen."""
        splash = app.wait_window()
        wait_until(lambda: s.is_viewable(splash), 10, message="the splash")
        g = s.geometry(splash)
        s.click(g.width // 2, g.height // 2, window=splash)
        main = s.wait_window(name=MAIN_TITLE, pid=app.pid)
        wait_until(lambda: s.is_viewable(main), 10, message="the main window")
        m = s.geometry(main)
        shot = s.wait_pixels(LIGHT, (m.x, m.y, m.width, m.height), at_least=100)
        row = (m.x + 10, m.y + m.height // 3, m.width - 10, 1)
        canvas_right = min(x for x, _ in shot.points(LIGHT, row)) - m.x
        icon = (m.x + (canvas_right + 1 + m.width) // 2, m.y + m.height - 169)
        canvas = (m.x + 12, m.y + 12, canvas_right - 16, m.height - 33 - 8)
        return main, icon, canvas

    def drag(self, s, argv, target):
        """Drags from a drag source started with argv to a place on the
        screen with the left button, in steps, as a hand would. Returns the
        path of the source's report: a line for each drag that ended."""
        report = os.path.join(s.tmp, "drag-report.txt")
        source = s.spawn([drag_source(), report, *argv], log_name="dragsource")
        window = s.wait_window(name=SOURCE_TITLE, pid=source.pid)
        s.run(["wmctrl", "-i", "-r", f"0x{window:x}", "-e", "1,20,20,-1,-1"])
        wait_until(lambda: s.geometry(window)[:2] != (0, 0) and s.is_viewable(window), 5,
                   message="the drag source in place")
        g = s.geometry(window)
        start = (g.x + g.width // 2, g.y + g.height // 2)
        s.mouse_down(1, *start)
        for i in range(1, 21):
            s.move(start[0] + (target[0] - start[0]) * i // 20, start[1] + (target[1] - start[1]) * i // 20)
            time.sleep(0.02)
        # A little more on the target, for the drop site to answer.
        s.move(target[0] + 1, target[1])
        time.sleep(0.2)
        s.move(*target)
        time.sleep(0.2)
        s.mouse_up(1)
        return report

    def test_dropped_design_file_loads_and_is_remembered(self):
        with self.session() as s:
            app = s.start_program(files={"red.txt": RED_DESIGN, "green.txt": GREEN_DESIGN})
            main, icon, canvas = self.main_window(s, app)
            self.assertGreater(s.screenshot("before").count(BLACK, canvas), canvas[2] * canvas[3] * 9 // 10)

            # Two files: the first is the design.
            report = self.drag(s, [app.path("red.txt"), app.path("green.txt")], icon)
            shot = s.wait_pixels(RED, canvas, at_least=canvas[2] * canvas[3] * 9 // 10)
            m = s.geometry(main)
            self.assertGreater(shot.count(YELLOW, (m.x, m.y, m.width, m.height)), 100, "the light edges")
            self.assertEqual(shot.count(from_bgr(0x00F000), (m.x, m.y, m.width, m.height)), 0, "no green")
            self.assertEqual(s.find_windows(name=MAIN_TITLE, pid=app.pid), [main], "no message box")
            wait_until(lambda: os.path.exists(report), 10, message="the drag to end")
            with open(report) as f:
                self.assertEqual(f.read(), "taken\n")

            s.close_window(main)
            self.assertEqual(app.wait_exit(), 0)
            self.assertIn(f"\r\ndesign={app.path('red.txt')}\r\n".encode(), app.read("settings.ini"))

    def test_a_name_with_a_line_break_loads_but_is_not_remembered(self):
        # With LF and with CR the rest of each name reads as a setting that
        # would make the next start fail, or open a window 2184 pixels wide.
        for name in ("red\nwindowstate=3", "red\rwidth=32767\rheight=32767"):
            with self.subTest(name=repr(name)), self.session() as s:
                app = s.start_program(files={name: RED_DESIGN})
                main, icon, canvas = self.main_window(s, app)
                report = self.drag(s, [app.path(name)], icon)
                s.wait_pixels(RED, canvas, at_least=canvas[2] * canvas[3] * 9 // 10)
                self.assertEqual(s.find_windows(name=MAIN_TITLE, pid=app.pid), [main], "no message box")
                wait_until(lambda: os.path.exists(report), 10, message="the drag to end")
                outer = s.outer_geometry(main)
                s.close_window(main)
                self.assertEqual(app.wait_exit(), 0)
                saved = app.read("settings.ini")
                lines = saved.split(b"\r\n")
                self.assertEqual([line.split(b"=")[0] for line in lines],
                                 [b"[vireta settings file]", b"left", b"top", b"width", b"height", b"design",
                                  b"windowstate", b""], saved)
                self.assertEqual(lines[5], b"design=")
                self.assertEqual(lines[6], b"windowstate=0")
                self.assertNotIn(b"32767", saved)

                # The next start: no message, the window as it was, the
                # default design.
                again = s.start_program(files={"settings.ini": saved, name: RED_DESIGN})
                main, icon, canvas = self.main_window(s, again)
                shot = s.screenshot("again")
                self.assertGreater(shot.count(BLACK, canvas), canvas[2] * canvas[3] * 9 // 10)
                self.assertEqual(s.find_windows(name=MAIN_TITLE, pid=again.pid), [main], "no message box")
                self.assertEqual(s.outer_geometry(main)[2:], outer[2:])

    def test_dragged_text_brings_no_design(self):
        with self.session() as s:
            app = s.start_program(files={"red.txt": RED_DESIGN})
            main, icon, canvas = self.main_window(s, app)
            report = self.drag(s, ["--text", app.path("red.txt")], icon)
            wait_until(lambda: os.path.exists(report), 10, message="the drag to end")
            time.sleep(0.5)
            shot = s.screenshot("after")
            self.assertGreater(shot.count(BLACK, canvas), canvas[2] * canvas[3] * 9 // 10)
            self.assertEqual(shot.count(RED, canvas), 0)
            self.assertEqual(s.find_windows(name=MAIN_TITLE, pid=app.pid), [main], "no message box")
            self.assertTrue(app.alive())


if __name__ == "__main__":
    vireta_e2e.main()
