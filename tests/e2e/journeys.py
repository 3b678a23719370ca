"""Steps that many journeys share: the running program past its splash,
where its controls are, and its popup.

Places inside the main window follow its layout: the canvas at (8, 8) of
the client area, the key boxes 25 pixels wide in the right-hand column, the
Start/Stop button centred below them; the canvas's size is read off the
screen. The popup's items lie at their fixed tops. These are the program's
own pixels; on a screen that scales them (`scale`, the device pixel ratio)
each is `scale` screen pixels wide, and the model gives places on the screen.
"""

import re
import time
from pathlib import Path

from vireta_e2e import Geometry, wait_until


def project_version():
    """The program's version, from the one place it is set: the project line
    of the top CMakeLists.txt, which the build hands to the code."""
    text = (Path(__file__).resolve().parents[2] / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"project\(\s*vireta\s+VERSION\s+([0-9][0-9.]*)", text)
    if not found:
        raise RuntimeError("no version in the project line of CMakeLists.txt")
    return found.group(1)


MAIN_TITLE = "Vireta " + project_version()
BLUE = (0, 0, 255)  # the default design's drawing colour and dark bevel
LIGHT = (128, 128, 255)  # its light bevel
BLACK = (0, 0, 0)  # its background

ITEM_TOPS = {"cut": 16, "copy": 31, "delete": 46, "start": 72, "end": 87, "scheme": 113, "exit": 139}
POPUP_HEIGHT = 139 + 21


def wait_unfolded(session, popup, height, settle=0.3):
    """Waits until the popup has unfolded to its height and stopped there.
    A pass that reaches the height exactly still grows it by a pixel in the
    next tick and sets it back, so one look at the full height is not yet
    the end: the height has to hold for `settle` seconds."""
    since = []

    def held():
        if session.geometry(popup).height != height:
            since.clear()
            return False
        since[:1] = since[:1] or [time.monotonic()]
        return time.monotonic() - since[0] >= settle

    wait_until(held, message=lambda: f"the popup to unfold, at {session.geometry(popup)}")


class Vireta:
    """The running program, its main window and where things are in it."""

    def __init__(self, session, testcase=None, files=None, env=None, scale=1, program=None, timeout=15.0,
                 close_splash=False):
        """Starts the program (or takes one already started, `program`),
        clicks its splash away (or closes it through the window manager,
        `close_splash`) and waits for the laid-out main window."""
        self.s = session
        self.t = testcase
        self.scale = scale
        self.app = program or session.start_program(testcase.binary(), files=files, env=env)
        self.splash = self.app.wait_window(timeout=timeout)
        wait_until(lambda: session.is_viewable(self.splash), 10, message="the splash to show")
        if close_splash:
            session.close_window(self.splash)
        else:
            g = session.geometry(self.splash)
            session.click(g.width // 2, g.height // 2, window=self.splash)
        self.main = self.app.wait_window(name=MAIN_TITLE, timeout=timeout)
        self.settle()

    def settle(self):
        """Waits until the window shows its framed canvas and keeps still."""
        self.client = wait_until(self._laid_out, 15, message="the main window to show its framed canvas")
        last = None
        for _ in range(50):
            now = self.s.outer_geometry(self.main)
            if now == last:
                break
            last = now
            time.sleep(0.15)
        self.client = self.s.geometry(self.main)
        self.canvas = self._find_canvas()

    def _laid_out(self):
        client = self.s.geometry(self.main)
        shot = self.s.screenshot()
        k = self.scale
        return client if shot.pixel(client.x + 8 * k, client.y + 8 * k) == BLUE else None

    def _find_canvas(self):
        # The canvas's frame: dark along the top from (8, 8), light down the
        # right-hand side.
        shot = self.s.screenshot("main window")
        x0, y0 = self.client.x + 8 * self.scale, self.client.y + 8 * self.scale
        right = x0
        while shot.pixel(right + 1, y0) in (BLUE, LIGHT):
            right += 1
        bottom = y0
        while shot.pixel(right, bottom + 1) == LIGHT:
            bottom += 1
        return Geometry(x0, y0, right - x0 + 1, bottom - y0 + 1)

    def key_box(self, i):
        c, k = self.client, self.scale
        return c.x + c.width - (8 + 25 - 12) * k, c.y + c.height - (25 + 32 + 20 * (5 - i) - 6) * k

    def button(self):
        c, canvas = self.client, self.canvas
        right = canvas.x + canvas.width - c.x
        return c.x + right + (c.width - right) // 2, c.y + c.height - (17 + 8 + 12) * self.scale

    def type_keys(self, *keys):
        for i, key in enumerate(keys, 1):
            # Hovering a key box selects its text and focuses it.
            self.s.move(*self.key_box(i))
            time.sleep(0.1)
            self.s.type_text(str(key))

    def interior(self):
        c, k = self.canvas, self.scale
        return Geometry(c.x + k, c.y + k, c.width - 2 * k, c.height - 2 * k)

    def summary(self):
        """Centre of the key summary line on the screen."""
        c = self.client
        return c.x + c.width // 2, c.y + c.height - 8 * self.scale

    def draw(self, keys=("5", "7", "50", "30"), at_least=400):
        """Types the keys, presses Start and waits for the rosette."""
        self.type_keys(*keys)
        self.s.click(*self.button())
        return self.s.wait_pixels(BLUE, self.interior(), at_least=at_least)

    def popups(self):
        return [
            w for w in self.app.windows() if w not in (self.main, self.splash) and self.s.window_name(w) != MAIN_TITLE
        ]

    def open_popup(self, x, y):
        """Right-clicks the canvas at (x, y) of it, in the program's pixels;
        returns the popup once it has unfolded."""
        k = self.scale
        self.s.click(self.canvas.x + x * k, self.canvas.y + y * k, button=3)
        popup = wait_until(self.popups, message="the popup to open")[0]
        wait_unfolded(self.s, popup, POPUP_HEIGHT * k)
        return popup

    def choose(self, popup, item):
        g, k = self.s.geometry(popup), self.scale
        self.s.click(g.x + 30 * k, g.y + (ITEM_TOPS[item] + 5) * k)
        self.s.wait_window_gone(popup)

    def canvas_shot(self, label):
        shot = self.s.screenshot(label)
        return shot, shot.crop(self.canvas)
