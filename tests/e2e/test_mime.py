"""Design files from the file manager, through the installed package: the
desktop knows a design file by its first line, names Vireta as the program
that opens it, and the launcher starts Vireta with the file, whose colours
the canvas then shows.

Like the package journey it installs the package CTest's fixture made
(`VIRETA_DEB`), so it runs as root only; as anyone else it exits with 77,
which CTest reports as skipped.
"""

import os
import subprocess
import sys

import vireta_e2e
from vireta_e2e import wait_until

from journeys import Vireta
from test_desktop import Launched, settings_values
import test_package

MIME_TYPE = "application/x-vireta-design"
APP_ID = test_package.APP_ID
# A background of red 64, green 32, blue 0; the bevel keeps the default
# colours the journeys find the canvas by.
DESIGN = b"[vireta design file]\r\nbackcolor=420\r\n"
BACKGROUND = (64, 32, 0)
NOT_ROOT = 77


class DesignFileFromTheDesktop(vireta_e2e.TestCase):
    # The package journey's preparation: the lock of the machine, a fresh
    # folder with the package in it, and an ordinary user to run it.
    setUp = test_package.DebianPackage.setUp
    purge_if_installed = test_package.DebianPackage.purge_if_installed

    def query(self, *args):
        # xdg-mime asks the desktop's own tools; GNOME's (gio) read the
        # shared MIME database the package adds to.
        env = dict(self.env, XDG_CURRENT_DESKTOP="GNOME")
        result = subprocess.run(self.as_user + ["xdg-mime", "query", *args], capture_output=True, text=True, env=env)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return result.stdout.strip()

    def test_known_by_its_first_line_and_opened_by_the_launcher(self):
        result = test_package.apt_get("install", "--no-install-recommends", "./" + self.deb_name, cwd=self.root)
        self.addCleanup(self.purge_if_installed)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertTrue(os.path.isfile(f"/usr/share/mime/packages/{APP_ID}.xml"))

        # A name that says nothing: the first line tells. (A name ending in
        # .txt is plain text to the desktop, whose rules put a name's
        # extension before the contents.)
        named = os.path.join(self.root, "my-colours")
        design = os.path.join(self.root, "design.txt")
        for path in (named, design):
            with open(path, "wb") as f:
                f.write(DESIGN)
            os.chmod(path, 0o644)
        self.assertEqual(self.query("filetype", named), MIME_TYPE)
        self.assertEqual(self.query("default", MIME_TYPE), APP_ID + ".desktop")

        with self.session() as s:
            launcher = s.spawn(self.as_user + ["gtk-launch", APP_ID, design], log_name="gtk-launch", env=self.env)
            self.assertEqual(launcher.wait(30), 0, "gtk-launch started the entry with the file")
            window = s.wait_window(wm_class="vireta")
            pid = int(s.run(["xdotool", "getwindowpid", str(window)]).strip())
            app = Launched(s, pid, self.config)
            self.addCleanup(app.end)
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                self.assertEqual(f.read().split(b"\0")[1], design.encode(), "the file named in the entry's %f")

            v = Vireta(s, program=app)
            c = v.canvas
            wait_until(
                lambda: s.screenshot().pixel(c.x + c.width // 2, c.y + c.height // 2) == BACKGROUND, 10,
                message="the canvas in the design's background colour",
            )
            s.close_window(v.main)
            app.wait_exit()
            self.assertEqual(settings_values(app.read("settings.ini"))["design"], design, "remembered, as it loaded")


if __name__ == "__main__":
    if os.geteuid() != 0:
        print("skipped: installs a Debian package on this machine, so runs as root only")
        sys.exit(NOT_ROOT)
    vireta_e2e.main()
