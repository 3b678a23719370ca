"""On a desktop whose font configuration lists no font at all the program
says so once, on stderr and in a message box, instead of showing empty
boxes without a word; then it runs on."""

import os
import time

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
            # The splash, a picture, comes first; the box over it, with the
            # focus, once the first texts are measured.
            wait_until(lambda: NO_FONT in app.log(), 10, message="the message on stderr")
            s.screenshot(path=os.environ.get("NO_FONT_SHOT")) if os.environ.get("NO_FONT_SHOT") else None

            def splash_and_box():
                shown = [w for w in app.windows() if s.is_viewable(w)]
                splash = [w for w in shown if tuple(s.geometry(w))[2:] == (287, 317)]
                others = [w for w in shown if w not in splash]
                return (splash[0], others[0]) if len(splash) == 1 and len(others) == 1 else None

            splash, box = wait_until(splash_and_box, 10,
                                     message=lambda: "the splash and the box:\n" + s.describe_windows())
            wait_until(lambda: s.active_window() == box, 10, message="the box to have the focus")
            s.key("Return")
            s.wait_window_gone(box)
            # The start goes on, and nothing is said again.
            time.sleep(0.5)
            self.assertTrue(s.is_viewable(splash), "the splash stays")
            self.assertEqual(app.log().count(NO_FONT), 1, app.log())
            self.assertTrue(app.alive())

    def test_with_fonts_nothing_is_said(self):
        with self.session() as s:
            app = s.start_program(self.binary())
            app.wait_window()
            self.assertNotIn(NO_FONT, app.log())


if __name__ == "__main__":
    vireta_e2e.main()
