"""The panel window as a user sees it: where it opens, how big, its title, its colour, the edges
it resizes from, and the window buttons floating over the page's top left corner."""

import pytest

from conftest import (FRAME, HTTP_SHELL, NAVY, VIEW_PAGE, report_page, save_artifact,
                      wait_for_view)
import x11

LOGIN_DELAY = 6.0  # seconds the panel takes to answer, so the window is seen before the page


def _framed(x, y, width, height):
    """The window X reports for a page of this size at this place: the frame goes around it."""
    return x11.Geometry(x - FRAME, y - FRAME, width + 2 * FRAME, height + 2 * FRAME)


def test_window_opens_centred_at_its_size_and_asks_for_the_panel_at_once(launch, panel):
    panel.serve("/login", "<!doctype html><title>Login</title><body style='background:#fff'>login",
                delay=LOGIN_DELAY)
    shell = launch()
    request = panel.wait_for_request("/login", timeout=20)[0]
    assert request.method == "GET"

    window = shell.window()
    assert x11.title(shell.env, window) == "Vantorel"
    # A 1440 x 900 page centred on a 1920 x 1080 screen, the frame around it centred with it.
    assert x11.geometry(shell.env, window) == _framed(240, 90, 1440, 900)
    # The limits hold for the page; the window system applies them with the frame.
    hints = x11.size_hints(shell.env, window)
    assert hints["minimum"] == (1100 + 2 * FRAME, 720 + 2 * FRAME)
    assert hints["maximum"] is None

    # Before the panel answers, the whole window, frame included, shows the navy background.
    shot = x11.Screenshot.take(shell.env)
    save_artifact(shot, "window-before-page.png",
                  (240 - FRAME, 90 - FRAME, 1440 + 2 * FRAME, 900 + 2 * FRAME))
    for x, y in [(240 + 720, 90 + 450), (240 + 100, 90 + 800), (240 + 1400, 90 + 880),
                 (240 - FRAME, 90 + 450), (240 + 1440 + FRAME - 1, 90 + 900 + FRAME - 1)]:
        assert shot.pixel(x, y) == NAVY


def test_the_window_resizes_from_its_edges_and_stops_at_its_minimum(launch, panel):
    panel.serve("/login", VIEW_PAGE)
    shell = launch()
    window = shell.window()
    start = x11.geometry(shell.env, window)
    assert start == _framed(240, 90, 1440, 900)

    def page_has_size(geometry):
        """Until the page is laid out at the window's new size, the shell may not have taken it
        in, and a press on the new edge would fall outside the window it knows."""
        wait_for_view(panel, size=[geometry.width - 2 * FRAME, geometry.height - 2 * FRAME])

    def drag_to(point, by, expected):
        x11.drag(shell.env, point, (point[0] + by[0], point[1] + by[1]))
        x11.wait_until(lambda: x11.geometry(shell.env, window) == expected)
        assert x11.geometry(shell.env, window) == expected
        page_has_size(expected)

    page_has_size(start)

    g = start
    # Each drag starts on the frame, two pixels in from the window's outer edge.
    drag_to((g.x + g.width - 2, g.y + g.height - 2), (120, 60),
            x11.Geometry(g.x, g.y, g.width + 120, g.height + 60))
    g = x11.geometry(shell.env, window)
    drag_to((g.x + 1, g.y + g.height // 2), (-100, 0),
            x11.Geometry(g.x - 100, g.y, g.width + 100, g.height))
    g = x11.geometry(shell.env, window)
    drag_to((g.x + g.width // 2, g.y + 1), (0, -40),
            x11.Geometry(g.x, g.y - 40, g.width, g.height + 40))
    # Far inwards, the page stops at its 1100 x 720 minimum.
    g = x11.geometry(shell.env, window)
    drag_to((g.x + g.width - 2, g.y + g.height - 2), (-900, -700),
            x11.Geometry(g.x, g.y, 1100 + 2 * FRAME, 720 + 2 * FRAME))


# The page: red, with a blue button at its top right corner where panels put their user menu, and
# one at the top left just beyond the room the window buttons take.
CORNERS = report_page("corners", """
document.body.style.background = '#ff0000';
for (const [id, side] of [['right', 'right:0'], ['left', 'left:88px']]) {
  const b = document.createElement('button');
  b.id = id;
  b.style.cssText = `position:fixed;top:0;${side};width:100px;height:28px;border:0;padding:0;` +
                    'margin:0;background:#0000ff';
  document.body.appendChild(b);
}
r.downs = [];
document.addEventListener('pointerdown', e => r.downs.push(e.target.id || e.target.tagName));
document.getElementById('right').addEventListener('click', () => send());
""")
RED, BLUE = (255, 0, 0), (0, 0, 255)
BUTTON, GAP, BUTTONS = 16, 3, 4  # the discs: close, minimise, zoom, menu
GROUP_WIDTH = BUTTONS * BUTTON + (BUTTONS - 1) * GAP  # 73


@pytest.mark.parametrize("shell_name, env, buttons_at, box", [
    # The group fills the 80 x 28 corner a panel leaves for it, its buttons 5 and 6 points in.
    (HTTP_SHELL, {}, (5, 6), (0, 0, 80, 28)),
    # trafficLightPosition moves the buttons; the dragging strip around them moves along.
    ("vantorel-test-inset-shell", {"VANTOREL_TEST_BUTTONS_AT": "24,40"}, (24, 40),
     (19, 34, 80, 28)),
], ids=["default", "trafficLightPosition"])
def test_the_window_buttons_float_over_the_top_left_corner_only(launch, panel, shell_name, env,
                                                                buttons_at, box):
    panel.serve("/login", CORNERS)
    shell = launch(shell_name, **env)
    window = shell.window()
    g = x11.geometry(shell.env, window)
    left, top = g.x + FRAME, g.y + FRAME  # the page's top left corner on the screen
    x11.move_pointer(shell.env, 0, 0)  # off the window, so no button is drawn hovered

    def shell_pixels(shot):
        """The pixels in the page's top 200 x 100 that the page did not paint."""
        return [(x, y) for x in range(200) for y in range(100)
                if shot.pixel(left + x, top + y) not in (RED, BLUE)]

    def screenshot_when(condition):
        def take():
            shot = x11.Screenshot.take(shell.env)
            return shot if condition(shot) else None
        return x11.wait_until(take, timeout=40)

    def painted(shot):
        return (shot.pixel(left + 700, top + 450) == RED
                and shot.pixel(left + 138, top + 14) == BLUE
                and shot.pixel(left + 1390, top + 14) == BLUE)

    shot = screenshot_when(painted)
    assert shot, "the page was not painted"
    save_artifact(shot, f"window-controls-{shell_name}.png", (g.x, g.y, 240, 120))
    drawn = shell_pixels(shot)
    bx, by, bw, bh = box
    assert all(bx <= x < bx + bw and by <= y < by + bh for x, y in drawn), \
        sorted(p for p in drawn if not (bx <= p[0] < bx + bw and by <= p[1] < by + bh))[:10]
    # The four discs, exactly where the buttons begin.
    xs, ys = [x for x, _ in drawn], [y for _, y in drawn]
    assert (min(xs), min(ys), max(xs) + 1, max(ys) + 1) == \
        (buttons_at[0], buttons_at[1], buttons_at[0] + GROUP_WIDTH, buttons_at[1] + BUTTON)
    # Nothing of the shell over the top right corner: the page's own pixels only.
    assert all(shot.pixel(left + 1440 - 1 - x, top + y) in (RED, BLUE)
               for x in range(300) for y in range(60))

    # Clicks: on the group's dragging strip (which the page must not get), on the page's top left
    # button, then on its top right button, which sends what the page received.
    x11.click(shell.env, left + bx + 40, top + by + bh - 2)
    x11.click(shell.env, left + 88 + 50, top + 14)
    x11.click(shell.env, left + 1440 - 50, top + 14)
    report = panel.wait_for_report("corners", timeout=20)
    assert report["downs"] == ["left", "right"]

    # The menu button, last in the group, opens the menu: its window covers the page below the
    # button. (Under Xvfb GTK leaves a menu's window unpainted, so only its place is checked.)
    menu_x = left + buttons_at[0] + GROUP_WIDTH - BUTTON // 2
    menu_y = top + buttons_at[1] + BUTTON // 2
    x11.click(shell.env, menu_x, menu_y)
    below = [(menu_x + dx, menu_y + 30 + dy) for dx in range(0, 80, 8) for dy in range(0, 40, 8)]
    opened = screenshot_when(lambda s: all(s.pixel(x, y) != RED for x, y in below))
    assert opened, "no menu appeared below the menu button"
    save_artifact(opened, f"window-menu-{shell_name}.png", (g.x, g.y, 320, 320))
    # A click beside the menu closes it.
    x11.click(shell.env, left + 700, top + 500)
    assert screenshot_when(lambda s: all(s.pixel(x, y) == RED for x, y in below)), \
        "the menu stayed open"

    # The group drags the window.
    x11.drag(shell.env, (left + bx + 40, top + by + bh - 2),
             (left + bx + 40 - 60, top + by + bh - 2 + 40))
    moved = x11.Geometry(g.x - 60, g.y + 40, g.width, g.height)
    x11.wait_until(lambda: x11.geometry(shell.env, window) == moved)
    assert x11.geometry(shell.env, window) == moved
