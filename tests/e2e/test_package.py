"""Vireta as a Debian package, the way a user gets it: the .deb installed by
apt-get from a fresh folder, its files listed by dpkg, the program started
from its desktop entry by an ordinary user, its settings kept in that user's
configuration folder, and the package removed again without a trace.

Installing a package changes the machine, so the journey runs as root only;
run by anyone else it does nothing and exits with SKIPPED (77), which CTest
reports as a skip, not a pass. It takes the package CTest's fixture made (`VIRETA_DEB`). Every other test
runs the build tree's program, never the installed /usr/bin/vireta, and the
desktop journey puts its own prefix first when it looks up the entry, so the
package may come and go beside them.
"""

import fcntl
import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

import vireta_e2e
from vireta_e2e import wait_until

from journeys import Vireta
from test_desktop import Launched, settings_values

DEB_ENV = "VIRETA_DEB"
# The exit status that tells CTest the journey was skipped (SKIP_RETURN_CODE).
SKIPPED = 77
APP_ID = "org.vireta.Vireta"
SPLASH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "splash.png")
SHIPPED = [
    "/usr/bin/vireta",
    f"/usr/share/applications/{APP_ID}.desktop",
    f"/usr/share/metainfo/{APP_ID}.metainfo.xml",
    "/usr/share/icons/hicolor/scalable/apps/vireta.svg",
    "/usr/share/man/man1/vireta.1.gz",
    "/usr/share/doc/vireta/copyright",
] + [f"/usr/share/icons/hicolor/{size}x{size}/apps/vireta.png" for size in (16, 22, 24, 32, 48, 64, 128, 256)]


def apt_get(*args, cwd=None):
    # Another apt run on the machine (a set-up step) may hold the lock for a
    # while; waiting for it is what a person would do.
    return subprocess.run(
        ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=600", *args],
        cwd=cwd, capture_output=True, text=True, timeout=900,
        env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"),
    )


def package_state(package):
    """dpkg's state of a package: "installed", "config-files" ... or
    "not-installed" when dpkg keeps nothing of it."""
    result = subprocess.run(["dpkg-query", "-W", "-f=${db:Status-Status}", package], capture_output=True, text=True)
    return result.stdout if result.returncode == 0 and result.stdout else "not-installed"


def installed(package):
    return package_state(package) == "installed"


def hold_machine_lock(testcase, timeout=200):
    """Takes the machine's lock of this journey, so that two runs (from two
    build folders, say) do not install and remove the one package under
    each other's feet; it goes when the test ends."""
    folder = "/run/lock" if os.path.isdir("/run/lock") else tempfile.gettempdir()
    lock = open(os.path.join(folder, "vireta-package-journey.lock"), "w")
    testcase.addCleanup(lock.close)
    wait_until(lambda: try_lock(lock), timeout, 0.5, message="the other package journey to end")


def try_lock(lock):
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return True
    except BlockingIOError:
        return False


def owned_by_another_package(path):
    # dpkg -S names every package that lists the path.
    result = subprocess.run(["dpkg", "-S", path], capture_output=True, text=True)
    return result.returncode == 0


class DebianPackage(vireta_e2e.TestCase):
    def setUp(self):
        self.deb = os.environ.get(DEB_ENV)
        if not self.deb or not os.path.isfile(self.deb):
            raise vireta_e2e.E2EError(f"no package: {DEB_ENV} names {self.deb!r} (CTest's package_deb makes it)")
        hold_machine_lock(self)
        if installed("vireta"):
            self.skipTest("vireta is installed on this machine already, and this journey would take it away")

        # A fresh folder holding nothing but the package, readable by the
        # unprivileged user apt fetches local files as.
        self.root = tempfile.mkdtemp(prefix="vireta-package-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        os.chmod(self.root, 0o755)
        shutil.copy(self.deb, self.root)
        self.deb_name = os.path.basename(self.deb)
        os.chmod(os.path.join(self.root, self.deb_name), 0o644)

        user = pwd.getpwnam("nobody")
        self.uid, self.gid = user.pw_uid, user.pw_gid
        self.home = os.path.join(self.root, "home")
        self.runtime = os.path.join(self.root, "runtime")
        for folder in (self.home, self.runtime):
            os.makedirs(folder, mode=0o700)
            os.chown(folder, self.uid, self.gid)
        self.config = os.path.join(self.home, ".config", "vireta")
        self.as_user = ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--clear-groups", "--"]
        self.env = {
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_RUNTIME_DIR": self.runtime,
            # The system's application folders only: no copy a developer
            # installed under /usr/local stands in for the package's.
            "XDG_DATA_DIRS": "/usr/share",
        }

    def purge_if_installed(self):
        if package_state("vireta") != "not-installed":
            apt_get("purge", "vireta")

    def test_installed_listed_started_from_its_entry_and_removed_without_a_trace(self):
        result = apt_get("install", "--no-install-recommends", "./" + self.deb_name, cwd=self.root)
        self.addCleanup(self.purge_if_installed)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertTrue(installed("vireta"))

        listed = subprocess.run(["dpkg", "-L", "vireta"], check=True, capture_output=True, text=True).stdout.split("\n")
        listed = [path for path in listed if path]
        for path in SHIPPED:
            self.assertIn(path, listed)
            self.assertTrue(os.path.isfile(path), f"{path} is on the disk")

        # Software centres find the entry through the AppStream file.
        component = ElementTree.parse(f"/usr/share/metainfo/{APP_ID}.metainfo.xml").getroot()
        self.assertEqual(component.findtext("id"), APP_ID)
        self.assertEqual(component.findtext("launchable"), APP_ID + ".desktop")
        lang = "{http://www.w3.org/XML/1998/namespace}lang"
        self.assertEqual({e.get(lang) for e in component.findall("summary")}, {None, "ja"}, "English and Japanese")

        self.start_from_the_entry()
        self.run_as_root()

        result = apt_get("remove", "vireta")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(package_state("vireta"), "not-installed", "dpkg keeps nothing of it, not even settings")
        for path in listed:
            if os.path.isdir(path) and not os.path.islink(path):
                # A folder stays only when other packages' files live in it.
                self.assertTrue(owned_by_another_package(path) or os.listdir(path), f"{path} is left behind")
            else:
                self.assertFalse(os.path.lexists(path), f"{path} is left behind")

    def run_as_root(self):
        """`sudo vireta`: root may write in /usr/bin, yet the settings go to
        root's own configuration folder, not beside the program where no
        package owns them and a purge would leave them behind."""
        home = os.path.join(self.root, "root-home")
        runtime = os.path.join(self.root, "root-runtime")
        for folder in (home, runtime):
            os.makedirs(folder, mode=0o700)
        env = dict(self.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_RUNTIME_DIR=runtime)
        with self.session() as s:
            process = s.spawn(["/usr/bin/vireta"], log_name="vireta-as-root", env=env)
            app = Launched(s, process.pid, os.path.join(home, ".config", "vireta"))
            self.addCleanup(app.end)
            main = Vireta(s, program=app).main
            s.close_window(main)
            app.wait_exit()
            self.assertEqual(process.wait(10), 0)
            self.assertIn(b"[vireta settings file]", app.read("settings.ini"))
        self.assertFalse(os.path.lexists("/usr/bin/settings.ini"), "settings written beside the installed program")

    def start_from_the_entry(self):
        with self.session() as s:
            launcher = s.spawn(self.as_user + ["gtk-launch", APP_ID], log_name="gtk-launch", env=self.env)
            self.assertEqual(launcher.wait(30), 0, "gtk-launch found the entry and started what it names")
            window = s.wait_window(wm_class="vireta")
            pid = int(s.run(["xdotool", "getwindowpid", str(window)]).strip())
            app = Launched(s, pid, self.config)
            self.addCleanup(app.end)
            self.assertEqual(os.readlink(f"/proc/{pid}/exe"), "/usr/bin/vireta", "the installed program")
            with open(f"/proc/{pid}/status") as f:
                self.assertIn(f"Uid:\t{self.uid}\t", f.read(), "run by the ordinary user")
            # The entry asks for start-up notification, so the launcher
            # hands the program the id of the "starting" feedback it shows,
            # which the program ends once its first window is up.
            with open(f"/proc/{pid}/environ", "rb") as f:
                environment = f.read().split(b"\0")
            self.assertTrue(any(v.startswith(b"DESKTOP_STARTUP_ID=") for v in environment), "a start-up id")

            # The splash shows the picture compiled into the program, at its
            # top-left corner.
            splash = app.wait_window()
            wait_until(lambda: s.is_viewable(splash), 10, message="the splash to show")
            # The program's icon at the sizes a desktop shows, not the
            # toolkit's generic one (given once the splash's picture is out).
            def icon_sizes():
                icons = s.run(["xprop", "-id", str(splash), "_NET_WM_ICON"], check=False).decode()
                return {int(n) for n in re.findall(r"Icon \((\d+) x \1\)", icons)}

            wait_until(lambda: {16, 22, 24, 32, 48, 64} <= icon_sizes(), 5,
                       message=lambda: f"the program's icon on the splash: sizes {sorted(icon_sizes())}")
            picture = vireta_e2e.Image.load(SPLASH)
            shot_path = os.path.join(s.tmp, "shots", "splash.png")

            def shows_the_picture():
                g = s.geometry(splash)
                shot = s.screenshot(path=shot_path)
                return shot.crop((g.x, g.y, picture.width, picture.height)).data == picture.data

            wait_until(shows_the_picture, 10, message=lambda: f"the splash picture, pixel for pixel, at {s.geometry(splash)}")

            # Closed from its frame, it writes its settings to the user's
            # configuration folder: the folder it runs from is the system's.
            main = Vireta(s, program=app).main
            placed = s.outer_geometry(main)
            s.close_window(main)
            app.wait_exit()
            values = settings_values(app.read("settings.ini"))
            self.assertEqual(
                [int(values[k]) for k in ("left", "top", "width", "height")], [v * 15 for v in placed],
                "the main window's place, in twips",
            )


if __name__ == "__main__":
    if os.geteuid() != 0:
        print("skipped: installs a Debian package on this machine, so it runs as root only")
        sys.exit(SKIPPED)
    if installed("vireta"):
        print("skipped: vireta is installed on this machine already, and this journey would take it away")
        sys.exit(SKIPPED)
    vireta_e2e.main()
