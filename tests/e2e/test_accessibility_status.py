"""Vireta follows the desktop's accessibility status while it runs, as a
user meets it who turns a screen reader on only once the program is open,
and off again. The status (org.a11y.Status on the session bus) is off when
the program starts: it keeps off the accessibility bus altogether, with no
connection to it. Turned on (IsEnabled, as a screen reader starting sets
it), the program joins the bus and is found with its window; turned off, it
tells no more of its controls (only its windows' activation goes on: the
toolkit's bridge, once on the bus, reports that by itself); turned on again,
it is heard again.

The script runs itself inside a D-Bus session of its own, as the
accessibility journey does, with the desktop's settings kept in memory, so
that the status it sets is the session's alone."""

import os

import own_session

own_session.enter("vireta-a11y-status-")

import time  # noqa: E402
import warnings  # noqa: E402

import gi  # noqa: E402

# pyatspi still calls the older names of Atspi's functions.
warnings.filterwarnings("ignore", category=DeprecationWarning)
gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402
import pyatspi  # noqa: E402

import vireta_e2e  # noqa: E402

from journeys import MAIN_TITLE  # noqa: E402

STEP = 30.0
QUIET = 3.0  # how long the program is listened to for what it should not send


def waiting(predicate, message, timeout=STEP):
    return own_session.waiting(predicate, message, timeout)


def session_bus():
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(bus, service, path, interface, method, args, reply="()"):
    return bus.call_sync(service, path, interface, method, args, GLib.VariantType(reply),
                         Gio.DBusCallFlags.NONE, 10000, None).unpack()


def set_status(name, on):
    call(session_bus(), "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
         GLib.Variant("(ssv)", ("org.a11y.Status", name, GLib.Variant("b", on))))


def status(name):
    return call(session_bus(), "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get",
                GLib.Variant("(ss)", ("org.a11y.Status", name)), "(v)")[0]


def connected_to_accessibility_bus(pid):
    """Whether the process has any connection to the accessibility bus."""
    address = call(session_bus(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, "(s)")[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address,
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    try:
        names = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
                     None, "(as)")[0]
        for name in names:
            if not name.startswith(":"):
                continue
            try:
                owner = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), "(u)")[0]
            except GLib.Error:
                continue  # gone since the listing
            if owner == pid:
                return True
        return False
    finally:
        bus.close_sync(None)


class AccessibilityStatus(vireta_e2e.TestCase):
    def test_the_program_follows_the_status_while_it_runs(self):
        heard = []

        def listen(event):
            try:
                heard.append((event.source.get_process_id(), event.type))
            except Exception:
                pass

        for kind in ("object:state-changed", "focus:", "window:activate"):
            pyatspi.Registry.registerEventListener(listen, kind)

        # The bus's launcher up, with assistive technology off.
        set_status("IsEnabled", False)
        set_status("ScreenReaderEnabled", False)
        self.assertFalse(status("IsEnabled"))

        with self.session() as s:
            program = s.start_program(
                self.binary(), env={"DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"]}
            )

            def application():
                return own_session.application(program.pid)

            def from_program():
                own_session.pump()
                return [kind for pid, kind in heard if pid == program.pid]

            # Off: the program is not on the accessibility bus at all.
            splash = program.wait_window()
            time.sleep(2)
            self.assertFalse(connected_to_accessibility_bus(program.pid))
            self.assertIsNone(application())

            # On, as a screen reader starting sets it: the program is found,
            # with its splash.
            set_status("IsEnabled", True)
            app = waiting(application, "the program on the accessibility bus once the status is on")
            self.assertEqual(app.name, "vireta")
            waiting(lambda: any(app.getChildAtIndex(i).name == "Vireta" for i in range(app.childCount)),
                    "the splash on the bus")
            s.activate(splash)
            s.key("Return")
            program.wait_window(name=MAIN_TITLE)
            waiting(from_program, "events from the program while the status is on")

            # Off again: the program tells nothing of its controls, whatever
            # the user does (focus moved, the popup opened and closed).
            set_status("IsEnabled", False)
            time.sleep(1)
            heard.clear()
            s.key("Tab", "Tab", "shift+F10", "Down", "Escape")
            end = time.monotonic() + QUIET
            while time.monotonic() < end:
                own_session.pump()
                time.sleep(0.1)
            activation = ("window:activate", "window:deactivate", "object:state-changed:active")
            self.assertEqual([kind for kind in from_program() if kind not in activation], [])

            # And on once more: it is heard again.
            set_status("IsEnabled", True)
            time.sleep(1)
            s.key("Tab")
            waiting(from_program, "events from the program once the status is on again")
            self.assertTrue(program.alive())


if __name__ == "__main__":
    vireta_e2e.main()
