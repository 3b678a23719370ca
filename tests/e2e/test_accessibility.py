"""Vireta as a person who cannot use the mouse meets it: through the
desktop's accessibility bus (AT-SPI), as a screen reader, voice control or
switch access drives a program. Every step is taken and checked through the
bus alone: the splash dismissed by its action, the key boxes found by their
labels and filled in, Start found by its role and name and pressed, the
summary read, the popup opened from the canvas and its end-drawing item
chosen. The screen is looked at only to see the lines. At the end the
keyboard does what the button's action did: Tab to it, Space, Space.

The script runs itself inside a D-Bus session of its own (dbus-run-session),
on which the accessibility bus of at-spi2-core starts when first asked for,
so that it shares no bus with the other tests."""

import os

import own_session

own_session.enter("vireta-a11y-")

import time  # noqa: E402
import warnings  # noqa: E402

import gi  # noqa: E402

# pyatspi still calls the older names of Atspi's functions.
warnings.filterwarnings("ignore", category=DeprecationWarning)
gi.require_version("Atspi", "2.0")
import pyatspi  # noqa: E402

import vireta_e2e  # noqa: E402
from vireta_e2e import Geometry  # noqa: E402

from journeys import BLUE, MAIN_TITLE  # noqa: E402

# A loaded machine answers late; each wait is bounded all the same.
STEP = 30.0
SUMMARY = "Key1 : 5 Key2 : 7 Key3 : 50 Key4 : 30"


def waiting(predicate, message, timeout=STEP):
    return own_session.waiting(predicate, message, timeout)


def walk(node):
    """Every accessible below node, depth first; parts that vanish while
    they are read (a window given up when hidden) are left out."""
    try:
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return
    for child in children:
        if child is None:
            continue
        yield child
        yield from walk(child)


def role_and_name(node):
    try:
        return node.getRole(), node.name
    except Exception:
        return None, None


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def actions(node):
    action = node.queryAction()
    return {action.getName(i): i for i in range(action.nActions)}


def act(node, name):
    """Invokes the action of that name (the bridge may give it another case)."""
    found = {n.lower(): i for n, i in actions(node).items()}
    assert name.lower() in found, f"{name!r} is not among the actions {list(actions(node))} of {node.name!r}"
    assert node.queryAction().doAction(found[name.lower()])


def labelled_by(node):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def same_names_among_siblings(root):
    """Siblings below root that share a name; a notification, the news of
    another part's change, is held against notifications only."""
    found = []
    for node in [root, *walk(root)]:
        seen = set()
        try:
            children = [node.getChildAtIndex(i) for i in range(node.childCount)]
        except Exception:
            continue
        for child in children:
            role, name = role_and_name(child)
            if not name:
                continue
            key = (role == pyatspi.ROLE_NOTIFICATION, name)
            if key in seen:
                found.append((node.name, role, name))
            seen.add(key)
    return found


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return Geometry(e.x, e.y, e.width, e.height)


class Accessibility(vireta_e2e.TestCase):
    def find(self, root, role, name=None, shown=True, message=None):
        def match():
            for node in walk(root):
                r, n = role_and_name(node)
                if r == role and (name is None or n == name) and (not shown or showing(node)):
                    return node
            return None

        return waiting(match, message or f"a {role} named {name!r} in {root.name!r}")

    def test_drawing_through_the_accessibility_bus(self):
        heard = []

        def listen(event):
            try:
                heard.append((event.type, event.source.getRole(), event.source.name, event.detail1))
            except Exception:
                pass

        # What a screen reader hears: new names, parts that show and hide.
        for kind in ("object:property-change:accessible-name", "object:state-changed:showing",
                     "object:state-changed:visible"):
            pyatspi.Registry.registerEventListener(listen, kind)

        with self.session() as s:
            program = s.start_program(
                self.binary(),
                # A desktop in English: the names the program adds are then
                # English (the screen reader's journey hears the Japanese).
                env={"DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
                     "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "LANG": "en_US.UTF-8", "LANGUAGE": "en_US"},
            )

            # The program on the bus, by its process.
            app = waiting(lambda: own_session.application(program.pid), "the program on the accessibility bus", 60)
            self.assertEqual(app.name, "vireta")

            # The splash: a window named by the program, its picture's action
            # goes on to the main window.
            splash = self.find(app, pyatspi.ROLE_FRAME, "Vireta", message="the splash as a shown frame")
            picture = self.find(splash, pyatspi.ROLE_IMAGE, "Splash picture")
            act(picture, "click")
            main = self.find(app, pyatspi.ROLE_FRAME, MAIN_TITLE, message="the main window shown")
            waiting(lambda: not showing(splash), "the splash to go")

            # The key boxes by their labels.
            for i, key in enumerate(("5", "7", "50", "30"), 1):
                label = f"Key{i}:"
                box = waiting(
                    lambda: next((n for n in walk(main) if role_and_name(n)[0] == pyatspi.ROLE_TEXT
                                  and labelled_by(n) == [label]), None),
                    f"a text labelled {label}",
                )
                # Named apart from its label, which speaks for it.
                self.assertEqual(box.name, f"Key{i}")
                box.queryEditableText().setTextContents(key)
                waiting(lambda: box.queryText().getText(0, -1) == key, f"{label} to hold {key}")

            # On the bus, as in the program: no two siblings named alike.
            self.assertEqual(same_names_among_siblings(app), [])

            # Start, by its role and name.
            start = self.find(main, pyatspi.ROLE_PUSH_BUTTON, "Start")
            canvas = self.find(main, pyatspi.ROLE_IMAGE, "Canvas")
            self.assertEqual(canvas.description, "Empty")
            act(start, "Press")
            waiting(lambda: start.name == "Stop", lambda: f"the button to be named Stop, not {start.name!r}")
            area = extents(canvas)
            inside = Geometry(area.x + 1, area.y + 1, area.width - 2, area.height - 2)
            shot = s.wait_pixels(BLUE, inside, at_least=400, timeout=STEP)
            self.assertGreater(shot.count(BLUE, inside), 400)
            self.assertEqual(canvas.description, "Drawing the rosette of " + SUMMARY)

            # The summary reads the keys, as a link.
            summary = self.find(main, pyatspi.ROLE_LINK)
            self.assertEqual(summary.name, SUMMARY)

            # Its click copies it; Qt's message box says so, and its OK
            # button closes it.
            act(summary, "click")
            alert = self.find(app, pyatspi.ROLE_ALERT, message="the copy's message box")
            said = " ".join(n for n in [alert.name, alert.description] + [x.name for x in walk(alert)] if n)
            self.assertIn(f"[ {SUMMARY} ]", said)
            self.assertIn("この Vireta Key をｺﾋﾟｰしました。", said)
            act(self.find(alert, pyatspi.ROLE_PUSH_BUTTON, "OK"), "Press")
            waiting(lambda: not showing(alert), "the message box to close")
            self.assertEqual(s.clipboard_text(), SUMMARY)

            # The canvas's menu: the popup, and its end-drawing item.
            act(canvas, "ShowMenu")
            popup = self.find(app, pyatspi.ROLE_POPUP_MENU, message="the popup shown")
            end = self.find(popup, pyatspi.ROLE_MENU_ITEM, "描画終了(E)")
            act(end, "click")
            waiting(lambda: not showing(popup), "the popup to close after its blink")
            waiting(lambda: start.name == "Start", lambda: f"the button to be named Start, not {start.name!r}")
            shot = s.screenshot("drawing stopped")
            before = shot.count(BLUE, inside)
            time.sleep(0.5)
            self.assertEqual(s.screenshot("still stopped").count(BLUE, inside), before, "no lines after the end")
            self.assertEqual(canvas.description, "The rosette of " + SUMMARY)

            # The keyboard's way: from the last key box, Tab to the button,
            # Space starts and Space stops.
            window = program.wait_window(name=MAIN_TITLE)
            s.activate(window)
            last = next(n for n in walk(main) if labelled_by(n) == ["Key4:"])
            last.queryComponent().grabFocus()
            waiting(lambda: last.getState().contains(pyatspi.STATE_FOCUSED), "the last key box focused")
            s.key("Tab")
            waiting(lambda: start.getState().contains(pyatspi.STATE_FOCUSED), "Tab to reach the button")
            s.key("space")
            waiting(lambda: start.name == "Stop", "Space to start drawing")
            s.key("space")
            waiting(lambda: start.name == "Start", "Space to stop drawing")

            # What the bus heard along the way: the windows showing and
            # hiding, the button's and the summary's new names.
            own_session.pump()
            named = [(role, name) for kind, role, name, _ in heard if kind.endswith("accessible-name")]
            self.assertIn((pyatspi.ROLE_PUSH_BUTTON, "Stop"), named)
            self.assertIn((pyatspi.ROLE_PUSH_BUTTON, "Start"), named)
            self.assertIn((pyatspi.ROLE_LINK, SUMMARY), named)
            # A screen reader's review leaves out what is not visible: both
            # states change together.
            for state in ("showing", "visible"):
                shown = [(role, name, up) for kind, role, name, up in heard if kind.endswith(state)]
                for window in [(pyatspi.ROLE_FRAME, "Vireta", 0), (pyatspi.ROLE_FRAME, MAIN_TITLE, 1),
                               (pyatspi.ROLE_POPUP_MENU, "Canvas menu", 1),
                               (pyatspi.ROLE_POPUP_MENU, "Canvas menu", 0)]:
                    self.assertIn(window, shown, state)
            self.assertTrue(program.alive())


if __name__ == "__main__":
    vireta_e2e.main()
