"""Faults the shell survives with nothing lost: the panel's server down at start and back later
(the engine's error page legible meanwhile, the panel back with no user action), and a home
folder the shell may not write to."""

import x11
from conftest import HTTP_SHELL, NAVY, OUTAGE_PORT, OUTAGE_SHELL, report_page
from panel_server import PanelServer

WHITE = (255, 255, 255)


def _ground_and_ink(shell, window):
    """The page's ground (a pixel near the bottom) and whether dark text stands on it."""
    g = x11.geometry(shell.env, window)
    shot = x11.Screenshot.take(shell.env)
    ground = shot.pixel(g.x + g.width // 2, g.y + g.height - 20)
    # The engine writes its text at the top left, right of the window buttons.
    ink = any(sum(shot.pixel(x, y)) < 200
              for y in range(g.y + 4, g.y + 40) for x in range(g.x + 100, g.x + 600, 2))
    return ground, ink


def test_the_panel_comes_back_by_itself_when_its_server_does(launch):
    shell = launch(OUTAGE_SHELL)
    window = shell.window()
    # The engine's error page, on a ground its black text reads on.
    seen = x11.wait_until(lambda: (lambda s: s if s[0] == WHITE and s[1] else None)(
        _ground_and_ink(shell, window)))
    assert seen, f"the error page is not legible: ground and ink {_ground_and_ink(shell, window)}"
    assert "could not be loaded" in shell.output

    with PanelServer(OUTAGE_PORT) as server:
        server.serve("/login", report_page("back", "send();"))
        server.wait_for_report("back", timeout=40)
    assert shell.proc.poll() is None
    # The panel's own ground again.
    assert x11.wait_until(lambda: _ground_and_ink(shell, window)[0] == NAVY)


def test_a_home_that_cannot_be_written_still_shows_the_panel(launch, panel, home):
    # Where the shell keeps site data and caches are files, not folders: nothing can be made
    # under them, whoever runs the test (permission bits do not stop root).
    for name in ("data", "cache"):
        (home / name).rmdir()
        (home / name).write_text("not a folder")
    panel.serve("/login", report_page("read-only", "send();"))
    shell = launch(HTTP_SHELL)
    shell.window()
    panel.wait_for_report("read-only", timeout=40)
    assert shell.proc.poll() is None
    records = [line for line in shell.output.splitlines() if "cannot be written" in line]
    assert len(records) == 1, shell.output[-3000:]
