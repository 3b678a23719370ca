"""What Vireta put on the clipboard outlives it where the desktop runs a
clipboard manager: the key summary copied just before the popup's exit
item, and the drawing copied just before the main window is closed, can
still be pasted into other programs once Vireta has ended.

The clipboard manager is the small one beside this file (any desktop's
works the same way): it owns CLIPBOARD_MANAGER, and a program that ends
while it owns the clipboard hands it every format to keep (SAVE_TARGETS).
"""

import os
import time

import vireta_e2e
from vireta_e2e import E2EError, wait_until

from journeys import BLUE, MAIN_TITLE, Vireta

SUMMARY = "Key1 : 5 Key2 : 7 Key3 : 50 Key4 : 30"


def manager_binary():
    path = os.environ.get("VIRETA_CLIPBOARDMANAGER")
    if not path or not os.access(path, os.X_OK):
        raise E2EError("no clipboard manager: set VIRETA_CLIPBOARDMANAGER to the built vireta_clipboardmanager")
    return path


class ClipboardManager(vireta_e2e.TestCase):
    def start_manager(self, s):
        report = os.path.join(s.tmp, "logs", "clipboard-manager-report")
        s.spawn([manager_binary(), report], log_name="clipboardmanager")

        def lines():
            try:
                with open(report) as f:
                    return f.read().splitlines()
            except OSError:
                return []

        wait_until(lambda: "ready" in lines(), 10, message="the clipboard manager to start")
        return lines

    def drawing(self, s):
        v = Vireta(s, self)
        v.type_keys("5", "7", "50", "30")
        s.click(*v.button())
        s.wait_pixels(BLUE, v.interior(), at_least=300)
        return v

    def answer_message(self, s, v, before):
        message = wait_until(lambda: set(s.find_windows(name=MAIN_TITLE, pid=v.app.pid)) - before,
                             10, message="the copy message").pop()
        s.key("Return")
        s.wait_window_gone(message)

    def saved_targets(self, report):
        saved = [line for line in report() if line.startswith("saved")]
        return saved[-1].split()[1:] if saved else None

    def test_the_summary_copied_before_the_exit_item_stays(self):
        with self.session() as s:
            report = self.start_manager(s)
            v = self.drawing(s)
            before = set(s.find_windows(name=MAIN_TITLE, pid=v.app.pid))
            c = v.client
            s.click(c.x + c.width // 2, c.y + c.height - 8)
            wait_until(lambda: s.clipboard_text() == SUMMARY, 10, message="the summary on the clipboard")
            self.answer_message(s, v, before)

            popup = v.open_popup(20, 20)
            v.choose(popup, "exit")
            self.assertEqual(v.app.wait_exit(), 0)
            wait_until(lambda: "serving" in report(), 10, message=lambda: f"the hand-over; report: {report()}")
            self.assertIn("UTF8_STRING", self.saved_targets(report))
            self.assertEqual(s.clipboard_text(), SUMMARY, "the summary outlives the program")

    def test_the_drawing_copied_before_the_window_is_closed_stays(self):
        with self.session() as s:
            report = self.start_manager(s)
            v = self.drawing(s)
            time.sleep(1.0)  # keys 5 and 7 close the figure after 360 lines
            s.click(*v.button())  # Stop, so that the canvas holds still
            time.sleep(0.2)
            _, drawn = v.canvas_shot("drawn")
            before = set(s.find_windows(name=MAIN_TITLE, pid=v.app.pid))
            popup = v.open_popup(20, 20)
            v.choose(popup, "copy")
            self.answer_message(s, v, before)
            self.assertIn("image/png", s.clipboard_targets())

            s.close_window(v.main)
            self.assertEqual(v.app.wait_exit(), 0)
            wait_until(lambda: "serving" in report(), 10, message=lambda: f"the hand-over; report: {report()}")
            saved = self.saved_targets(report)
            self.assertIn("image/png", saved)
            self.assertIn("image/svg+xml", saved)
            picture = s.clipboard_image()
            self.assertIsNotNone(picture, "a picture on the clipboard after the program ended")
            self.assertEqual((picture.width, picture.height), (v.canvas.width, v.canvas.height))
            self.assertEqual(picture.data, drawn.data, "the canvas as it was shown")
            svg = s.clipboard_bytes("image/svg+xml").decode()
            self.assertEqual(svg.count("<line "), 360, "the drawing as SVG too")


if __name__ == "__main__":
    vireta_e2e.main()
