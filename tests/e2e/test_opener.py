"""The URL opener in a real engine: the shell's own page opens a URL with the desktop's default
handler and reveals files through the file manager on the session bus, its refusals carry their
texts, its link script takes over only the clicks it should, and the hosted panel opens nothing.

The stand-ins are registered the way the desktop finds them: a desktop entry in the test's
$XDG_DATA_HOME/applications made the default for https and mailto URLs by the test's
$XDG_CONFIG_HOME/mimeapps.list (xdg-open reads both), and a service owning
org.freedesktop.FileManager1 on the test's own session bus."""

import json
import subprocess
import sys
import time
from pathlib import Path

import pytest

from conftest import HTTP_SHELL, OPENER_SHELL

TOOLS = Path(__file__).resolve().parent / "tools"
URL = "https://panel.example/servers/7/logs?from=2024-01-01&level=warn&q=$(id)#end"


@pytest.fixture
def handler(home):
    """The recording default handler for https and mailto URLs; returns its log."""
    log = home / "launches"
    applications = home / "data" / "applications"
    applications.mkdir(parents=True, exist_ok=True)
    (applications / "recording-browser.desktop").write_text(
        "[Desktop Entry]\nType=Application\nName=Recording browser\n"
        f"Exec={sys.executable} {TOOLS / 'url_handler.py'} {log} %u\n"
        "MimeType=x-scheme-handler/https;x-scheme-handler/mailto;\n")
    (home / "config" / "mimeapps.list").write_text(
        "[Default Applications]\n"
        "x-scheme-handler/https=recording-browser.desktop\n"
        "x-scheme-handler/mailto=recording-browser.desktop\n")
    yield log
    (home / "release").touch()  # lets every handler still waiting end


@pytest.fixture
def file_manager(shell_env, home):
    """The recording file manager on the test's session bus; returns its log."""
    log = home / "show-items"
    service = subprocess.Popen([sys.executable, str(TOOLS / "file_manager.py"), str(log)],
                               env=shell_env, stdout=subprocess.PIPE, text=True)
    assert service.stdout.readline().strip() == "ready"
    yield log
    service.terminate()
    service.wait(timeout=10)


def lines(log):
    return [json.loads(line) for line in log.read_text().splitlines()] if log.exists() else []


def wait_for_lines(log, count, timeout=30.0):
    deadline = time.monotonic() + timeout
    while len(lines(log)) < count:
        if time.monotonic() > deadline:
            raise TimeoutError(f"{log} has {lines(log)}, the test waited for {count} lines")
        time.sleep(0.05)
    return lines(log)


def test_the_shells_page_opens_urls_reveals_files_and_takes_over_links(
        launch, panel, handler, file_manager, home):
    docs = home / "docs"
    docs.mkdir()
    first, second = docs / "first report.txt", docs / "zweite Übersicht.txt"
    first.write_text("1")
    second.write_text("2")
    panel.serve("/plan", json.dumps({
        "url": URL,
        "ftp": "ftp://files.example/pub/a.iso",
        "capitals": "HTTPS://panel.example/x",
        "reveal": [str(first), str(docs / ".." / "docs" / second.name)],
        "missing": str(docs / "gone.txt"),
    }), content_type="application/json", headers={"Access-Control-Allow-Origin": "*"})
    launch(OPENER_SHELL)
    report = panel.wait_for_report("opener", timeout=60)
    assert "error" not in report

    # The promise resolved while the handler still runs: it waits for the release below.
    assert report["https"] == ["resolved", None]
    assert not any("exited" in line for line in lines(handler))
    assert report["ftp"] == ["rejected", "Not allowed to open url ftp://files.example/pub/a.iso"]
    assert report["capitals"] == ["rejected", "Not allowed to open url HTTPS://panel.example/x"]
    assert report["withApp"] == ["rejected", f"Not allowed to open url {URL} with firefox"]
    assert report["missingUrl"] == [
        "rejected",
        "invalid args `url` for command `open_url`: command open_url missing required key url"]

    # One ShowItems call with both files, canonical; the missing file made none.
    assert report["reveal"] == ["resolved", None]
    assert report["revealMissing"] == ["rejected", "No such file or directory"]
    assert lines(file_manager) == [[[first.as_uri(), second.as_uri()], ""]]

    # The link script took over only the plain click on a _blank mailto: link.
    assert report["clicks"] == {"meta": False, "middle": False, "noHref": False, "taken": True}

    # The handler got each URL as exactly one argument: the https URL, then the clicked address.
    launches = wait_for_lines(handler, 2)
    assert sorted(line["argv"] for line in launches) == \
        sorted([[URL], ["mailto:taken@example.com"]])
    (home / "release").touch()
    assert [line for line in wait_for_lines(handler, 4) if "exited" in line]


def test_a_blank_link_in_the_panel_opens_nothing(launch, panel, handler):
    panel.serve("/login", """<!doctype html><html><head><meta charset="utf-8"></head><body><script>
      const r = { name: 'panel' };
      addEventListener('click', event => {
        r.taken = event.defaultPrevented;
        event.preventDefault();
      });
      addEventListener('load', async () => {
        const link = document.createElement('a');
        link.href = 'https://panel.example/docs';
        link.target = '_blank';
        document.body.appendChild(link);
        link.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 }));
        r.direct = await window.__VANTOREL_INTERNALS__.invoke('plugin:opener|open_url',
            { url: 'https://panel.example/docs' }).then(v => ['resolved', v], e => ['rejected', e]);
        await fetch('/report', { method: 'POST', body: JSON.stringify(r) });
      });
    </script></body></html>""")
    shell = launch(HTTP_SHELL)
    report = panel.wait_for_report("panel", timeout=60)
    assert report["taken"] is True
    assert report["direct"] == ["rejected", "Command plugin:opener|open_url not allowed by ACL"]
    # Both requests, the link script's and the page's own, reached the shell and were refused.
    # (A request of the ipc scheme names its page by the origin the engine sent.)
    requests = [line for line in shell.output.splitlines()
                if "command request plugin:opener|open_url from http://127.0.0.1:27631" in line]
    assert len(requests) == 2
    assert lines(handler) == []
