"""Vireta on a Wayland desktop (weston, headless, with Xwayland): it goes
through Xwayland by itself, so that it can place its windows, draws its
rosette, and comes back where it was after a close and a restart.

Input goes to the program as X events of their own (see SyntheticInput):
a headless compositor has no input device to drive.
"""

import time

import vireta_e2e
from vireta_e2e import Geometry, wait_until

from journeys import BLUE, MAIN_TITLE
from wayland_session import SyntheticInput, WestonSession

# The main window's outer rectangle, frame included: 100, 80, 400 by 300.
SETTINGS = ("[vireta settings file]\r\nleft=1500\r\ntop=1200\r\nwidth=6000\r\nheight=4500\r\n"
            "design=\r\nwindowstate=0\r\n")
PLACE = Geometry(100, 80, 400, 300)
AROUND = Geometry(PLACE.x, PLACE.y, PLACE.width + 40, PLACE.height + 40)


def canvas_corner(shot):
    """Where the canvas's frame begins on the screen: the first pixel, row by
    row, of a blue run 100 pixels long (its dark top edge), or None."""
    run = bytes(BLUE) * 100
    for y in range(shot.height):
        row = shot.data[y * shot.width * 3 : (y + 1) * shot.width * 3]
        at = row.find(run)
        while at >= 0 and at % 3:
            at = row.find(run, at + 1)
        if at >= 0:
            return at // 3, y
    return None


class WaylandDesktop(vireta_e2e.TestCase):
    def start(self, s, files=None):
        app = s.start_program(self.binary(), files=files)
        # Found on Xwayland's display: the program chose X11 by itself (the
        # session names no platform, and Qt's own choice would be Wayland).
        app.wait_window(timeout=20)
        return app, None

    def reveal(self, s, inp, app, splash):
        def clicked():
            # The splash: its window of the picture's size (the main window
            # and the popup are shown and hidden again at start).
            for window in app.windows():
                if s.geometry(window)[2:] == (287, 317):
                    inp.click(window, 100, 100)
            return app.windows(name=MAIN_TITLE)

        main = wait_until(clicked, 15, interval=0.5, message="the splash to give way to the main window")[0]
        wait_until(lambda: s.is_viewable(main), 10, message="the main window to show")
        time.sleep(0.5)
        return main

    def draw(self, s, inp, main):
        g = s.geometry(main)
        inp.focus(main)
        for i, key in enumerate(("5", "7", "50", "30"), 1):
            x, y = g.width - 8 - 25 + 12, g.height - 25 - 32 - 20 * (5 - i) + 6
            inp.move(main, x - 3, y)
            inp.move(main, x, y)  # hovering selects the box's text
            time.sleep(0.2)
            inp.type_text(main, key)
        inp.click(main, g.width - 40, g.height - 17 - 8 - 12)  # Start

    def test_draws_and_comes_back_where_it_was(self):
        with WestonSession(self.id()) as s:
            inp = SyntheticInput(s)
            try:
                self.journey(s, inp)
            finally:
                inp.close()  # while the server is there: Xlib ends the process when it goes

    def journey(self, s, inp):
        if True:
            app, splash = self.start(s, files={"settings.ini": SETTINGS})
            main = self.reveal(s, inp, app, splash)
            self.draw(s, inp, main)
            # The rosette, as the compositor shows it, inside the window's
            # remembered rectangle.
            shot = wait_until(lambda: (lambda sh: sh if sh.count(BLUE, PLACE) > 2000 else None)(s.screenshot()),
                              15, message="a rosette on the screen")
            # The canvas's frame begins just inside the window's frame, at
            # its remembered corner. (weston draws a frame of its own size
            # round X11 windows, so the far edges are not compared.)
            drawn = shot.bounds(BLUE, AROUND)
            self.assertTrue(PLACE.x < drawn.x < PLACE.x + 20 and PLACE.y < drawn.y < PLACE.y + 50, drawn)
            self.assertLess(drawn.width, PLACE.width)
            corner = canvas_corner(shot)
            self.assertIsNotNone(corner)

            # Closed as by the frame's close button: it writes where it was.
            inp.delete_window(main)
            self.assertEqual(app.wait_exit(), 0)
            self.assertEqual(app.read("settings.ini").decode(), SETTINGS)

            # Started again from what it wrote: the same place on the screen.
            again, splash = self.start(s, files={"settings.ini": app.read("settings.ini")})
            main = self.reveal(s, inp, again, splash)
            # The compositor's picture lags behind the X windows: the splash
            # may still show there, or the main window not yet; what counts
            # is where the canvas settles.
            seen = []
            wait_until(lambda: seen.append(canvas_corner(s.screenshot())) or seen[-1] == corner, 15,
                       message=lambda: f"the canvas in the same place on the screen, {corner}; seen {seen[-5:]}")
            inp.delete_window(main)
            self.assertEqual(again.wait_exit(), 0)
            self.assertEqual(again.read("settings.ini").decode(), SETTINGS)


if __name__ == "__main__":
    vireta_e2e.main()
