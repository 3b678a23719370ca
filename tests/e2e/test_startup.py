"""Start-up without flashes: from the moment the program starts until its
splash shows, no other window of the program reaches the screen, although
Main shows the main window and the popup and hides them again. Watched on a
bare X server, where every window the program maps is a child of the root
and its MapNotify goes to whoever watches the root's substructure (here
xev), with and without a settings file (the settings reader lets window
events run between its lines). The splash's pixels go to the X server
once: read from the protocol itself, through xtrace between the program and
the server."""

import os
import re
import time

import vireta_e2e
from vireta_e2e import wait_until

# Where X servers (and xtrace's fake one) listen and lock their numbers.
X_SOCKET = "/tmp/.X11-unix/X{}"
X_LOCK = "/tmp/.X{}-lock"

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

    def test_the_splash_is_painted_once(self):
        for label, files in (("first start", None), ("with settings", {"settings.ini": SETTINGS})):
            with self.subTest(label), vireta_e2e.Session(f"{self.id()}.{label}", window_manager=None) as s:
                trace_path = os.path.join(s.tmp, "protocol.txt")
                # A display number of its own for the tracer, far above those
                # the X servers of the journeys take, and free: xtrace would
                # take over a live server's socket.
                number = next(n for n in range(400 + os.getpid() % 300, 1400)
                              if not any(os.path.exists(p) for p in (X_SOCKET.format(n), X_LOCK.format(n))))
                # The socket outlives the tracer.
                self.addCleanup(lambda path=X_SOCKET.format(number): os.path.exists(path) and os.unlink(path))
                s.start_program(self.binary(), files=files, wrapper=[
                    "xtrace", "-n", "-d", s.display, "-D", f":{number}", "-o", trace_path, "--"])
                trace = lambda: open(trace_path, errors="replace").read() if os.path.exists(trace_path) else ""
                maps = lambda: set(int(w, 16) for w in re.findall(r"Request\(8\): MapWindow window=(0x[0-9a-f]+)", trace()))
                wait_until(lambda: len(maps()) == 1 and s.is_viewable(next(iter(maps()))), 15,
                           message="the splash to show")
                (splash,) = maps()
                # Long enough for any repaint the program asks for after the
                # map, had it asked for one.
                time.sleep(1.5)
                text = trace()
                self.assertEqual(maps(), {splash}, "only the splash is mapped")
                window = f"0x{splash:08x}"
                uploads = re.findall(rf"PutImage drawable={window} .*?(?<![\w-])(?:src-)?width=(\d+) (?:src-)?height=(\d+)", text)
                exposes = len(re.findall(rf"Event Expose\(12\) window={window} ", text))
                size = tuple(str(v) for v in s.geometry(splash)[2:])
                self.assertTrue(uploads, "the splash is drawn")
                self.assertEqual(uploads[0], size, "its first upload is the whole window")
                # Qt answers the map and each Expose of the server with an
                # upload of what it holds; nothing else may send the pixels
                # again.
                self.assertLessEqual(len(uploads), 1 + exposes, f"uploads {uploads}, exposes {exposes}")


if __name__ == "__main__":
    vireta_e2e.main()
