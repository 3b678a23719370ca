"""Hours of use, shortened: random clicks, right-clicks, moves, drags and
typing on every window of the program (the main window, the popup, the
splash shown again from the icon, the colour editor opened from the popup)
while it draws, with checks along the way that it still runs, still
answers and still repaints, and that its memory does not grow.

Message boxes that come up are answered with Return and menus closed with
Escape before the next random step; the popup's exit item is never pressed
or released on. Drawing is started first, started again after a step that
stopped it, and started afresh with known keys at every check.

    python3 test_soak.py --binary build/vireta --soak-seconds 600 --soak-seed 7

`--soak-seconds` (default 60) is how long the random part runs; the seed
(printed at the start) replays the same sequence of random choices.
"""

import collections
import random
import statistics
import sys
import time

import vireta_e2e
from vireta_e2e import E2EError, wait_until

from journeys import BLACK, BLUE, ITEM_TOPS, MAIN_TITLE, POPUP_HEIGHT, Vireta

SECONDS_FLAG, SEED_FLAG = "--soak-seconds", "--soak-seed"
DEFAULT_SECONDS, DEFAULT_SEED = 60, 1021
# How much the resident memory may grow after the warm-up.
ALLOWED_GROWTH_KB = 10 * 1024
CHECK_EVERY = 12.0  # seconds of random steps between two checks
SAMPLE_EVERY = 2.0

# The main window at (100, 60), 600 by 450: the splash and the editor,
# centred on it, leave its key column and its key summary free.
SETTINGS = ("[vireta settings file]\r\nleft=1500\r\ntop=900\r\nwidth=9000\r\nheight=6750\r\n"
            "design=\r\nwindowstate=0\r\n")
KEYS = ("5", "7", "50", "30")
SUMMARY = "Key1 : 5 Key2 : 7 Key3 : 50 Key4 : 30"
EXIT_TOP = ITEM_TOPS["exit"]
# Items a random step may choose: all but the exit.
CHOOSABLE = [name for name in ITEM_TOPS if name != "exit"]
TYPED = list("0123456789") + ["BackSpace", "Delete", "minus", "period", "space", "Tab"]


def take_option(name, default):
    """Takes `name VALUE` off the command line (before unittest sees it)."""
    if name in sys.argv:
        at = sys.argv.index(name)
        value = int(sys.argv[at + 1])
        del sys.argv[at : at + 2]
        return value
    return default


OPTIONS = {"seconds": DEFAULT_SECONDS, "seed": DEFAULT_SEED}


class Soak:
    """The random steps and the checks, over one running program."""

    def __init__(self, session, vireta, rng, log):
        self.s = session
        self.v = vireta
        self.rng = rng
        self.log = log
        self.actions = 0
        self.checks = 0
        self.kinds = collections.Counter()
        self.samples = []  # (seconds since start, VmRSS in kB)
        self.started = time.monotonic()
        self.types = {}  # window id: its _NET_WM_WINDOW_TYPE names
        # Where the popup's exit item is or may soon be: one band per
        # right-button release (the popup opens with its corner there).
        self.exit_bands = collections.deque(maxlen=3)
        # When to look whether a step stopped the drawing (the popup's end
        # item does so after its blink), or None.
        self.look_for_stop = None

    # ---- what is on the screen

    def window_types(self, window):
        if window not in self.types:
            out = self.s.run(["xprop", "-id", str(window), "-notype", "_NET_WM_WINDOW_TYPE"], check=False)
            self.types[window] = out.decode(errors="replace")
        return self.types[window]

    def windows(self):
        """The program's windows now: {"messages": [...], "menus": [...],
        "form2": (id, geometry) or None, "popup": (id, geometry) or None}."""
        found = {"messages": [], "menus": [], "form2": None, "popup": None}
        for window in self.v.app.windows():
            if window == self.v.main:
                continue
            try:
                g = self.s.geometry(window)
                kind = self.window_types(window)
                name = self.s.window_name(window)
            except E2EError:
                continue  # gone meanwhile
            if name == MAIN_TITLE or "_DIALOG" in kind:
                found["messages"].append(window)
            elif "_UTILITY" not in kind:
                found["menus"].append(window)
            elif g.width >= 150:  # the splash or the editor, both wider than the popup
                found["form2"] = (window, g)
            else:
                found["popup"] = (window, g)
        return found

    def in_exit_band(self, x, y, popup=None):
        bands = list(self.exit_bands)
        if popup:
            bands.append((popup[1].x, popup[1].y))
        return any(ox - 4 <= x <= ox + 220 and oy + EXIT_TOP - 4 <= y <= oy + EXIT_TOP + 11 + 4 for ox, oy in bands)

    def sync(self):
        """Returns once the program has handled everything sent so far: it
        owns the clipboard, and answers a question about it from its event
        loop, after the events before it (a menu or a box a step opened is
        then on the screen)."""
        self.s.clipboard_targets()

    def alive(self):
        if not self.v.app.alive():
            raise AssertionError("the program ended; the last steps:\n" + "\n".join(self.log))

    def sample(self):
        with open(f"/proc/{self.v.app.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    self.samples.append((time.monotonic() - self.started, int(line.split()[1])))
                    return

    def note(self, text, kind=None):
        self.actions += 1
        self.kinds[kind or text.split(" ")[0]] += 1
        self.log.append(f"{time.monotonic() - self.started:7.2f} {text}")

    # ---- keeping the way clear

    def clear_blocking(self):
        """Answers message boxes with Return and closes menus with Escape,
        until none is left."""
        for _ in range(20):
            now = self.windows()
            if now["messages"]:
                box = now["messages"][0]
                if self.s.active_window() != box:
                    try:
                        self.s.activate(box)
                    except E2EError:
                        pass  # gone by itself
                self.s.key("Return")
                self.note(f"Return on message box 0x{box:x}", "Return")
                self.s.wait_window_gone(box)
            elif now["menus"]:
                self.s.key("Escape")
                self.note("Escape on a menu")
                wait_until(lambda: not self.windows()["menus"], 5, message="the menu to close")
            else:
                return now
        raise AssertionError("message boxes and menus keep coming; the last steps:\n" + "\n".join(self.log))

    def focus_main(self):
        """Gives the main window the focus, as a taskbar would: the popup
        closes, losing it."""
        self.clear_blocking()
        self.s.activate(self.v.main)
        wait_until(lambda: self.windows()["popup"] is None, 5, message="the popup to close")
        # A command whose blink ended just before may have put up its box.
        self.clear_blocking()

    # ---- the checks

    def drawing(self):
        """Whether the key rows are hidden (they are while drawing)."""
        return self.s.screenshot().count_other(BLACK, self.key_rows()) == 0

    def key_rows(self):
        x, y = self.v.key_box(1)
        return (x - 40, y - 8, 52, 80)

    def restart_drawing(self):
        """Stops the drawing if it runs, types the known keys and starts it:
        the key rows go and come back on the screen, so the main window
        repaints."""
        self.focus_main()
        if self.drawing():
            self.s.click(*self.v.button())
            wait_until(lambda: not self.drawing(), 10, message="the key rows to come back after Stop")
        # A box hovered again selects nothing; the boxes are hovered from
        # the last one, so that the first one is a new hover.
        self.s.move(*self.v.key_box(4))
        time.sleep(0.1)
        self.v.type_keys(*KEYS)
        self.s.click(*self.v.button())
        wait_until(self.drawing, 10, message="the key rows to go at Start")
        self.note("drawing restarted")

    def check(self):
        """Still running, answering and repainting; drawing again."""
        self.alive()
        self.restart_drawing()
        # The summary names the keys just started; its click copies it.
        c = self.v.client
        self.s.click(c.x + c.width // 2, c.y + c.height - 8)
        wait_until(lambda: self.s.clipboard_text() == SUMMARY, 10, message="the summary on the clipboard")
        self.clear_blocking()
        # The popup still unfolds, and the copied canvas holds a drawing.
        popup = self.v.open_popup(20, 20)
        self.exit_bands.append(tuple(self.s.geometry(popup)[:2]))
        self.v.choose(popup, "copy")
        wait_until(lambda: self.windows()["messages"], 10, message="the copy message")
        picture = self.s.clipboard_image()
        self.clear_blocking()
        self.assert_drawn(picture)
        self.checks += 1
        self.sample()
        elapsed, rss = self.samples[-1]
        print(f"soak: {elapsed:6.1f} s, {self.actions} steps, {self.checks} checks, VmRSS {rss} kB", file=sys.stderr)

    def assert_drawn(self, picture):
        if picture is None or picture.count(BLUE) < 100:
            raise AssertionError("the copied canvas holds no drawing; the last steps:\n" + "\n".join(self.log))

    # ---- the random steps

    def point_in(self, g, margin=0):
        return (self.rng.randrange(g.x + margin, g.x + g.width - margin),
                self.rng.randrange(g.y + margin, g.y + g.height - margin))

    def target(self, now):
        """A random place on one of the program's windows, away from the exit
        item; None when none was found."""
        choices = [self.v.client] * 6
        if now["popup"]:
            choices += [now["popup"][1]] * 3
        if now["form2"]:
            choices += [now["form2"][1]] * 3
        for _ in range(20):
            x, y = self.point_in(self.rng.choice(choices))
            if not self.in_exit_band(x, y, now["popup"]):
                return x, y
        return None

    def step(self):
        now = self.clear_blocking()
        if self.look_for_stop is not None and time.monotonic() >= self.look_for_stop:
            self.look_for_stop = None
            if not self.drawing():
                self.restart_drawing()
                now = self.clear_blocking()
        r = self.rng.random()
        s, v = self.s, self.v
        if r < 0.25:
            at = self.target(now)
            if at:
                s.click(*at)
                self.note(f"click {at}")
        elif r < 0.33:
            at = self.point_in(v.canvas, 2)
            if not self.in_exit_band(*at, now["popup"]):
                self.exit_bands.append(at)
                s.click(*at, button=3)
                self.note(f"right-click {at}")
        elif r < 0.38:
            at = self.target(now)
            if at:
                self.exit_bands.append(at)
                s.click(*at, button=3)
                self.note(f"right-click {at}")
        elif r < 0.52:
            at = self.target(now)
            if at:
                s.move(*at)
                self.note(f"move {at}")
        elif r < 0.62:
            start, end = self.target(now), self.target(now)
            button = 1 if self.rng.random() < 0.8 else 3
            if start and end:
                if button == 3:
                    self.exit_bands.append(end)
                s.mouse_down(button, *start)
                for i in range(1, 4):
                    s.move(start[0] + (end[0] - start[0]) * i // 4, start[1] + (end[1] - start[1]) * i // 4)
                s.mouse_up(button, *end)
                self.note(f"drag {button} {start} -> {end}")
        elif r < 0.72:
            keys = [self.rng.choice(TYPED) for _ in range(self.rng.randint(1, 4))]
            s.key(*keys)
            self.note(f"keys {keys}")
        elif r < 0.78:
            i = self.rng.randint(1, 4)
            s.move(*v.key_box(i))
            time.sleep(0.05)
            text = str(self.rng.randint(0, 400))
            s.type_text(text)
            self.note(f"key box {i}: {text}")
        elif r < 0.81:
            s.click(*v.button())
            self.look_for_stop = time.monotonic()
            self.note("Start/Stop")
        elif r < 0.84:
            c, canvas = v.client, v.canvas
            right = canvas.x + canvas.width
            s.click((right + c.x + c.width) // 2, c.y + c.height - 169)
            self.note("icon: the splash again")
        elif r < 0.86:
            c = v.client
            s.click(c.x + c.width // 2, c.y + c.height - 8)
            self.note("summary")
        elif r < 0.95:
            popup = now["popup"]
            if popup and popup[1].height == POPUP_HEIGHT:
                item = self.rng.choice(CHOOSABLE)
                g = popup[1]
                s.click(g.x + self.rng.randrange(5, g.width - 5), g.y + ITEM_TOPS[item] + 5)
                if item == "end":
                    self.look_for_stop = time.monotonic() + 1.0
                self.note(f"popup item {item}", f"popup-{item}")
        else:
            popup = v.open_popup(self.rng.randrange(10, 60), self.rng.randrange(10, 60))
            self.exit_bands.append(tuple(s.geometry(popup)[:2]))
            v.choose(popup, "scheme")
            self.note("popup: the colour editor", "popup-scheme")
        self.alive()
        self.sync()
        time.sleep(self.rng.random() * 0.05)

    def warm_up_tour(self):
        """Every window and box once, so that what the toolkit sets up the
        first time is in the memory before it is measured."""
        popup = self.v.open_popup(30, 30)
        self.v.choose(popup, "scheme")
        editor = wait_until(lambda: self.windows()["form2"], 10, message="the editor")
        window, g = editor
        self.s.click(g.x + 120 + 28, g.y + 8 + 28)  # the swatch: its menu
        wait_until(lambda: self.windows()["menus"], 10, message="the swatch's menu")
        self.clear_blocking()
        self.s.click(g.x + 40, g.y + 40, button=3)  # the palette: its menu
        wait_until(lambda: self.windows()["menus"], 10, message="the palette's menu")
        self.clear_blocking()
        c, canvas = self.v.client, self.v.canvas
        self.s.click((canvas.x + canvas.width + c.x + c.width) // 2, c.y + c.height - 169)
        splash = wait_until(lambda: (lambda f: f if f and f[1].width == 287 else None)(self.windows()["form2"]), 10,
                            message="the splash again")
        # In front of the main window that was clicked, not hidden behind it.
        self.s.wait_pixels(BLUE, splash[1], at_least=1000)
        self.s.click(splash[1].x + 10, splash[1].y + 10)
        self.s.wait_window_gone(splash[0])
        self.note("warm-up tour")


class SoakTest(vireta_e2e.TestCase):
    def test_random_use_while_drawing(self):
        seconds, seed = OPTIONS["seconds"], OPTIONS["seed"]
        print(f"soak: seed {seed}, {seconds} s (replay with {SEED_FLAG} {seed})", file=sys.stderr)
        rng = random.Random(seed)
        log = collections.deque(maxlen=40)
        with self.session() as s:
            v = Vireta(s, self, files={"settings.ini": SETTINGS})
            soak = Soak(s, v, rng, log)
            soak.sample()
            soak.check()  # drawing from here on; the program owns the clipboard
            soak.warm_up_tour()
            warm_up = max(15.0, min(60.0, seconds / 3))
            deadline = time.monotonic() + seconds
            next_check = time.monotonic() + CHECK_EVERY
            next_sample = time.monotonic()
            while time.monotonic() < deadline:
                soak.step()
                if time.monotonic() >= next_sample:
                    soak.sample()
                    next_sample = time.monotonic() + SAMPLE_EVERY
                if time.monotonic() >= next_check:
                    soak.check()
                    next_check = time.monotonic() + CHECK_EVERY
            soak.check()

            # Memory: after the warm-up, the last samples stay within the
            # margin of the highest one taken during it.
            end_of_warm_up = soak.samples[0][0] + warm_up
            early = [kb for t, kb in soak.samples if t <= end_of_warm_up]
            late = [kb for _, kb in soak.samples[-5:]]
            baseline, final = max(early), statistics.median(late)
            print(f"soak: {soak.actions} steps and {soak.checks} checks in {seconds} s; VmRSS at start "
                  f"{soak.samples[0][1]} kB, after the warm-up {baseline} kB, at the end {final:.0f} kB",
                  file=sys.stderr)
            print("soak: " + ", ".join(f"{kind} {n}" for kind, n in sorted(soak.kinds.items())), file=sys.stderr)
            self.assertLessEqual(final - baseline, ALLOWED_GROWTH_KB,
                                 f"memory grew from {baseline} kB to {final:.0f} kB: {soak.samples}")

            # And it still closes as it should.
            soak.focus_main()
            s.close_window(v.main)
            self.assertEqual(v.app.wait_exit(), 0)


if __name__ == "__main__":
    OPTIONS["seconds"] = take_option(SECONDS_FLAG, DEFAULT_SECONDS)
    OPTIONS["seed"] = take_option(SEED_FLAG, DEFAULT_SEED)
    vireta_e2e.main()
