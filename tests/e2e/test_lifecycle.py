"""How the shell ends, and what a second launch does, as seen from outside the process."""

import signal
import time
from pathlib import Path

import pytest

import x11

LOGIN = "<!doctype html><title>Login</title><body>login</body>"


@pytest.mark.parametrize("keys", ["ctrl+w", "ctrl+q"], ids=["close-window", "quit"])
def test_closing_the_window_or_quitting_ends_with_status_0(launch, panel, keys):
    panel.serve("/login", LOGIN)
    shell = launch()
    window = shell.window()
    panel.wait_for_request("/login")
    assert shell.end_by_key(window, keys) == 0


def test_the_page_sees_keys_before_the_menu_shortcuts(launch, panel):
    # A page that takes Ctrl+W for itself keeps its window; keys it leaves alone still reach
    # the menu's shortcuts.
    panel.serve("/login", """<!doctype html><title>Login</title><body>login<script>
        document.addEventListener('keydown', e => {
          if (e.ctrlKey && e.key === 'w') {
            e.preventDefault();
            fetch('/took-ctrl-w', { method: 'POST' });
          }
        });
        fetch('/ready', { method: 'POST' });
    </script></body>""")
    shell = launch()
    window = shell.window()
    panel.wait_for_request("/ready")
    # A press the page did not see never reached the shell either (the page is given every key
    # first; on a busy machine the X server now and then gives the first key after a window
    # appears to nobody), so only then is it sent again. One the shell took before the page
    # would have closed the window, which the check below sees.
    for _ in range(3):
        x11.key(shell.env, window, "ctrl+w")
        try:
            panel.wait_for_request("/took-ctrl-w", timeout=10)
            break
        except TimeoutError:
            assert shell.proc.poll() is None, "the shell took Ctrl+W before the page"
    else:
        raise AssertionError("the page was never given Ctrl+W")
    time.sleep(1)
    assert shell.proc.poll() is None
    assert shell.end_by_key(window) == 0


@pytest.mark.parametrize("number", [signal.SIGTERM, signal.SIGINT, signal.SIGHUP],
                         ids=["SIGTERM", "SIGINT", "SIGHUP"])
def test_the_session_ending_ends_with_status_0(launch, panel, number):
    panel.serve("/login", LOGIN)
    shell = launch()
    shell.window()
    shell.signal(number)
    assert shell.wait() == 0


def test_a_start_up_failure_ends_with_status_101_and_says_why(launch):
    shell = launch(DISPLAY="")  # no display to open
    assert shell.wait() == 101
    assert shell.output.strip() != ""


def test_a_second_launch_hands_over_to_the_running_shell_and_ends_with_status_0(launch, panel):
    panel.serve("/login", LOGIN)
    first = launch()
    window = first.window()
    panel.wait_for_request("/login")
    # Another application's window covers the shell's.
    cover = x11.start_other_window(first.env)
    try:
        x11.wait_for_window(first.env, None, "vantorel-test-cover")
        assert x11.stacking(first.env).index(window) > 0

        second = launch()
        assert second.wait() == 0
        # The running shell heard the reopen: its visible window came to the front.
        deadline = time.monotonic() + 15
        while x11.stacking(first.env)[0] != window and time.monotonic() < deadline:
            time.sleep(0.2)
        assert x11.stacking(first.env)[0] == window
    finally:
        cover.terminate()
        cover.wait(timeout=10)
    # It goes on, with its one window, and did not load the panel again.
    assert first.proc.poll() is None
    assert x11.find_windows(first.env, pid=first.pid, name="^Vantorel$") == [window]
    assert len(panel.requests_for("/login")) == 1


def test_a_bus_that_refuses_the_name_ends_start_up_with_status_101_and_says_why(
        launch, shell_env, tmp_path):
    # A session bus whose policy lets nobody own the application's name.
    config = tmp_path / "refusing-session.conf"
    config.write_text(Path("/usr/share/dbus-1/session.conf").read_text().replace(
        "</busconfig>",
        '<policy context="mandatory"><deny own="com.vantorel.panel"/></policy></busconfig>'))
    bus, address = x11.start_session_bus(str(config))
    try:
        shell = launch(DBUS_SESSION_BUS_ADDRESS=address)
        assert shell.wait(timeout=60) == 101
        assert "cannot register on the session bus" in shell.output
        assert x11.find_windows(shell.env, pid=shell.pid, name="^Vantorel$") == []
    finally:
        x11.stop(bus)
