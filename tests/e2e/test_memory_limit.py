"""Under an address-space limit (ulimit -v) the program either starts and
answers, or exits 1 and says why: it never sits without a window, and
never waits for a thread that could not be made."""

import re
import time

import vireta_e2e
from journeys import MAIN_TITLE
from vireta_e2e import wait_until

# About the least the program starts with here, a third less, and a limit
# under which the toolkit's threads once failed to start.
LIMITS_KIB = (180000, 120000, 250000)
RUNS = 10


class MemoryLimit(vireta_e2e.TestCase):
    def start_under(self, s, limit):
        """Starts the program under the limit; returns "started" or "ended"."""
        app = s.start_program(self.binary(), files={"settings.ini": b"[vireta settings file]\r\n"},
                              wrapper=["sh", "-c", f'ulimit -v {limit} && exec "$0"'])
        pid = app.pid
        clicked = False
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if not app.alive():
                status = app.wait_exit()
                self.assertEqual(status, 1, f"limit {limit}: exit status {status}\n{app.log()}")
                # Said why: ours, or the toolkit's own words.
                self.assertRegex(app.log(), re.compile(r"^(vireta: |This application failed to start)", re.M))
                return "ended"
            if clicked:
                main = s.find_windows(name=MAIN_TITLE, pid=pid)
                if main and s.is_viewable(main[0]):
                    s.close_window(main[0])
                    self.assertEqual(app.wait_exit(15), 0, app.log())
                    return "started"
            else:
                splash = s.find_windows(pid=pid)
                if splash and s.is_viewable(splash[0]):
                    g = s.geometry(splash[0])
                    s.wait_pixels((0, 0, 255), g, at_least=100)
                    s.click(g.width // 2, g.height // 2, window=splash[0])
                    clicked = True
            time.sleep(0.05)
        self.fail(f"limit {limit}: neither the main window nor an end after 20 s (clicked: {clicked})\n{app.log()}")

    def test_the_program_starts_or_ends_saying_why(self):
        with self.session() as s:
            for limit in LIMITS_KIB:
                ends = [self.start_under(s, limit) for _ in range(RUNS)]
                print(f"ulimit -v {limit}: {ends}")


if __name__ == "__main__":
    vireta_e2e.main()
