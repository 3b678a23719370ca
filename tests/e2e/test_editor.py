"""The colour editor as a person uses it: open it from the canvas's popup,
pick a green from the palette, give it to the drawing colour through the
swatch's menu, and draw in green."""

import vireta_e2e
from vireta_e2e import from_bgr, wait_until

import journeys

GREEN = (0, 255, 0)
BLACK = (0, 0, 0)
DARK = from_bgr(0xFF0000)  # the default design's drawing colour and dark edge

# Client places in the popup: items at their tops, 11 pixels high.
ITEM_COLOURS = 113
ITEM_START = 72

# Client places in the editor: the palette at (24, 8), the swatch at
# (120, 8), 57 by 57. The cell in column 0, row 8 is pure green at blue 0.
GREEN_CELL = (24 + 3 + 4, 8 + 75 + 4)
SWATCH = (120 + 28, 8 + 28)


class Editor(vireta_e2e.TestCase):
    def open_popup(self, s, app, main, place):
        """Right-clicks the canvas and waits for the popup to unfold."""
        s.click(*place, button=3, window=main)

        def unfolded():
            for window in app.windows():
                if window != main and s.geometry(window).height >= 150:
                    return window
            return None

        return wait_until(unfolded, 10, message=lambda: "the popup to unfold; visible:\n" + s.describe_windows())

    def choose(self, s, popup, top):
        """Clicks a popup item; the command runs once it has blinked."""
        s.move(20, top + 3, window=popup)  # hovered first, as a hand would
        s.click(30, top + 5, window=popup)
        s.wait_window_gone(popup, timeout=10)

    def test_pick_green_assign_it_and_draw_in_green(self):
        with self.session() as s:
            app = s.start_program()
            _, main = journeys.first_window(s, app)
            layout = journeys.MainLayout(s, main)
            journeys.type_keys(s, main, layout, [5, 7, 50, 30])

            popup = self.open_popup(s, app, main, (40, 40))
            s.screenshot("popup")
            self.choose(s, popup, ITEM_COLOURS)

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
            m = s.geometry(main)
            bx, by = layout.key_box(1)
            # Smoothed text: green enough, not pure green.
            self.assertGreater(shot.count(GREEN, (m.x + bx - 12, m.y + by - 6, 25, 12), tolerance=100), 3,
                               "green key text")

            # Draw through the popup's start item; the canvas taking the
            # focus hides the editor, whose palette has lost it.
            popup = self.open_popup(s, app, main, (40, 40))
            self.assertFalse(s.is_viewable(editor), "the editor hides when the canvas takes the focus")
            self.choose(s, popup, ITEM_START)

            canvas = self.canvas_interior(s.screenshot("canvas"), m)
            shot = s.wait_pixels(GREEN, canvas, at_least=400, timeout=10)
            s.screenshot("drawn")
            self.assertEqual(shot.count(DARK, canvas), 0, "no line in the old drawing colour")
            self.assertTrue(app.alive())

    @staticmethod
    def canvas_interior(shot, m):
        """The canvas inside its bevel, read off the screen: its top and left
        edges are the dark colour, from its corner at (8, 8)."""
        x0, y0 = m.x + 8, m.y + 8
        assert shot.pixel(x0, y0) == DARK, shot.pixel(x0, y0)
        right = x0
        while shot.pixel(right + 1, y0) == DARK:
            right += 1
        bottom = y0
        while shot.pixel(x0, bottom + 1) == DARK:
            bottom += 1
        # The dark edges stop one short of the light corners.
        return (x0 + 1, y0 + 1, right - x0, bottom - y0)


if __name__ == "__main__":
    vireta_e2e.main()
