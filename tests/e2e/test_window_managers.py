"""The moments a person sees first, under each window manager a desktop may
run: the first start (the main window at its design size, centred with its
frame), the splash at the picture's size, the popup at the pointer, the
colour editor that takes the focus and can be opened again and again, three
restarts that leave the window where it was, and a maximised window that
comes back maximised; a message box at start on top and focused, a window
minimised in the settings that comes up minimised, the window manager's
close on the splash, the editor and the popup, and typing into a key box
hovered while the splash has the focus.

    python3 test_window_managers.py --binary build/vireta --wm xfwm4

CTest runs one test per window manager, each on its own X server. Without
--wm the script runs them all, one after the other.
"""

import os
import re
import sys
import time

import vireta_e2e
from vireta_e2e import Geometry, wait_until

from journeys import BLUE, Vireta

WM_ENV = "VIRETA_E2E_WM"

# The program traces its geometry requests and the reports it gets into its
# log, which a failing journey keeps.
os.environ.setdefault("QT_LOGGING_RULES", "vireta.geometry.debug=true")
ALL = ("openbox", "xfwm4", "metacity", "kwin_x11", "mutter", "icewm", "fluxbox")

DESIGN = (312, 213)  # the main window's client area at design time
MINIMUM_OUTER_HEIGHT = 220  # 3300 twips
SPLASH = (287, 317)
EDITOR = (190, 108)
GREEN_CELL = (24 + 3 + 4, 8 + 75 + 4)  # pure green in the editor's palette
SWATCH = (120 + 28, 8 + 28)  # the editor's swatch, whose menu assigns its colour
GREEN = (0, 255, 0)


def settings_geometry(text):
    values = dict(re.findall(r"^(\w+)=(.*?)\r?$", text, re.M))
    return tuple(int(values[k]) for k in ("left", "top", "width", "height")), values.get("windowstate")


class WindowManagers(vireta_e2e.TestCase):
    wm = None  # set by main()

    def session(self, **options):
        return vireta_e2e.Session(f"{self.id()}.{self.wm}", window_manager=self.wm, **options)

    def assert_centred(self, inner, outer, label):
        self.assertLessEqual(abs((inner.x + inner.width / 2) - (outer.x + outer.width / 2)), 1, (label, inner, outer))
        self.assertLessEqual(abs((inner.y + inner.height / 2) - (outer.y + outer.height / 2)), 1, (label, inner, outer))

    def expected_client(self, frame):
        # The design's client area, unless its outer height (frame
        # included) falls below the minimum, whenever the window manager
        # tells the frame (Fluxbox: only once the window is mapped).
        top_bottom = frame.top + frame.bottom
        return DESIGN[0], max(DESIGN[1], MINIMUM_OUTER_HEIGHT - top_bottom)

    def shown(self, s, app, size, label, but=None):
        """The program's window of that client size, once it shows."""

        def found():
            for w in app.windows():
                try:
                    if w != but and tuple(s.geometry(w)[2:]) == size:
                        return w
                except vireta_e2e.E2EError:  # gone meanwhile (the popup)
                    pass
            return None

        return wait_until(found, 10, message=lambda: f"{label}, {size}; visible:\n" + s.describe_windows())

    def splash_shown(self, s, app, main=None):
        return self.shown(s, app, SPLASH, "the splash", but=main)

    def editor_shown(self, s, app):
        return self.shown(s, app, EDITOR, "the editor")

    @staticmethod
    def at(s, window, place):
        g = s.geometry(window)
        return g.x + place[0], g.y + place[1]

    def icon(self, v):
        c, canvas = v.client, v.canvas
        right = canvas.x + canvas.width - c.x
        return c.x + right + (c.width - right) // 2, c.y + c.height - 169

    def window_image(self, s, window, label):
        """What the window itself holds. Under a compositing window manager
        that is what the program last drew into it, whatever the compositor
        has put on the screen so far; without one it is the screen there."""
        path = s._shot_path(label)
        s.run(["import", "-window", str(window), path])
        return vireta_e2e.Image.load(path)

    def assert_repainted(self, s, v):
        """The canvas cleared by the new design (no line of the old drawing
        colour left), on the screen and in the window itself: a repaint lost
        shows in both, a screenshot the compositor has not caught up with
        only on the screen."""
        inside = v.interior()
        own_rect = (inside.x - v.client.x, inside.y - v.client.y, inside.width, inside.height)
        old = lambda: self.window_image(s, v.main, "own").count(BLUE, own_rect)  # noqa: E731
        wait_until(lambda: old() == 0, 5, message=lambda: f"the window itself to show the cleared canvas "
                   f"(a repaint lost): {old()} pixels of the old colour")
        on_screen = lambda: s.screenshot("screen").count(BLUE, inside)  # noqa: E731
        wait_until(lambda: on_screen() == 0, 5, message=lambda: f"the screen to show what the window holds "
                   f"(the compositor behind): {on_screen()} pixels of the old colour")

    def close_and_read(self, s, v):
        s.close_window(v.main)
        v.app.wait_exit(15)
        return v.app.read("settings.ini").decode("latin-1")

    def test_geometry_and_focus(self):
        screen = Geometry(0, 0, vireta_e2e.SCREEN_WIDTH, vireta_e2e.SCREEN_HEIGHT)
        with self.session() as s:
            # First start, no settings file: only the splash, at the
            # picture's size, centred on the screen.
            app = s.start_program(self.binary())
            splash = self.splash_shown(s, app)
            self.assert_centred(s.geometry(splash), screen, "the splash at start")
            self.assertEqual(app.windows(), [splash], "only the splash is up at start")

            v = Vireta(s, self, program=app)
            frame = s.frame_extents(v.main)
            self.assertEqual(tuple(v.client[2:]), self.expected_client(frame), f"first start, frame {frame}")
            self.assert_centred(s.outer_geometry(v.main), screen, "the main window at first start")

            # A rosette in the default blue, for the new design to clear.
            v.draw()

            # The popup's corner at the pointer.
            popup = v.open_popup(60, 40)
            g = s.geometry(popup)
            self.assertEqual((g.x, g.y), s.pointer(), "the popup's corner")

            # The editor: centred on the main window, with the focus.
            v.choose(popup, "scheme")
            editor = self.editor_shown(s, app)
            self.assert_centred(s.geometry(editor), s.outer_geometry(v.main), "the editor")
            wait_until(lambda: s.active_window() == editor, 5, message="the editor to take the focus")

            # A click on the palette picks green; the swatch's menu gives it
            # to the drawing colour, which clears the canvas. Then a click on
            # the canvas: the palette has lost the focus, and the canvas
            # taking it hides the editor.
            s.click(*GREEN_CELL, window=editor)
            wait_until(lambda: s.screenshot().pixel(*self.at(s, editor, SWATCH)) == GREEN, 10,
                       message="the swatch to turn green")
            s.click(*SWATCH, window=editor)
            wait_until(lambda: len(app.windows()) > 2, 10, message="the swatch's menu to open")
            s.key("f")
            wait_until(lambda: len(app.windows()) == 2, 10, message="the menu to close")
            inside = v.interior()
            s.click(inside.x + 20, inside.y + 20)
            s.wait_window_gone(editor)
            self.assert_repainted(s, v)

            # Opened again, and again: it stays.
            for attempt in range(2):
                v.choose(v.open_popup(60, 40), "scheme")
                editor = self.editor_shown(s, app)
                time.sleep(1.0)
                self.assertTrue(s.is_viewable(editor), f"the editor stays up, opening {attempt + 2}")
                self.assertEqual(s.active_window(), editor, f"the editor has the focus, opening {attempt + 2}")
                s.click(inside.x + 20, inside.y + 20)
                s.wait_window_gone(editor)

            # The icon shows the splash again: the picture's size, centred on
            # the main window.
            s.click(*self.icon(v))
            splash = self.splash_shown(s, app, v.main)
            self.assert_centred(s.geometry(splash), s.outer_geometry(v.main), "the splash shown again")
            s.click(20, 20, window=splash)
            s.wait_window_gone(splash)
            first_outer = s.outer_geometry(v.main)
            saved, state = settings_geometry(self.close_and_read(s, v))
            self.assertEqual(saved, tuple(15 * n for n in first_outer), "saved as it was on the screen")

            # Three restarts: the window comes back where it was, every time.
            for run in range(3):
                v = Vireta(s, self, program=s.start_program(self.binary(), files={"settings.ini": app.read("settings.ini")}))
                # A window manager that never tells the frame before the map
                # frames the window first at the size asked on no frame; the
                # program then asks again with the real one.
                wait_until(lambda: s.outer_geometry(v.main) == first_outer, 5,
                           message=lambda: f"restart {run + 1}: back at {first_outer}, at {s.outer_geometry(v.main)}")
                time.sleep(0.5)
                self.assertEqual(s.outer_geometry(v.main), first_outer, f"restart {run + 1}, and stays")
                app = v.app
                again, _ = settings_geometry(self.close_and_read(s, v))
                self.assertEqual(again, saved, f"saved again after restart {run + 1}")

            # Maximised: the splash centres on the maximised window; saved
            # with the normal rectangle, it comes back maximised and restores
            # to that rectangle.
            v = Vireta(s, self, program=s.start_program(self.binary(), files={"settings.ini": app.read("settings.ini")}))
            s.maximize(v.main)
            time.sleep(0.5)
            v.settle()
            s.click(*self.icon(v))
            splash = self.splash_shown(s, app=v.app, main=v.main)
            self.assert_centred(s.geometry(splash), s.outer_geometry(v.main), "the splash on the maximised window")
            s.click(20, 20, window=splash)
            s.wait_window_gone(splash)
            app = v.app
            maximised, state = settings_geometry(self.close_and_read(s, v))
            self.assertEqual((maximised, state), (saved, "2"), "the normal rectangle and the state saved")

            v = Vireta(s, self, program=s.start_program(self.binary(), files={"settings.ini": app.read("settings.ini")}))
            wait_until(
                lambda: {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"} <= s.window_state(v.main),
                10, message="the main window to come back maximised")
            s.restore(v.main)
            wait_until(lambda: s.outer_geometry(v.main) == first_outer, 10,
                       message=lambda: f"restored to {first_outer}, at {s.outer_geometry(v.main)}")
            self.assertTrue(v.app.alive())

    def test_a_message_box_at_start_is_on_top_and_has_the_focus(self):
        # A settings file that fails to read: its message box opens while
        # the splash is coming up, and is modal.
        with self.session() as s:
            app = s.start_program(self.binary(), files={"settings.ini": b"not a settings file\r\n"})
            box = s.wait_window(name="Vireta 1.20", pid=app.pid)
            wait_until(lambda: s.active_window() == box, 10, message="the message box to have the focus")
            time.sleep(1.0)  # whatever else comes up, comes up now
            self.assertEqual(s.active_window(), box, "the message box keeps the focus")
            g = s.geometry(box)
            own = self.window_image(s, box, "box")
            points = [(x, y) for y in range(0, g.height, 3) for x in range(0, g.width, 3)
                      if 0 <= g.x + x < s.width and 0 <= g.y + y < s.height]

            def seen():
                # A compositor may be behind under load; a box under the
                # splash never shows.
                screen = s.screenshot("screen")
                return sum(own.pixel(x, y) == screen.pixel(g.x + x, g.y + y) for x, y in points) / len(points)

            wait_until(lambda: seen() > 0.95, 10,
                       message=lambda: f"the message box on top, not under the splash: {seen():.0%} of it seen")
            s.key("Return")
            app.wait_window()
            self.assertTrue(app.alive())

    def test_a_window_minimised_in_the_settings_comes_up_minimised(self):
        ini = (b"[vireta settings file]\r\nleft=1500\r\ntop=1200\r\nwidth=6000\r\nheight=4500\r\n"
               b"design=\r\nwindowstate=1\r\n")
        with self.session() as s:
            app = s.start_program(self.binary(), files={"settings.ini": ini})
            splash = self.splash_shown(s, app)
            s.click(20, 20, window=splash)
            s.wait_window_gone(splash)
            main = wait_until(lambda: (s.find_windows(name="Vireta 1.20", pid=app.pid, visible=False) or [None])[0],
                              10, message="the main window")
            # Iconic by the window manager's word (a compositing one keeps a
            # minimised window mapped), as soon as it has taken the window in
            # (a window manager still starting on a loaded machine takes a
            # while), and it stays so.
            def iconic():
                wm_state = s.run(["xprop", "-id", str(main), "WM_STATE"], check=False).decode()
                return "window state: Iconic" in wm_state and "_NET_WM_STATE_HIDDEN" in s.window_state(main)

            wait_until(iconic, 10, message=lambda: "the main window minimised, not shown: " + s.run(
                ["xprop", "-id", str(main), "WM_STATE"], check=False).decode())
            time.sleep(1.0)
            self.assertTrue(iconic(), "the main window stays minimised")
            s.close_window(main)
            app.wait_exit(15)
            self.assertEqual(settings_geometry(app.read("settings.ini").decode("latin-1")),
                             ((1500, 1200, 6000, 4500), "1"), "saved minimised, with its place")

    def test_close_requests_and_typing_beside_the_splash(self):
        with self.session() as s:
            # The window manager's close (Alt+F4) on the splash passes it as
            # a click does.
            v = Vireta(s, self, close_splash=True)
            s.wait_window_gone(v.splash)
            self.assertEqual(v.app.windows(), [v.main])

            # The splash shown again, the main window moved from under it:
            # hovering a key box gives the box the focus, and the keys typed
            # go into it, although the splash took the focus as it was shown.
            s.click(*self.icon(v))
            splash = self.splash_shown(s, v.app, v.main)
            wait_until(lambda: s.active_window() == splash, 5, message="the splash to have the focus")
            splash_at = s.geometry(splash)
            outer = s.outer_geometry(v.main)
            # Where the window manager puts it exactly does not matter here.
            s.run(["wmctrl", "-i", "-r", f"0x{v.main:x}", "-e", f"0,{max(0, splash_at.x - outer.width - 10)},{outer.y},-1,-1"])
            wait_until(lambda: s.outer_geometry(v.main).x + outer.width < splash_at.x, 5,
                       message=lambda: f"the main window beside the splash: {s.outer_geometry(v.main)}")
            v.settle()
            v.draw()
            self.assertTrue(s.is_viewable(splash), "hovering leaves the splash up")
            s.click(20, 20, window=splash)
            s.wait_window_gone(splash)

            # The editor closed by the window manager goes as it does when
            # the canvas is clicked, and opens again.
            v.choose(v.open_popup(60, 40), "scheme")
            editor = self.editor_shown(s, v.app)
            wait_until(lambda: s.active_window() == editor, 5, message="the editor to take the focus")
            s.close_window(editor)
            s.wait_window_gone(editor)
            v.choose(v.open_popup(60, 40), "scheme")
            editor = self.editor_shown(s, v.app)
            s.close_window(editor)
            s.wait_window_gone(editor)

            # The popup closed by the window manager runs no command: the
            # rosette stays on the canvas.
            drawn = s.screenshot().count(BLUE, v.interior())
            popup = v.open_popup(60, 40)
            s.close_window(popup)
            s.wait_window_gone(popup)
            time.sleep(1.0)
            self.assertGreaterEqual(s.screenshot().count(BLUE, v.interior()), drawn, "the canvas kept its rosette")
            self.assertTrue(v.app.alive())


def main():
    argv = list(sys.argv)
    wms = list(ALL)
    if "--wm" in argv:
        at = argv.index("--wm")
        wms = [argv[at + 1]]
        del argv[at : at + 2]
    elif os.environ.get(WM_ENV):
        wms = [os.environ[WM_ENV]]
    sys.argv = argv
    failed = False
    for wm in wms:
        WindowManagers.wm = wm
        print(f"== under {wm}", file=sys.stderr)
        try:
            vireta_e2e.main()
        except SystemExit as end:
            failed = failed or bool(end.code)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
