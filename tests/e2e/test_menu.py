"""The application menu as desktops that show an application menu bar see it: the menu model
the shell publishes on the session bus."""

import re
import subprocess

LOGIN = "<!doctype html><title>Login</title><body>login</body>"


def _menus(env, pid):
    """Every group of the published menu bar: {(group, menu): [item labels or submenu links]}."""
    out = subprocess.run(
        ["gdbus", "call", "--session", "--dest", "com.vantorel.panel",
         "--object-path", "/com/vantorel/panel/menus/menubar",
         "--method", "org.gtk.Menus.Start", "[" + ",".join(str(i) for i in range(40)) + "]"],
        env=env, capture_output=True, text=True, timeout=20)
    assert out.returncode == 0, out.stderr
    return out.stdout


def test_the_menu_bar_has_the_six_menus_with_the_application_items(launch, panel):
    panel.serve("/login", LOGIN)
    shell = launch()
    shell.window()
    text = _menus(shell.env, shell.pid)
    labels = re.findall(r"'label': <'([^']*)'>", text)
    for title in ["Vantorel", "File", "Edit", "View", "Window", "Help"]:
        assert title in labels
    assert labels.index("Vantorel") < labels.index("File") < labels.index("Edit") \
        < labels.index("View") < labels.index("Window") < labels.index("Help")
    for item in ["About Vantorel", "Services", "Hide Vantorel", "Hide Others", "Quit Vantorel",
                 "Close Window", "Undo", "Redo", "Cut", "Copy", "Paste", "Select All",
                 "Toggle Full Screen", "Minimize", "Zoom"]:
        assert item in labels, item
    assert "Show All" not in labels
    assert labels.count("Close Window") == 2
    accels = {}
    for item in re.findall(r"\{([^{}]*)\}", text):
        label = re.search(r"'label': <'([^']*)'>", item)
        accel = re.search(r"'accel': <'([^']*)'>", item)
        if label and accel:
            accels[label.group(1)] = accel.group(1)
    # Editing shortcuts are shown on their items (the page gets the keys first); the window
    # and application keys are bound to their actions and tried in test_lifecycle.py.
    assert accels.get("Copy") == "<Primary>c"
    assert accels.get("Redo") == "<Primary><Shift>z"


def test_an_installed_desktop_entry_names_the_application_items(launch, panel, home):
    panel.serve("/login", LOGIN)
    applications = home / "data" / "applications"
    applications.mkdir()
    # GIO takes an entry only when the program it runs is installed.
    (applications / "com.vantorel.panel.desktop").write_text(
        "[Desktop Entry]\nType=Application\nName=Vantorel Panel\nExec=true\n")
    shell = launch()
    shell.window()
    labels = re.findall(r"'label': <'([^']*)'>", _menus(shell.env, shell.pid))
    for item in ["About Vantorel Panel", "Hide Vantorel Panel", "Quit Vantorel Panel"]:
        assert item in labels, item
