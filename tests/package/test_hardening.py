"""The packaged program is built the way Debian builds its own: with the
stack protector, fortified functions, full RELRO with BIND_NOW and as a
position-independent executable; stripped of its debugging data and of the
compiler's .comment notes, which go into the -dbgsym package instead, found
there by the program's build id.

Takes the folder cmake/build_deb.cmake wrote the packages to.
"""

import glob
import os
import subprocess
import sys
import tempfile
import unittest

FOLDER = sys.argv[1]


def readelf(*args):
    return subprocess.run(["readelf", "-W", *args], check=True, capture_output=True, text=True).stdout


class Hardening(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        (deb,) = glob.glob(os.path.join(FOLDER, "vireta_*.deb"))
        (dbgsym,) = glob.glob(os.path.join(FOLDER, "vireta-dbgsym_*.deb"))
        cls.root = os.path.join(cls.tmp.name, "vireta")
        cls.debug_root = os.path.join(cls.tmp.name, "dbgsym")
        subprocess.run(["dpkg-deb", "-x", deb, cls.root], check=True)
        subprocess.run(["dpkg-deb", "-x", dbgsym, cls.debug_root], check=True)
        cls.binary = os.path.join(cls.root, "usr", "bin", "vireta")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_the_program_is_hardened(self):
        dynamic = readelf("-d", self.binary)
        self.assertIn("BIND_NOW", dynamic)
        self.assertRegex(dynamic, r"FLAGS_1\).*\bPIE\b")
        self.assertIn("GNU_RELRO", readelf("-l", self.binary))
        symbols = readelf("--dyn-syms", self.binary)
        self.assertIn("__stack_chk_fail", symbols, "built with the stack protector")

    def test_the_program_is_stripped_and_its_debugging_data_is_in_the_dbgsym(self):
        sections = readelf("-S", self.binary)
        for section in (".comment", ".debug_info", ".symtab"):
            self.assertNotIn(section, sections)
        notes = readelf("-n", self.binary)
        build_id = next(line.split()[-1] for line in notes.splitlines() if "Build ID" in line)
        debug = os.path.join(self.debug_root, "usr", "lib", "debug", ".build-id", build_id[:2], build_id[2:] + ".debug")
        self.assertTrue(os.path.isfile(debug), f"no {debug} in the -dbgsym")
        self.assertIn(".debug_info", readelf("-S", debug))
        # The build folder is mapped away in the debugging data as in the
        # program: the package does not tell where it was built.
        comp_dirs = readelf("--debug-dump=info", debug)
        self.assertNotIn(FOLDER, comp_dirs)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
