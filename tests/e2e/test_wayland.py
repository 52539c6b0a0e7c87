"""The panel window in a Wayland session: a headless sway that the test starts, its windows
floating as on a desktop where the compositor places them. The shell runs with GDK's Wayland
backend; what the tests see is what the compositor reports (its tree: app id, place, size, full
screen, focus) and what it draws, and the pointer and keys they send go through its own input
path."""

import configparser
import shutil
from pathlib import Path

import pytest
from gi.repository import Gio, GLib

from conftest import ARTIFACTS, HTTP_SHELL, report_page, session_env
import wayland
import x11

if shutil.which("sway") is None:
    pytest.skip("sway is not installed (tools/setup.sh installs it): no Wayland compositor to run "
                "the window in", allow_module_level=True)

APP_ID = "com.vantorel.panel"
DESKTOP_ENTRY = Path(__file__).resolve().parents[2] / "data" / f"{APP_ID}.desktop"
BUTTON, GAP, BUTTONS = 16, 3, 4  # the floating discs: close, minimise, zoom, menu, from 5, 6 in
GROUP_WIDTH = BUTTONS * BUTTON + (BUTTONS - 1) * GAP  # 73
RED = (255, 0, 0)
LOGIN = "<!doctype html><title>Login</title><body style='background:#fff'>login</body>"


def _desktop_entry():
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(DESKTOP_ENTRY)
    return entry["Desktop Entry"]


# The program's name as its desktop entry starts it: the name the window is known by.
PROGRAM = Path(_desktop_entry()["Exec"].split()[0]).name


@pytest.fixture
def compositor(request):
    """A headless sway with the test's outputs, (width, height, scale) each, side by side; by
    default one of 1920 x 1080 at scale 1."""
    comp = wayland.Compositor(*getattr(request, "param", [(1920, 1080, 1)]))
    yield comp
    comp.stop()


@pytest.fixture
def shell_env(compositor, session_bus, home):
    # The compositor's socket by its full path: the shell keeps a runtime directory of its own.
    return {**session_env(session_bus, home), "WAYLAND_DISPLAY": compositor.display,
            "GDK_BACKEND": "wayland"}


@pytest.fixture
def pointer(compositor):
    device = wayland.VirtualPointer(compositor)
    yield device
    device.close()


@pytest.fixture
def keyboard(compositor):
    device = wayland.VirtualKeyboard(compositor)
    yield device
    device.close()


@pytest.fixture
def start(launch, compositor):
    """start() launches the HTTP build by its program name and returns it with its window."""

    def run(**env):
        shell = launch(HTTP_SHELL, program_name=PROGRAM, **env)
        try:
            view = compositor.wait_for_toplevel(shell.pid)
        except TimeoutError as error:
            raise TimeoutError(f"{error}; the shell's output ends with:\n{shell.output[-3000:]}")
        return shell, view

    return run


def _size(view):
    return (view["rect"]["width"], view["rect"]["height"])


def _brief(view):
    """What a failed check says of a window."""
    return view and {key: view[key] for key in ("rect", "geometry", "fullscreen_mode", "focused")}


# The page says its size each time it changes, numbered, so the test knows the shell has laid
# the window out at a size and not only been told it.
SIZE_TELLER = """<!doctype html><title>Login</title><body style='background:#fff'>login<script>
let told = 0;
function tell() {
  fetch('/size', { method: 'POST', body: `${++told} ${innerWidth}x${innerHeight}` });
}
addEventListener('resize', tell);
tell();
</script></body>"""


def _page_size(panel):
    """The page's latest size, (width, height) in CSS pixels."""
    told = [r.body.decode().split() for r in panel.requests_for("/size")]
    if not told:
        return None
    return tuple(int(n) for n in max(told, key=lambda t: int(t[0]))[1].split("x"))


def _settles(compositor, panel, pid, wanted):
    """The window once its place and size as the compositor has them satisfy wanted(rect) and
    the page has that size (the compositor reports a new size before the shell has answered
    it); None if it never does."""

    def settled():
        view = compositor.toplevel(pid)
        if view and wanted(view["rect"]) and _page_size(panel) == _size(view):
            return view
        return None

    return x11.wait_until(settled)


SIZES = report_page("sizes", """
document.body.style.background = '#ff0000';
r.width = innerWidth;
r.height = innerHeight;
r.ratio = devicePixelRatio;
send();
""")


@pytest.mark.parametrize("compositor", [[(1920, 1080, 1)], [(3840, 2160, 2)]], indirect=True,
                         ids=["scale-1", "scale-2"])
def test_the_window_is_the_entrys_one_toplevel_sized_in_points(compositor, start, panel):
    panel.serve("/login", SIZES)
    shell, _ = start()
    report = panel.wait_for_report("sizes")
    scale = compositor.scale

    # One toplevel, known by the desktop entry's window class, the page 1440 x 900 points and as
    # many CSS pixels, drawn at the output's scale.
    views = compositor.toplevels()
    assert [v["pid"] for v in views] == [shell.pid]
    view = views[0]
    assert view["app_id"] == _desktop_entry()["StartupWMClass"]
    assert _size(view) == (1440, 900)
    assert (view["geometry"]["width"], view["geometry"]["height"]) == (1440, 900)
    assert (report["width"], report["height"], report["ratio"]) == (1440, 900, scale)
    # The compositor placed it, wholly on the output.
    x, y = view["rect"]["x"], view["rect"]["y"]
    assert 0 <= x and x + 1440 <= compositor.width // scale
    assert 0 <= y and y + 900 <= compositor.height // scale

    # The window buttons keep their size in points: the shell's pixels in the page's corner are
    # the four discs, 73 x 16 points from 5, 6 in, at the output's scale.
    def corner_drawn():
        shot = compositor.screenshot()
        if shot.pixel((x + 700) * scale, (y + 450) * scale) != RED:
            return None
        return [(px, py) for px in range(200 * scale) for py in range(100 * scale)
                if shot.pixel(x * scale + px, y * scale + py) != RED]

    drawn = x11.wait_until(corner_drawn, timeout=40)
    assert drawn, "the page was not painted"
    compositor.save_screenshot(ARTIFACTS / f"wayland-window-scale-{scale}.png", (x, y, 1440, 900))
    xs, ys = [p[0] for p in drawn], [p[1] for p in drawn]
    assert (min(xs), min(ys), max(xs) + 1, max(ys) + 1) == \
        (5 * scale, 6 * scale, (5 + GROUP_WIDTH) * scale, (6 + BUTTON) * scale)


def _menu_action(bus_address, menu, label):
    """The action of the item `label` in the top-level menu `menu` of the menu bar the shell
    publishes, as a desktop's global menu reads it."""
    bus = Gio.DBusConnection.new_for_address_sync(
        bus_address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    path = "/" + APP_ID.replace(".", "/")
    reply = bus.call_sync(APP_ID, path + "/menus/menubar", "org.gtk.Menus", "Start",
                          GLib.Variant("(au)", (list(range(40)),)), None,
                          Gio.DBusCallFlags.NONE, 20000, None).unpack()[0]
    menus = {(group, number): items for group, number, items in reply}

    def items_of(link):
        """The items of a menu, sections opened out."""
        found = []
        for item in menus.get(tuple(link), []):
            if ":section" in item:
                found += items_of(item[":section"])
            else:
                found.append(item)
        return found

    top = next(i for i in items_of((0, 0)) if i.get("label") == menu)
    item = next(i for i in items_of(top[":submenu"]) if i.get("label") == label)
    return bus, path, item["action"]


def _activate(bus, path, action):
    prefix, name = action.split(".", 1)
    assert prefix == "app"
    bus.call_sync(APP_ID, path, "org.gtk.Actions", "Activate",
                  GLib.Variant("(sava{sv})", (name, [], {})), None, Gio.DBusCallFlags.NONE,
                  20000, None)


def test_the_compositor_sizes_moves_and_closes_the_window_as_the_shell_asks(
        compositor, keyboard, start, panel, pointer):
    panel.serve("/login", SIZE_TELLER)
    shell, view = start()
    panel.wait_for_request("/login")
    pid = shell.pid
    assert view["focused"]

    # Made smaller than the minimum, the window stops at it.
    _resize_by_super_drag(compositor, panel, pid, keyboard, pointer, (-900, -700))
    small = _settles(compositor, panel, pid, lambda r: (r["width"], r["height"]) == (1100, 720))
    assert small, _brief(compositor.toplevel(pid))

    # Full screen from the View menu's item, chosen as a global menu chooses it, and back to the
    # same place and size.
    bus, path, action = _menu_action(shell.env["DBUS_SESSION_BUS_ADDRESS"], "View",
                                     "Toggle Full Screen")
    _activate(bus, path, action)
    output = {"x": 0, "y": 0, "width": 1920, "height": 1080}
    full = _settles(compositor, panel, pid, lambda r: r == output)
    assert full and full["fullscreen_mode"] == 1, _brief(compositor.toplevel(pid))
    _activate(bus, path, action)
    back = _settles(compositor, panel, pid, lambda r: r == small["rect"])
    assert back and back["fullscreen_mode"] == 0, (_brief(small), _brief(compositor.toplevel(pid)))

    # The free strip under the buttons drags the window. The shell hands the drag to the
    # compositor on the press; once the compositor has taken it over, the window follows the
    # pointer point for point.
    strip = (back["rect"]["x"] + 40, back["rect"]["y"] + 26)
    pointer.move_to(*strip)
    pointer.button(True)

    def following():
        pointer.move_by(-1, 0)
        rect = compositor.toplevel(pid)["rect"]
        return rect if rect["x"] < strip[0] - 40 else None

    taken = x11.wait_until(following)
    assert taken, ("the window did not follow the drag", _brief(compositor.toplevel(pid)))
    pointer.move_by(-47, 32)
    pointer.button(False)
    moved = _settles(compositor, panel, pid, lambda r: r == {
        **taken, "x": taken["x"] - 47, "y": taken["y"] + 32})
    assert moved, (taken, _brief(compositor.toplevel(pid)))
    assert (moved["rect"]["width"], moved["rect"]["height"]) == (1100, 720)

    # The close button ends the shell with status 0.
    pointer.click(moved["rect"]["x"] + 5 + BUTTON // 2, moved["rect"]["y"] + 6 + BUTTON // 2)
    assert shell.wait(timeout=30) == 0
    assert compositor.toplevels() == []


def test_a_second_launch_leaves_the_first_window_focused_and_the_login_survives_a_restart(
        compositor, keyboard, start, launch, panel, home):
    cookie = "session=signed-in; Path=/; Max-Age=86400; HttpOnly"
    panel.serve("/login", LOGIN, headers={"Set-Cookie": cookie})
    first, view = start()
    assert "cookie" not in panel.wait_for_request("/login")[0].headers
    assert view["focused"]

    # A second launch hands over to the running shell and ends with status 0; the first window
    # is still the only one, has the focus, and did not load the panel again.
    second = launch(HTTP_SHELL, program_name=PROGRAM)
    assert second.wait(timeout=30) == 0
    views = compositor.toplevels()
    assert [(v["pid"], v["focused"]) for v in views] == [(first.pid, True)]
    assert first.proc.poll() is None
    assert len(panel.requests_for("/login")) == 1

    # Ctrl+Q from the keyboard ends it; the next start sends the cookie the panel set.
    keyboard.press("ctrl+q")
    assert first.wait(timeout=30) == 0
    assert (home / "data" / APP_ID / "webkit" / "cookies.sqlite").is_file()
    start()
    again = panel.wait_for_request("/login", count=2)[1]
    assert again.headers.get("cookie") == "session=signed-in"


def _resize_by_super_drag(compositor, panel, pid, keyboard, pointer, by):
    """Resizes a window as sway's users do: Super and the secondary button dragged from inside the
    window's bottom right quarter move its bottom right corner. The compositor holds the limits
    the window gave it. Each step waits for the window to settle, since sway drops a step that
    comes while the window has not yet answered the one before."""
    rect = compositor.toplevel(pid)["rect"]
    keyboard.hold("super")
    pointer.move_to(rect["x"] + rect["width"] * 3 // 4, rect["y"] + rect["height"] * 3 // 4)
    pointer.button(True, wayland.VirtualPointer.BTN_RIGHT)
    steps = 10
    for _ in range(steps):
        pointer.move_by(by[0] // steps, by[1] // steps)
        assert _settles(compositor, panel, pid, lambda r: True), \
            _brief(compositor.toplevel(pid))
    pointer.button(False, wayland.VirtualPointer.BTN_RIGHT)
    keyboard.hold("super", False)


def _on_output(rect, output):
    return (output["x"] <= rect["x"] and rect["x"] + rect["width"] <= output["x"] + output["width"]
            and output["y"] <= rect["y"]
            and rect["y"] + rect["height"] <= output["y"] + output["height"])


@pytest.mark.parametrize("compositor", [[(1280, 720, 1)], [(1920, 1080, 2)]], indirect=True,
                         ids=["1280x720", "1920x1080-scale-2"])
def test_the_whole_window_fits_an_output_smaller_than_it(compositor, keyboard, start, panel,
                                                         pointer):
    panel.serve("/login", SIZE_TELLER)
    shell, _ = start()
    pid = shell.pid
    output = compositor.output_rects()[0]

    # The window, its page as large, is wholly on the output.
    view = _settles(compositor, panel, pid, lambda r: _on_output(r, output))
    assert view, (output, _brief(compositor.toplevel(pid)))

    # So is its minimum: made smaller, it stops at the page's minimum where the output has room
    # for it, and at the output where not.
    _resize_by_super_drag(compositor, panel, pid, keyboard, pointer, (-900, -700))
    smallest = (min(1100, output["width"]), min(720, output["height"]))
    small = _settles(compositor, panel, pid, lambda r: (r["width"], r["height"]) == smallest)
    assert small, (smallest, _brief(compositor.toplevel(pid)))

    # The close button is on the output, and works.
    pointer.click(small["rect"]["x"] + 5 + BUTTON // 2, small["rect"]["y"] + 6 + BUTTON // 2)
    assert shell.wait(timeout=30) == 0


@pytest.mark.parametrize("compositor", [[(1920, 1080, 1), (1280, 720, 1)]], indirect=True,
                         ids=["1920x1080+1280x720"])
def test_with_two_outputs_the_window_opens_wholly_on_one(compositor, start, panel):
    panel.serve("/login", SIZE_TELLER)
    shell, _ = start()
    outputs = compositor.output_rects()
    assert len(outputs) == 2
    # The compositor chooses the output; the shell cannot know which, so the window fits either.
    view = _settles(compositor, panel, shell.pid,
                    lambda r: any(_on_output(r, output) for output in outputs))
    assert view, (outputs, _brief(compositor.toplevel(shell.pid)))


def test_an_output_made_smaller_under_the_window_gets_a_window_that_fits_it(compositor, start,
                                                                            panel):
    panel.serve("/login", SIZE_TELLER)
    shell, _ = start()
    assert _settles(compositor, panel, shell.pid,
                    lambda r: (r["width"], r["height"]) == (1440, 900))

    # The user picks a lower resolution: the monitors change under the open window, which the
    # shell makes fit (where it goes on the output is the compositor's to say).
    compositor.command("output HEADLESS-1 resolution 1280x720")
    assert x11.wait_until(lambda: compositor.output_rects()[0]["width"] == 1280)
    view = _settles(compositor, panel, shell.pid,
                    lambda r: r["width"] <= 1280 and r["height"] <= 720)
    assert view, _brief(compositor.toplevel(shell.pid))
    # The shell did it, not the compositor.
    assert "brought back whole onto a work area" in shell.output
