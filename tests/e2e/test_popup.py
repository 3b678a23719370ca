"""The canvas's popup menu in a real X server: it unfolds at the pointer,
takes the focus, runs the chosen item after its blink, and closes without a
command when the user clicks elsewhere."""

import time

import vireta_e2e
from vireta_e2e import Geometry, wait_until

from journeys import BLACK, BLUE, ITEM_TOPS, LIGHT, MAIN_TITLE, POPUP_HEIGHT, Vireta


def wait_focus(s, window):
    # The popup asks for the focus as it opens; the window manager gives it
    # in its own time.
    wait_until(lambda: s.active_window() == window, 5,
               message=lambda: f"0x{window:x} to get the focus, which 0x{s.active_window() or 0:x} has")


class PopupJourney(vireta_e2e.TestCase):
    def test_draw_stop_copy_and_delete_from_the_popup(self):
        with self.session() as s:
            v = Vireta(s, self)
            v.type_keys("5", "7", "50", "30")
            s.click(*v.button())
            s.wait_pixels(BLUE, v.interior(), at_least=200)

            # The popup unfolds with its corner at the pointer, and has the focus.
            at = (v.canvas.width // 3, v.canvas.height // 4)
            s.click(v.canvas.x + at[0], v.canvas.y + at[1], button=3)
            popup = wait_until(v.popups, message="the popup to open")[0]
            first = s.geometry(popup)
            s.screenshot("unfolding")
            wait_until(lambda: s.geometry(popup).height == POPUP_HEIGHT,
                       message=lambda: f"the popup to unfold, at {s.geometry(popup)}")
            opened = s.geometry(popup)
            self.assertEqual((opened.x, opened.y), (v.canvas.x + at[0], v.canvas.y + at[1]))
            self.assertEqual((first.x, first.y), (opened.x, opened.y))
            self.assertGreater(opened.width, 100)
            wait_focus(s, popup)
            shot = s.screenshot("popup open")
            # The title in its own colours on top, a separator above "start".
            self.assertGreater(shot.count(BLUE, (opened.x, opened.y, opened.width, 3)), opened.width)
            self.assertEqual(shot.pixel(opened.x + 5, opened.y + 64), BLUE)
            self.assertEqual(shot.pixel(opened.x + 5, opened.y + 65), LIGHT)

            # Hovering "end drawing" highlights it; choosing it stops the drawing.
            s.move(opened.x + 30, opened.y + ITEM_TOPS["end"] + 5)
            s.wait_pixels(BLUE, (opened.x, opened.y + ITEM_TOPS["end"], opened.width, 11), at_least=opened.width * 5)
            v.choose(popup, "end")
            time.sleep(0.3)
            _, drawn = v.canvas_shot("stopped")
            time.sleep(0.3)
            _, later = v.canvas_shot("still stopped")
            self.assertEqual(drawn.data, later.data, "the drawing has stopped")
            self.assertGreater(drawn.count(BLUE), 200)

            # Copy: the message, and the canvas on the clipboard pixel for pixel.
            before = set(s.find_windows(pid=v.app.pid))
            popup = v.open_popup(v.canvas.width // 2, v.canvas.height // 2)
            v.choose(popup, "copy")
            message = wait_until(lambda: set(s.find_windows(pid=v.app.pid)) - before - {popup},
                                 message="the copy message").pop()
            self.assertEqual(s.window_name(message), MAIN_TITLE)
            s.screenshot("copy message")
            picture = s.clipboard_image()
            self.assertIsNotNone(picture, "a picture on the clipboard")
            self.assertEqual((picture.width, picture.height), (v.canvas.width, v.canvas.height))
            self.assertEqual(picture.data, drawn.data, "the clipboard holds the canvas as shown")
            self.assertTrue(v.app.alive())
            s.key("Return")
            s.wait_window_gone(message)

            # Delete: an empty, framed canvas.
            popup = v.open_popup(20, 20)
            v.choose(popup, "delete")
            shot = s.wait_pixels(BLACK, v.interior(), at_least=v.interior().width * v.interior().height)
            c = v.canvas
            self.assertEqual(shot.count(BLUE, (c.x, c.y, c.width - 1, 1)), c.width - 1)
            self.assertEqual(shot.count(BLUE, (c.x, c.y, 1, c.height - 1)), c.height - 1)
            self.assertEqual(shot.count(LIGHT, (c.x, c.y + c.height - 1, c.width, 1)), c.width)
            self.assertEqual(shot.count(LIGHT, (c.x + c.width - 1, c.y, 1, c.height)), c.height)
            self.assertTrue(v.app.alive())

    def test_a_click_elsewhere_closes_the_popup_without_its_command(self):
        with self.session() as s:
            v = Vireta(s, self)
            v.type_keys("5", "7", "50", "30")
            s.click(*v.button())
            s.wait_pixels(BLUE, v.interior(), at_least=200)
            s.click(*v.button())  # Stop
            time.sleep(0.2)
            _, drawn = v.canvas_shot("drawn")

            # Delete chosen, then a click on the main window while it blinks.
            popup = v.open_popup(30, 30)
            g = s.geometry(popup)
            s.click(g.x + 30, g.y + ITEM_TOPS["delete"] + 5)
            s.click(v.canvas.x + v.canvas.width - 10, v.canvas.y + v.canvas.height - 10)
            s.wait_window_gone(popup)
            self.assertEqual(s.active_window(), v.main)
            time.sleep(1.2)
            _, after = v.canvas_shot("after the blink's time")
            self.assertEqual(after.data, drawn.data, "nothing was deleted")

            # A click on another program closes it too; the next opening is fresh.
            other = s.spawn(["xmessage", "-geometry", "+20+20", "another program"], log_name="xmessage")
            other_window = s.wait_window(name="xmessage", pid=None)
            v.s.activate(v.main)
            popup = v.open_popup(40, 40)
            wait_focus(s, popup)
            og = s.geometry(other_window)
            s.click(og.x + og.width // 2, og.y + 5)
            s.wait_window_gone(popup)
            wait_until(lambda: s.active_window() == other_window, message="the other program to get the focus")
            popup = v.open_popup(10, 10)
            self.assertEqual(s.geometry(popup).height, POPUP_HEIGHT)
            wait_focus(s, popup)
            other.terminate()

            # Exit ends the program there and then, saving nothing.
            settings = v.app.read("settings.ini")
            v.choose(popup, "exit")
            self.assertEqual(v.app.wait_exit(), 0)
            self.assertEqual(v.app.read("settings.ini"), settings)


if __name__ == "__main__":
    vireta_e2e.main()
