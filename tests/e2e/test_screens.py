"""The window on the screens users have: smaller than the window (a kiosk with no window manager,
and under one) and a small high-resolution screen at scale 2. Whatever the screen, the whole
window opens on it, the page fills it in points, the minimum size fits the work area, and the
floating buttons are inside the window and work. (An X test server cannot show GTK two monitors
side by side; the Wayland tests have two outputs.)"""

import re
import shutil
from dataclasses import dataclass
from pathlib import Path

import pytest

from conftest import FRAME, report_page
import x11

APPLICATION_ID = re.search(r'set\(VANTOREL_APP_ID "([^"]+)"\)', (
    Path(__file__).resolve().parents[2] / "CMakeLists.txt").read_text()).group(1)
BUTTON = 16  # the floating discs' size in points, from 5, 6 in; the close button is the first


@dataclass
class Screen:
    name: str
    monitors: list                      # (width, height) in pixels
    managed: bool = False               # openbox manages the windows
    scale: int = 1                      # GDK_SCALE
    page: tuple = None                  # the page's CSS size, when the test knows it exactly


SCREENS = [
    # The page is the work area less the frame on each side; its minimum height comes down to
    # 710 points on the 720-pixel screen.
    Screen("1366x768", [(1366, 768)], page=(1356, 758)),
    Screen("1280x720", [(1280, 720)], page=(1270, 710)),
    Screen("1366x768 under a window manager", [(1366, 768)], managed=True),
    Screen("1280x720 under a window manager", [(1280, 720)], managed=True),
    # 960 x 540 points: the page is smaller than its usual minimum in both directions.
    Screen("1920x1080 at scale 2", [(1920, 1080)], scale=2, page=(950, 530)),
]


@pytest.fixture
def screen(request):
    s = request.param
    xvfb, name = x11.start_display(*s.monitors[0])
    manager = x11.start_window_manager(name) if s.managed else None
    yield s, name
    if manager:
        x11.stop(manager)
    x11.stop(xvfb)


def _monitor_rects(s):
    rects, x = [], 0
    for width, height in s.monitors:
        rects.append(x11.Geometry(x, 0, width, height))
        x += width
    return rects


def _inside(g, m):
    return (g.x >= m.x and g.y >= m.y and g.x + g.width <= m.x + m.width
            and g.y + g.height <= m.y + m.height)


@pytest.mark.parametrize("screen", SCREENS, ids=[s.name for s in SCREENS], indirect=True)
def test_the_whole_window_opens_on_one_monitor_and_its_buttons_work(launch, panel, screen):
    s, display = screen
    panel.serve("/login", report_page("size", """
        addEventListener('load', () => {
          r.width = innerWidth; r.height = innerHeight; r.ratio = devicePixelRatio; send();
        });"""))
    shell = launch(DISPLAY=display, GDK_SCALE=str(s.scale))
    window = shell.window()
    report = panel.wait_for_report("size")

    # The window settles where it opens (a manager may still move it onto the screen).
    g = x11.wait_until(lambda: (lambda g: g if any(_inside(g, m) for m in _monitor_rects(s))
                                else None)(x11.geometry(shell.env, window)))
    assert g, f"the window {x11.geometry(shell.env, window)} is not whole on a monitor"
    monitor = next(m for m in _monitor_rects(s) if _inside(g, m))

    # The page is in points: CSS pixels times the scale are the screen's pixels.
    assert report["ratio"] == s.scale
    if s.page and not s.managed:
        assert (report["width"], report["height"]) == s.page
    frame = FRAME * s.scale
    assert report["width"] * s.scale + 2 * frame <= monitor.width
    assert report["height"] * s.scale + 2 * frame <= monitor.height
    minimum = x11.size_hints(shell.env, window)["minimum"]
    assert minimum[0] <= monitor.width and minimum[1] <= monitor.height

    # The close button, the first floating disc, is on the screen inside the window; a click on
    # it ends the shell as a normal quit does.
    close = (g.x + frame + (5 + BUTTON // 2) * s.scale, g.y + frame + (6 + BUTTON // 2) * s.scale)
    assert _inside(x11.Geometry(*close, 1, 1), monitor)
    x11.click(shell.env, *close)
    assert shell.wait(timeout=20) == 0


@pytest.mark.parametrize("installed", [False, True], ids=["built-in icon", "installed icons"])
def test_the_window_offers_the_desktop_its_largest_icon(launch, panel, home, installed):
    """The task bar and window switcher scale the window's icon; at scale 2 they need a
    high-resolution one, which the installed icon theme has."""
    if installed:
        source = Path(__file__).resolve().parents[2] / "icons"
        for file, size in (("32x32.png", 32), ("128x128.png", 128), ("128x128@2x.png", 256)):
            target = home / "data" / "icons" / "hicolor" / f"{size}x{size}" / "apps"
            target.mkdir(parents=True, exist_ok=True)
            shutil.copy(source / file, target / f"{APPLICATION_ID}.png")
    panel.serve("/login", "<!doctype html><title>Login</title>login")
    shell = launch()
    window = shell.window()
    sizes = [int(w) for w, h in re.findall(r"Icon \((\d+) x (\d+)\)", x11.properties(
        shell.env, window)) if w == h]
    # GDK hands X the theme's sizes up to 128 pixels (the 256-pixel one stays out of the
    # property); without an installed theme icon the built-in one is all there is.
    assert max(sizes) == (128 if installed else 32)
