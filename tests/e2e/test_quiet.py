"""A finished rosette costs nothing: once the figure of 5 7 50 30 is
complete the program's thread stops waking up for its timer, the editor's
colour change still redraws it at once, and the next run starts from the
angles a timer ticking every millisecond would have reached.

Wake-ups are counted from outside, as the voluntary context switches of the
program's main thread in /proc: every return from a wait is one, and a 1 ms
timer makes a thousand a second. The run is timed from outside too, by the
drawing timer's kernel timer: armed while it ticks, disarmed while it sleeps
or is stopped. The thread's wake-ups cannot time it, as the windows wake it
on their own after a click or a key (a window manager's late reports are
awaited for a while), sometimes after the figure is complete."""

import math
import os
import re
import threading
import time

import vireta_e2e
from vireta_e2e import wait_until

from journeys import BLACK, BLUE, Vireta

GREEN = (0, 255, 0)
# The editor's client places: the green palette cell, the swatch.
GREEN_CELL = (24 + 3 + 4, 8 + 75 + 4)
SWATCH = (120 + 28, 8 + 28)
K = 3.14 / 180  # the program's degrees to radians
PERIOD = 360  # ticks, and so milliseconds, until 5 7 is complete


def wake_ups(pid):
    with open(f"/proc/{pid}/task/{pid}/status") as f:
        return int(re.search(r"^voluntary_ctxt_switches:\s*(\d+)", f.read(), re.M).group(1))


def wake_ups_over(pid, seconds):
    before = wake_ups(pid)
    time.sleep(seconds)
    return wake_ups(pid) - before


# The drawing timer's kernel timer, while it ticks every millisecond.
TICKING = re.compile(r"^it_interval:\s*\(0, 1000000\)", re.M)


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return None  # closed meanwhile


def ticking_timer(pid):
    """The fdinfo of the program's 1 ms kernel timer while it is armed, if
    it is: the libraries' own timer descriptors come and go."""
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            if os.readlink(f"/proc/{pid}/fd/{fd}") != "anon_inode:[timerfd]":
                continue
        except OSError:
            continue
        info = f"/proc/{pid}/fdinfo/{fd}"
        if TICKING.search(read(info) or ""):
            return info
    return None


class Watch(threading.Thread):
    """Notes every few milliseconds when the thread has woken since, and
    when the drawing timer was armed or disarmed: that times the program's
    own steps (a click's arrival, the timer's start, its sleep) far closer
    than the clicks that cause them, whose xdotool takes a varying while."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid = pid
        self.times = []
        self.changes = []  # (time, armed)
        self.running = True

    def run(self):
        count = wake_ups(self.pid)
        info = None
        armed = False
        while self.running:
            c = wake_ups(self.pid)
            if c != count:
                count = c
                self.times.append(time.monotonic())
            if info:
                text = read(info)
                now = bool(text and TICKING.search(text))
                if text is None:
                    info = None
            else:
                info = ticking_timer(self.pid)
                now = info is not None
            if now != armed:
                armed = now
                self.changes.append((time.monotonic(), armed))
            time.sleep(0.002)

    def first_after(self, t, timeout=10.0):
        return wait_until(lambda: next((w for w in self.times if w >= t), None), timeout,
                          interval=0.005, message="the program to wake up")

    def ticking(self, t, timeout=10.0):
        """From when to when the timer ticked, from its first arming after t."""
        def span():
            start = next((w for w, a in self.changes if w >= t and a), None)
            end = next((w for w, a in self.changes if start is not None and w > start and not a), None)
            return (start, end) if end is not None else None
        return wait_until(span, timeout, interval=0.005, message="the timer to tick and sleep")


def cint(v):
    return int(round(v))  # Python rounds halves to even, as the program does


class Quiet(vireta_e2e.TestCase):
    def test_finished_figure_sleeps_and_wakes_where_it_would_be(self):
        with self.session() as s:
            v = Vireta(s, self)
            pid = v.app.pid
            v.type_keys("5", "7", "50", "30")
            s.move(*v.button())
            time.sleep(0.3)

            # Start: while the figure forms the thread wakes for every tick,
            # then it falls silent. A loaded machine drops ticks meanwhile: the
            # figure takes longer than its 360 ms, and the angles fall behind by
            # as much.
            watch = Watch(pid)
            watch.start()
            call = time.monotonic()
            before = wake_ups(pid)
            s.run(["xdotool", "click", "1"])
            started = watch.first_after(call)
            time.sleep(0.2)
            forming = wake_ups(pid) - before
            self.assertGreater(forming, 40, "the timer's wake-ups while the figure forms")
            armed, asleep = watch.ticking(call)
            lag = asleep - armed - PERIOD / 1000
            self.assertLess(lag, 3.0, "the figure should be complete within a few seconds")
            quiet = wake_ups_over(pid, 2.0)
            self.assertLess(quiet, 20, "wake-ups in 2 s once the figure is complete")
            s.screenshot("blue")

            # The editor gives the drawing colour green: the canvas is cleared
            # and the figure comes back in green, then all is quiet again.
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
            time.sleep(0.3)
            call = time.monotonic()
            s.key("f")
            armed, asleep = watch.ticking(call)
            lag += asleep - armed - PERIOD / 1000
            # The canvas takes the focus and the editor, which lies over it,
            # hides: nothing the drawing depends on.
            s.click(v.canvas.x + 4, v.canvas.y + 4)
            wait_until(lambda: not s.is_viewable(editor), 10, message="the editor to hide")
            canvas = v.interior()
            shot = s.screenshot("green")
            self.assertEqual(shot.count(BLUE, canvas), 0, "no line left in the old colour")
            self.assertGreater(shot.count(GREEN, canvas), 400, "the figure again, in green")
            quiet = wake_ups_over(pid, 2.0)
            self.assertLess(quiet, 20, "wake-ups in 2 s once the green figure is complete")

            # Stop at a chosen moment: the angles of a punctual timer are then
            # far from those of one that stopped counting when it slept.
            s.move(*v.button())
            time.sleep(0.3)
            aim = 220  # ms past a whole number of periods since Start
            now = (time.monotonic() - started) * 1000
            time.sleep(((aim - now) % PERIOD) / 1000)
            call = time.monotonic()
            s.run(["xdotool", "click", "1"])
            elapsed = (watch.first_after(call) - started) * 1000
            watch.running = False
            bx, by = v.key_box(1)
            rows = (bx - 40, by - 8, 52, 80)
            wait_until(lambda: s.screenshot().count_other(BLACK, rows) > 20, 10, message="the key rows after Stop")

            # Keys 1 1 100 50 and Start: the record's first line shows the
            # angles the first run left.
            v.type_keys("1", "1", "100", "50")
            s.click(*v.button())
            time.sleep(0.5)
            s.click(*v.button())
            popup = v.open_popup(4, 4)
            v.choose(popup, "copy")
            wait_until(lambda: "image/svg+xml" in s.clipboard_targets(), 10, message="the drawing on the clipboard")
            svg = s.clipboard_bytes("image/svg+xml").decode()
            width, height = map(int, re.search(r'viewBox="0 0 (\d+) (\d+)"', svg).groups())
            first = tuple(float(n) - 0.5 for n in re.search(
                r'<line x1="([-\d.]+)" y1="([-\d.]+)" x2="([-\d.]+)" y2="([-\d.]+)"', svg).groups())
            cx, cy = cint(width / 2), cint(height / 2)

            def line_at(a1, a2):
                px, py = cint(100 * math.cos(a1 * K) + cx), cint(100 * math.sin(a1 * K) + cy)
                return px, py, round(50 * math.cos(a2 * K) + px), round(50 * math.sin(a2 * K) + py)

            # The first tick of 1 1 adds a degree to the angles the first run left.
            found = [(a1, a2) for a1 in range(360) for a2 in range(360)
                     if line_at((a1 + 1) % 360, (a2 + 1) % 360) == first]
            self.assertTrue(found, f"no angles draw the first line {first}")
            # n ticks of 5 and 7 from 0, 0 leave 5n and 7n.
            ticks = [n for n in range(PERIOD) if (5 * n % 360, 7 * n % 360) in found]
            self.assertTrue(ticks, f"angles {found} are not those of any number of ticks of 5 and 7")

            # A punctual timer would have ticked once a millisecond from Start
            # to Stop, less the ticks the machine dropped while forming.
            expected = elapsed - lag * 1000

            def near(n):
                # Each moment may be seen a poll or a busy moment late; a
                # tick under for each catching-up.
                return -30 <= (n - expected + 180) % PERIOD - 180 <= 30

            print(f"wake-ups: {forming} in 0.2 s forming, {quiet} in 2 s finished; first run {elapsed:.0f} ms "
                  f"with {lag * 1000:.0f} ms of dropped ticks; its ticks {ticks} mod {PERIOD}, expected "
                  f"{expected % PERIOD:.0f}; a timer that stopped counting asleep "
                  f"{'would' if near(0) else 'would not'} pass", flush=True)
            self.assertTrue(any(near(n) for n in ticks),
                            f"{ticks} ticks (mod {PERIOD}) after {elapsed:.0f} ms, expected about {expected:.0f}")
            self.assertTrue(v.app.alive())

    def test_figure_of_one_point_sleeps_at_once(self):
        # 367 373 0 0: every line is the centre pixel, while the angles take
        # a million ticks to repeat. The timer sleeps after its first tick,
        # a span too short to be seen from outside: what is seen is the
        # point, and a thread that no longer wakes with the timer disarmed.
        with self.session() as s:
            v = Vireta(s, self)
            pid = v.app.pid
            v.type_keys("367", "373", "0", "0")
            s.click(*v.button())
            inside = v.interior()
            wait_until(lambda: s.screenshot().count_other(BLACK, inside) == 1, 10, message="the one point")
            time.sleep(0.3)
            quiet = wake_ups_over(pid, 2.0)
            self.assertLess(quiet, 20, "wake-ups in 2 s of a figure of one point")
            self.assertIsNone(ticking_timer(pid), "the drawing timer should be disarmed")
            self.assertEqual(s.screenshot("one point").count_other(BLACK, inside), 1, "one point on the canvas")
            print(f"one point: {quiet} wake-ups in 2 s", flush=True)
            self.assertTrue(v.app.alive())


if __name__ == "__main__":
    vireta_e2e.main()
