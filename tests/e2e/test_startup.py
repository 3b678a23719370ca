"""Start-up without flashes: from the moment the program starts until its
splash shows, no other window of the program reaches the screen, although
Main shows the main window and the popup and hides them again. Watched on a
bare X server, where every window the program maps is a child of the root
and its MapNotify goes to whoever watches the root's substructure (here
xev), with and without a settings file (the settings reader lets window
events run between its lines)."""

import re
import time

import vireta_e2e
from vireta_e2e import wait_until

SETTINGS = ("[vireta settings file]\r\nleft=1500\r\ntop=1200\r\nwidth=6000\r\nheight=4500\r\n"
            "design=\r\nwindowstate=0\r\n")


class StartUp(vireta_e2e.TestCase):
    def test_only_the_splash_is_ever_mapped(self):
        for label, files in (("first start", None), ("with settings", {"settings.ini": SETTINGS})):
            with self.subTest(label), vireta_e2e.Session(f"{self.id()}.{label}", window_manager=None) as s:
                watcher = s.spawn(["stdbuf", "-oL", "xev", "-root", "-event", "substructure", "-event", "property"],
                                  log_name="maps")
                watched = s._logs[-1]

                def watching():
                    # A property of the root set until xev tells of it: then
                    # it has selected the events.
                    s.run(["xprop", "-root", "-f", "_VIRETA_WATCH", "8s", "-set", "_VIRETA_WATCH", "1"])
                    return "PropertyNotify" in open(watched, errors="replace").read()

                wait_until(watching, 10, 0.2, message="xev to watch the root window")
                app = s.start_program(self.binary(), files=files)
                splash = app.wait_window()
                wait_until(lambda: s.is_viewable(splash), 10, message="the splash to show")
                # Long enough for a window shown and hidden at start to have
                # been mapped, had it been.
                time.sleep(1.5)
                mapped = set(int(w, 16) for w in re.findall(
                    r"MapNotify event.*\n\s+event 0x[0-9a-f]+, window (0x[0-9a-f]+)",
                    open(watched, errors="replace").read()))
                self.assertTrue(watcher.poll() is None, "xev still watching")
                self.assertEqual(mapped, {splash}, f"windows mapped: {sorted(hex(w) for w in mapped)}")
                self.assertEqual(tuple(s.geometry(splash)[2:]), (287, 317))


if __name__ == "__main__":
    vireta_e2e.main()
