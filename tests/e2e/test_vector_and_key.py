"""What goes out and comes back in: a copied drawing offers a picture and
an SVG in one clipboard entry, and a copied Vireta Key pasted into another
running Vireta draws the same figure there."""

import time

import vireta_e2e
from vireta_e2e import wait_until

from journeys import BLUE, Vireta


class VectorAndKey(vireta_e2e.TestCase):
    def test_copy_offers_png_and_svg(self):
        with self.session() as s:
            v = Vireta(s, self)
            v.type_keys("5", "7", "50", "30")
            s.click(*v.button())
            s.wait_pixels(BLUE, v.interior(), at_least=300)
            time.sleep(1.0)  # keys 5 and 7 close the figure after 360 lines
            s.click(*v.button())  # Stop, so that the canvas holds still
            time.sleep(0.2)
            _, drawn = v.canvas_shot("drawn")
            popup = v.open_popup(20, 20)
            v.choose(popup, "copy")
            wait_until(lambda: "image/svg+xml" in s.clipboard_targets(), 10, message="an SVG on the clipboard")
            targets = s.clipboard_targets()
            self.assertIn("image/png", targets)
            picture = s.clipboard_image()
            self.assertEqual(picture.data, drawn.data, "the picture is the canvas")
            svg = s.clipboard_bytes("image/svg+xml").decode()
            self.assertIn(f'viewBox="0 0 {v.canvas.width} {v.canvas.height}"', svg)
            self.assertEqual(svg.count("<line "), 360, "each different line once")
            self.assertNotIn("<image", svg)
            s.key("Return")

    def test_a_key_pasted_into_another_vireta_draws_the_same_figure(self):
        with self.session() as s:
            first = Vireta(s, self)
            first.type_keys("9", "4", "40", "35")
            s.click(*first.button())
            s.wait_pixels(BLUE, first.interior(), at_least=300)
            # A click on the summary copies the key; the message says so.
            c = first.client
            s.click(c.x + c.width // 2, c.y + c.height - 8)
            wait_until(lambda: s.clipboard_text() == "Key1 : 9 Key2 : 4 Key3 : 40 Key4 : 35", 10,
                       message="the key on the clipboard")
            s.key("Return")
            time.sleep(1.0)  # the figure closes on itself within a second
            s.click(*first.button())
            time.sleep(0.2)
            _, one = first.canvas_shot("first")

            # A second Vireta, where the first one was: the key pasted into
            # any box fills all four.
            second = Vireta(s, self)
            s.move(*second.key_box(2))
            time.sleep(0.1)
            s.key("ctrl+v")
            s.click(*second.button())
            s.wait_pixels(BLUE, second.interior(), at_least=300)
            time.sleep(1.0)
            s.click(*second.button())
            time.sleep(0.2)
            _, two = second.canvas_shot("second")
            self.assertEqual((one.width, one.height), (two.width, two.height))
            self.assertGreater(one.count(BLUE), 300)
            self.assertEqual(one.data, two.data, "the same figure")


if __name__ == "__main__":
    vireta_e2e.main()
