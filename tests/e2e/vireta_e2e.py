"""Drives real programs in a private X server, the way a person would.

A test opens a `Session`: its own Xvfb on a free display, with openbox as the
window manager, so windows get real frames, real focus and real placement.
The session starts the program from a fresh folder of its own, drives it
with xdotool (pointer and keyboard through XTEST, as from real devices),
and reads back what a person would see: window titles and geometry,
screenshots, the clipboard, and the files the program leaves beside itself.

Everything a session starts it also ends, by process id, when the `with`
block is left, test failure or not; its temporary folder goes with it. When
the block fails, the session first takes a screenshot and keeps it, with
every screenshot taken before and the logs of the processes, in a folder of
artifacts, and prints where.

    class Journey(vireta_e2e.TestCase):
        def test_splash(self):
            with self.session() as s:
                app = s.start_program(self.binary())
                splash = app.wait_window()
                shot = s.screenshot("splash")
                self.assertGreater(shot.count((0, 0, 255), s.geometry(splash)), 0)

    if __name__ == "__main__":
        vireta_e2e.main()

Tools used: Xvfb, openbox, xdotool, wmctrl, xprop, xwininfo, xclip and
ImageMagick's import and convert. Standard library only on the Python side.
"""

import collections
import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

SCREEN_WIDTH = 1024
SCREEN_HEIGHT = 768

# Where a failing session keeps its screenshots and logs; beside the test's
# output (the current folder, which CTest makes the build folder) otherwise.
ARTIFACTS_ENV = "VIRETA_E2E_ARTIFACTS"
# Set to 1 to keep the artifacts of passing sessions too.
KEEP_ENV = "VIRETA_E2E_KEEP"
BINARY_ENV = "VIRETA_BINARY"

TOOLS = ("Xvfb", "openbox", "xdotool", "wmctrl", "xprop", "xwininfo", "xclip", "import", "convert")

Geometry = collections.namedtuple("Geometry", "x y width height")
Geometry.__doc__ = """A rectangle on the screen, in pixels; usable wherever a rect is asked for."""
Extents = collections.namedtuple("Extents", "left right top bottom")
Extents.__doc__ = """The widths of a window manager's frame around a client window, in pixels."""


class WaitTimeout(AssertionError):
    """A wait ran out of time. An AssertionError, so unittest reports a failure."""


class E2EError(RuntimeError):
    """The machinery itself failed: a tool is missing or a server did not start."""


def from_bgr(value):
    """The (r, g, b) of a colour written the program's way, 0x00BBGGRR."""
    return (value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF)


def wait_until(predicate, timeout=10.0, interval=0.05, message=None):
    """Calls predicate until it returns something true, and returns that.

    Raises WaitTimeout after `timeout` seconds; the message says what was
    awaited (a text, or a callable giving one, so that it can describe the
    state at the moment of failure).
    """
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() >= deadline:
            if callable(message):
                message = message()
            raise WaitTimeout(f"gave up after {timeout:g} s: {message or predicate}")
        time.sleep(interval)


def alive(process):
    """Whether a process started by a session (a Popen) is still running."""
    return process.poll() is None


def pid_exists(pid):
    """Whether any process of this id exists on the machine (zombies included)."""
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    return True


def missing_tools():
    """The tools this module needs that are not on the PATH."""
    return [tool for tool in TOOLS if shutil.which(tool) is None]


def _die_with_parent():
    # A test process killed by CTest's timeout gets no chance to clean up;
    # the kernel then takes its X server and clients down with it.
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


# ---------------------------------------------------------------- pictures


class Image:
    """An RGB picture read back from the screen or the clipboard.

    Pixels are (r, g, b) tuples; a rect is (x, y, width, height), a Geometry
    for instance, and is clipped to the picture. `path` is the file the
    picture was read from, if any.
    """

    def __init__(self, width, height, data, path=None):
        if len(data) != width * height * 3:
            raise ValueError(f"{len(data)} bytes for {width}x{height} RGB pixels")
        self.width = width
        self.height = height
        self.data = bytes(data)
        self.path = path

    @classmethod
    def from_ppm(cls, blob, path=None):
        """Parses a binary PPM (P6), 8 or 16 bits a sample."""
        fields = []
        at = 0
        while len(fields) < 4:
            while at < len(blob) and blob[at : at + 1].isspace():
                at += 1
            if blob[at : at + 1] == b"#":
                at = blob.index(b"\n", at) + 1
                continue
            start = at
            while at < len(blob) and not blob[at : at + 1].isspace():
                at += 1
            fields.append(blob[start:at])
        if fields[0] != b"P6":
            raise ValueError(f"not a binary PPM: {fields[0]!r}")
        width, height, maxval = (int(f) for f in fields[1:])
        pixels = blob[at + 1 :]
        if maxval > 255:
            # Two bytes a sample, most significant first: keep the high byte.
            pixels = pixels[: width * height * 6 : 2]
        return cls(width, height, pixels[: width * height * 3], path)

    @classmethod
    def load(cls, path):
        """Reads any picture file ImageMagick knows, as 8-bit RGB."""
        ppm = subprocess.run(
            ["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True
        ).stdout
        return cls.from_ppm(ppm, path)

    def _clip(self, rect):
        if rect is None:
            return 0, 0, self.width, self.height
        x, y, w, h = (int(v) for v in rect)
        x0, y0 = max(x, 0), max(y, 0)
        x1, y1 = min(x + w, self.width), min(y + h, self.height)
        return x0, y0, max(x1, x0), max(y1, y0)

    def pixel(self, x, y):
        """The colour at (x, y)."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"({x}, {y}) is outside {self.width}x{self.height}")
        at = (y * self.width + x) * 3
        return tuple(self.data[at : at + 3])

    def points(self, colour, rect=None, tolerance=0, invert=False):
        """Every (x, y) in rect whose colour is within tolerance of colour
        (each channel off by at most tolerance); with invert, every point
        that is not."""
        x0, y0, x1, y1 = self._clip(rect)
        r, g, b = colour
        data, width = self.data, self.width
        found = []
        for y in range(y0, y1):
            row = (y * width) * 3
            for x in range(x0, x1):
                at = row + x * 3
                close = (
                    abs(data[at] - r) <= tolerance
                    and abs(data[at + 1] - g) <= tolerance
                    and abs(data[at + 2] - b) <= tolerance
                )
                if close != invert:
                    found.append((x, y))
        return found

    def count(self, colour, rect=None, tolerance=0):
        """How many pixels in rect have the colour (within tolerance)."""
        x0, y0, x1, y1 = self._clip(rect)
        if tolerance == 0:
            # The common case, exact colours, without a Python step per pixel.
            pattern = bytes(colour)
            total = 0
            for y in range(y0, y1):
                row = self.data[(y * self.width + x0) * 3 : (y * self.width + x1) * 3]
                at = row.find(pattern)
                while at >= 0:
                    if at % 3 == 0:
                        total += 1
                        at = row.find(pattern, at + 3)
                    else:
                        at = row.find(pattern, at + 1)
            return total
        return len(self.points(colour, rect, tolerance))

    def count_other(self, colour, rect=None, tolerance=0):
        """How many pixels in rect differ from the colour (beyond tolerance):
        for instance everything that is not background."""
        x0, y0, x1, y1 = self._clip(rect)
        return (x1 - x0) * (y1 - y0) - self.count(colour, rect, tolerance)

    def find(self, colour, rect=None, tolerance=0):
        """The first (x, y) of the colour in rect, row by row, or None."""
        x0, y0, x1, y1 = self._clip(rect)
        for y in range(y0, y1):
            hits = self.points(colour, (x0, y, x1 - x0, 1), tolerance)
            if hits:
                return hits[0]
        return None

    def bounds(self, colour, rect=None, tolerance=0):
        """The smallest Geometry holding every pixel of the colour in rect,
        or None when there is none."""
        hits = self.points(colour, rect, tolerance)
        if not hits:
            return None
        xs = [x for x, _ in hits]
        ys = [y for _, y in hits]
        return Geometry(min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)

    def colours(self, rect=None):
        """A Counter of the colours in rect."""
        x0, y0, x1, y1 = self._clip(rect)
        counter = collections.Counter()
        for y in range(y0, y1):
            row = self.data[(y * self.width + x0) * 3 : (y * self.width + x1) * 3]
            counter.update(tuple(row[i : i + 3]) for i in range(0, len(row), 3))
        return counter

    def crop(self, rect):
        """The part of the picture inside rect, as a new Image."""
        x0, y0, x1, y1 = self._clip(rect)
        rows = [self.data[(y * self.width + x0) * 3 : (y * self.width + x1) * 3] for y in range(y0, y1)]
        return Image(x1 - x0, y1 - y0, b"".join(rows))


# ---------------------------------------------------------------- processes


class Program:
    """A program a session started from a folder of its own.

    `directory` holds the copied binary and whatever the test put beside it;
    the program's files (settings.ini) appear there. Its working folder is a
    different, empty one, so that a file written to the working folder
    instead of the program's own is caught.
    """

    def __init__(self, session, process, binary, directory, log_path):
        self.session = session
        self.process = process
        self.binary = binary
        self.directory = directory
        self.log_path = log_path

    @property
    def pid(self):
        return self.process.pid

    def alive(self):
        """Whether the program still runs."""
        return alive(self.process)

    def wait_exit(self, timeout=10.0):
        """Waits for the program to end by itself; returns its exit status."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise WaitTimeout(f"{self.binary} still runs after {timeout:g} s") from None

    def path(self, name):
        """The path of a file beside the program."""
        return os.path.join(self.directory, name)

    def exists(self, name):
        return os.path.exists(self.path(name))

    def read(self, name):
        """The bytes of a file beside the program."""
        with open(self.path(name), "rb") as f:
            return f.read()

    def log(self):
        """What the program wrote on stdout and stderr so far."""
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def windows(self, **criteria):
        """This program's windows; see Session.find_windows."""
        return self.session.find_windows(pid=self.pid, **criteria)

    def wait_window(self, timeout=15.0, **criteria):
        """Waits for a window of this program; see Session.wait_window."""
        return self.session.wait_window(pid=self.pid, timeout=timeout, **criteria)


_OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus>
    <focusNew>yes</focusNew>
    <followMouse>no</followMouse>
    <focusLast>yes</focusLast>
    <underMouse>no</underMouse>
  </focus>
  <placement><policy>Smart</policy><center>yes</center></placement>
  <theme>
    <name>Clearlooks</name>
    <titleLayout>LIMC</titleLayout>
    <keepBorder>yes</keepBorder>
    <animateIconify>no</animateIconify>
  </theme>
  <desktops><number>1</number><popupTime>0</popupTime></desktops>
  <resize><drawContents>yes</drawContents><popupShow>Never</popupShow></resize>
  <keyboard></keyboard>
  <mouse>
    <dragThreshold>3</dragThreshold>
    <doubleClickTime>400</doubleClickTime>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Middle" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Titlebar Top Right Bottom Left TLCorner TRCorner BRCorner BLCorner">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Titlebar">
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
      <mousebind button="Left" action="DoubleClick"><action name="ToggleMaximize"/></mousebind>
    </context>
    <context name="Top"><mousebind button="Left" action="Drag"><action name="Resize"><edge>top</edge></action></mousebind></context>
    <context name="Left"><mousebind button="Left" action="Drag"><action name="Resize"><edge>left</edge></action></mousebind></context>
    <context name="Right"><mousebind button="Left" action="Drag"><action name="Resize"><edge>right</edge></action></mousebind></context>
    <context name="Bottom"><mousebind button="Left" action="Drag"><action name="Resize"><edge>bottom</edge></action></mousebind></context>
    <context name="TRCorner BRCorner TLCorner BLCorner">
      <mousebind button="Left" action="Drag"><action name="Resize"/></mousebind>
    </context>
    <context name="Iconify"><mousebind button="Left" action="Click"><action name="Iconify"/></mousebind></context>
    <context name="Maximize"><mousebind button="Left" action="Click"><action name="ToggleMaximize"/></mousebind></context>
    <context name="Close"><mousebind button="Left" action="Click"><action name="Close"/></mousebind></context>
  </mouse>
  <applications></applications>
</openbox_config>
"""


# The window managers a session can run instead of openbox, started as their
# desktops start them (the two that need a session bus get one of their own),
# with the name each gives itself on the screen.
WINDOW_MANAGERS = {
    "xfwm4": (["dbus-run-session", "--", "xfwm4", "--sm-client-disable"], "Xfwm4"),
    "metacity": (["metacity", "--sm-disable"], "Metacity"),
    "kwin_x11": (["dbus-run-session", "--", "kwin_x11", "--replace"], "KWin"),
    "mutter": (["dbus-run-session", "--", "mutter", "--x11", "--replace", "--sm-disable"], "Mutter"),
    "icewm": (["icewm"], "IceWM"),
    "fluxbox": (["fluxbox"], "Fluxbox"),
}


def _children(pid):
    """The ids of a process's direct children, from /proc."""
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(child) for child in f.read().split()]
    except OSError:
        return []


def _posix_regex_escape(text):
    return re.sub(r"([.\[\]()*+?{}|^$\\])", r"\\\1", text)


class Session:
    """A private X server with a window manager, and the programs on it.

    Use it as a context manager. `name` names the artifacts of a failing
    session (a test's id, say). Attributes once entered: `display` (":N"),
    `tmp` (the session's temporary folder), `env` (the environment every
    client gets), `processes` (every Popen the session started).
    """

    def __init__(self, name="session", width=SCREEN_WIDTH, height=SCREEN_HEIGHT, artifacts=None,
                 window_manager="openbox"):
        self.name = re.sub(r"[^A-Za-z0-9_.-]+", "_", name)
        if window_manager not in (None, "openbox") and window_manager not in WINDOW_MANAGERS:
            raise E2EError(f"no such window manager here: {window_manager}")
        self.window_manager = window_manager
        self.width = width
        self.height = height
        self.artifacts = artifacts or os.environ.get(ARTIFACTS_ENV) or os.path.join(os.getcwd(), "e2e-artifacts")
        self.display = None
        self.tmp = None
        self.env = None
        self.processes = []
        self.xvfb = None
        self.wm = None
        self._shots = 0
        self._logs = []

    # ---- life

    def __enter__(self):
        missing = missing_tools()
        if missing:
            raise E2EError("not installed: " + ", ".join(missing))
        self.tmp = tempfile.mkdtemp(prefix="vireta-e2e-")
        try:
            for sub in ("shots", "logs", "home", "runtime", "cwd", "openbox"):
                os.makedirs(os.path.join(self.tmp, sub), mode=0o700)
            self._start_server()
            self._start_window_manager()
        except BaseException:
            self._keep(failed=True)
            self._stop_all()
            shutil.rmtree(self.tmp, ignore_errors=True)
            raise
        return self

    def __exit__(self, kind, value, traceback):
        failed = kind is not None
        if failed and self.xvfb is not None and alive(self.xvfb):
            try:
                self.screenshot("failure")
            except Exception as error:  # the failure itself matters more
                print(f"no failure screenshot: {error}", file=sys.stderr)
        try:
            self._keep(failed)
        finally:
            self._stop_all()
            shutil.rmtree(self.tmp, ignore_errors=True)
        return False

    def _start_server(self):
        read_end, write_end = os.pipe()
        try:
            self.xvfb = self.spawn(
                [
                    "Xvfb", "-displayfd", str(write_end),
                    "-screen", "0", f"{self.width}x{self.height}x24",
                    "-nolisten", "tcp", "-noreset", "-dpi", "96",
                ],
                log_name="xvfb",
                pass_fds=(write_end,),
                x_client=False,
            )
            os.close(write_end)
            write_end = None
            number = b""
            deadline = time.monotonic() + 20
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                ready, _, _ = select.select([read_end], [], [], max(left, 0))
                chunk = os.read(read_end, 64) if ready else b""
                if not chunk:
                    raise E2EError("Xvfb did not report a display:\n" + self._log_text("xvfb"))
                number += chunk
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        self.display = ":" + number.decode().strip()
        home = os.path.join(self.tmp, "home")
        self.env = {
            key: value
            for key, value in os.environ.items()
            if key not in ("WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS")
        }
        self.env.update(
            DISPLAY=self.display,
            HOME=home,
            XDG_CONFIG_HOME=os.path.join(home, ".config"),
            XDG_CACHE_HOME=os.path.join(home, ".cache"),
            XDG_DATA_HOME=os.path.join(home, ".local", "share"),
            XDG_RUNTIME_DIR=os.path.join(self.tmp, "runtime"),
            QT_QPA_PLATFORM="xcb",
        )

    def _start_window_manager(self):
        if self.window_manager is None:
            return  # a bare server: every client window is a child of the root
        if self.window_manager != "openbox":
            self._start_other_window_manager()
            return
        rc = os.path.join(self.tmp, "openbox", "rc.xml")
        with open(rc, "w") as f:
            f.write(_OPENBOX_RC)
        self.wm = self.spawn(["openbox", "--sm-disable", "--config-file", rc], log_name="openbox")

        def managing():
            if not alive(self.wm):
                raise E2EError("openbox ended:\n" + self._log_text("openbox"))
            check = self._root_window_property("_NET_SUPPORTING_WM_CHECK")
            match = re.search(r"window id # (0x[0-9a-fA-F]+)", check or "")
            return match and self.window_name(int(match.group(1), 16)) == "Openbox"

        wait_until(managing, 20, message="openbox to manage the screen")

    def _start_other_window_manager(self):
        argv, title = WINDOW_MANAGERS[self.window_manager]
        if self.window_manager == "fluxbox":
            # Fluxbox's first start sets its style's wallpaper through a
            # helper that fails on a bare server and says so in a window of
            # its own, which comes up whenever the helper gets to it and
            # takes the focus from whatever the journey is looking at. A
            # desktop whose wallpaper works shows no such window.
            overlay = os.path.join(self.env["HOME"], ".fluxbox", "overlay")
            os.makedirs(os.path.dirname(overlay), exist_ok=True)
            with open(overlay, "w") as f:
                f.write("background: none\n")
        # No desktop settings daemon: the window managers that read GSettings
        # take their defaults from memory.
        self.wm = self.spawn(argv, log_name=self.window_manager, env={"GSETTINGS_BACKEND": "memory"})

        def managing():
            if not alive(self.wm):
                raise E2EError(f"{self.window_manager} ended:\n" + self._log_text(self.window_manager))
            check = self._root_window_property("_NET_SUPPORTING_WM_CHECK")
            match = re.search(r"window id # (0x[0-9a-fA-F]+)", check or "")
            name = match and self.window_name(int(match.group(1), 16))
            return name and name.startswith(title)

        wait_until(managing, 30, message=f"{self.window_manager} to manage the screen")

    def _stop_all(self):
        # Clients first, while their server still runs (a client that loses
        # its display only fills the log with noise), then the window
        # manager, then the server.
        clients = [p for p in self.processes if p is not self.xvfb and p is not self.wm]
        if self.wm is not None and alive(self.wm):
            # A window manager inside its own bus session: ended first, so
            # that the session ends its bus itself.
            for child in _children(self.wm.pid):
                try:
                    os.kill(child, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for stage in (clients, [self.wm], [self.xvfb]):
            stage = [p for p in stage if p is not None]
            for process in stage:
                if alive(process):
                    process.terminate()
            for process in stage:
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    def _keep(self, failed):
        if not (failed or os.environ.get(KEEP_ENV) == "1") or self.tmp is None:
            return
        target = os.path.join(self.artifacts, self.name)
        try:
            shutil.rmtree(target, ignore_errors=True)
            shutil.copytree(os.path.join(self.tmp, "shots"), target)
            for log in self._logs:
                if os.path.exists(log):
                    shutil.copy(log, target)
        except OSError as error:
            print(f"could not keep the artifacts in {target}: {error}", file=sys.stderr)
            return
        print(f"e2e artifacts of {self.name} in {target}:", file=sys.stderr)
        for entry in sorted(os.listdir(target)):
            print("  " + os.path.join(target, entry), file=sys.stderr)

    # ---- processes

    def spawn(self, argv, log_name=None, cwd=None, env=None, pass_fds=(), x_client=True):
        """Starts a process that the session will end; returns its Popen.

        Its output goes to a log in the session (kept when the session fails).
        An X client gets the session's environment, with `env` laid over it.
        """
        log_name = log_name or os.path.basename(argv[0])
        log_path = os.path.join(self.tmp, "logs", f"log-{len(self.processes):02d}-{log_name}.log")
        self._logs.append(log_path)
        child_env = dict(self.env if x_client else os.environ)
        child_env.update(env or {})
        with open(log_path, "wb") as log:
            process = subprocess.Popen(
                argv,
                stdin=subprocess.DEVNULL,
                stdout=log,
                stderr=subprocess.STDOUT,
                cwd=cwd or os.path.join(self.tmp, "cwd"),
                env=child_env,
                pass_fds=pass_fds,
                preexec_fn=_die_with_parent,
            )
        self.processes.append(process)
        return process

    def start_program(self, binary=None, files=None, env=None, wrapper=()):
        """Copies the program into a fresh folder and starts it on the display.

        binary: the built program (default: the test's VIRETA_BINARY).
        files: {name: bytes or str} to place beside it before it starts
        (settings.ini, a design file); a str is written as UTF-8 exactly as
        given, so put "\\r\\n" in it where the file needs CR LF.
        wrapper: argv that starts the program (a protocol tracer); the
        Program's pid is then the wrapper's.
        Returns a Program.
        """
        binary = binary or program_binary()
        directory = tempfile.mkdtemp(prefix="app-", dir=self.tmp)
        target = os.path.join(directory, os.path.basename(binary))
        shutil.copy2(binary, target)
        for name, content in (files or {}).items():
            with open(os.path.join(directory, name), "wb") as f:
                f.write(content.encode("utf-8") if isinstance(content, str) else content)
        name = os.path.basename(binary)
        process = self.spawn([*wrapper, target], log_name=name, env=env)
        return Program(self, process, target, directory, self._logs[-1])

    def run(self, argv, check=True, input=None):
        """Runs a short-lived X tool on the display; returns its stdout bytes."""
        result = subprocess.run(argv, env=self.env, input=input, capture_output=True, timeout=30)
        if check and result.returncode != 0:
            raise E2EError(f"{' '.join(argv)} failed ({result.returncode}): {result.stderr.decode(errors='replace')}")
        return result.stdout

    def _log_text(self, log_name):
        for log in self._logs:
            if log.endswith(f"-{log_name}.log") and os.path.exists(log):
                with open(log, "rb") as f:
                    return f.read().decode("utf-8", "replace")
        return ""

    # ---- windows

    def _root_window_property(self, name):
        result = subprocess.run(["xprop", "-root", "-notype", name], env=self.env, capture_output=True, timeout=30)
        return result.stdout.decode(errors="replace") if result.returncode == 0 else None

    def window_property(self, window, name):
        """A property of a window as raw bytes (8-bit formats: text), or None."""
        out = self.run(["xprop", "-id", str(window), "-notype", "-f", name, "8x", name], check=False)
        values = re.findall(r"0x([0-9a-fA-F]{1,2})\b", out.decode(errors="replace").partition("=")[2])
        return bytes(int(v, 16) for v in values) if "=" in out.decode(errors="replace") else None

    def window_name(self, window):
        """A window's title as the program set it (UTF-8 name first), or None."""
        for prop in ("_NET_WM_NAME", "WM_NAME"):
            raw = self.window_property(window, prop)
            if raw is not None:
                return raw.decode("utf-8", "replace")
        return None

    def find_windows(self, name=None, pid=None, wm_class=None, visible=True):
        """Ids of the windows that match every criterion given.

        name: the exact title, a compiled re pattern to search the title for,
        or a callable taking the title; "" matches untitled windows only.
        pid: the owner's process id (from _NET_WM_PID, which Qt sets).
        wm_class: the exact class or instance name.
        visible: only mapped windows (Qt keeps a few unmapped helpers).
        """
        argv = ["xdotool", "search"]
        if visible:
            argv.append("--onlyvisible")
        if pid is not None:
            argv += ["--pid", str(pid)]
        if wm_class is not None:
            argv += ["--classname", "--class", "^" + _posix_regex_escape(wm_class) + "$"]
        if isinstance(name, str):
            # xdotool narrows the field by a case-blind regex; the exact
            # comparison below has the last word.
            argv += ["--name", "^" + _posix_regex_escape(name) + "$"]
        elif pid is None and wm_class is None:
            argv += ["--name", ""]
        out = self.run(argv, check=False)
        ids = [int(line) for line in out.split()]
        if name is None:
            return ids
        return [window for window in ids if self._name_matches(name, self.window_name(window) or "")]

    @staticmethod
    def _name_matches(criterion, title):
        if callable(criterion):
            return criterion(title)
        if isinstance(criterion, re.Pattern):
            return criterion.search(title) is not None
        return title == criterion

    def describe_windows(self):
        """A line per visible titled window: id, title, client geometry; for
        messages (the window manager's own frame parts are left out)."""
        lines = []
        for window in self.find_windows():
            title = self.window_name(window)
            if title is None:
                continue
            try:
                lines.append(f"  0x{window:x} {title!r} {tuple(self.geometry(window))}")
            except E2EError:
                pass
        return "\n".join(lines) or "  (none)"

    def wait_window(self, timeout=15.0, **criteria):
        """Waits until a window matches (find_windows' criteria); returns its id."""
        found = wait_until(
            lambda: self.find_windows(**criteria),
            timeout,
            message=lambda: f"a window with {criteria}; visible now:\n{self.describe_windows()}",
        )
        return found[0]

    def wait_window_gone(self, window, timeout=10.0):
        """Waits until a window is unmapped or destroyed."""
        wait_until(lambda: not self.is_viewable(window), timeout, message=f"window 0x{window:x} to go")

    def _wininfo(self, window):
        out = self.run(["xwininfo", "-id", str(window)], check=False).decode(errors="replace")
        fields = dict(re.findall(r"^\s*([A-Za-z -]+):\s*(.*)$", out, re.M))
        return fields

    def is_viewable(self, window):
        """Whether the window exists and is mapped (on screen if not covered)."""
        return self._wininfo(window).get("Map State") == "IsViewable"

    def geometry(self, window):
        """The client area of a window in screen pixels, frame excluded.

        Read with xwininfo: xdotool's getwindowgeometry counts a reparented
        window's position from the wrong corner of its frame."""
        info = self._wininfo(window)
        try:
            return Geometry(
                int(info["Absolute upper-left X"]),
                int(info["Absolute upper-left Y"]),
                int(info["Width"]),
                int(info["Height"]),
            )
        except KeyError:
            raise E2EError(f"no window 0x{window:x}") from None

    def children(self, window):
        """Ids of a window's direct child windows (a toolkit's widgets)."""
        out = self.run(["xwininfo", "-children", "-id", str(window)], check=False).decode(errors="replace")
        return [int(w, 16) for w in re.findall(r"^\s+(0x[0-9a-fA-F]+)", out, re.M)]

    def frame_extents(self, window):
        """The window manager's frame around a window; zeros when it has none."""
        out = self.run(["xprop", "-id", str(window), "-notype", "_NET_FRAME_EXTENTS"], check=False).decode()
        numbers = re.findall(r"-?\d+", out.partition("=")[2])
        if len(numbers) == 4:
            return Extents(*(int(n) for n in numbers))
        return Extents(0, 0, 0, 0)

    def outer_geometry(self, window):
        """The window with its frame, in screen pixels: what a program calls
        its Left, Top, Width and Height (in pixels rather than twips)."""
        inner = self.geometry(window)
        frame = self.frame_extents(window)
        return Geometry(
            inner.x - frame.left,
            inner.y - frame.top,
            inner.width + frame.left + frame.right,
            inner.height + frame.top + frame.bottom,
        )

    def window_state(self, window):
        """The _NET_WM_STATE atoms of a window, e.g. {"_NET_WM_STATE_MAXIMIZED_VERT"}."""
        out = self.run(["xprop", "-id", str(window), "-notype", "_NET_WM_STATE"], check=False).decode()
        return set(re.findall(r"_NET_WM_STATE_\w+", out.partition("=")[2]))

    def active_window(self):
        """The id of the window that has the focus, or None."""
        out = self.run(["xdotool", "getactivewindow"], check=False).strip()
        return int(out) if out else None

    def activate(self, window):
        """Asks the window manager to raise and focus a window (as a taskbar
        would); to focus by a click, click it."""
        self.run(["xdotool", "windowactivate", "--sync", str(window)])

    def close_window(self, window):
        """Closes a window politely, as its frame's close button would."""
        self.run(["wmctrl", "-i", "-c", f"0x{window:x}"])

    def move_window(self, window, x, y):
        """Asks the window manager to put the window's frame corner at (x, y),
        as a drag of its title bar would; returns when it is there."""
        self.run(["wmctrl", "-i", "-r", f"0x{window:x}", "-e", f"0,{int(x)},{int(y)},-1,-1"])
        wait_until(
            lambda: self.outer_geometry(window)[:2] == (x, y),
            5,
            message=lambda: f"0x{window:x} to move to ({x}, {y}), at {self.outer_geometry(window)}",
        )

    def set_window_state(self, window, add=(), remove=()):
        """Adds or removes _NET_WM_STATE flags by their short names through
        the window manager: "maximized_vert", "maximized_horz", "above"."""
        for action, flags in (("add", add), ("remove", remove)):
            for pair in [flags[i : i + 2] for i in range(0, len(flags), 2)]:
                self.run(["wmctrl", "-i", "-r", f"0x{window:x}", "-b", ",".join([action, *pair])])

    def maximize(self, window):
        """Maximises a window, as its frame's maximise button would."""
        self.set_window_state(window, add=("maximized_vert", "maximized_horz"))
        wait_until(
            lambda: {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"} <= self.window_state(window),
            5,
            message=f"0x{window:x} to be maximised",
        )

    def restore(self, window):
        """Takes a window out of the maximised state."""
        self.set_window_state(window, remove=("maximized_vert", "maximized_horz"))
        wait_until(
            lambda: not self.window_state(window) & {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"},
            5,
            message=f"0x{window:x} to leave the maximised state",
        )

    def minimize(self, window):
        """Iconifies a window, as its frame's minimise button would."""
        self.run(["xdotool", "windowminimize", "--sync", str(window)])

    # ---- input

    def pointer(self):
        """Where the pointer is, (x, y) on the screen."""
        out = self.run(["xdotool", "getmouselocation", "--shell"]).decode()
        place = dict(re.findall(r"^(\w+)=(-?\d+)$", out, re.M))
        return int(place["X"]), int(place["Y"])

    def move(self, x, y, window=None):
        """Moves the pointer to (x, y): on the screen, or inside a window's
        client area when a window is given. Returns when it is there."""
        if window is not None:
            origin = self.geometry(window)
            x, y = origin.x + x, origin.y + y
        x, y = int(x), int(y)
        self.run(["xdotool", "mousemove", str(x), str(y)])
        # No --sync: it waits forever when the pointer is already there.
        wait_until(lambda: self.pointer() == (x, y), 5, message=f"the pointer to reach ({x}, {y})")

    def click(self, x=None, y=None, button=1, window=None, repeat=1):
        """Clicks a button (1 left, 2 middle, 3 right) at (x, y), or where the
        pointer is when no place is given."""
        if x is not None:
            self.move(x, y, window)
        self.run(["xdotool", "click", "--repeat", str(repeat), str(button)])

    def mouse_down(self, button=1, x=None, y=None, window=None):
        """Presses and holds a mouse button, after moving there if asked."""
        if x is not None:
            self.move(x, y, window)
        self.run(["xdotool", "mousedown", str(button)])

    def mouse_up(self, button=1, x=None, y=None, window=None):
        """Releases a mouse button, after moving there if asked (so a press
        and a release can happen in different places)."""
        if x is not None:
            self.move(x, y, window)
        self.run(["xdotool", "mouseup", str(button)])

    def type_text(self, text, delay_ms=12):
        """Types text into the focused window, key by key."""
        self.run(["xdotool", "type", "--delay", str(delay_ms), "--", text])

    def key(self, *keys):
        """Presses keys by their X names, in turn: "Tab", "BackSpace",
        "ctrl+a", "Return"."""
        self.run(["xdotool", "key", "--", *keys])

    # ---- clipboard

    def clipboard_targets(self):
        """The formats the clipboard offers now, [] when nobody owns it."""
        out = self.run(["xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"], check=False)
        return out.decode(errors="replace").split()

    def clipboard_bytes(self, target):
        """The clipboard's content in one format, or None if not offered."""
        result = subprocess.run(
            ["xclip", "-selection", "clipboard", "-t", target, "-o"], env=self.env, capture_output=True, timeout=30
        )
        return result.stdout if result.returncode == 0 else None

    def clipboard_text(self):
        """The clipboard's text, or None when it holds no text."""
        for target in ("UTF8_STRING", "text/plain;charset=utf-8", "STRING"):
            if target in self.clipboard_targets():
                raw = self.clipboard_bytes(target)
                if raw is not None:
                    return raw.decode("utf-8", "replace")
        return None

    def clipboard_image(self):
        """The clipboard's picture as an Image, or None when it holds none.
        The PNG is kept with the session's screenshots."""
        if "image/png" not in self.clipboard_targets():
            return None
        raw = self.clipboard_bytes("image/png")
        if not raw:
            return None
        path = self._shot_path("clipboard")
        with open(path, "wb") as f:
            f.write(raw)
        return Image.load(path)

    def set_clipboard(self, content, target="UTF8_STRING"):
        """Puts content (str or bytes) on the clipboard in one format, as
        another program would; returns the xclip that serves it (in the
        foreground, so the session ends it)."""
        source = os.path.join(self.tmp, "logs", f"clipboard-{len(self.processes):02d}")
        with open(source, "wb") as f:
            f.write(content.encode("utf-8") if isinstance(content, str) else content)
        process = self.spawn(
            ["xclip", "-quiet", "-selection", "clipboard", "-t", target, "-i", source], log_name="xclip"
        )
        wait_until(lambda: target in self.clipboard_targets(), 10, message=f"the clipboard to offer {target}")
        return process

    # ---- screen

    def _shot_path(self, label):
        self._shots += 1
        label = re.sub(r"[^A-Za-z0-9_.-]+", "_", label or "shot")
        return os.path.join(self.tmp, "shots", f"shot-{self._shots:02d}-{label}.png")

    def screenshot(self, label=None, path=None):
        """The whole screen as an Image; the PNG is kept if the session fails.
        A path given is written over (for a series of shots while waiting)."""
        path = path or self._shot_path(label)
        self.run(["import", "-window", "root", path])
        return Image.load(path)

    def wait_pixels(self, colour, rect=None, at_least=1, timeout=10.0, tolerance=0):
        """Waits until at least `at_least` pixels of the colour show in rect;
        returns the screenshot that had them (its last one is kept)."""
        shots = []
        path = self._shot_path("wait")

        def enough():
            shot = self.screenshot(path=path)
            shots.append(shot.count(colour, rect, tolerance))
            return shot if shots[-1] >= at_least else None

        return wait_until(
            enough, timeout, 0.1, message=lambda: f"{at_least} pixels of {colour} in {rect}, last saw {shots[-1:]}"
        )


# ---------------------------------------------------------------- unittest


def program_binary():
    """The program under test: `--binary PATH` on the command line, or the
    VIRETA_BINARY environment variable."""
    binary = os.environ.get(BINARY_ENV)
    if not binary:
        raise E2EError(f"no program given: pass --binary PATH or set {BINARY_ENV}")
    if not os.access(binary, os.X_OK):
        raise E2EError(f"{binary} is not an executable file")
    return os.path.abspath(binary)


class TestCase(unittest.TestCase):
    """A unittest case with a session named after the running test."""

    def session(self, **options):
        """A Session for this test, to use in a `with` block."""
        return Session(self.id(), **options)

    def binary(self):
        """The program under test (see program_binary)."""
        return program_binary()


def main():
    """Runs the tests of the calling script. Takes `--binary PATH` off the
    command line (into VIRETA_BINARY) and lets unittest have the rest.
    A SIGTERM ends the run through the normal clean-up."""
    argv = list(sys.argv)
    if "--binary" in argv:
        at = argv.index("--binary")
        os.environ[BINARY_ENV] = argv[at + 1]
        del argv[at : at + 2]

    def stop(signum, frame):
        raise SystemExit(128 + signum)

    signal.signal(signal.SIGTERM, stop)
    unittest.main(argv=argv, verbosity=2)
