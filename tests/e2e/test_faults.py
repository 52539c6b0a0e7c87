"""Faults the shell survives with nothing lost: its page's content process killed again and
again, the panel's server down at start and back later (the shell's failure page legible
meanwhile, the panel back with no user action), the shell itself ended by signals right after
the page stored something, and a home folder the shell may not write to."""

import os
import re
import signal
import time
from pathlib import Path

import pytest

import x11
from conftest import HTTP_SHELL, NAVY, OUTAGE_PORT, OUTAGE_SHELL, children, report_page
from panel_server import PanelServer
from test_failure_page import page_drawn, text_lines


# A crash sooner than this after the reload before it counts as a crash loop and waits longer:
# the first such crash 1 s, each next one twice as long as the one before.
QUICK_CRASH_SECONDS = 15


def _web_processes(pid):
    return [child for child, name in children(pid) if name.startswith("WebKitWebProces")]


def _fds_and_threads(pid):
    status = Path(f"/proc/{pid}/status").read_text()
    threads = int(re.search(r"^Threads:\s+(\d+)", status, re.M).group(1))
    return len(os.listdir(f"/proc/{pid}/fd")), threads


def _open_files(pid):
    found = []
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            found.append(os.readlink(f"/proc/{pid}/fd/{fd}"))
        except OSError:
            continue  # closed meanwhile
    return found


def test_the_page_comes_back_every_time_its_content_process_is_killed(launch, panel):
    panel.serve("/login", report_page("loaded", "send();"))
    shell = launch(HTTP_SHELL)
    shell.window()
    panel.wait_for_report("loaded", timeout=40)
    # Two crash loops of five kills, each kill as soon as the page is back: the first reload of
    # a loop comes at once, the next ones after 1, 2, 4 and 8 s. A calm spell between the loops
    # starts the schedule again.
    delays = [0, 1, 2, 4, 8]
    level = None
    for loop in range(2):
        if loop:
            time.sleep(QUICK_CRASH_SECONDS + 0.5)
        for kill, delay in enumerate(delays):
            panel.reports.clear()
            processes = _web_processes(shell.pid)
            assert processes, f"no web content process before kill {kill + 1} of loop {loop + 1}"
            for pid in processes:
                os.kill(pid, signal.SIGKILL)
            panel.wait_for_report("loaded", timeout=delay + 20)
            assert shell.proc.poll() is None and shell.window(timeout=5)
            if level is None:
                # The first crash starts WebKit's memory-pressure watch a few seconds later, which
                # keeps a few files of /proc and the cgroup open from then on: the level is
                # taken once it watches.
                assert x11.wait_until(lambda: "/proc/meminfo" in _open_files(shell.pid), 30)
                level = _fds_and_threads(shell.pid)
    time.sleep(1)
    fds, threads = _fds_and_threads(shell.pid)
    # A leak of one per crash would show as nine; a couple may come and go on their own.
    assert fds <= level[0] + 3 and threads <= level[1] + 3, (level, (fds, threads))
    output = shell.output
    assert output.count("web content process terminated") == 10
    waits = re.findall(r"soon after a reload; reloading in (\d+) ms", output)
    assert waits == ["1000", "2000", "4000", "8000"] * 2, waits


def test_the_panel_comes_back_by_itself_when_its_server_does(launch):
    shell = launch(OUTAGE_SHELL)
    window = shell.window()
    # The shell's failure page, on the window's own navy, its text legible.
    drawn = x11.wait_until(lambda: page_drawn(shell, window, NAVY), timeout=40)
    assert drawn, "the failure page was not drawn on the window's ground"
    shot, g = drawn
    assert all(line["contrast"] >= 4.5 for line in text_lines(shot, g, NAVY))
    assert "could not be loaded (Could not connect to 127.0.0.1: Connection refused)" in \
        shell.output
    # The countdown follows the shell's schedule: 2 s, then 4 s after the next failure.
    assert x11.wait_until(lambda: "trying again in 4 s" in shell.output, timeout=40)

    with PanelServer(OUTAGE_PORT) as server:
        server.serve("/login", report_page("back", "send();"))
        server.wait_for_report("back", timeout=40)
    assert shell.proc.poll() is None
    # The panel's page replaced the failure page: its plain navy, with no text left.
    assert x11.wait_until(lambda: not text_lines(x11.Screenshot.take(shell.env),
                                                 x11.geometry(shell.env, window), NAVY))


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


def _storing_page(round_number):
    """Reads what the round before stored, stores this round's number, then reports."""
    return report_page("stored", f"""
r.before = {{ cookie: document.cookie, local: localStorage.getItem('round') }};
document.cookie = 'round={round_number}; Path=/; Max-Age=86400';
localStorage.setItem('round', '{round_number}');
send();""")


@pytest.mark.parametrize("how", [signal.SIGTERM, signal.SIGKILL], ids=["SIGTERM", "SIGKILL"])
def test_a_cookie_and_local_storage_stored_just_before_the_end_are_there_at_the_next_start(
        launch, panel, how):
    rounds = 20
    for number in range(1, rounds + 1):
        panel.clear()
        panel.serve("/login", _storing_page(number))
        shell = launch(HTTP_SHELL)
        report = panel.wait_for_report("stored", timeout=40)
        if number > 1:
            before = {"cookie": f"round={number - 1}", "local": str(number - 1)}
            assert report["before"] == before, f"round {number} after {how.name}"
        # Ended the moment the page has stored its values.
        shell.signal(how)
        shell.wait(timeout=30)
        shell.stop()
