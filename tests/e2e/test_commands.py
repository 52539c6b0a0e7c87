"""The built-in command groups from the shell's own page in a real engine: the window's answers
agree with what the X server holds, a picture the page ships decodes to its pixels, and a menu
the page makes becomes the application menu that the shell publishes on the session bus, whose
items, chosen over the bus as a desktop shell would, reach the page as menu events."""

import re
import subprocess

import x11
from conftest import COMMANDS_SHELL

# The page's pixels.png: 3 x 2 pixels, straight alpha.
PIXELS = [255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
          255, 255, 255, 0, 16, 32, 48, 128, 0, 0, 0, 255]


def gdbus(env, path, method, *args):
    out = subprocess.run(
        ["gdbus", "call", "--session", "--dest", "com.vantorel.panel", "--object-path", path,
         "--method", method, *args],
        env=env, capture_output=True, text=True, timeout=20)
    assert out.returncode == 0, out.stderr
    return out.stdout


def published_items(env):
    """{label: action} of every item of the published menu bar."""
    text = gdbus(env, "/com/vantorel/panel/menus/menubar", "org.gtk.Menus.Start",
                 "[" + ",".join(str(i) for i in range(40)) + "]")
    items = {}
    for item in re.findall(r"\{([^{}]*)\}", text):
        label = re.search(r"'label': <'([^']*)'>", item)
        action = re.search(r"'action': <'app\.([^']*)'>", item)
        if label:
            items[label.group(1)] = action.group(1) if action else None
    return items


def test_the_shells_page_queries_the_window_decodes_a_picture_and_makes_the_menu(launch, panel):
    shell = launch(COMMANDS_SHELL)
    window = shell.window()
    report = panel.wait_for_report("commands", timeout=60)
    assert "error" not in report, report

    # The window's answers are what the X server holds (no window manager, so no frame).
    held = x11.geometry(shell.env, window)
    answers = report["window"]
    assert answers["scale_factor"] == 1
    assert answers["outer_position"] == {"x": held.x, "y": held.y}
    assert answers["outer_size"] == {"width": held.width, "height": held.height}
    assert answers["inner_size"] == dict(zip(["width", "height"], report["viewport"]))
    assert answers["title"] == x11.title(shell.env, window) == "Vantorel"
    assert answers["is_visible"] is True and answers["is_maximized"] is False

    assert report["image"] == {"size": {"width": 3, "height": 2}, "rgba": PIXELS}

    # The page's menu took the shell's place on the bus, mnemonics gone, "&&" one ampersand.
    assert report["previousMenu"]["rid"] is None
    items = published_items(shell.env)
    assert "Panel" in items and "Compact & quiet" in items
    assert "Quit Vantorel" not in items

    for label, item_id in [("Refresh", "refresh"), ("Compact & quiet", "compact")]:
        panel.reports.pop("menu-event", None)
        gdbus(shell.env, "/com/vantorel/panel", "org.gtk.Actions.Activate", items[label], "[]",
              "{}")
        assert panel.wait_for_report("menu-event")["id"] == item_id
