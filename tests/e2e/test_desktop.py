"""Vireta as an installed desktop program, used by an ordinary user under a
window manager (openbox): installed into a prefix, found in the desktop's
application list, started from there, its window framed, closed with the
frame's close button, and put back where it was, run after run.

Root may write anywhere, so when the tests run as root the program runs as
`nobody`, with a home folder of its own; the prefix stays root's.
"""

import os
import pwd
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time

import vireta_e2e
from vireta_e2e import wait_until

from journeys import Vireta

SKIP_TASKBAR = "_NET_WM_STATE_SKIP_TASKBAR"
APP_ID = "org.vireta.Vireta"  # the desktop entry's name, as its file is named


def settings_values(raw):
    """The key=value lines of a settings file, as a dict."""
    lines = raw.decode("utf-8").split("\r\n")
    return dict(line.split("=", 1) for line in lines[1:] if "=" in line)


class InstalledProgram:
    """A prefix with Vireta installed in it and a user to run it: root's
    prefix and nobody's home when root runs the tests, else the caller's
    own with the prefix made read-only."""

    def __init__(self, binary):
        self.root = tempfile.mkdtemp(prefix="vireta-desktop-")
        os.chmod(self.root, 0o755)
        self.prefix = os.path.join(self.root, "prefix")
        result = subprocess.run(
            ["cmake", "--install", os.path.dirname(binary), "--prefix", self.prefix],
            capture_output=True, text=True, timeout=120,
        )
        if result.returncode != 0:
            raise vireta_e2e.E2EError("cmake --install failed:\n" + result.stdout + result.stderr)
        self.binary = os.path.join(self.prefix, "bin", "vireta")
        self.entry = os.path.join(self.prefix, "share", "applications", APP_ID + ".desktop")
        self.icon = os.path.join(self.prefix, "share", "icons", "hicolor", "32x32", "apps", "vireta.png")
        self.home = os.path.join(self.root, "home")
        self.runtime = os.path.join(self.root, "runtime")
        for folder in (self.home, self.runtime):
            os.makedirs(folder, mode=0o700)
        if os.geteuid() == 0:
            user = pwd.getpwnam("nobody")
            self.uid, self.gid = user.pw_uid, user.pw_gid
            for folder in (self.home, self.runtime):
                os.chown(folder, self.uid, self.gid)
            self.as_user = ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--clear-groups", "--"]
        else:
            self.uid, self.gid = os.getuid(), os.getgid()
            os.chmod(os.path.dirname(self.binary), 0o555)
            self.as_user = []
        self.config = os.path.join(self.home, ".config", "vireta")
        self.env = {
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_DATA_DIRS": os.path.join(self.prefix, "share") + ":/usr/share",
        }

    def remove(self):
        os.chmod(os.path.dirname(self.binary), 0o755)
        shutil.rmtree(self.root, ignore_errors=True)


class Launched:
    """A program that a desktop launcher started: not the session's child,
    so it is followed and ended through a pidfd. Its bare process id would
    not do: once the program has ended and been reaped, the id may be given
    to a process of another test running beside this one (a window manager,
    say), which ending the program would then end instead."""

    def __init__(self, session, pid, directory):
        self.session = session
        self.pid = pid
        self.directory = directory
        self.pidfd = os.pidfd_open(pid)

    def alive(self):
        # A pidfd turns readable when its process ends.
        if self.pidfd is None:
            return False
        return not select.select([self.pidfd], [], [], 0)[0]

    def wait_exit(self, timeout=10.0):
        wait_until(lambda: not self.alive(), timeout, message=f"process {self.pid} to end")

    def end(self):
        if self.pidfd is None:
            return
        try:
            if self.alive():
                signal.pidfd_send_signal(self.pidfd, signal.SIGTERM)
        except ProcessLookupError:
            pass
        finally:
            os.close(self.pidfd)
            self.pidfd = None

    def read(self, name):
        with open(os.path.join(self.directory, name), "rb") as f:
            return f.read()

    def windows(self, **criteria):
        return self.session.find_windows(pid=self.pid, **criteria)

    def wait_window(self, timeout=15.0, **criteria):
        return self.session.wait_window(pid=self.pid, timeout=timeout, **criteria)


class InstalledDesktopProgram(vireta_e2e.TestCase):
    def setUp(self):
        self.installed = InstalledProgram(self.binary())
        self.addCleanup(self.installed.remove)

    def test_the_installed_entry_is_valid_and_names_the_installed_program(self):
        inst = self.installed
        result = subprocess.run(["desktop-file-validate", inst.entry], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout + result.stderr, "", "no warnings either")
        with open(inst.entry, encoding="utf-8") as f:
            entry = dict(re.findall(r"^([A-Za-z\[\]_]+)=(.*)$", f.read(), re.M))
        self.assertEqual(entry["Exec"], inst.binary + " %f")
        self.assertEqual(entry["MimeType"], "application/x-vireta-design;")
        self.assertEqual(entry["Icon"], "vireta")
        self.assertIn("Graphics", entry["Categories"].split(";"))
        self.assertTrue(entry["Name"] and entry["Name[ja]"])
        self.assertTrue(re.search(r"[\u3040-\u30ff\u4e00-\u9fff]", entry["GenericName[ja]"]), "a Japanese name")
        icon = vireta_e2e.Image.load(inst.icon)
        self.assertEqual((icon.width, icon.height), (32, 32))
        self.assertTrue(os.access(inst.binary, os.X_OK))

    def test_started_from_the_application_list_closed_and_restarted_three_times(self):
        inst = self.installed
        with self.session() as s:
            # The desktop's launcher finds the entry by its name in the
            # application folders and starts what it names.
            launcher = s.spawn(inst.as_user + ["gtk-launch", APP_ID], log_name="gtk-launch", env=inst.env)
            self.assertEqual(launcher.wait(30), 0, "gtk-launch found and started the entry")
            window = s.wait_window(wm_class="vireta")
            pid = int(s.run(["xdotool", "getwindowpid", str(window)]).strip())
            app = Launched(s, pid, inst.config)
            self.addCleanup(app.end)
            with open(f"/proc/{pid}/status") as f:
                self.assertIn(f"Uid:\t{inst.uid}\t", f.read())

            # A first start in a read-only prefix: the default settings go to
            # the user's configuration folder, not beside the program.
            splash = app.wait_window()
            wait_until(lambda: os.path.exists(os.path.join(inst.config, "settings.ini")), 10,
                       message="settings.ini in the user's configuration folder")
            self.assertFalse(os.path.exists(os.path.join(inst.prefix, "bin", "settings.ini")))
            self.assertEqual(s.frame_extents(splash), (0, 0, 0, 0), "the splash has no frame")
            self.assertIn(SKIP_TASKBAR, s.window_state(splash))

            v = Vireta(s, program=app)
            main = v.main
            frame = s.frame_extents(main)
            self.assertGreater(frame.top, 10, "a title bar")
            self.assertGreater(frame.left + frame.right + frame.bottom, 0, "borders")
            self.assertNotIn(SKIP_TASKBAR, s.window_state(main))

            # A rosette, and the popup: no frame, not in the task bar.
            v.draw()
            popup = v.open_popup(30, 30)
            self.assertEqual(s.frame_extents(popup), (0, 0, 0, 0), "the popup has no frame")
            self.assertIn(SKIP_TASKBAR, s.window_state(popup))
            s.click(v.canvas.x + 10, v.canvas.y + 10)  # back to the main window: the popup closes
            s.wait_window_gone(popup)
            s.click(*v.button())  # Stop

            # Put it somewhere of the user's choosing, then close it with the
            # frame's close button.
            s.run(["wmctrl", "-i", "-r", f"0x{main:x}", "-e", "0,-1,-1,380,290"])
            wait_until(lambda: s.geometry(main)[2:] == (380, 290), 5,
                       message=lambda: f"the window to take its new size, at {s.geometry(main)}")
            # Gravity 1 (north-west): the frame's corner goes there, whatever
            # gravity the program's hints name.
            s.run(["wmctrl", "-i", "-r", f"0x{main:x}", "-e", "1,137,91,-1,-1"])
            wait_until(lambda: s.outer_geometry(main)[:2] == (137, 91), 5,
                       message=lambda: f"the window to move, at {s.outer_geometry(main)}")
            time.sleep(0.3)
            placed = s.outer_geometry(main)
            self.click_close_button(s, main)
            app.wait_exit()
            saved = app.read("settings.ini")
            values = settings_values(saved)
            self.assertEqual(
                [int(values[k]) for k in ("left", "top", "width", "height")],
                [v * 15 for v in placed],
                "the outer rectangle, frame included, in twips",
            )
            self.assertEqual(values["windowstate"], "0")

            # Three starts in a row: the window comes back where it was, and
            # the file does not change by a twip.
            for run in range(1, 4):
                process = s.spawn(inst.as_user + [inst.binary], log_name=f"vireta-run{run}", env=inst.env)
                app = vireta_e2e.Program(s, process, inst.binary, inst.config, s._logs[-1])
                main = Vireta(s, program=app).main
                wait_until(lambda: s.outer_geometry(main) == placed, 5,
                           message=lambda: f"run {run}: the window at {placed}, not {s.outer_geometry(main)}")
                time.sleep(0.3)
                self.assertEqual(s.outer_geometry(main), placed, f"run {run}: it stays there")
                self.click_close_button(s, main)
                self.assertEqual(app.wait_exit(), 0)
                self.assertEqual(app.read("settings.ini"), saved, f"run {run}: the same settings")

    def click_close_button(self, s, window):
        """Clicks the close button at the right-hand end of openbox's title
        bar (the layout is LIMC), as a person would."""
        outer = s.outer_geometry(window)
        frame = s.frame_extents(window)
        shot = s.screenshot("title bar")
        y = outer.y + frame.top // 2
        # The rightmost button: walk in from the frame's right edge past the
        # border to the first run of the title bar's own colour and back.
        x = outer.x + outer.width - frame.right - frame.top // 2
        s.click(x, y)
        wait_until(lambda: not s.is_viewable(window), 10,
                   message=lambda: f"the close button at ({x}, {y}) to close {shot.path}")


if __name__ == "__main__":
    vireta_e2e.main()
