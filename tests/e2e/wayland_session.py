"""A Wayland desktop for the journeys: weston on its headless back end, with
Xwayland for X11 programs, instead of Xvfb and openbox.

    with WestonSession("name") as s:
        app = s.start_program(binary)   # WAYLAND_DISPLAY and DISPLAY both set
        shot = s.screenshot("label")    # what the compositor shows

Everything else is the X session's (vireta_e2e.Session): windows are found
and driven through Xwayland with the X tools, which is what a program that
goes through Xwayland sees. Screenshots come from the compositor (weston's
screenshooter, allowed by --debug), since an Xwayland root window holds no
picture. The programs get no QT_QPA_PLATFORM: a program chooses its way
onto the desktop itself, as on a user's Wayland session.
"""

import glob
import os
import re
import shutil
import subprocess
import time

import vireta_e2e
from vireta_e2e import E2EError, Image, alive, wait_until

TOOLS = ("weston", "Xwayland", "weston-screenshooter", "xdotool", "xprop", "xwininfo", "convert")


def missing_tools():
    return [tool for tool in TOOLS if shutil.which(tool) is None]


class WestonSession(vireta_e2e.Session):
    """weston --backend=headless-backend.so --xwayland, 1024 by 768."""

    def __enter__(self):
        missing = missing_tools()
        if missing:
            raise E2EError("not installed: " + ", ".join(missing))
        return super().__enter__()

    def _start_server(self):
        runtime = os.path.join(self.tmp, "runtime")
        self.socket = "vireta-wayland"
        log = os.path.join(self.tmp, "logs", "weston-own.log")
        self._logs.append(log)
        # A weston.ini of its own: nothing of the user's, and no fading, so
        # that a screenshot shows the windows as they are.
        config = os.path.join(self.tmp, "weston.ini")
        with open(config, "w") as f:
            f.write("[shell]\nclose-animation=none\nstartup-animation=none\nanimation=none\n")
        self.xvfb = self.spawn(
            [
                "weston", "--backend=headless-backend.so", "--use-pixman", "--xwayland", "--debug",
                f"--width={self.width}", f"--height={self.height}", f"--socket={self.socket}",
                "--idle-time=0", f"--log={log}", f"--config={config}",
            ],
            log_name="weston",
            env={"XDG_RUNTIME_DIR": runtime},
            x_client=False,
        )

        def x_display():
            if not alive(self.xvfb):
                raise E2EError("weston ended:\n" + self._log_text("weston") + self._read(log))
            match = re.search(r"xserver listening on display (:\d+)", self._read(log))
            return match and match.group(1)

        self.display = wait_until(x_display, 20, message="weston to offer an X display")
        home = os.path.join(self.tmp, "home")
        self.env = {
            key: value
            for key, value in os.environ.items()
            if key not in ("XAUTHORITY", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM")
        }
        self.env.update(
            DISPLAY=self.display,
            WAYLAND_DISPLAY=self.socket,
            XDG_SESSION_TYPE="wayland",
            HOME=home,
            XDG_CONFIG_HOME=os.path.join(home, ".config"),
            XDG_CACHE_HOME=os.path.join(home, ".cache"),
            XDG_DATA_HOME=os.path.join(home, ".local", "share"),
            XDG_RUNTIME_DIR=runtime,
        )
        # Xwayland starts with its first client; wait until it answers.
        wait_until(lambda: self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False), 20,
                   message="Xwayland to answer")

    def _start_window_manager(self):
        # weston is its own window manager, for X11 windows too.
        self.wm = None

    @staticmethod
    def _read(path):
        try:
            with open(path, "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""

    def screenshot(self, label=None, path=None):
        """The compositor's output as an Image."""
        path = path or self._shot_path(label)
        folder = os.path.join(self.tmp, "screenshooter")
        os.makedirs(folder, exist_ok=True)
        for old in glob.glob(os.path.join(folder, "*.png")):
            os.remove(old)
        result = subprocess.run(["weston-screenshooter"], cwd=folder, env=self.env, capture_output=True,
                                timeout=30)
        shots = glob.glob(os.path.join(folder, "*.png"))
        if result.returncode != 0 or not shots:
            raise E2EError("weston-screenshooter failed: " + result.stderr.decode(errors="replace"))
        shutil.move(shots[0], path)
        return Image.load(path)

    def frame_window(self, window):
        """The X window that weston's window manager framed a client in."""
        out = self.run(["xwininfo", "-tree", "-id", str(window)]).decode(errors="replace")
        match = re.search(r"Parent window id: (0x[0-9a-f]+)", out)
        return int(match.group(1), 16) if match else None

    def settle(self, seconds=0.3):
        time.sleep(seconds)


class SyntheticInput:
    """Pointer and keyboard events sent straight to a client window.

    A headless weston has no input device, and Xwayland gives XTEST no
    pointer to move (warping it ends the server), so events go to the
    program as X events of their own (XSendEvent), which the toolkit handles
    like a device's. Coordinates are the window's own."""

    _PRESS, _RELEASE, _MOTION, _CLIENT = 4, 5, 6, 33
    _MASKS = {4: 1 << 2, 5: 1 << 3, 6: 1 << 6}

    class _Button(__import__("ctypes").Structure):
        import ctypes as c
        _fields_ = [("type", c.c_int), ("serial", c.c_ulong), ("send_event", c.c_int), ("display", c.c_void_p),
                    ("window", c.c_ulong), ("root", c.c_ulong), ("subwindow", c.c_ulong), ("time", c.c_ulong),
                    ("x", c.c_int), ("y", c.c_int), ("x_root", c.c_int), ("y_root", c.c_int),
                    ("state", c.c_uint), ("button", c.c_uint), ("same_screen", c.c_int)]

    class _Client(__import__("ctypes").Structure):
        import ctypes as c
        _fields_ = [("type", c.c_int), ("serial", c.c_ulong), ("send_event", c.c_int), ("display", c.c_void_p),
                    ("window", c.c_ulong), ("message_type", c.c_ulong), ("format", c.c_int),
                    ("data", c.c_long * 5)]

    class _Event(__import__("ctypes").Union):
        import ctypes as c
        _fields_ = [("pad", c.c_long * 24)]

    def __init__(self, session):
        import ctypes
        import ctypes.util
        self.c = ctypes
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XInternAtom.restype = ctypes.c_ulong
        self.x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        # A window may go between finding it and sending to it: the error
        # is the caller's to notice, not a reason for Xlib to end the process.
        handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self._ignore = handler(lambda display, event: 0)
        self.x.XSetErrorHandler.argtypes = [handler]
        self.x.XSetErrorHandler(self._ignore)
        self.session = session
        self.dpy = self.x.XOpenDisplay(session.display.encode())
        if not self.dpy:
            raise E2EError(f"cannot open {session.display}")

    def close(self):
        if self.dpy:
            self.x.XCloseDisplay(self.dpy)
            self.dpy = None

    def _send(self, window, kind, x, y, button=0, state=0):
        e = self._Button(type=kind, send_event=1, display=self.dpy, window=window, root=0, subwindow=0, time=0,
                         x=int(x), y=int(y), x_root=int(x), y_root=int(y), state=state, button=button,
                         same_screen=1)
        self.x.XSendEvent(self.dpy, window, 1, self._MASKS[kind], self.c.byref(e))
        self.x.XSync(self.dpy, 0)

    def move(self, window, x, y, buttons_state=0):
        self._send(window, self._MOTION, x, y, state=buttons_state)

    def click(self, window, x, y, button=1):
        self.move(window, x, y)
        self._send(window, self._PRESS, x, y, button=button)
        self._send(window, self._RELEASE, x, y, button=button, state=1 << (7 + button))

    def focus(self, window):
        """Tells the program its window has the keyboard, as a focus click would."""
        class Focus(self.c.Structure):
            _fields_ = [("type", self.c.c_int), ("serial", self.c.c_ulong), ("send_event", self.c.c_int),
                        ("display", self.c.c_void_p), ("window", self.c.c_ulong), ("mode", self.c.c_int),
                        ("detail", self.c.c_int), ("pad", self.c.c_long * 20)]
        e = Focus(type=9, send_event=1, display=self.dpy, window=window, mode=0, detail=3)  # FocusIn, Nonlinear
        self.x.XSendEvent(self.dpy, window, 0, 1 << 21, self.c.byref(e))  # FocusChangeMask
        self.x.XSync(self.dpy, 0)

    def type_text(self, window, text):
        self.session.run(["xdotool", "type", "--window", str(window), "--delay", "20", text])

    def delete_window(self, window):
        """WM_DELETE_WINDOW, as a window manager's close button sends it."""
        protocols = self.x.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        delete = self.x.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)
        e = self._Client(type=self._CLIENT, send_event=1, display=self.dpy, window=window,
                         message_type=protocols, format=32)
        e.data[0] = delete
        e.data[1] = 0
        self.x.XSendEvent(self.dpy, window, 0, 0, self.c.byref(e))
        self.x.XSync(self.dpy, 0)
