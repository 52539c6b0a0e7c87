#!/usr/bin/python3
"""Configuring with the repository's presets: a build for another panel says so, and the next
configure with the product's preset sets the product's panel and look again instead of keeping
what an earlier command line gave (docs/your-panel.md). Configures only; builds nothing.

    presets_test.py <scratch folder>"""

import pathlib
import shutil
import subprocess
import sys
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[1]
SCRATCH = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else "build/presets-test")
PRODUCT = "https://panel.vantorel.com/login"
NOTE = "Note: this build opens"


def configure(*args):
    result = subprocess.run(["cmake", "--preset", "release", "-B", str(SCRATCH), *args],
                            cwd=ROOT, capture_output=True, text=True, check=False)
    assert result.returncode == 0, result.stdout + result.stderr
    return result.stdout + result.stderr


def compiled_url():
    return (SCRATCH / "vantorel_generated" / "panel_url.txt").read_text()


def cached(name):
    for line in (SCRATCH / "CMakeCache.txt").read_text().splitlines():
        if line.startswith(name + ":"):
            return line.split("=", 1)[1]
    return None


class PresetsTest(unittest.TestCase):
    def setUp(self):
        shutil.rmtree(SCRATCH, ignore_errors=True)
        self.addCleanup(shutil.rmtree, SCRATCH, True)

    def test_another_panel_is_noted_and_does_not_stay_behind(self):
        output = configure("-DVANTOREL_PANEL_URL=https://panel.example.com/login",
                           "-DVANTOREL_PRODUCT_NAME=Example Panel")
        self.assertIn(f"{NOTE} https://panel.example.com/login, not the product's panel "
                      f"({PRODUCT}); its program is named \"Example Panel\".", output)
        self.assertEqual(compiled_url(), "https://panel.example.com/login")

        # The same folder configured again with the preset alone is the product's again.
        output = configure()
        self.assertNotIn(NOTE, output)
        self.assertEqual(compiled_url(), PRODUCT)
        self.assertEqual(cached("VANTOREL_PRODUCT_NAME"), "Vantorel")
        self.assertEqual(cached("VANTOREL_INSPECTOR"), "OFF")
        self.assertEqual(cached("VANTOREL_SPELLING"), "ON")
        self.assertEqual(cached("VANTOREL_ZOOM_KEYS"), "OFF")


if __name__ == "__main__":
    unittest.main()
