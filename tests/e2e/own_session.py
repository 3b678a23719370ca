"""A D-Bus session of the journey's own, for the journeys that meet the
desktop's accessibility bus (at-spi2-core's, which starts when first asked
for on the session bus).

`enter(prefix)`, called first thing, runs the script again inside
dbus-run-session, once. The accessibility bus's socket lies in the user's
runtime folder: the session gets one of its own, or journeys side by side
would share, and take over, one another's bus. The bus's launcher keeps the
accessibility status (org.a11y.Status) in the desktop's settings: in memory,
the status starts off in every run, and what the journey or its screen
reader sets is this session's alone, never the user's."""

import atexit
import ctypes
import os
import shutil
import signal
import sys
import tempfile

BUS_ENV = "VIRETA_E2E_OWN_BUS"


def enter(prefix):
    if os.environ.get(BUS_ENV) is None:
        runtime = tempfile.mkdtemp(prefix=prefix)
        os.environ[BUS_ENV] = runtime
        os.environ["XDG_RUNTIME_DIR"] = runtime
        os.environ["GSETTINGS_BACKEND"] = "memory"
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable] + sys.argv)
    atexit.register(shutil.rmtree, os.environ[BUS_ENV], True)
    # CTest's timeout ends dbus-run-session, not the script below it: its end
    # is the script's end too, through the ordinary clean-up of the session.
    ctypes.CDLL(None).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def pump():
    """Lets the buses' events reach the script's listeners (pyatspi's)."""
    from gi.repository import GLib

    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def waiting(predicate, message, timeout):
    """Waits for predicate, the buses' events let in between the tries."""
    from vireta_e2e import wait_until

    def step():
        pump()
        return predicate()

    return wait_until(step, timeout, 0.1, message=message)


def application(pid):
    """The application of that process on the accessibility bus, or None."""
    import pyatspi

    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None
