"""settings.ini as a person meets it: the first start leaves one beside the
program, a prepared one places the main window and names the design it is
drawn in, and closing the main window through its frame writes where it
was, a maximised window with the place it comes back to."""

import os

import vireta_e2e
from journeys import MAIN_TITLE
from vireta_e2e import Geometry, from_bgr, wait_until

DEFAULT = b"[vireta settings file]\r\nleft=0\r\ntop=0\r\nwidth=4800\r\nheight=3000\r\ndesign=\r\n"

# A design no other journey uses, every colour its own.
DESIGN = (
    "[vireta design file]\r\n"
    "bordercolorlight=0F0\r\n"  # 0x00F000: green
    "bordercolordark=F0F\r\n"  # 0xF000F0: magenta
    "backcolor=420\r\n"  # 0x002040: a dark brown
    "drawcolor=FF0\r\n"  # 0x00F0F0: yellow
)
LIGHT = from_bgr(0x00F000)
DARK = from_bgr(0xF000F0)
BACK = from_bgr(0x002040)


def first_window(session, program):
    """Waits for the splash, clicks it away and returns the main window."""
    splash = program.wait_window()
    wait_until(lambda: session.is_viewable(splash), 10, message="the splash to show")
    g = session.geometry(splash)
    session.click(g.width // 2, g.height // 2, window=splash)
    main = session.wait_window(name=MAIN_TITLE, pid=program.pid)
    wait_until(lambda: session.is_viewable(main), 10, message="the main window to show")
    return main


def settings(left, top, width, height, design="", state=None):
    lines = ["[vireta settings file]", f"left={left}", f"top={top}", f"width={width}", f"height={height}",
             f"design={design}"]
    if state is not None:
        lines.append(f"windowstate={state}")
    return "".join(line + "\r\n" for line in lines).encode()


class Settings(vireta_e2e.TestCase):
    def design_file(self, session):
        """The design, in a folder of the session's own: a path known before
        the program's folder is."""
        path = os.path.join(session.tmp, "designs", "brown.txt")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", newline="") as f:
            f.write(DESIGN)
        return path

    def test_first_start_writes_the_default_file_and_centres_the_window(self):
        with self.session() as s:
            app = s.start_program()
            app.wait_window()
            wait_until(lambda: app.exists("settings.ini"), 10, message="settings.ini beside the program")
            self.assertEqual(app.read("settings.ini"), DEFAULT)
            main = first_window(s, app)
            outer = s.outer_geometry(main)
            self.assertLessEqual(abs(outer.x + outer.width / 2 - s.width / 2), 2, outer)
            self.assertLessEqual(abs(outer.y + outer.height / 2 - s.height / 2), 2, outer)
            # Not the file's size: that is for the next start.
            self.assertNotEqual(outer.width, 320)
            # A folder lists its files in no set order (tmpfs, ext4's hashed folders).
            self.assertEqual(sorted(os.listdir(app.directory)), sorted([os.path.basename(app.binary), "settings.ini"]))

    def test_prepared_file_places_the_window_in_its_design(self):
        with self.session() as s:
            design = self.design_file(s)
            app = s.start_program(files={"settings.ini": settings(1500, 1200, 6000, 4500, design, 0)})
            main = first_window(s, app)
            wait_until(lambda: s.outer_geometry(main) == Geometry(100, 80, 400, 300), 10,
                       message=lambda: f"the window at 100, 80, 400 by 300: {s.outer_geometry(main)}")
            m = s.geometry(main)
            # The canvas lies at 8, 8 and ends 33 pixels above the bottom;
            # its light right edge tells its width.
            shot = s.wait_pixels(LIGHT, (m.x, m.y + 8, m.width, m.height - 41), at_least=100)
            right = min(x for x, _ in shot.points(LIGHT, (m.x + 10, m.y + m.height // 3, m.width - 10, 1)))
            cx, cy, cw, ch = m.x + 8, m.y + 8, right - m.x - 7, m.height - 33
            inside = (cx + 4, cy + 4, cw - 8, ch - 8)
            self.assertGreater(shot.count(BACK, inside), (cw - 8) * (ch - 8) * 9 // 10)
            # The sunken canvas: dark edge on top, light edge at the bottom.
            self.assertGreater(shot.count(DARK, (cx, cy, cw, 1)), cw // 2)
            self.assertGreater(shot.count(LIGHT, (cx, cy + ch - 1, cw, 1)), cw // 2)
            # The window's own surface beside the canvas is the design's too.
            self.assertEqual(shot.pixel(m.x + m.width - 3, m.y + 3), BACK)
            self.assertEqual(app.read("settings.ini"), settings(1500, 1200, 6000, 4500, design, 0))

    def test_closing_the_window_writes_where_it_was(self):
        with self.session() as s:
            design = self.design_file(s)
            app = s.start_program(files={"settings.ini": settings(1500, 1200, 6000, 4500, design)})
            main = first_window(s, app)
            wait_until(lambda: s.outer_geometry(main) == Geometry(100, 80, 400, 300), 10,
                       message=lambda: f"the window at 100, 80, 400 by 300: {s.outer_geometry(main)}")
            # As a drag of the title bar moves it: the frame's corner goes
            # where asked, whichever corner the program's hints name.
            s.run(["wmctrl", "-i", "-r", f"0x{main:x}", "-e", "1,240,130,-1,-1"])
            wait_until(lambda: s.outer_geometry(main)[:2] == (240, 130), 10,
                       message=lambda: f"the window to move to 240, 130: {s.outer_geometry(main)}")
            outer = s.outer_geometry(main)
            s.close_window(main)
            self.assertEqual(app.wait_exit(), 0)
            self.assertEqual(app.read("settings.ini"),
                             settings(240 * 15, 130 * 15, outer.width * 15, outer.height * 15, design, 0))

    def test_maximised_window_is_saved_with_the_place_it_comes_back_to(self):
        with self.session() as s:
            design = self.design_file(s)
            app = s.start_program(files={"settings.ini": settings(1500, 1200, 6000, 4500, design, 0)})
            main = first_window(s, app)
            wait_until(lambda: s.outer_geometry(main) == Geometry(100, 80, 400, 300), 10,
                       message=lambda: f"the window at 100, 80, 400 by 300: {s.outer_geometry(main)}")
            s.maximize(main)
            wait_until(lambda: s.outer_geometry(main) == Geometry(0, 0, s.width, s.height), 10,
                       message=lambda: f"the window to fill the screen: {s.outer_geometry(main)}")
            s.close_window(main)
            self.assertEqual(app.wait_exit(), 0)
            saved = app.read("settings.ini")
            self.assertEqual(saved, settings(1500, 1200, 6000, 4500, design, 2))

            # The next start opens it maximised, and it comes back to its place.
            again = s.start_program(files={"settings.ini": saved})
            main = first_window(s, again)
            wait_until(lambda: s.outer_geometry(main) == Geometry(0, 0, s.width, s.height), 10,
                       message=lambda: f"the window to open maximised: {s.outer_geometry(main)}")
            self.assertIn("_NET_WM_STATE_MAXIMIZED_VERT", s.window_state(main))
            s.restore(main)
            wait_until(lambda: s.outer_geometry(main) == Geometry(100, 80, 400, 300), 10,
                       message=lambda: f"the window back at 100, 80, 400 by 300: {s.outer_geometry(main)}")
            s.close_window(main)
            self.assertEqual(again.wait_exit(), 0)
            self.assertEqual(again.read("settings.ini"), settings(1500, 1200, 6000, 4500, design, 0))

            # Opened maximised and closed so, it has never shown its place:
            # what it writes is still the place it was given.
            third = s.start_program(files={"settings.ini": saved})
            main = first_window(s, third)
            wait_until(lambda: s.outer_geometry(main) == Geometry(0, 0, s.width, s.height), 10,
                       message=lambda: f"the window to open maximised: {s.outer_geometry(main)}")
            s.close_window(main)
            self.assertEqual(third.wait_exit(), 0)
            self.assertEqual(third.read("settings.ini"), saved)


if __name__ == "__main__":
    vireta_e2e.main()
