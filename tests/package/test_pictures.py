"""The pictures in resources/: what generate.py makes is what is committed,
and the desktop's icons show the window icon's figure, sharp, at every size.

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
SIZES = (48, 64, 128, 256)


def is_blue(image, x, y):
    return image.pixel(x, y) == BLUE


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
        names = ["icon.png", "splash.png"] + [f"icons/vireta-{size}.png" for size in SIZES] + ["icons/vireta.svg"]
        committed = sorted(["icon.png", "splash.png"] + ["icons/" + n for n in os.listdir(os.path.join(RESOURCES, "icons"))])
        self.assertEqual(sorted(names), committed, "every committed picture is one the generator makes")
        for name in names:
            with self.subTest(name=name):
                with open(os.path.join(out, name), "rb") as made, open(os.path.join(RESOURCES, name), "rb") as kept:
                    self.assertEqual(made.read(), kept.read(), f"{name} is not what generate.py makes")

    def test_each_icon_is_pure_blue_on_black_and_shows_the_window_icon_figure(self):
        # Sampled at the centre of each window-icon pixel's place, a larger
        # icon agrees with the window icon nearly everywhere; the window icon
        # moved by one pixel agrees on 81 % only, an empty one on 78 %.
        for size in SIZES:
            with self.subTest(size=size):
                image = Image.load(os.path.join(RESOURCES, "icons", f"vireta-{size}.png"))
                self.assertEqual((image.width, image.height), (size, size))
                self.assertEqual(set(image.colours()), {BLUE, BLACK}, "two colours, no blending")
                scale = size / 32
                agree = sum(
                    is_blue(self.icon, x, y) == is_blue(image, int((x + 0.5) * scale), int((y + 0.5) * scale))
                    for x in range(32)
                    for y in range(32)
                )
                self.assertGreaterEqual(agree / 1024, 0.9)

    def test_the_scalable_icon_draws_as_the_icon_of_each_size(self):
        for size in SIZES:
            with self.subTest(size=size):
                path = os.path.join(self.tmp.name, f"svg-{size}.png")
                svg = os.path.join(RESOURCES, "icons", "vireta.svg")
                subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), svg, "-o", path], check=True)
                drawn = Image.load(path)
                image = Image.load(os.path.join(RESOURCES, "icons", f"vireta-{size}.png"))
                self.assertEqual(set(drawn.colours()), {BLUE, BLACK}, "crisp edges: no blended pixels")
                same = sum(drawn.pixel(x, y) == image.pixel(x, y) for x in range(size) for y in range(size))
                self.assertGreaterEqual(same / size**2, 0.95)


if __name__ == "__main__":
    unittest.main(verbosity=2)
