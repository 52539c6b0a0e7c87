"""Desktop notifications from the panel: the page's Notification.requestPermission() asks the
user, an allowed notification reaches the desktop's notification service (a stand-in owning
org.freedesktop.Notifications on the test's own session bus) with the application's name and
desktop entry, and activating it brings the window forward and tells the page."""

import json
import subprocess
import sys
import time
from pathlib import Path

import pytest

from conftest import HTTP_SHELL, answer_permission_prompt, other_windows, report_page
import x11

TOOLS = Path(__file__).resolve().parent / "tools"

# The page's button, which a click on (140, 45) presses.
ASK_BUTTON = """
<button id="ask" style="position:fixed; left:20px; top:20px; width:240px; height:50px">
  Alert me</button>"""

PAGE = report_page("alerts", """
r.events = [];
document.getElementById('ask').addEventListener('click', () => {
  Notification.requestPermission().then((answer) => {
    r.answer = answer;
    if (answer === 'granted') {
      const note = new Notification('Disk almost full', { body: 'Server 7 is at 95 %' });
      note.onclick = () => { r.events.push('click'); send(); };
      note.onshow = () => { r.events.push('show'); send(); };
    }
    send();
  });
});
r.permission = Notification.permission;
send();
""", body=ASK_BUTTON)


@pytest.fixture
def notification_service(shell_env, home):
    """The stand-in service; yields (process, log)."""
    log = home / "notifications"
    service = subprocess.Popen([sys.executable, str(TOOLS / "notification_service.py"), str(log)],
                               env=shell_env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               text=True)
    assert service.stdout.readline().strip() == "ready"
    yield service, log
    service.stdin.close()
    service.wait(timeout=10)


def notifications(log):
    return [json.loads(line) for line in log.read_text().splitlines()] if log.exists() else []


def test_an_allowed_notification_reaches_the_desktop_and_brings_the_window_forward(
        launch, panel, notification_service):
    service, log = notification_service
    panel.serve("/login", PAGE)
    shell = launch(HTTP_SHELL, NO_AT_BRIDGE="0")
    window = shell.window()
    panel.wait_for(lambda server: "alerts" in server.reports, 30)
    assert panel.reports["alerts"]["permission"] == "default"

    x11.click_in(shell.env, window, 140, 45)
    answer_permission_prompt(shell, "wants to show notifications", allow=True)
    panel.wait_for(lambda server: server.reports["alerts"].get("answer") == "granted", 20)

    shown = x11.wait_until(lambda: notifications(log), timeout=30)
    assert shown, f"nothing reached the service; the shell wrote:\n{shell.output[-2000:]}"
    note = shown[-1]
    assert (note["summary"], note["body"]) == ("Disk almost full", "Server 7 is at 95 %")
    assert note["app_name"] == "Vantorel"
    assert note["hints"].get("desktop-entry") == "com.vantorel.panel"

    # Another application's window covers the shell's; activating the notification brings
    # the shell's forward, and the page hears of it.
    cover = x11.start_other_window(shell.env)
    try:
        x11.wait_for_window(shell.env, None, "vantorel-test-cover")
        assert x11.stacking(shell.env).index(window) > 0
        service.stdin.write(f"activate {note['id']}\n")
        service.stdin.flush()
        deadline = time.monotonic() + 15
        while x11.stacking(shell.env)[0] != window and time.monotonic() < deadline:
            time.sleep(0.2)
        assert x11.stacking(shell.env)[0] == window
        panel.wait_for(lambda server: "click" in server.reports["alerts"]["events"], 20)
    finally:
        cover.terminate()
        cover.wait(timeout=10)


# A page that asks twenty times at once on one click.
MANY = report_page("alerts", """
document.getElementById('ask').addEventListener('click', () => {
  const asked = [];
  for (let i = 0; i < 20; i += 1) asked.push(Notification.requestPermission());
  Promise.all(asked).then((answers) => { r.answers = answers; send(); });
});
r.permission = Notification.permission;
send();
""", body=ASK_BUTTON)


def test_a_page_gets_one_prompt_and_a_refusal_lasts_for_the_run(
        launch, panel, notification_service):
    _, log = notification_service
    panel.serve("/login", MANY)
    shell = launch(HTTP_SHELL, NO_AT_BRIDGE="0")
    window = shell.window()
    panel.wait_for(lambda server: "alerts" in server.reports, 30)
    x11.click_in(shell.env, window, 140, 45)
    # Twenty requests, one prompt: the others are refused while it is open.
    assert x11.wait_until(lambda: other_windows(shell), timeout=30)
    time.sleep(1)
    assert len(other_windows(shell)) == 1, other_windows(shell)
    answer_permission_prompt(shell, "wants to show notifications", allow=False)
    panel.wait_for(lambda server: server.reports["alerts"].get("answers"), 20)
    assert panel.reports["alerts"]["answers"] == ["denied"] * 20
    # For the rest of the run the page is refused without a prompt, also after a reload.
    x11.key(shell.env, window, "F5")
    panel.wait_for_request("/login", count=2)
    panel.wait_for(lambda server: server.reports["alerts"].get("permission") == "denied", 20)
    assert other_windows(shell) == []
    assert notifications(log) == []
