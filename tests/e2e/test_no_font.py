"""On a desktop whose font configuration lists no font at all the program
says so once, on stderr and in a message box, instead of showing empty
boxes without a word; then it runs on."""

import os

import vireta_e2e
from vireta_e2e import wait_until

NO_FONT = "No usable font was found"


class NoFont(vireta_e2e.TestCase):
    def test_no_font_is_said_once_and_the_program_runs_on(self):
        with self.session() as s:
            conf = os.path.join(s.tmp, "fonts.conf")
            with open(conf, "w") as f:
                f.write('<?xml version="1.0"?>\n<fontconfig><cachedir>%s</cachedir></fontconfig>\n'
                        % os.path.join(s.tmp, "fontcache"))
            app = s.start_program(self.binary(), env={"FONTCONFIG_FILE": conf})
            box = app.wait_window(name="vireta")
            wait_until(lambda: NO_FONT in app.log(), 10, message="the message on stderr")
            s.screenshot(path=os.environ.get("NO_FONT_SHOT")) if os.environ.get("NO_FONT_SHOT") else None
            self.assertEqual(app.windows(), [box], "the box alone, before the splash")
            s.activate(box)
            s.key("Return")
            s.wait_window_gone(box)
            # The start goes on to the splash picture, and nothing is said again.
            splash = wait_until(lambda: [w for w in app.windows() if w != box], 10,
                                message=lambda: "the splash after the box:\n" + s.describe_windows())[0]
            g = s.geometry(splash)
            self.assertEqual((g.width, g.height), (287, 317))
            self.assertEqual(app.log().count(NO_FONT), 1, app.log())
            self.assertTrue(app.alive())

    def test_with_fonts_nothing_is_said(self):
        with self.session() as s:
            app = s.start_program(self.binary())
            app.wait_window()
            self.assertNotIn(NO_FONT, app.log())


if __name__ == "__main__":
    vireta_e2e.main()
