"""What pages get when they ask the web view for things: new windows, dialogs, downloads, drags,
the side mouse buttons, and what happens when their content process dies."""

import os
import signal
import time
from pathlib import Path

from conftest import report_page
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
    assert answers == {"name": "answers", "open": True, "alert": True, "confirm": False, "prompt": None}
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
            r.events.push([e.type, e.button, e.clientX === e.pageX, e.bubbles, e.cancelable, e.composed]);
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


def test_drags_over_the_page_are_taken_by_the_shell_and_never_reach_the_page(launch, panel):
    panel.serve("/login", report_page("drags", """
        document.body.innerHTML =
          '<div id="from" draggable="true" style="position:fixed;left:100px;top:100px;' +
          'width:200px;height:200px;background:#39f">drag me</div>' +
          '<button id="done" style="position:fixed;left:1000px;top:700px;width:200px;height:100px">done</button>';
        r.events = [];
        for (const type of ['dragenter', 'dragover', 'dragleave', 'drop']) {
          document.addEventListener(type, () => r.events.push(type), true);
        }
        document.getElementById('done').addEventListener('click', () => send());
        fetch('/ready', { method: 'POST' });
    """))
    shell = launch()
    window = shell.window()
    panel.wait_for_request("/ready")
    g = x11.geometry(shell.env, window)
    run = lambda *args: x11._run(["xdotool", *map(str, args)], shell.env)
    run("mousemove", "--sync", g.x + 200, g.y + 200, "mousedown", 1)
    for step in range(1, 16):
        run("mousemove", "--sync", g.x + 200 + step * 30, g.y + 200 + step * 15)
        time.sleep(0.05)
    run("mouseup", 1)
    time.sleep(0.5)
    x11.click(shell.env, g.x + 1100, g.y + 750)
    report = panel.wait_for_report("drags")
    assert report["events"] == []
    # The shell reported the drag as its own window events.
    log = shell.stderr
    assert "drag-enter" in log and "drag-drop" in log


def _children(pid):
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[1]) == pid:
            found.append((int(entry.name), (entry / "comm").read_text().strip()))
    return found


def test_a_killed_content_process_reloads_the_page(launch, panel):
    panel.serve("/login", "<!doctype html><title>Login</title>login")
    shell = launch()
    shell.window()
    panel.wait_for_request("/login")
    web_processes = [pid for pid, name in _children(shell.pid) if name.startswith("WebKitWebProces")]
    assert web_processes, "the shell started no web content process"
    for pid in web_processes:
        os.kill(pid, signal.SIGKILL)
    panel.wait_for_request("/login", count=2)
    assert shell.proc.poll() is None
