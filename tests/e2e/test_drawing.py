"""The heart of the program as a person meets it: the splash, the main
window, four keys, Start, a growing rosette, Stop."""

import vireta_e2e
from vireta_e2e import wait_until

from journeys import BLACK, BLUE, MAIN_TITLE, Vireta


class Drawing(vireta_e2e.TestCase):
    def test_splash_keys_start_and_stop(self):
        with self.session() as s:
            app = s.start_program(self.binary())
            splash = app.wait_window()
            wait_until(lambda: s.is_viewable(splash), 10, message="the splash")
            g = s.geometry(splash)
            # Centred on the 1024 by 768 screen (within a pixel of rounding).
            self.assertLessEqual(abs(g.x + g.width / 2 - 512), 2, g)
            self.assertLessEqual(abs(g.y + g.height / 2 - 384), 2, g)
            shot = s.screenshot("splash")
            self.assertGreater(shot.count(BLUE, g), 500, "the splash shows its blue rosette")
            self.assertEqual(s.find_windows(name=MAIN_TITLE, pid=app.pid), [], "the main window waits for the click")
            s.run(["kill", str(app.pid)])

            v = Vireta(s, self)
            self.assertFalse(s.is_viewable(v.splash))
            v.type_keys("5", "7", "50", "30")
            s.click(*v.button())
            shot = s.wait_pixels(BLUE, v.interior(), at_least=400, timeout=10)
            # The key rows are hidden while drawing: nothing but black there.
            bx, by = v.key_box(1)
            rows = (bx - 40, by - 8, 52, 80)
            self.assertEqual(shot.count_other(BLACK, rows), 0, "key rows hidden while drawing")

            # The summary names the keys: a click copies it.
            c = v.client
            s.click(c.x + c.width // 2, c.y + c.height - 8)
            wait_until(lambda: s.clipboard_text() == "Key1 : 5 Key2 : 7 Key3 : 50 Key4 : 30", 10,
                       message="the summary on the clipboard")
            s.key("Return")  # the confirmation's OK
            wait_until(lambda: s.active_window() == v.main, 10, message="the main window active again")

            # Stop: the figure stays, the key rows come back.
            s.click(*v.button())
            wait_until(lambda: s.screenshot().count_other(BLACK, rows) > 20, 10, message="key rows back")
            before = s.screenshot("stopped").count(BLUE, v.interior())
            after = s.screenshot("stopped later").count(BLUE, v.interior())
            self.assertEqual(before, after, "no lines after Stop")
            self.assertTrue(v.app.alive())


if __name__ == "__main__":
    vireta_e2e.main()
