"""The heart of the program as a person meets it: the splash, the main
window, four keys, Start, a growing rosette, Stop."""

import vireta_e2e
from vireta_e2e import from_bgr, wait_until

import journeys

BLUE = from_bgr(0xFF0000)
BLACK = (0, 0, 0)


class Drawing(vireta_e2e.TestCase):
    def test_splash_keys_start_and_stop(self):
        with self.session() as s:
            app = s.start_program()
            splash = app.wait_window()
            wait_until(lambda: s.is_viewable(splash), 10, message="the splash")
            g = s.geometry(splash)
            # Centred on the 1024 by 768 screen (within a pixel of rounding).
            self.assertLessEqual(abs(g.x + g.width / 2 - 512), 2, g)
            self.assertLessEqual(abs(g.y + g.height / 2 - 384), 2, g)
            shot = s.screenshot("splash")
            self.assertGreater(shot.count(BLUE, g), 500, "the splash shows its blue rosette")
            self.assertEqual(s.find_windows(name=journeys.MAIN_TITLE, pid=app.pid), [],
                             "the main window waits for the click")

            _, main = journeys.first_window(s, app)
            self.assertFalse(s.is_viewable(splash))
            layout = journeys.MainLayout(s, main)
            journeys.type_keys(s, main, layout, [5, 7, 50, 30])
            journeys.press_button(s, main, layout)

            m = s.geometry(main)
            canvas = (m.x + 10, m.y + 10, layout.canvas[2] - 4, layout.canvas[3] - 4)
            shot = s.wait_pixels(BLUE, canvas, at_least=400, timeout=10)
            # The key boxes are hidden while drawing: nothing but black there.
            bx, by = layout.key_box(1)
            boxes = (m.x + bx - 40, m.y + by - 8, 52, 80)
            self.assertEqual(shot.count_other(BLACK, boxes), 0, "key rows hidden while drawing")

            # The summary names the keys: a click copies it.
            sx, sy = layout.summary()
            s.click(sx, sy, window=main)
            wait_until(lambda: s.clipboard_text() == "Key1 : 5 Key2 : 7 Key3 : 50 Key4 : 30", 10,
                       message="the summary on the clipboard")
            s.key("Return")  # the confirmation's OK

            # Stop: the figure stays, the key rows come back.
            wait_until(lambda: s.active_window() == main, 10, message="main window active again")
            journeys.press_button(s, main, layout)
            before = s.screenshot("stopped")
            wait_until(lambda: s.screenshot().count_other(BLACK, boxes) > 20, 10, message="key rows back")
            after = s.screenshot("stopped-later")
            self.assertEqual(before.count(BLUE, canvas), after.count(BLUE, canvas), "no lines after Stop")
            self.assertTrue(app.alive())


if __name__ == "__main__":
    vireta_e2e.main()
