"""A finished rosette costs nothing: once the figure of 5 7 50 30 is
complete the program's thread stops waking up for its timer, the editor's
colour change still redraws it at once, and the next run starts from the
angles a timer ticking every millisecond would have reached.

Wake-ups are counted from outside, as the voluntary context switches of the
program's main thread in /proc: every return from a wait is one, and a 1 ms
timer makes a thousand a second."""

import math
import re
import time

import vireta_e2e
from vireta_e2e import from_bgr, wait_until

from journeys import BLACK, BLUE, Vireta

GREEN = (0, 255, 0)
# The editor's client places: the green palette cell, the swatch.
GREEN_CELL = (24 + 3 + 4, 8 + 75 + 4)
SWATCH = (120 + 28, 8 + 28)
K = 3.14 / 180  # the program's degrees to radians


def wake_ups(pid):
    with open(f"/proc/{pid}/task/{pid}/status") as f:
        return int(re.search(r"^voluntary_ctxt_switches:\s*(\d+)", f.read(), re.M).group(1))


def wake_ups_over(pid, seconds):
    before = wake_ups(pid)
    time.sleep(seconds)
    return wake_ups(pid) - before


def cint(v):
    return int(round(v))  # Python rounds halves to even, as the program does


class Quiet(vireta_e2e.TestCase):
    def test_finished_figure_sleeps_and_wakes_where_it_would_be(self):
        with self.session() as s:
            v = Vireta(s, self)
            pid = v.app.pid
            v.type_keys("5", "7", "50", "30")
            s.move(*v.button())

            # Start: while the figure forms the thread wakes for every tick.
            before = wake_ups(pid)
            call = time.monotonic()
            s.run(["xdotool", "click", "1"])
            # Start and Stop are both timed as their clicks return, so that
            # the time xdotool takes to get going drops out.
            started = time.monotonic()
            click_ms = (started - call) * 1000
            time.sleep(0.3)
            forming = wake_ups(pid) - before
            self.assertGreater(forming, 30, "the timer's wake-ups while the figure forms")
            s.wait_pixels(BLUE, v.interior(), at_least=400, timeout=10)

            # After a second the figure is complete: (almost) no wake-ups.
            time.sleep(max(0.0, started + 1.0 - time.monotonic()))
            quiet = wake_ups_over(pid, 2.0)
            self.assertLess(quiet, 20, "wake-ups in 2 s once the figure is complete")
            self.assertTrue(v.app.alive())

            # The editor gives the drawing colour green: the canvas is cleared
            # and the figure comes back in green, and only in green.
            popup = v.open_popup(40, 40)
            v.choose(popup, "scheme")

            def editor_shown():
                for window in v.app.windows():
                    g = s.geometry(window)
                    if window != v.main and g.width < 200 and g.height < 120 and s.is_viewable(window):
                        return window
                return None

            editor = wait_until(editor_shown, 10, message=lambda: "the editor; visible:\n" + s.describe_windows())
            e = s.geometry(editor)
            s.click(*GREEN_CELL, window=editor)
            wait_until(lambda: s.screenshot().pixel(e.x + SWATCH[0], e.y + SWATCH[1]) == GREEN, 10,
                       message="the swatch to turn green")
            s.click(*SWATCH, window=editor)
            wait_until(lambda: len(v.app.windows()) > 2, 10, message="the swatch's menu to open")
            s.key("f")
            wait_until(lambda: len(v.app.windows()) == 2, 10, message="the menu to close")
            # The canvas takes the focus and the editor, which lies over it,
            # hides.
            s.click(v.canvas.x + 4, v.canvas.y + 4)
            wait_until(lambda: not s.is_viewable(editor), 10, message="the editor to hide")
            canvas = v.interior()
            s.wait_pixels(GREEN, canvas, at_least=400, timeout=10)
            time.sleep(1.0)
            shot = s.screenshot("green")
            self.assertEqual(shot.count(BLUE, canvas), 0, "no line left in the old colour")
            self.assertGreater(shot.count(GREEN, canvas), 400)
            quiet = wake_ups_over(pid, 2.0)
            self.assertLess(quiet, 20, "wake-ups in 2 s once the green figure is complete")

            # Stop at a chosen moment, so that the angles a punctual timer
            # reaches are far from those of a timer that stopped counting
            # when it slept.
            s.move(*v.button())
            aim = 220  # ms past a whole number of 360 ms periods since Start
            now = (time.monotonic() - started) * 1000
            time.sleep(((aim - now - click_ms) % 360) / 1000)
            s.run(["xdotool", "click", "1"])
            elapsed = (time.monotonic() - started) * 1000
            wait_until(lambda: s.screenshot().count_other(BLACK, self.key_rows(v)) > 20, 10,
                       message="the key rows back after Stop")

            # Keys 1 1 100 50 and Start: the first line shows the angles.
            v.type_keys("1", "1", "100", "50")
            s.click(*v.button())
            time.sleep(0.5)
            s.click(*v.button())
            popup = v.open_popup(4, 4)
            v.choose(popup, "copy")
            wait_until(lambda: "image/svg+xml" in s.clipboard_targets(), 10, message="the drawing on the clipboard")
            svg = s.clipboard_bytes("image/svg+xml").decode()
            width, height = map(int, re.search(r'viewBox="0 0 (\d+) (\d+)"', svg).groups())
            x1, y1, x2, y2 = (float(n) - 0.5 for n in
                              re.search(r'<line x1="([-\d.]+)" y1="([-\d.]+)" x2="([-\d.]+)" y2="([-\d.]+)"',
                                        svg).groups())
            cx, cy = cint(width / 2), cint(height / 2)

            def first_line(a1, a2):
                px, py = cint(100 * math.cos(a1 * K) + cx), cint(100 * math.sin(a1 * K) + cy)
                return px, py, round(50 * math.cos(a2 * K) + px), round(50 * math.sin(a2 * K) + py)

            # Each step of 1 1 adds one degree to the angles the first run left.
            found = [(a1, a2) for a1 in range(360) for a2 in range(360)
                     if first_line((a1 + 1) % 360, (a2 + 1) % 360) == (x1, y1, x2, y2)]
            self.assertTrue(found, f"no angles draw the first line {(x1, y1, x2, y2)}")
            # A punctual timer that ticked n times from 0, 0 leaves 5n and 7n.
            ticks = [n for n in range(360) if any((5 * n % 360, 7 * n % 360) == f for f in found)]
            self.assertTrue(ticks, f"angles {found} are not those of any number of ticks of 5 and 7")
            # The ticks are about the milliseconds from Start to Stop: a little
            # fewer, for the ticks a loaded machine drops while the figure
            # forms, and give or take the clicks' own delays.
            def plausible(n):
                late = (elapsed - n + 40) % 360 - 40
                return -40 <= late <= 120

            print(f"wake-ups: {forming} in 0.3 s forming, {quiet} in 2 s finished; first run {elapsed:.0f} ms, "
                  f"its ticks {ticks} mod 360; a timer that stopped counting asleep "
                  f"{'would' if plausible(0) else 'would not'} pass", flush=True)
            self.assertTrue(any(plausible(n) for n in ticks),
                            f"{ticks} ticks (mod 360) after {elapsed:.0f} ms of drawing")
            self.assertTrue(v.app.alive())

    @staticmethod
    def key_rows(v):
        bx, by = v.key_box(1)
        return (bx - 40, by - 8, 52, 80)


if __name__ == "__main__":
    vireta_e2e.main()
