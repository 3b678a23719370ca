"""The colour editor as a person uses it: open it from the canvas's popup,
pick a green from the palette, give it to the drawing colour through the
swatch's menu, and draw in green."""

import vireta_e2e
from vireta_e2e import from_bgr, wait_until

from journeys import Vireta

GREEN = (0, 255, 0)
BLACK = (0, 0, 0)
DARK = from_bgr(0xFF0000)  # the default design's drawing colour and dark edge

# Client places in the editor: the palette at (24, 8), the swatch at
# (120, 8), 57 by 57. The cell in column 0, row 8 is pure green at blue 0.
GREEN_CELL = (24 + 3 + 4, 8 + 75 + 4)
SWATCH = (120 + 28, 8 + 28)


class Editor(vireta_e2e.TestCase):
    def test_pick_green_assign_it_and_draw_in_green(self):
        with self.session() as s:
            v = Vireta(s, self)
            app, main = v.app, v.main
            v.type_keys("5", "7", "50", "30")

            popup = v.open_popup(40, 40)
            s.screenshot("popup")
            v.choose(popup, "scheme")

            def editor_shown():
                for window in app.windows():
                    g = s.geometry(window)
                    if window != main and g.width < 200 and g.height < 120:
                        return window
                return None

            editor = wait_until(editor_shown, 10, message=lambda: "the editor; visible:\n" + s.describe_windows())
            e = s.geometry(editor)
            # Centred on the main window, frame included (the editor has none).
            o = s.outer_geometry(main)
            self.assertLessEqual(abs((e.x + e.width / 2) - (o.x + o.width / 2)), 1, (e, o))
            self.assertLessEqual(abs((e.y + e.height / 2) - (o.y + o.height / 2)), 1, (e, o))
            shot = s.screenshot("editor")
            self.assertEqual(shot.pixel(e.x + GREEN_CELL[0], e.y + GREEN_CELL[1]), GREEN, "the palette at blue 0")
            self.assertEqual(shot.pixel(e.x + SWATCH[0], e.y + SWATCH[1]), BLACK, "the swatch shows the background")

            # A left click picks: no drag needed.
            s.click(*GREEN_CELL, window=editor)
            wait_until(lambda: s.screenshot().pixel(e.x + SWATCH[0], e.y + SWATCH[1]) == GREEN, 10,
                       message="the swatch to turn green")

            # The swatch's menu, a real one; its access key F picks the
            # drawing colour.
            s.click(*SWATCH, window=editor)
            wait_until(lambda: len(app.windows()) > 2, 10, message="the swatch's menu to open")
            s.screenshot("swatch-menu")
            s.key("f")
            wait_until(lambda: len(app.windows()) == 2, 10, message="the menu to close")
            # The design went out to every window: the swatch shows the
            # background again and the key boxes write in green.
            shot = wait_until(
                lambda: (lambda shot: shot if shot.pixel(e.x + SWATCH[0], e.y + SWATCH[1]) == BLACK else None)(
                    s.screenshot("assigned")),
                10, message="the swatch back to the background")
            bx, by = v.key_box(1)
            # Smoothed text: green enough, not pure green.
            self.assertGreater(shot.count(GREEN, (bx - 12, by - 6, 25, 12), tolerance=100), 3, "green key text")

            # Draw through the popup's start item; the canvas taking the
            # focus hides the editor, whose palette has lost it.
            popup = v.open_popup(40, 40)
            self.assertFalse(s.is_viewable(editor), "the editor hides when the canvas takes the focus")
            v.choose(popup, "start")

            canvas = v.interior()
            shot = s.wait_pixels(GREEN, canvas, at_least=400, timeout=10)
            s.screenshot("drawn")
            self.assertEqual(shot.count(DARK, canvas), 0, "no line in the old drawing colour")
            self.assertTrue(app.alive())


if __name__ == "__main__":
    vireta_e2e.main()
