#!/usr/bin/python3
"""tools/home_check.sh: what appears in a home between the snapshot and the comparison is named
and fails the check; the compiler cache and what was there before do not."""

import os
import pathlib
import subprocess
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parents[2] / "tools" / "home_check.sh"


class HomeCheckTest(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.home = pathlib.Path(scratch.name) / "home"
        (self.home / ".local" / "share").mkdir(parents=True)
        (self.home / ".bashrc").write_text("")
        self.snapshot = pathlib.Path(scratch.name) / "snapshot"
        self.env = {k: v for k, v in os.environ.items() if k != "CCACHE_DIR"}
        self.env["HOME"] = str(self.home)
        self.check("snapshot")

    def check(self, step):
        return subprocess.run(["bash", str(CHECK), step, str(self.snapshot)], env=self.env,
                              capture_output=True, text=True, check=False)

    def test_new_paths_fail_the_check_and_are_named(self):
        cases = [
            (".local/share/recently-used.xbel", "file"),
            (".local/share/webkitgtk-4.1/WebInspector", "dir"),
            (".cache/webkitgtk-4.1", "dir"),
            # Below the listing's depth: its first four levels are what shows.
            (".config/a/b/c/d/e", "dir"),
        ]
        for relative, kind in cases:
            with self.subTest(relative):
                self.check("snapshot")
                path = self.home / relative
                if kind == "dir":
                    path.mkdir(parents=True)
                else:
                    path.write_text("x")
                result = self.check("compare")
                self.assertEqual(result.returncode, 1)
                shown = str(self.home / pathlib.Path(*pathlib.Path(relative).parts[:4]))
                self.assertIn(shown + "\n", result.stderr)

    def test_an_unchanged_home_and_the_compiler_cache_pass(self):
        (self.home / ".bashrc").write_text("changed contents are not new paths")
        (self.home / ".cache").mkdir()
        self.check("snapshot")
        (self.home / ".cache" / "ccache" / "a" / "b").mkdir(parents=True)
        result = self.check("compare")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("nothing new", result.stdout)

    def test_a_removed_path_is_not_a_finding(self):
        (self.home / ".bashrc").unlink()
        self.assertEqual(self.check("compare").returncode, 0)


if __name__ == "__main__":
    unittest.main()
