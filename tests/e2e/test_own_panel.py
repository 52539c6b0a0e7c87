"""A build for another panel, and what a developer sees: the build opens its own panel under its
own name and size (and its spelling and zoom keys) while the product's look stays the product's;
the web inspector opens from the
page's context menu only in a build that has it on; the debug log of a start, a page load and a
refused command has a line for each, and neither the invoke key nor the payload."""

import json
import re
import subprocess

import pytest

import x11
from conftest import FRAME, HTTP_SHELL, OWN_PANEL_SHELL, bridge_words, report_page

W = bridge_words()
INTERNALS = json.dumps(W["kInternals"])
KEY_HEADER = json.dumps(W["kInvokeKeyHeader"])
OWN_TITLE = "^Harbour Panel$"


def wait_for_title(shell, title):
    return x11.wait_for_window(shell.env, shell.pid, title, timeout=60)


def test_a_build_for_another_panel_opens_it_under_its_own_name_and_size(launch, panel):
    panel.serve("/own-panel", "<!doctype html><title>own</title><body>own panel</body>")
    own = launch(OWN_PANEL_SHELL)
    window = wait_for_title(own, OWN_TITLE)
    panel.wait_for_request("/own-panel", timeout=60)
    size = x11.geometry(own.env, window)
    assert (size.width - 2 * FRAME, size.height - 2 * FRAME) == (1000, 700)
    assert "web inspector on, spelling off" in own.output
    # Its pages have the zoom keys' script, whose zoom command the permission table refuses.
    refused = ("command plugin:webview|set_webview_zoom of a remote page in web view main: "
               "refused")
    for _ in range(3):  # a press the X server gave nobody is sent again
        x11.key(own.env, window, "ctrl+equal")
        if x11.wait_until(lambda: refused in own.output, timeout=10):
            break
    assert refused in own.output, own.output[-2000:]
    own.stop()

    # The product's look, from the same source, is untouched.
    product = launch(HTTP_SHELL)
    window = product.window(timeout=60)
    panel.wait_for_request("/login", timeout=60)
    size = x11.geometry(product.env, window)
    assert (size.width - 2 * FRAME, size.height - 2 * FRAME) == (1440, 900)
    assert x11.title(product.env, window) == "Vantorel"
    assert "web inspector off, spelling on" in product.output


def open_context_menu_and_take_its_last_item(shell, window):
    """Right-clicks the middle of the page, once it has loaded, and activates the context menu's
    last item (while the page loads, the engine's item there is Stop, not Reload)."""
    assert x11.wait_until(lambda: "page load finished" in shell.output, timeout=60), (
        shell.output[-2000:])
    g = x11.geometry(shell.env, window)
    x11.click(shell.env, g.x + g.width // 2, g.y + g.height // 2, button=3)
    # The menu is a window of its own; it grabs the keyboard once it is shown, so the keys go
    # to the display, not to a window.
    assert x11.wait_until(lambda: len(x11.find_windows(shell.env, pid=shell.pid)) > 1)
    subprocess.run(["xdotool", "key", "Up", "Return"], env=shell.env, check=True, timeout=20)


@pytest.mark.parametrize("binary,page,switch", [
    (OWN_PANEL_SHELL, "/own-panel", {}),                     # a build with the inspector on
    (HTTP_SHELL, "/login", {"VANTOREL_INSPECTOR": "true"}),   # the product's, switched on
])
def test_the_inspector_opens_from_the_context_menu_where_it_is_switched_on(
        launch, panel, binary, page, switch):
    panel.serve(page, "<!doctype html><title>p</title><body style='height:100vh'>p</body>")
    shell = launch(binary, **switch)
    window = x11.wait_for_window(shell.env, shell.pid, "^(Harbour Panel|Vantorel)$", timeout=60)
    panel.wait_for_request(page, timeout=60)
    open_context_menu_and_take_its_last_item(shell, window)
    # The last item is "Inspect Element": the inspector's own window opens.
    x11.wait_for_window(shell.env, shell.pid, "Web Inspector", timeout=60)


@pytest.mark.parametrize("switch", [{}, {"VANTOREL_INSPECTOR": "1"}, {"VANTOREL_INSPECTOR": "yes"}])
def test_without_the_switch_the_context_menu_has_no_inspector(launch, panel, switch):
    panel.serve("/login", "<!doctype html><title>p</title><body style='height:100vh'>p</body>")
    shell = launch(HTTP_SHELL, **switch)
    window = shell.window(timeout=60)
    panel.wait_for_request("/login", timeout=60)
    open_context_menu_and_take_its_last_item(shell, window)
    # The last item is the engine's "Reload": the page is asked for again, and no inspector
    # window is among the shell's windows.
    panel.wait_for_request("/login", count=2, timeout=60)
    titles = [x11.title(shell.env, w) for w in x11.find_windows(shell.env, pid=shell.pid)]
    assert not [t for t in titles if "Inspector" in t], titles


def test_the_debug_log_has_the_start_the_load_and_a_refused_command_but_no_key(launch, panel):
    # The page catches the invoke key on its way out (the request sender sets it on the ipc
    # scheme's request), so the test can look for it in the log.
    secret = "payload-that-stays-out-of-the-log"
    panel.serve("/login", report_page("refused", f"""
      const realFetch = window.fetch;
      window.fetch = (url, init) => {{
        if (init && init.headers && init.headers.get) r.key = init.headers.get({KEY_HEADER});
        return realFetch(url, init);
      }};
      window[{INTERNALS}].invoke('plugin:opener|open_url', {{url: 'https://x.example/{secret}'}})
        .then(v => ['resolved', v], e => ['rejected', e])
        .then(outcome => {{ r.outcome = outcome; send(); }});
    """))
    shell = launch(HTTP_SHELL)
    report = panel.wait_for_report("refused", timeout=60)
    assert report["outcome"] == ["rejected", "Command plugin:opener|open_url not allowed by ACL"]
    assert len(report["key"]) >= 20
    assert x11.wait_until(lambda: "page load finished" in shell.output, timeout=30)
    log = shell.output
    expected = [
        "start: the display is open",
        "start: registered on the session bus as com.vantorel.panel",
        "start: the invoke key is made",
        "start: the context is built; the main window opens http://127.0.0.1:27631/login",
        "start: web automation off, web inspector off, spelling on",
        "start: the application menu is set",
        re.compile(r"start: \d+ command groups are set up"),
        "start: running the main loop",
        "page load started in web view main: http://127.0.0.1:27631/login",
        "page load finished in web view main: http://127.0.0.1:27631/login",
        "command plugin:opener|open_url of a remote page in web view main: refused: "
        "Command plugin:opener|open_url not allowed by ACL",
    ]
    for line in expected:
        if isinstance(line, str):
            assert line in log, f"{line!r} is not in the log:\n{log[-3000:]}"
        else:
            assert line.search(log), f"{line.pattern!r} is not in the log:\n{log[-3000:]}"
    assert report["key"] not in log
    assert secret not in log
