"""The panel window under a real window manager (openbox, started by the test on a display of
its own), as users on a desktop have it: the floating title bar drags the window, its buttons
maximise, minimise and close it, the manager keeps to the window's minimum size, a second
launch leaves a minimised window minimised, and full screen (F11) and the maximise toggle
change the window as the manager reports it."""

import subprocess

import pytest

from conftest import FRAME
import x11

BUTTON, GAP = 16, 3  # the floating discs: close, minimise, maximise, menu, from 5, 6 in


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


def _button(g, index):
    """The centre of the floating group's button `index` on the screen."""
    return (g.x + FRAME + 5 + index * (BUTTON + GAP) + BUTTON // 2, g.y + FRAME + 6 + BUTTON // 2)


def test_the_manager_moves_sizes_and_changes_the_window_as_the_shell_asks(
        launch, panel, managed_display):
    panel.serve("/login", "<!doctype html><title>Login</title><body style='background:#fff'>login")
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

    # The maximise button, and F11, as the manager reports them.
    x11.click(env, *_button(moved, 2))
    assert x11.wait_until(lambda: {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"} <= _states(env, window))
    x11.click(env, *_button(x11.geometry(env, window), 2))
    assert x11.wait_until(lambda: not _states(env, window) & {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"})
    x11.key(env, window, "F11")
    assert x11.wait_until(lambda: "FULLSCREEN" in _states(env, window))
    assert x11.wait_until(lambda: x11.geometry(env, window) == x11.Geometry(0, 0, 1920, 1080))
    x11.key(env, window, "F11")
    assert x11.wait_until(lambda: "FULLSCREEN" not in _states(env, window))

    # Minimised, it stays minimised when the shell is launched again.
    x11.click(env, *_button(x11.geometry(env, window), 1))
    assert x11.wait_until(lambda: "HIDDEN" in _states(env, window))
    second = launch(DISPLAY=managed_display)
    assert second.wait(timeout=30) == 0
    assert "HIDDEN" in _states(env, window)
    assert shell.proc.poll() is None

    # Shown again, its close button ends the shell.
    subprocess.run(["xdotool", "windowactivate", "--sync", str(window)], env=env)
    assert x11.wait_until(lambda: "HIDDEN" not in _states(env, window))
    x11.click(env, *_button(x11.geometry(env, window), 0))
    assert shell.wait(timeout=30) == 0
