"""The pictures in resources/: what generate.py makes is what is committed;
the small icons are crisp two-colour figures, the large ones and the
scalable one show the window icon's figure with smooth edges, blue on black.

Pictures are read through ImageMagick (`convert`), the scalable icon drawn by
librsvg (`rsvg-convert`), as a desktop draws it.
"""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "..", "resources")
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

from vireta_e2e import Image  # noqa: E402

BLUE = (0, 0, 255)
BLACK = (0, 0, 0)
SMALL = (16, 22, 24)
LARGE = (48, 64, 128, 256)


def is_blue(image, x, y):
    """Blue, or on a smooth edge more blue than black."""
    return image.pixel(x, y)[2] >= 128


def blue_on_black(colours):
    return all(red == 0 and green == 0 for red, green, _ in colours)


class Pictures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.icon = Image.load(os.path.join(RESOURCES, "icon.png"))
        cls.tmp = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_the_generator_makes_every_committed_picture_again_byte_for_byte(self):
        out = os.path.join(self.tmp.name, "generated")
        os.makedirs(out)
        subprocess.run([sys.executable, os.path.join(RESOURCES, "generate.py"), out], check=True, capture_output=True)
        names = ["icon.png", "splash.png"] + [f"icons/vireta-{size}.png" for size in SMALL + LARGE]
        names += ["icons/vireta.svg", "splash.pbm"]
        committed = sorted(["icon.png", "splash.png", "splash.pbm"] + ["icons/" + n for n in os.listdir(os.path.join(RESOURCES, "icons"))])
        self.assertEqual(sorted(names), committed, "every committed picture is one the generator makes")
        for name in names:
            with self.subTest(name=name):
                with open(os.path.join(out, name), "rb") as made, open(os.path.join(RESOURCES, name), "rb") as kept:
                    self.assertEqual(made.read(), kept.read(), f"{name} is not what generate.py makes")

    def test_the_small_icons_are_crisp_figures_with_an_open_centre(self):
        for size in SMALL:
            with self.subTest(size=size):
                image = Image.load(os.path.join(RESOURCES, "icons", f"vireta-{size}.png"))
                self.assertEqual((image.width, image.height), (size, size))
                self.assertEqual(set(image.colours()), {BLUE, BLACK}, "two colours on the pixel grid")
                self.assertEqual(image.pixel(size // 2, size // 2), BLACK, "the pen circle stays open")
                # The rays reach out to the edges: the figure fills its size.
                blue = [(x, y) for x in range(size) for y in range(size) if is_blue(image, x, y)]
                self.assertLessEqual(min(x for x, _ in blue), 2)
                self.assertGreaterEqual(max(x for x, _ in blue), size - 3)
                self.assertLessEqual(min(y for _, y in blue), 2)
                self.assertGreaterEqual(max(y for _, y in blue), size - 3)

    def test_the_large_icons_show_the_window_icon_figure_with_smooth_edges(self):
        # Sampled at the centre of each window-icon pixel's place, a larger
        # icon agrees with the window icon nearly everywhere; the window icon
        # moved by one pixel agrees on about 80 % only, an empty one on 78 %.
        for size in LARGE:
            with self.subTest(size=size):
                image = Image.load(os.path.join(RESOURCES, "icons", f"vireta-{size}.png"))
                self.assertEqual((image.width, image.height), (size, size))
                colours = set(image.colours())
                self.assertTrue(blue_on_black(colours), "shades of blue only")
                self.assertGreaterEqual(len(colours), 8, "anti-aliased edges, not steps")
                scale = size / 32
                agree = sum(
                    is_blue(self.icon, x, y) == is_blue(image, int((x + 0.5) * scale), int((y + 0.5) * scale))
                    for x in range(32)
                    for y in range(32)
                )
                self.assertGreaterEqual(agree / 1024, 0.9)

    def test_the_scalable_icon_draws_as_the_icon_of_each_large_size(self):
        svg = os.path.join(RESOURCES, "icons", "vireta.svg")
        for size in LARGE:
            with self.subTest(size=size):
                path = os.path.join(self.tmp.name, f"svg-{size}.png")
                subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), svg, "-o", path], check=True)
                drawn = Image.load(path)
                image = Image.load(os.path.join(RESOURCES, "icons", f"vireta-{size}.png"))
                self.assertTrue(blue_on_black(drawn.colours()), "shades of blue only")
                # The blue of each pixel within a few percent on average: the
                # same figure, smoothed alike.
                difference = sum(
                    abs(drawn.pixel(x, y)[2] - image.pixel(x, y)[2]) for x in range(size) for y in range(size)
                )
                self.assertLess(difference / (255 * size**2), 0.02)


if __name__ == "__main__":
    unittest.main(verbosity=2)
