"""Vireta on a screen that doubles every pixel (a device pixel ratio of 2,
as on a high-density display): every window keeps its layout in the
program's own pixels, each now 2 by 2 screen pixels; nothing overlaps or is
cut off, and a drawn line is still one pixel of the program wide, two on the
screen.

The X server is 2048 by 1536, so that the program sees the usual 1024 by
768.
"""

import os

import vireta_e2e
from vireta_e2e import Image, from_bgr, wait_until

from journeys import BLACK, BLUE, ITEM_TOPS, LIGHT, MAIN_TITLE, POPUP_HEIGHT, Vireta

K = 2
ENV = {"QT_SCALE_FACTOR": "2"}
SPLASH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "splash.png")
ITEM_TEXT = from_bgr(0xFFC0C0)  # the default design's popup text
GREEN = (0, 255, 0)
GREEN_CELL = (24 + 3 + 4, 8 + 75 + 4)  # the editor's palette cell in column 0, row 8


def halved(shot, rect):
    """The part of the screen in rect, one pixel for each 2 by 2 block, and
    how many blocks are not of one colour (0 when every pixel of the
    program covers exactly 2 by 2 screen pixels)."""
    part = shot.crop(rect)
    data, mixed = bytearray(), 0
    for y in range(0, part.height - 1, K):
        for x in range(0, part.width - 1, K):
            block = {part.pixel(x + dx, y + dy) for dx in range(K) for dy in range(K)}
            mixed += len(block) > 1
            data += bytes(part.pixel(x, y))
    return Image(part.width // K, part.height // K, bytes(data)), mixed


def runs(column):
    """Lengths of the runs of drawn pixels in a column of colours."""
    lengths, length = [], 0
    for colour in column + [BLACK]:
        if colour == BLUE:
            length += 1
        elif length:
            lengths.append(length)
            length = 0
    return lengths


class DoubledPixels(vireta_e2e.TestCase):
    def assert_picture(self, s, window, picture, label):
        g = s.geometry(window)
        self.assertEqual((g.width, g.height), (picture.width * K, picture.height * K), label)
        shown, mixed = halved(s.screenshot(label), g)
        self.assertEqual(mixed, 0, f"{label}: every pixel of the program is 2 by 2 on the screen")
        self.assertEqual(shown.data, picture.data, f"{label}: the picture fills the window, pixel for pixel")

    def test_every_window_in_the_programs_own_pixels(self):
        splash_picture = Image.load(SPLASH)
        with self.session(width=1024 * K, height=768 * K) as s:
            # The splash at start: the picture's own size, 287 by 317,
            # centred on the screen.
            app = s.start_program(self.binary(), env=ENV)
            splash = app.wait_window()
            wait_until(lambda: s.is_viewable(splash), 10, message="the splash")
            g = s.geometry(splash)
            self.assertLessEqual(abs(g.x + g.width / 2 - 1024), K, g)
            self.assertLessEqual(abs(g.y + g.height / 2 - 768), K, g)
            self.assert_picture(s, splash, splash_picture, "splash")
            s.run(["kill", str(app.pid)])

            v = Vireta(s, self, env=ENV, scale=K)
            c, canvas = v.client, v.canvas
            # The canvas at (8, 8), the key summary's 17 rows and a gap of 8
            # below it: all in the program's pixels.
            self.assertEqual((canvas.x - c.x, canvas.y - c.y), (8 * K, 8 * K))
            self.assertEqual(c.height - canvas.height, (8 + 8 + 17) * K)
            self.assertEqual(canvas.width % K + canvas.height % K, 0, canvas)
            shot = s.screenshot("main window")
            right = canvas.x + canvas.width
            for i in range(1, 5):
                # A key row: the label, then its box 25 pixels wide, 8 from
                # the window's edge; the label ends before the box begins.
                top = c.y + c.height - (25 + 32 + 20 * (5 - i)) * K
                box_left = c.x + c.width - (8 + 25) * K
                row = (right, top, c.x + c.width - right, 12 * K)
                drawn = [x for x, _ in shot.points(BLACK, row, invert=True)]
                self.assertTrue(drawn, f"key row {i} shows")
                self.assertGreater(min(drawn), right + 4 * K, f"key row {i} clear of the canvas")
                self.assertLess(max(drawn), c.x + c.width - 8 * K, f"key row {i} inside the window")
                self.assertTrue([x for x in drawn if x < box_left] and [x for x in drawn if x >= box_left],
                                f"key row {i}: label and box side by side")
            # The Start button, 57 by 25 and whole: raised, its top and left
            # edges light, its bottom and right ones dark; found from outside,
            # clear of its caption.
            _, by = v.button()
            bottom_row = c.y + c.height - 1
            left = next(x for x in range(right + K, c.x + c.width) if shot.pixel(x, by) != BLACK)
            far = next(x for x in range(c.x + c.width - 1, right, -1) if shot.pixel(x, by) != BLACK)
            column = left + 3 * K
            top = next(y for y in range(c.y + c.height - 60 * K, bottom_row) if shot.pixel(column, y) != BLACK)
            bottom = next(y for y in range(bottom_row - 17 * K, c.y, -1) if shot.pixel(column, y) != BLACK)
            self.assertEqual([shot.pixel(x, by) for x in (left, left + K - 1, far - K + 1, far)], [LIGHT] * K + [BLUE] * K)
            self.assertEqual([shot.pixel(column, y) for y in (top, top + K - 1, bottom - K + 1, bottom)],
                             [LIGHT] * K + [BLUE] * K)
            self.assertEqual((far + 1 - left, bottom + 1 - top), (57 * K, 25 * K), "the button's size")
            # The key summary, centred in its row and inside the window.
            summary = shot.bounds(BLUE, (c.x, c.y + c.height - 17 * K, c.width, 17 * K), tolerance=100)
            self.assertIsNotNone(summary)
            self.assertLessEqual(abs((summary.x - c.x) - (c.x + c.width - summary.x - summary.width)), 2 * K)

            # A drawing: every line one pixel of the program, 2 screen pixels.
            v.type_keys("5", "7", "50", "30")
            s.click(*v.button())
            s.wait_pixels(BLUE, v.interior(), at_least=300 * K * K)
            s.click(*v.button())  # Stop, so that the canvas holds still
            before = set(s.find_windows(name=MAIN_TITLE, pid=v.app.pid))
            popup = v.open_popup(20, 20)
            v.choose(popup, "copy")
            message = wait_until(lambda: set(s.find_windows(name=MAIN_TITLE, pid=v.app.pid)) - before, 10,
                                 message="the copy message").pop()
            s.key("Return")
            s.wait_window_gone(message)
            picture = s.clipboard_image()
            self.assertIsNotNone(picture, "the canvas on the clipboard")
            self.assertEqual((picture.width * K, picture.height * K), (canvas.width, canvas.height))
            shot = s.screenshot("drawn")
            shown, mixed = halved(shot, canvas)
            self.assertEqual(mixed, 0, "every pixel of the canvas is 2 by 2 on the screen")
            self.assertEqual(shown.data, picture.data, "the screen shows the canvas's own pixels, doubled")
            thinnest = min(min(runs([shot.pixel(x, y) for y in range(canvas.y + K, canvas.y + canvas.height - K)]),
                               default=99)
                           for x in range(canvas.x + K, canvas.x + canvas.width - K))
            self.assertEqual(thinnest, K, "a line crossing a column is 2 screen pixels thick")

            # The icon brings the splash back at the picture's own size: the
            # whole picture, nothing cut off.
            icon = ((right + c.x + c.width) // 2, c.y + c.height - 169 * K)
            s.click(*icon)
            splash = wait_until(lambda: [w for w in v.app.windows() if s.geometry(w)[2:] == (287 * K, 317 * K)], 10,
                                message=lambda: "the splash again; visible:\n" + s.describe_windows())[0]
            wait_until(lambda: s.screenshot().count(BLUE, s.geometry(splash)) > 1000, 10,
                       message="the splash picture")
            self.assert_picture(s, splash, splash_picture, "splash again")
            s.click(10, 10, window=splash)
            s.wait_window_gone(splash)

            # The popup: 160 pixels high, its corner at the pointer, every
            # item inside it, the separators one pixel of the program thick.
            popup = v.open_popup(20, 20)
            p = s.geometry(popup)
            self.assertEqual((p.x, p.y), (canvas.x + 20 * K, canvas.y + 20 * K))
            self.assertEqual(p.height, POPUP_HEIGHT * K)
            self.assertEqual(p.width % K, 0, p)
            shot = s.screenshot("popup")
            self.assertGreater(shot.count(BLUE, (p.x, p.y, p.width, K)), p.width, "the title's background")
            for item, top in ITEM_TOPS.items():
                band = (p.x, p.y + top * K, p.width, 11 * K)
                text = shot.bounds(ITEM_TEXT, band, tolerance=60)
                self.assertIsNotNone(text, f"the {item} item shows")
                self.assertLess(text.x + text.width, p.x + p.width, f"the {item} item is not cut off")
            for row, colour in ((64, BLUE), (65, LIGHT), (105, BLUE), (106, LIGHT), (131, BLUE), (132, LIGHT)):
                for dy in range(K):
                    self.assertEqual(shot.pixel(p.x + 10 * K, p.y + row * K + dy), colour, f"separator row {row}")

            # The colour editor: 190 by 108, its palette where it belongs.
            v.choose(popup, "scheme")
            editor = wait_until(lambda: [w for w in v.app.windows() if s.geometry(w)[2:] == (190 * K, 108 * K)], 10,
                                message=lambda: "the editor; visible:\n" + s.describe_windows())[0]
            e = s.geometry(editor)
            shot = s.screenshot("editor")
            for dx in range(K):
                for dy in range(K):
                    self.assertEqual(shot.pixel(e.x + GREEN_CELL[0] * K + dx, e.y + GREEN_CELL[1] * K + dy), GREEN)

            self.assertTrue(v.app.alive())


if __name__ == "__main__":
    vireta_e2e.main()
