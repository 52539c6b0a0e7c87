"""The clipboard between the panel and the desktop, read back with xclip as another application
reads it: a copy button's navigator.clipboard.writeText and Ctrl+C on selected text reach the X
clipboard, Ctrl+V pastes what another application copied, Ctrl+A and Ctrl+X work in a field, and
a page reads the clipboard in a script only after a user's click, and only when the user lets
it."""

import shutil
import subprocess

import pytest

from conftest import HTTP_SHELL, answer_permission_prompt, report_page
import x11

PAGE = report_page("clip", """
r.events = [];
const field = document.getElementById('field');
field.addEventListener('input', () => { r.field = field.value; send(); });
document.getElementById('copy').addEventListener('click', () => {
  navigator.clipboard.writeText('ticket #4711 \u2013 harbour').then(
    () => { r.events.push('copied'); send(); },
    (error) => { r.events.push('copy failed: ' + error); send(); });
});
r.reads = [];
document.getElementById('read').addEventListener('click', () => {
  navigator.clipboard.readText().then(
    (text) => { r.reads.push(text); send(); },
    (error) => { r.reads.push('refused: ' + error.name); send(); });
});
// Without a user's gesture, at load.
navigator.clipboard.readText().then(
  (text) => { r.unasked = text; send(); },
  (error) => { r.unasked = 'refused: ' + error.name; send(); });
""", body="""
<p id="words" style="font: 20px sans-serif; margin: 20px">Selected harbour words</p>
<input id="field" style="position:fixed; left:20px; top:80px; width:300px; height:30px">
<button id="copy" style="position:fixed; left:20px; top:140px; width:200px; height:40px">
  Copy</button>
<button id="read" style="position:fixed; left:20px; top:200px; width:200px; height:40px">
  Read</button>""")


def clipboard(env):
    result = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=env,
                            capture_output=True, text=True, timeout=10)
    return result.stdout if result.returncode == 0 else None


def test_copy_paste_and_reading_the_clipboard(launch, panel, home):
    if shutil.which("xclip") is None:
        pytest.skip("xclip is not installed (tools/setup.sh)")
    panel.serve("/login", PAGE)
    shell = launch(HTTP_SHELL, NO_AT_BRIDGE="0")
    window = shell.window()
    # A script without a user's gesture is refused at once, and nobody is asked.
    panel.wait_for(lambda server: server.reports.get("clip", {}).get("unasked"), 30)
    assert panel.reports["clip"]["unasked"] == "refused: NotAllowedError"

    # The copy button.
    x11.click_in(shell.env, window, 120, 160)
    panel.wait_for(lambda server: "copied" in server.reports["clip"]["events"], 20)
    assert x11.wait_until(lambda: clipboard(shell.env) == "ticket #4711 \u2013 harbour")

    # Ctrl+C on selected text: a triple click selects the paragraph.
    x11.click_in(shell.env, window, 60, 35, repeat=3)
    x11.key(shell.env, window, "ctrl+c")
    assert x11.wait_until(lambda: (clipboard(shell.env) or "").strip()
                          == "Selected harbour words"), clipboard(shell.env)

    # Ctrl+V in the field pastes what another application copied; Ctrl+A and Ctrl+X cut it.
    other = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet"], env=shell.env,
                             stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, text=True)
    try:
        other.stdin.write("from another application")
        other.stdin.close()
        assert x11.wait_until(lambda: clipboard(shell.env) == "from another application")
        x11.click_in(shell.env, window, 170, 95)
        x11.key(shell.env, window, "ctrl+v")
        panel.wait_for(lambda server: server.reports["clip"].get("field")
                       == "from another application", 20)
        x11.key(shell.env, window, "ctrl+a")
        x11.key(shell.env, window, "ctrl+x")
        panel.wait_for(lambda server: server.reports["clip"].get("field") == "", 20)
        assert x11.wait_until(lambda: clipboard(shell.env) == "from another application")
    finally:
        if other.poll() is None:
            other.kill()
        other.wait(timeout=10)

    # Reading in a script after a click: the user is asked; a refusal keeps the clipboard
    # to itself, an allowance gives the page what is on it.
    x11.click_in(shell.env, window, 120, 220)
    answer_permission_prompt(shell, "wants to read the clipboard", allow=False)
    panel.wait_for(lambda server: len(server.reports["clip"]["reads"]) == 1, 20)
    x11.click_in(shell.env, window, 120, 220)
    answer_permission_prompt(shell, "wants to read the clipboard", allow=True)
    panel.wait_for(lambda server: len(server.reports["clip"]["reads"]) == 2, 20)
    assert panel.reports["clip"]["reads"] == ["refused: NotAllowedError",
                                              "from another application"]
