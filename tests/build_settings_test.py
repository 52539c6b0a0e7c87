#!/usr/bin/python3
"""The build's look settings (tools/write_build_config.cpp): what a preset for another panel
may set reaches the compiled-in look, the product's values stand for what it leaves out, and a
faulty setting stops the build with a message that names it.

    build_settings_test.py <vantorel_write_build_config>"""

import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

TOOL = sys.argv.pop(1) if len(sys.argv) > 1 else "build/dev/tools/vantorel_write_build_config"
LOOK = re.compile(r'compiled_look\(\) \{\n  return \{(".*"), (\d+), (\d+), \{(\d+), (\d+), (\d+), '
                  r'255\}, (true|false), (true|false), (true|false)\};')


def write(*settings):
    with tempfile.TemporaryDirectory() as scratch:
        url = pathlib.Path(scratch) / "panel_url.txt"
        url.write_text("https://panel.example.com/login")
        out = pathlib.Path(scratch) / "build_config.cpp"
        result = subprocess.run([TOOL, str(url), str(out), *settings], capture_output=True,
                                text=True, check=False)
        return result, out.read_text() if out.exists() else ""


class BuildSettingsTest(unittest.TestCase):
    def test_settings_reach_the_compiled_look(self):
        cases = [
            # The product's: spelling on, no zoom keys.
            ((), ('"Vantorel"', "1440", "900", "7", "17", "31", "false", "true", "false")),
            (("name=Example Panel", "window=1280x800", "background=#1d2b3a", "inspector=on",
              "spelling=off", "zoom-keys=on"),
             ('"Example Panel"', "1280", "800", "29", "43", "58", "true", "false", "true")),
            (("window=200x150",),
             ('"Vantorel"', "200", "150", "7", "17", "31", "false", "true", "false")),
            (("background=#FFffFF", "inspector=off", "spelling=on", "zoom-keys=off"),
             ('"Vantorel"', "1440", "900", "255", "255", "255", "false", "true", "false")),
            # Bytes beyond ASCII and quotes are escaped, not cut.
            (('name=Caf\u00e9 "Ops"',),
             ('"Caf\\303\\251 \\"Ops\\""', "1440", "900", "7", "17", "31", "false", "true",
              "false")),
        ]
        for settings, expected in cases:
            with self.subTest(settings=settings):
                result, source = write(*settings)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(LOOK.search(source).groups(), expected)

    def test_faulty_settings_stop_the_build(self):
        for setting in ["window=199x150", "window=1280", "window=1280x", "window=x800",
                        "window=16385x800", "background=#12345", "background=123456",
                        "background=#12345g", "inspector=true", "inspector=", "name=",
                        "spelling=no", "zoom-keys=", "zoom_keys=on",
                        "size=1280x800", "name"]:
            with self.subTest(setting=setting):
                result, source = write(setting)
                self.assertEqual(result.returncode, 1)
                self.assertIn(f'build setting "{setting}"', result.stderr)
                self.assertEqual(source, "")


if __name__ == "__main__":
    unittest.main()
