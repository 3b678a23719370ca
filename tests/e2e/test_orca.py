"""Vireta with a real screen reader, used as a blind person uses it: the
keyboard only, and what Orca says. Orca speaks through speech-dispatcher's
dummy module; what it would say is read from its debug log ("SPEECH
OUTPUT"). Orca is started after the program, with the desktop's
accessibility status off until Orca turns it on, and finds it; the desktop
asks for no language, so the names the program adds are Japanese. The walk: the
splash passed with Return, the four keys typed,
Start pressed with Space (Orca says "Stop"), the key copied from the
summary, the popup opened with
Shift+F10 and its copy item chosen, the colour editor opened from the
popup, a colour picked with the arrows and given to the drawing, the editor
closed with Escape, and the program ended from the popup.

The script runs itself inside a D-Bus session of its own, as the
accessibility journey does. Without Orca on the machine it is skipped
(exit 77); the test packages install it, so where they are installed it
runs."""

import fcntl
import os
import shutil
import sys
import tempfile

import own_session

SKIP = 77
if shutil.which("orca") is None or shutil.which("speech-dispatcher") is None:
    print("orca or speech-dispatcher is not installed: skipped")
    sys.exit(SKIP)

own_session.enter("vireta-orca-")

import re  # noqa: E402
import threading  # noqa: E402
import time  # noqa: E402

import vireta_e2e  # noqa: E402
from vireta_e2e import wait_until  # noqa: E402

from journeys import MAIN_TITLE  # noqa: E402

STEP = 30.0
SPOKEN = re.compile(r"SPEECH OUTPUT: '([^']*)'")


class Orca:
    """Orca in the session, with preferences and speech of its own."""

    def __init__(self, session, home):
        # Beside the session's logs, so that a failure keeps it.
        self.log_path = os.path.join(session.tmp, "logs", "log-orca-debug.log")
        session._logs.append(self.log_path)
        prefs = os.path.join(home, "orca")
        config = os.path.join(home, "config")
        os.makedirs(prefs)
        os.makedirs(os.path.join(config, "speech-dispatcher"))
        # Speech that makes no sound: the dummy module is all it may use.
        with open(os.path.join(config, "speech-dispatcher", "speechd.conf"), "w") as f:
            f.write('AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\nAudioOutputMethod "libao"\n')
        env = {
            "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
            "XDG_CONFIG_HOME": config,
            "XDG_RUNTIME_DIR": os.environ["XDG_RUNTIME_DIR"],
            "HOME": home,
        }
        # Orca writes its debug file through a buffer that holds back what
        # it says; written to a terminal, it is written line by line.
        master, self._slave = os.openpty()
        threading.Thread(target=self._copy, args=(master,), daemon=True).start()
        self.process = session.spawn(
            ["orca", "-u", prefs, "--debug-file", os.ttyname(self._slave)], log_name="orca", env=env
        )
        self.read = 0

    def _copy(self, master):
        with open(self.log_path, "ab") as log:
            while True:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    return
                if not data:
                    return
                log.write(data)
                log.flush()

    def spoken(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                text = f.read()
        except FileNotFoundError:
            return []
        return SPOKEN.findall(text)

    def mark(self):
        """From here on: what hear() waits for must be said after this."""
        self.read = len(self.spoken())

    def hear(self, predicate, message, timeout=STEP):
        """Waits until Orca says something that predicate accepts since the
        last mark; returns it."""
        found = []

        def said():
            for line in self.spoken()[self.read :]:
                if predicate(line):
                    found.append(line)
                    return True
            return False

        wait_until(said, timeout, 0.2, message=lambda: f"{message}; Orca said {self.spoken()[self.read:][-15:]}")
        return found[0]

    def hear_text(self, text, message=None, timeout=STEP):
        return self.hear(lambda line: text in line, message or f"Orca to say {text!r}", timeout)


def one_orca_at_a_time():
    """Orca refuses to start beside another Orca of the same user (and its
    --replace would kill that one): journeys side by side take turns."""
    lock = open(os.path.join(tempfile.gettempdir(), f"vireta-e2e-orca-{os.getuid()}.lock"), "w")
    fcntl.flock(lock, fcntl.LOCK_EX)
    return lock


class ScreenReader(vireta_e2e.TestCase):
    def test_keyboard_only_with_orca(self):
        with one_orca_at_a_time(), self.session() as s:
            # The program first, as a user who turns the screen reader on
            # only once the program runs: it is found all the same.
            program = s.start_program(
                self.binary(), env={"DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"]}
            )
            splash = program.wait_window()
            time.sleep(1)
            home = tempfile.mkdtemp(prefix="home-", dir=s.tmp)
            orca = Orca(s, home)
            orca.hear_text("Screen reader on", "Orca to start", 60)
            s.activate(splash)
            orca.hear_text("ロゼットの見本", "the splash's picture described")

            # The splash: Return goes on to the main window, whose first key
            # box has the focus with its "0" selected.
            orca.mark()
            s.key("Return")
            main = program.wait_window(name=MAIN_TITLE)
            # Each box is spoken by its label, once: "Key2: text".
            for i, key in enumerate(("5", "7", "50", "30"), 1):
                said = orca.hear(lambda line: f"Key{i}:" in line, f"key box {i} by its label")
                self.assertEqual(said.count("Key"), 1, said)
                s.type_text(key)
                orca.mark()
                s.key("Tab")
            orca.mark()
            s.key("space")
            orca.hear(lambda line: line.strip() == "Stop" or line.startswith("Stop"), "the button's new caption")

            # The key: Tab to the summary, Space copies it.
            orca.mark()
            s.key("Tab")
            orca.hear_text("Key1 : 5", "the summary")
            orca.mark()
            s.key("space")
            orca.hear_text("Vireta Key をｺﾋﾟｰしました", "the key's copy message")
            wait_until(lambda: "Key4 : 30" in (s.clipboard_text() or ""), STEP, message="the key on the clipboard")
            orca.mark()
            s.key("Return")  # the message box's OK
            orca.hear(lambda line: "link" in line, "the summary again")

            # The popup from the keyboard: Shift+F10, Down to copy, Return.
            orca.mark()
            s.key("shift+F10")
            orca.hear(lambda line: "切り取り" in line or "キャンバスのメニュー" in line, "the popup")
            orca.mark()
            s.key("Down", "Down")
            orca.hear_text("コピー", "the copy item")
            s.key("Return")
            orca.hear_text("ｺﾋﾟｰ", "the copy's message")
            wait_until(lambda: "image/png" in s.clipboard_targets(), STEP, message="a picture on the clipboard")
            s.key("Return")  # the message box's OK

            # The colour editor: the popup's colour item by its letter.
            s.activate(main)
            wait_until(lambda: s.active_window() == main, STEP, message="the main window active again")
            orca.mark()
            s.key("shift+F10")
            orca.hear(lambda line: "切り取り" in line or "キャンバスのメニュー" in line, "the popup again")
            s.key("p")
            orca.hear_text("青の濃さ 0", "the editor's palette")
            orca.mark()
            s.key("Right", "Down")
            s.key("Tab", "Tab")
            orca.hear_text("選んだ色", "the swatch")
            # The palette's cursor went right and down: red and green 32.
            orca.hear_text("#202000", "the picked colour")
            orca.mark()
            s.key("space")
            time.sleep(0.5)
            s.key("Down")
            orca.hear_text("描画色", "the swatch's menu at its drawing-colour entry")
            s.key("Return")
            # The summary is written in the drawing colour.
            picked = (0x20, 0x20, 0x00)
            s.wait_pixels(picked, s.geometry(main), at_least=20, timeout=STEP)
            orca.mark()
            s.key("Escape")
            wait_until(lambda: not s.is_viewable(splash), STEP, message="the editor to close")

            # The end, from the popup's exit item.
            s.activate(main)
            wait_until(lambda: s.active_window() == main, STEP, message="the main window active again")
            s.key("shift+F10")
            time.sleep(0.5)
            s.key("x")
            program.wait_exit(STEP)
            self.assertFalse(program.alive())


if __name__ == "__main__":
    vireta_e2e.main()
