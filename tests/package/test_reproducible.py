"""The package built twice from the same sources, in two folders of
different names and depths, is the same byte for byte: the .deb and its
-dbgsym. Where they differ, the test names the members that do, so that the
cause (a time stamp, the build folder) can be looked for.

Takes the two folders cmake/build_deb.cmake wrote the builds to.
"""

import glob
import os
import subprocess
import sys
import tarfile
import tempfile
import unittest

FIRST, SECOND = sys.argv[1:3]


def packages(folder):
    return sorted(os.path.basename(p) for p in glob.glob(os.path.join(folder, "*.deb")))


def members(deb, tmp):
    """Each member of the package's data and control archives by name, as
    (mode, owner, time, bytes)."""
    out = {}
    for part in ("--fsys-tarfile", "--ctrl-tarfile"):
        path = os.path.join(tmp, part.strip("-"))
        with open(path, "wb") as f:
            subprocess.run(["dpkg-deb", part, deb], stdout=f, check=True)
        with tarfile.open(path) as tar:
            for info in tar:
                data = tar.extractfile(info).read() if info.isfile() else info.linkname
                out[part[2:6] + ":" + info.name] = (info.mode, info.uname, info.mtime, data)
    return out


def differences(a, b):
    with tempfile.TemporaryDirectory() as tmp:
        ma, mb = members(a, tmp), members(b, tmp)
    names = sorted(set(ma) | set(mb))
    return [n for n in names if ma.get(n) != mb.get(n)] or ["the ar archive around them"]


class Reproducible(unittest.TestCase):
    def test_two_builds_in_two_folders_give_the_same_packages(self):
        names = packages(FIRST)
        self.assertEqual(names, packages(SECOND))
        self.assertTrue(any(n.startswith("vireta_") for n in names), names)
        self.assertTrue(any(n.startswith("vireta-dbgsym_") for n in names), names)
        for name in names:
            with self.subTest(package=name):
                a, b = os.path.join(FIRST, name), os.path.join(SECOND, name)
                with open(a, "rb") as fa, open(b, "rb") as fb:
                    same = fa.read() == fb.read()
                if not same:
                    self.fail(f"{name} differs in: {', '.join(differences(a, b))}")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
