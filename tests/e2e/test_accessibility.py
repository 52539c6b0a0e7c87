"""What a screen reader finds, read over AT-SPI on the test's own session bus as an assistive
technology reads it: the window's own controls with their names and roles, reachable and pressed
from the keyboard alone, and the page's own tree exposed through the web view."""

from conftest import HTTP_SHELL
import x11

CONTROLS = {"Close": "push button", "Minimize": "push button", "Maximize": "push button",
            "Menu": "toggle button"}


def _descendants(accessible, depth=0):
    """Every object under `accessible`, depth first; menus' items are not descended into."""
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        if depth < 30 and child.getRoleName() != "menu":
            yield from _descendants(child, depth + 1)


def test_controls_are_named_reachable_by_keyboard_and_the_page_is_exposed(
        launch, panel, session_bus, display, monkeypatch):
    panel.serve("/login", "<!doctype html><title>Login</title>"
                "<h1>Sign in to the panel</h1><button>Sign in</button>")
    # The bridge to the accessibility bus is on, as on a user's desktop.
    shell = launch(HTTP_SHELL, NO_AT_BRIDGE="0")
    window = shell.window()
    panel.wait_for_request("/login")

    # The reader's side: the same session bus, which starts the accessibility bus on demand.
    monkeypatch.setenv("DBUS_SESSION_BUS_ADDRESS", session_bus)
    monkeypatch.setenv("DISPLAY", display)
    import pyatspi  # noqa: E402 (connects to the bus named above when first used)

    def application():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == HTTP_SHELL:
                return app
        return None

    app = x11.wait_until(application)
    assert app, "the shell is not on the accessibility bus"

    def heading():
        return next((a for a in _descendants(app)
                     if a.getRoleName() == "heading" and a.name == "Sign in to the panel"), None)

    # The page's own tree, through the web view: its heading, under a web document.
    assert x11.wait_until(heading), "the page's heading is not exposed"

    controls = {a.name: a for a in _descendants(app) if a.name in CONTROLS
                and a.getRoleName() in ("push button", "toggle button")}
    assert {name: a.getRoleName() for name, a in controls.items()} == CONTROLS
    for name, control in controls.items():
        states = control.getState()
        assert states.contains(pyatspi.STATE_FOCUSABLE), f"{name} cannot take the focus"
        assert states.contains(pyatspi.STATE_SHOWING), f"{name} is not on show"

    def focused():
        return next((a.name for a in _descendants(app)
                     if a.getState().contains(pyatspi.STATE_FOCUSED)
                     and a.getRoleName() in ("push button", "toggle button")), None)

    # F10 opens the window's menu with the menu button focused; Escape closes it and leaves the
    # focus there; the arrow keys go on to the window buttons, and Space presses one.
    x11.click(shell.env, 960, 600)  # the page has the focus, as after a click into it
    x11.key(shell.env, window, "F10")
    menu_button = controls["Menu"]
    assert x11.wait_until(lambda: menu_button.getState().contains(pyatspi.STATE_CHECKED)
                          and menu_button.getChildAtIndex(0).getState().contains(
                              pyatspi.STATE_SHOWING)), "F10 did not open the window's menu"
    x11.key(shell.env, window, "Escape")
    assert x11.wait_until(lambda: focused() == "Menu")
    seen = []
    for _ in range(3):
        x11.key(shell.env, window, "Left")
        seen.append(x11.wait_until(lambda: focused() not in (None, *seen) and focused()))
    assert seen == ["Maximize", "Minimize", "Close"]
    x11.key(shell.env, window, "space")
    assert shell.wait(timeout=20) == 0
