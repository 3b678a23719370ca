"""A reader still pasting the canvas picture piece by piece (INCR) when the
program ends gets the closing empty piece: a reader without a timeout of
its own would otherwise wait for it for ever."""

import os
import time

import vireta_e2e
from journeys import Vireta
from vireta_e2e import E2EError, wait_until


def reader_binary():
    path = os.environ.get("VIRETA_INCRREADER")
    if not path or not os.path.exists(path):
        raise E2EError("no INCR reader: set VIRETA_INCRREADER to the built vireta_incrreader")
    return path


class ClipboardIncr(vireta_e2e.TestCase):
    def test_a_transfer_under_way_is_finished_before_the_program_ends(self):
        # A screen large enough for a canvas whose bitmap passes the 16 MiB
        # that one X request can carry.
        with self.session(width=3200, height=2000) as s:
            v = Vireta(s, self)
            s.maximize(v.main)
            v.settle()
            v.draw(at_least=200)
            s.click(*v.button())
            v.choose(v.open_popup(40, 40), "copy")
            box = wait_until(lambda: [w for w in v.app.windows() if w != v.main], 10, message="the copy message")[0]
            s.key("Return")
            s.wait_window_gone(box)
            # The picture as a bitmap is far larger than one property.
            reader = s.spawn([reader_binary(), "image/bmp", "40"], log_name="incrreader")
            log = s._logs[-1]
            wait_until(lambda: "incr" in open(log).read(), 10, message="the transfer to start in pieces")
            s.close_window(v.main)
            self.assertEqual(v.app.wait_exit(20), 0, v.app.log())
            reader.wait(20)
            said = open(log).read().split()
            self.assertEqual(said[:2], ["incr", "done"], said)
            self.assertGreater(int(said[2]), 256 * 1024, said)


if __name__ == "__main__":
    vireta_e2e.main()
