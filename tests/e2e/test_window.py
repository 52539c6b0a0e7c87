"""The panel window as a user sees it: where it opens, how big, its title, its colour."""

from conftest import NAVY, save_artifact
import x11

LOGIN_DELAY = 6.0  # seconds the panel takes to answer, so the window is seen before the page


def test_window_opens_centred_at_its_size_and_asks_for_the_panel_at_once(launch, panel):
    panel.serve("/login", "<!doctype html><title>Login</title><body style='background:#fff'>login",
                delay=LOGIN_DELAY)
    shell = launch()
    request = panel.wait_for_request("/login", timeout=20)[0]
    assert request.method == "GET"

    window = shell.window()
    assert x11.title(shell.env, window) == "Vantorel"
    # 1440 x 900 centred on a 1920 x 1080 screen.
    assert x11.geometry(shell.env, window) == x11.Geometry(240, 90, 1440, 900)
    hints = x11.size_hints(shell.env, window)
    assert hints["minimum"] == (1100, 720)
    assert hints["maximum"] is None

    # Before the panel answers, the whole window shows the navy background.
    shot = x11.Screenshot.take(shell.env)
    save_artifact(shot, "window-before-page.png", (240, 90, 1440, 900))
    for x, y in [(240 + 720, 90 + 450), (240 + 100, 90 + 800), (240 + 1400, 90 + 880)]:
        assert shot.pixel(x, y) == NAVY


def test_window_keeps_its_size_on_a_smaller_screen_and_overhangs_equally(launch, panel, small_display):
    panel.serve("/login", "<!doctype html><title>Login</title>login")
    shell = launch(DISPLAY=small_display)
    window = shell.window()
    # (1280 - 1440) / 2 = -80 and (800 - 900) / 2 = -50.
    assert x11.geometry(shell.env, window) == x11.Geometry(-80, -50, 1440, 900)

