"""The X server going away ends the program the same way whatever it was
doing: exit code 1 (not a signal, so no core dump), and settings.ini as it
was, since only a close the user asked for writes it. Each state gets an X
server of its own, which the journey then ends with SIGTERM or SIGKILL."""

import signal
import time

import vireta_e2e
from journeys import MAIN_TITLE, Vireta
from vireta_e2e import wait_until

SETTINGS = ("[vireta settings file]\r\nleft=1500\r\ntop=1500\r\nwidth=6000\r\nheight=4500\r\n"
            "design=\r\nwindowstate=0\r\n").encode()
BAD_HEADER = b"[not vireta]\r\nleft=1500\r\n"
MISSING_DESIGN = SETTINGS.replace(b"design=", b"design=/nonexistent/none.vdf")


def boxes(s, app, main=None):
    """The program's message boxes: shown windows titled like the main
    window that are not the main window."""
    return [w for w in app.windows(name=MAIN_TITLE) if w != main]


def started(s, t, settings=SETTINGS):
    app = s.start_program(t.binary(), files={"settings.ini": settings})
    app.wait_window()
    return app


def splash(s, t):
    app = started(s, t)
    time.sleep(0.3)
    return app


def idle(s, t):
    return Vireta(s, t, files={"settings.ini": SETTINGS}).app


def drawing(s, t):
    v = Vireta(s, t, files={"settings.ini": SETTINGS})
    v.draw(at_least=50)
    return v.app


def popup_unfolding(s, t):
    v = Vireta(s, t, files={"settings.ini": SETTINGS})
    k = v.scale
    s.click(v.canvas.x + 40 * k, v.canvas.y + 40 * k, button=3)
    wait_until(v.popups, message="the popup to open")
    return v.app


def popup_open(s, t, settings=SETTINGS):
    v = Vireta(s, t, files={"settings.ini": settings})
    v.open_popup(40, 40)
    return v.app


def editor(s, t, settings=SETTINGS):
    v = Vireta(s, t, files={"settings.ini": settings})
    v.choose(v.open_popup(40, 40), "scheme")

    def shown():
        found = [w for w in v.app.windows() if w != v.main and s.geometry(w).width < 200 and s.geometry(w).height < 120]
        return found[0] if found else None

    return v.app, wait_until(shown, 10, message="the editor")


def swatch_menu(s, t, settings=SETTINGS):
    app, ed = editor(s, t, settings)
    time.sleep(0.3)
    s.click(120 + 28, 8 + 28, window=ed)
    wait_until(lambda: len(app.windows()) > 2, 10, message="the swatch's menu to open")
    return app


def settings_box(s, t):
    app = started(s, t, BAD_HEADER)
    wait_until(lambda: boxes(s, app), 10, message="the settings message")
    return app


def design_box(s, t):
    app = started(s, t, MISSING_DESIGN)
    wait_until(lambda: boxes(s, app), 10, message="the design message")
    return app


def copied_box(s, t):
    v = Vireta(s, t, files={"settings.ini": SETTINGS})
    v.draw(at_least=50)
    s.click(*v.button())
    v.choose(v.open_popup(40, 40), "copy")
    wait_until(lambda: boxes(s, v.app, v.main), 10, message="the copy message")
    return v.app


def key_box(s, t):
    v = Vireta(s, t, files={"settings.ini": SETTINGS})
    v.type_keys("9", "4", "40", "35")
    s.click(*v.summary())
    wait_until(lambda: boxes(s, v.app, v.main), 10, message="the key message")
    return v.app


def after_copy(s, t):
    v = Vireta(s, t, files={"settings.ini": SETTINGS})
    v.draw(at_least=50)
    s.click(*v.button())
    v.choose(v.open_popup(40, 40), "copy")
    box = wait_until(lambda: boxes(s, v.app, v.main), 10, message="the copy message")[0]
    s.key("Return")
    s.wait_window_gone(box)
    wait_until(lambda: "image/png" in s.clipboard_targets(), 10, message="the picture on the clipboard")
    return v.app


STATES = [
    ("idle", idle), ("drawing", drawing), ("splash", splash), ("editor", lambda s, t: editor(s, t)[0]),
    ("swatch menu", swatch_menu), ("popup unfolding", popup_unfolding), ("popup open", popup_open),
    ("settings message", settings_box), ("design message", design_box), ("copy message", copied_box),
    ("key message", key_box), ("after a copy", after_copy),
]


class DisplayLost(vireta_e2e.TestCase):
    def test_every_state_ends_with_exit_1_and_the_settings_untouched(self):
        for i, (name, reach) in enumerate(STATES):
            how = (signal.SIGKILL, signal.SIGTERM)[i % 2]
            with self.subTest(state=name, signal=how.name), vireta_e2e.Session(f"{self.id()}-{i}") as s:
                app = reach(s, self)
                before = app.read("settings.ini")
                self.assertTrue(app.alive(), app.log())
                s.xvfb.send_signal(how)
                status = app.wait_exit(15)
                self.assertEqual(status, 1, f"{name}: exit status {status} (negative: a signal)\n{app.log()}")
                self.assertEqual(app.read("settings.ini"), before, name)


if __name__ == "__main__":
    vireta_e2e.main()
