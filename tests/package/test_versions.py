"""The version the package is built as is the one its changelog and its
AppStream data name: a new version needs a new entry in both, and Debian's
tools and software centres read them."""

import os
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "..")


class Versions(unittest.TestCase):
    def test_the_changelog_and_the_appstream_data_name_the_packaged_version(self):
        version = os.environ["VIRETA_VERSION"]
        changelog = os.path.join(SOURCE, "debian", "changelog")
        latest = subprocess.run(
            ["dpkg-parsechangelog", "-l", changelog, "-S", "Version"], check=True, capture_output=True, text=True
        ).stdout.strip()
        upstream, _, release = latest.rpartition("-")
        self.assertEqual(upstream, version, "the changelog's latest entry")
        self.assertTrue(release, "a Debian revision after the version")
        metainfo = os.path.join(SOURCE, "resources", "org.vireta.Vireta.metainfo.xml")
        releases = ElementTree.parse(metainfo).getroot().findall("releases/release")
        self.assertEqual(releases[0].get("version"), version, "the AppStream data's latest release")


if __name__ == "__main__":
    unittest.main(verbosity=2)
