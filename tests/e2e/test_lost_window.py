"""A main window that settings.ini places where no screen is (a second
screen since unplugged, a file edited by hand) comes up centred on the
screen instead, and is saved where it came up, so it stays found."""

import time

import vireta_e2e
from vireta_e2e import wait_until

MAIN_TITLE = "Vireta 1.20"


def settings(left, top, width, height, state=0):
    lines = ["[vireta settings file]", f"left={left}", f"top={top}", f"width={width}", f"height={height}",
             "design=", f"windowstate={state}"]
    return "".join(line + "\r\n" for line in lines).encode()


class LostWindow(vireta_e2e.TestCase):
    def main_window(self, s, app):
        splash = app.wait_window()
        wait_until(lambda: s.is_viewable(splash), 10, message="the splash")
        g = s.geometry(splash)
        s.click(g.width // 2, g.height // 2, window=splash)
        main = s.wait_window(name=MAIN_TITLE, pid=app.pid)
        wait_until(lambda: s.is_viewable(main), 10, message="the main window")
        return main

    def test_a_window_off_every_screen_comes_up_centred_and_stays_there(self):
        with self.session() as s:
            app = s.start_program(files={"settings.ini": settings(30000, 30000, 6000, 4500)})
            main = self.main_window(s, app)

            def centred():
                o = s.outer_geometry(main)
                return (o.width, o.height) == (400, 300) and abs(o.x + o.width / 2 - s.width / 2) <= 1 \
                    and abs(o.y + o.height / 2 - s.height / 2) <= 1

            wait_until(centred, 10, message=lambda: f"the window centred on the screen: {s.outer_geometry(main)}")
            self.assertEqual(s.find_windows(name=MAIN_TITLE, pid=app.pid), [main], "no message box")
            outer = s.outer_geometry(main)
            s.close_window(main)
            self.assertEqual(app.wait_exit(), 0)
            saved = app.read("settings.ini")
            self.assertEqual(saved, settings(outer.x * 15, outer.y * 15, 6000, 4500))

            # The next start finds it where it was saved.
            again = s.start_program(files={"settings.ini": saved})
            main = self.main_window(s, again)
            wait_until(lambda: s.outer_geometry(main) == outer, 10,
                       message=lambda: f"the window at {outer}: {s.outer_geometry(main)}")

    def test_a_window_a_pixel_above_the_screen_is_not_lost(self):
        # Its title bar can still be grabbed: it stays where the file put it
        # across (the window manager may move it down onto the screen).
        with self.session() as s:
            app = s.start_program(files={"settings.ini": settings(1500, -15, 6000, 4500)})
            main = self.main_window(s, app)
            wait_until(lambda: s.outer_geometry(main).width == 400, 10, message="the window at its size")
            time.sleep(0.5)
            o = s.outer_geometry(main)
            self.assertEqual(o.x, 100, f"left where the file put it, not centred: {o}")
            self.assertLessEqual(o.y, 0, f"top where the file put it, not centred: {o}")


if __name__ == "__main__":
    vireta_e2e.main()
