"""What pages get when they ask the web view for things: new windows, dialogs, downloads, drags,
the side mouse buttons, and what happens when their content process dies."""

import os
import signal
import subprocess
import time
from pathlib import Path

import pytest

from conftest import BUILD_DIR, children, report_page
import x11


def test_new_windows_and_script_dialogs_come_to_nothing(launch, panel):
    panel.serve("/login", report_page("answers", """
        r.open = window.open('/elsewhere') === null;
        r.alert = alert('hello') === undefined;
        r.confirm = confirm('sure?');
        r.prompt = prompt('name?', 'default');
        send();
    """))
    shell = launch()
    answers = panel.wait_for_report("answers")
    assert answers == {"name": "answers", "open": True, "alert": True, "confirm": False,
                       "prompt": None}
    time.sleep(0.5)
    assert x11.find_windows(shell.env, pid=shell.pid) == [shell.window()]
    assert panel.requests_for("/elsewhere") == []


def test_downloads_write_nothing_and_leave_the_page_in_place(launch, panel, home):
    panel.serve("/archive.zip", body=b"PK\x05\x06" + b"\0" * 18, content_type="application/zip",
                headers={"Content-Disposition": 'attachment; filename="archive.zip"'})
    panel.serve("/notes.bin", body=b"\x00\x01\x02", content_type="application/x-vantorel-unknown")
    panel.serve("/login", report_page("downloads", """
        let step = 0;
        const links = [['/archive.zip', true], ['/archive.zip', false], ['/notes.bin', false]];
        for (const [href, attribute] of links) {
          const a = document.createElement('a');
          a.href = href;
          if (attribute) a.download = 'archive.zip';
          document.body.appendChild(a);
          a.click();
        }
        setTimeout(() => { r.still_here = location.pathname; send(); }, 3000);
    """))
    launch()
    report = panel.wait_for_report("downloads")
    assert report["still_here"] == "/login"
    written = [p.name for p in Path(home).rglob("*") if p.name in ("archive.zip", "notes.bin")]
    assert written == []


def test_side_buttons_reach_the_page_as_buttons_3_and_4(launch, panel):
    panel.serve("/login", report_page("buttons", """
        r.events = [];
        for (const type of ['mousedown', 'mouseup']) {
          document.addEventListener(type, e => {
            r.events.push([e.type, e.button, e.clientX === e.pageX, e.bubbles, e.cancelable,
                           e.composed]);
            if (r.events.length === 4) send();
          });
        }
        fetch('/ready', { method: 'POST' });
    """))
    shell = launch()
    window = shell.window()
    panel.wait_for_request("/ready")
    g = x11.geometry(shell.env, window)
    for button in (8, 9):
        x11.click(shell.env, g.x + 700, g.y + 500, button)
    events = panel.wait_for_report("buttons")["events"]
    assert events == [
        ["mousedown", 3, True, True, True, True], ["mouseup", 3, True, True, True, True],
        ["mousedown", 4, True, True, True, True], ["mouseup", 4, True, True, True, True],
    ]


def test_a_file_dragged_onto_the_page_is_taken_by_the_shell_and_never_reaches_the_page(
        launch, panel, home):
    panel.serve("/login", report_page("drags", """
        document.body.innerHTML =
          '<div id="zone" style="position:fixed;inset:0;background:#07111f"></div>' +
          '<button id="done" style="position:fixed;left:1000px;top:700px;' +
          'width:200px;height:100px">done</button>';
        r.events = [];
        for (const type of ['dragenter', 'dragover', 'dragleave', 'drop']) {
          document.addEventListener(type, () => r.events.push(type), true);
        }
        document.getElementById('done').addEventListener('click', () => send());
        fetch('/ready', { method: 'POST' });
    """))
    dropped = home / "report.txt"
    dropped.write_text("quarterly numbers")
    shell = launch()
    window = shell.window()
    panel.wait_for_request("/ready")
    source = subprocess.Popen([str(BUILD_DIR / "vantorel-test-drag-source"), str(dropped)],
                              env=shell.env, stderr=subprocess.DEVNULL)
    try:
        x11.wait_for_window(shell.env, source.pid, "^drag source$")
        g = x11.geometry(shell.env, window)

        def run(*args):
            return x11._run(["xdotool", *map(str, args)], shell.env)

        run("mousemove", "--sync", 100, 100, "mousedown", 1)
        for step in range(1, 21):
            run("mousemove", "--sync", 100 + step * 40, 100 + step * 20)
            time.sleep(0.05)
        run("mouseup", 1)
        time.sleep(1)
    finally:
        source.terminate()
        source.wait(timeout=10)
    x11.click(shell.env, g.x + 1100, g.y + 750)
    assert panel.wait_for_report("drags")["events"] == []
    # The shell reported the drag as its own window events, with the file's path.
    log = shell.output
    assert f"window main: drag-enter [{dropped}]" in log
    assert "window main: drag-over" in log
    assert f"window main: drag-drop [{dropped}]" in log


@pytest.mark.parametrize("killed", ["after the page loaded", "before the first page committed"])
def test_a_killed_content_process_reloads_the_page(launch, panel, killed):
    loading = killed == "before the first page committed"
    # While loading, the server holds the page back: the process dies with nothing committed.
    panel.serve("/login", report_page("loaded", "r.started = performance.timeOrigin; send();"),
                delay=2.0 if loading else 0.0)
    shell = launch()
    shell.window()
    if loading:
        panel.wait_for_request("/login")
        first = None
    else:
        first = panel.wait_for_report("loaded")["started"]
    web_processes = [pid for pid, name in children(shell.pid) if name.startswith("WebKitWebProces")]
    assert web_processes, "the shell started no web content process"
    for pid in web_processes:
        os.kill(pid, signal.SIGKILL)
    # The page runs again in a new process. The engine may take it from its cache rather
    # than ask the server again, so the proof is the page's own report from a new run.
    panel.wait_for(lambda s: s.reports.get("loaded", {}).get("started", first) != first)
    assert shell.proc.poll() is None
    log = shell.output
    assert "web content process terminated" in log and "webview reloaded" in log
