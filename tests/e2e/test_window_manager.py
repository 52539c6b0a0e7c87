"""The panel window under a real window manager (openbox, started by the test on a display of
its own), as users on a desktop have it: the floating title bar drags the window, its buttons
maximise, minimise and close it, the manager keeps to the window's minimum size, a second
launch leaves a minimised window minimised, and full screen (F11) and the maximise toggle
change the window as the manager reports it."""

import subprocess

import pytest

from conftest import FRAME, VIEW_PAGE, wait_for_view
import x11

BUTTON, GAP = 16, 3  # the floating discs: close, minimise, maximise, menu, from 5, 6 in
GROUP_WIDTH = 4 * BUTTON + 3 * GAP


@pytest.fixture
def managed_display():
    xvfb, name = x11.start_display(1920, 1080)
    manager = x11.start_window_manager(name)
    yield name
    manager.terminate()
    manager.wait(timeout=10)
    x11.stop(xvfb)


def _states(env, window):
    out = subprocess.run(["xprop", "-id", str(window), "_NET_WM_STATE"], env=env,
                         capture_output=True, text=True).stdout
    return {s.strip().removeprefix("_NET_WM_STATE_") for s in out.split("=")[-1].split(",")
            if "_NET_WM_STATE_" in s}


def _button(env, window, index):
    """The centre of the floating group's button `index` on the screen, once the group is drawn
    whole where it belongs: GTK makes the window buttons anew when the window's state changes, and
    until they are laid out a click at a button's place may meet another button or none."""
    x11.move_pointer(env, 1919, 1079)  # off the buttons: none hovered, no tooltip shown

    def drawn():
        g = x11.geometry(env, window)
        # Maximised or full screen, the window has no frame of its own.
        frame = 0 if _states(env, window) & {"MAXIMIZED_VERT", "FULLSCREEN"} else FRAME
        left, top = g.x + frame, g.y + frame
        shot = x11.Screenshot.take(env)
        # What is not of the page's colour, in its top left corner, is the group.
        page = shot.pixel(left + 200, top + 100)
        group = [(x, y) for x in range(0, 120) for y in range(0, 40)
                 if shot.pixel(left + x, top + y) != page]
        xs, ys = [x for x, _ in group], [y for _, y in group]
        box = (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if group else None
        return (left, top) if box == (5, 6, 5 + GROUP_WIDTH, 6 + BUTTON) else None

    corner = x11.wait_until(drawn)
    assert corner, "the window buttons were not drawn in the window's top left corner"
    return (corner[0] + 5 + index * (BUTTON + GAP) + BUTTON // 2, corner[1] + 6 + BUTTON // 2)


def _press(env, panel, window, key):
    """Presses the key in the window. The page is given every key first, so a press it did not see
    never reached the shell (the X server gave it to nobody, as now and then happens right after the
    manager changed the window): only then is it sent again."""
    seen = len((panel.reports.get("view") or {}).get("keys", []))
    for _ in range(3):
        x11.key(env, window, key)
        if x11.wait_until(lambda: len(panel.reports["view"]["keys"]) > seen, timeout=5):
            return
    raise AssertionError(f"the page was never given {key}")


def test_the_manager_moves_sizes_and_changes_the_window_as_the_shell_asks(
        launch, panel, managed_display):
    panel.serve("/login", VIEW_PAGE)
    shell = launch(DISPLAY=managed_display)
    env = shell.env
    window = shell.window()
    panel.wait_for_request("/login")
    start = x11.geometry(env, window)
    x11.click(env, start.x + 700, start.y + 500)  # focused, as a user's window is

    # The strip under the buttons drags the window.
    strip = (start.x + FRAME + 40, start.y + FRAME + 26)
    x11.drag(env, strip, (strip[0] - 60, strip[1] + 40))

    def moved_by_the_drag():
        g = x11.geometry(env, window)
        return g if (g.x, g.y) == (start.x - 60, start.y + 40) else None

    moved = x11.wait_until(moved_by_the_drag)
    assert moved, (start, x11.geometry(env, window))

    # The manager keeps to the minimum size when asked for less.
    subprocess.run(["xdotool", "windowsize", str(window), "400", "300"], env=env, check=True)
    x11.wait_until(lambda: x11.geometry(env, window).width != moved.width)
    small = x11.geometry(env, window)
    assert (small.width, small.height) == (1100 + 2 * FRAME, 720 + 2 * FRAME)

    # The maximise button, and F11, as the manager reports them. After each change the page is
    # laid out at the window's new size before the next press: the shell has taken the change in
    # (maximised and full screen, the window has no frame of its own).
    normal = [small.width - 2 * FRAME, small.height - 2 * FRAME]
    wait_for_view(panel, size=normal)
    x11.click(env, *_button(env, window, 2))
    assert x11.wait_until(lambda: {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"} <= _states(env, window))
    wait_for_view(panel, size=[1920, 1080])
    x11.click(env, *_button(env, window, 2))
    assert x11.wait_until(lambda: not _states(env, window) & {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"})
    wait_for_view(panel, size=normal)
    _press(env, panel, window, "F11")
    assert x11.wait_until(lambda: "FULLSCREEN" in _states(env, window))
    assert x11.wait_until(lambda: x11.geometry(env, window) == x11.Geometry(0, 0, 1920, 1080))
    wait_for_view(panel, size=[1920, 1080])
    _press(env, panel, window, "F11")
    assert x11.wait_until(lambda: "FULLSCREEN" not in _states(env, window))
    wait_for_view(panel, size=normal)

    # Minimised, it stays minimised when the shell is launched again.
    x11.click(env, *_button(env, window, 1))
    assert x11.wait_until(lambda: "HIDDEN" in _states(env, window))
    wait_for_view(panel, visible=False)
    second = launch(DISPLAY=managed_display)
    assert second.wait(timeout=30) == 0
    assert "HIDDEN" in _states(env, window)
    assert shell.proc.poll() is None

    # Shown again, its close button ends the shell.
    subprocess.run(["xdotool", "windowactivate", "--sync", str(window)], env=env)
    assert x11.wait_until(lambda: "HIDDEN" not in _states(env, window))
    wait_for_view(panel, visible=True)  # the shell has its window on show again
    x11.click(env, *_button(env, window, 0))
    assert shell.wait(timeout=30) == 0
