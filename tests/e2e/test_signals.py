"""A logout's SIGTERM, a closed terminal's SIGHUP and Ctrl+C's SIGINT close
the main window as the user would: the moved window is saved and the
program exits 0. A second signal while that runs ends it at once."""

import os
import signal
import time

import test_display_lost as display_lost
import vireta_e2e
from journeys import MAIN_TITLE, Vireta
from vireta_e2e import wait_until

SETTINGS = ("[vireta settings file]\r\nleft=1500\r\ntop=1500\r\nwidth=6000\r\nheight=4500\r\n"
            "design=\r\nwindowstate=0\r\n").encode()


def saved(left, top):
    return (f"[vireta settings file]\r\nleft={left}\r\ntop={top}\r\nwidth=6000\r\nheight=4500\r\n"
            "design=\r\nwindowstate=0\r\n").encode()


class Signals(vireta_e2e.TestCase):
    def test_each_ending_signal_saves_the_moved_window(self):
        for how in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=how.name), self.session() as s:
                v = Vireta(s, self, files={"settings.ini": SETTINGS})
                before = s.outer_geometry(v.main)
                s.run(["wmctrl", "-i", "-r", f"0x{v.main:x}", "-e", "0,200,150,-1,-1"])
                wait_until(lambda: s.outer_geometry(v.main) != before, 10, message="the window to move")
                time.sleep(0.5)
                moved = s.outer_geometry(v.main)
                os.kill(v.app.pid, how)
                self.assertEqual(v.app.wait_exit(10), 0, v.app.log())
                self.assertEqual(v.app.read("settings.ini"), saved(moved.x * 15, moved.y * 15))

    def test_a_signal_over_a_message_box_or_a_menu_still_saves(self):
        # Six lines, as a first start writes them: a save adds the seventh.
        six = SETTINGS.replace(b"windowstate=0\r\n", b"")
        states = [
            ("settings message", lambda s: self.start_to_box(s, b"[not vireta]\r\n")),
            ("swatch menu", lambda s: display_lost.swatch_menu(s, self, six)),
            ("program's popup", lambda s: display_lost.popup_open(s, self, six)),
        ]
        for name, reach in states:
            with self.subTest(state=name), self.session() as s:
                app = reach(s)
                os.kill(app.pid, signal.SIGTERM)
                self.assertEqual(app.wait_exit(10), 0, app.log())
                written = app.read("settings.ini")
                self.assertTrue(written.startswith(b"[vireta settings file]\r\nleft="), written)
                self.assertTrue(written.endswith(b"\r\ndesign=\r\nwindowstate=0\r\n"), written)

    def start_to_box(self, s, settings):
        app = s.start_program(self.binary(), files={"settings.ini": settings})
        wait_until(lambda: app.windows(name=MAIN_TITLE), 10, message="the settings message")
        return app

    def test_a_second_signal_ends_the_program_at_once(self):
        with self.session() as s:
            v = Vireta(s, self, files={"settings.ini": SETTINGS})
            # Two of a kind may merge into one while pending; two kinds do
            # not. Both pending at once (a loaded machine runs the program
            # only after the second kill), the system hands over the lower
            # number first: the program ends by whichever of the two comes
            # second, at once, without saving.
            os.kill(v.app.pid, signal.SIGTERM)
            os.kill(v.app.pid, signal.SIGHUP)
            self.assertIn(v.app.wait_exit(10), (-signal.SIGHUP, -signal.SIGTERM), v.app.log())
            self.assertEqual(v.app.read("settings.ini"), SETTINGS)

    def test_a_temporary_file_an_earlier_run_left_is_removed_at_start(self):
        with self.session() as s:
            # A run killed between writing settings.ini's new text and
            # renaming it into place leaves this behind.
            app = s.start_program(self.binary(), files={"settings.ini": SETTINGS,
                                                        "settings.ini.3k9x0q2b7.tmp": SETTINGS,
                                                        "notes.ini.3k9x0q2b7.tmp": b"someone else's"})
            app.wait_window()
            wait_until(lambda: not app.exists("settings.ini.3k9x0q2b7.tmp"), 10, message="the stray file removed")
            self.assertTrue(app.exists("notes.ini.3k9x0q2b7.tmp"))
            self.assertEqual(app.read("settings.ini"), SETTINGS)


if __name__ == "__main__":
    vireta_e2e.main()
