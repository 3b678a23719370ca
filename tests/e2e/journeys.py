"""Steps that many journeys share: getting past the splash, finding the
main window's controls and typing the keys. The places follow the main
window's layout rules (canvas at 8, 8; the key column at the right)."""

from vireta_e2e import wait_until

MAIN_TITLE = "Vireta 1.20"


def first_window(session, program):
    """Waits for the splash, clicks it away and returns (splash, main)."""
    splash = program.wait_window()
    wait_until(lambda: session.is_viewable(splash), 10, message="the splash to show")
    g = session.geometry(splash)
    session.click(g.width // 2, g.height // 2, window=splash)
    main = session.wait_window(name=MAIN_TITLE, pid=program.pid)
    wait_until(lambda: session.is_viewable(main), 10, message="the main window to show")
    return splash, main


class MainLayout:
    """Client-area places of the main window's controls for its size."""

    def __init__(self, session, main):
        g = session.geometry(main)
        self.width, self.height = g.width, g.height
        self.text_left = self.width - 25 - 8
        self.canvas = (8, 8, self.text_left - 8 - 8 - 30, self.height - 17 - 16)  # label width is about 30
        self.button = ((self.width + self.canvas_right()) // 2, self.height - 17 - 8 - 12)

    def canvas_right(self):
        return self.canvas[0] + self.canvas[2]

    def key_box(self, i):
        """Centre of key box i (1..4)."""
        top = self.height - 25 - 32 - (12 + 8) * (5 - i)
        return (self.text_left + 12, top + 6)

    def summary(self):
        return (self.width // 2, self.height - 8)


def type_keys(session, main, layout, keys):
    """Hovers each key box (which selects its text) and types the key."""
    for i, key in enumerate(keys, start=1):
        x, y = layout.key_box(i)
        session.move(x - 3, y, window=main)
        session.move(x, y, window=main)
        session.type_text(str(key))


def press_button(session, main, layout):
    x, y = layout.button
    session.click(x, y, window=main)
