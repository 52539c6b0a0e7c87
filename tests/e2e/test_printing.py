"""Printing the page: Ctrl+P opens the desktop's print dialog for it, printing to a file writes a
PDF that holds the page's text, and the page runs on while the dialog is open and after it is
closed, by printing or by cancelling. The page's own window.print() goes through the command
bridge, which refuses it to the panel: it prints nothing and opens no dialog."""

import shutil
import subprocess

import pytest

from conftest import HTTP_SHELL, report_page, save_artifact
from screen_reader import accessible
import x11

PAGE = report_page("printing", """
// The page reports every 300 ms that it still runs.
r.ticks = 0;
setInterval(() => { r.ticks += 1; send(); }, 300);
r.own_print = 'pending';
window.print().then(() => { r.own_print = 'printed'; send(); },
                    (error) => { r.own_print = String(error); send(); });
""", body="<h1>Quarterly invoice 4711</h1><p>Paid in full by the harbour.</p>")


def print_dialogs(shell):
    return x11.find_windows(shell.env, pid=shell.pid, name="^Print$", both=True)


def test_ctrl_p_prints_the_page_to_a_pdf_and_the_page_runs_on(launch, panel, home):
    if shutil.which("pdftotext") is None:
        pytest.skip("pdftotext is not installed (poppler-utils, tools/setup.sh)")
    panel.serve("/login", PAGE)
    shell = launch(HTTP_SHELL, NO_AT_BRIDGE="0")
    window = shell.window()
    panel.wait_for(lambda server: server.reports.get("printing", {}).get("own_print")
                   not in (None, "pending"), 30)
    # The page's own window.print() is refused by the permission table and shows nothing.
    own = panel.reports["printing"]["own_print"]
    assert "not allowed" in own, own
    assert print_dialogs(shell) == []

    dialog = None
    for _ in range(3):  # a press the X server gave nobody is sent again
        x11.key(shell.env, window, "ctrl+p")
        dialog = x11.wait_until(lambda: print_dialogs(shell), timeout=15)
        if dialog:
            break
    assert dialog, f"Ctrl+P opened no print dialog; the shell wrote:\n{shell.output[-2000:]}"
    dialog = dialog[-1]
    # The dialog lists its printers, with none chosen: "Print to File" is chosen, and then its
    # Print button can be pressed.
    assert x11.wait_until(lambda: any(text == "Print to File" for _, text, _ in
                                      dialog_texts(shell)), timeout=30), dialog_texts(shell)
    cell = next(o for window in accessible(shell) if window["name"] == "Print"
                for o in window["objects"] if (o["text"] or o["name"]) == "Print to File")
    x, y, width, height = cell["extents"]
    x11.click(shell.env, x + width // 2, y + height // 2)
    ready = x11.wait_until(lambda: printable(shell), timeout=30)
    assert ready, f"the dialog never offered to print to a file: {dialog_texts(shell)}"
    save_artifact(x11.Screenshot.take(shell.env, dialog), "print-dialog.png")

    # The page runs on while the dialog is open.
    ticks = panel.reports["printing"]["ticks"]
    panel.wait_for(lambda server: server.reports["printing"]["ticks"] > ticks + 2, 20)

    # "Print to File" is the printer a machine without a print server has; the dialog's Print
    # button (Alt+P) writes the file it names, output.pdf in the user's documents or home.
    x11.key(shell.env, dialog, "alt+p")
    assert x11.wait_until(lambda: not print_dialogs(shell), timeout=30), "the dialog stayed"
    written = x11.wait_until(lambda: sorted(home.rglob("output.pdf")), timeout=30)
    assert written, f"no PDF was written under {home}"
    text = x11.wait_until(lambda: pdf_text(written[0]), timeout=30)
    assert "Quarterly invoice 4711" in text and "Paid in full by the harbour." in text, text

    # And after it; cancelled, the dialog prints nothing and the page runs on as well.
    ticks = panel.reports["printing"]["ticks"]
    panel.wait_for(lambda server: server.reports["printing"]["ticks"] > ticks + 2, 20)
    written[0].unlink()
    x11.key(shell.env, window, "ctrl+p")
    dialog = x11.wait_until(lambda: print_dialogs(shell), timeout=30)
    assert dialog, "a second Ctrl+P opened no dialog"
    x11.key(shell.env, dialog[-1], "Escape")
    assert x11.wait_until(lambda: not print_dialogs(shell), timeout=30), "Escape left the dialog"
    ticks = panel.reports["printing"]["ticks"]
    panel.wait_for(lambda server: server.reports["printing"]["ticks"] > ticks + 2, 20)
    assert not list(home.rglob("output.pdf")) and shell.proc.poll() is None


def dialog_texts(shell):
    return [[o["role"], o["text"] or o["name"], o["states"]] for window in accessible(shell)
            if window["name"] == "Print" for o in window["objects"]]


def printable(shell):
    """Whether the print dialog offers "Print to File" and its Print button is enabled."""
    found = dialog_texts(shell)
    offers_file = any(text == "Print to File" for _, text, _ in found)
    button = any(role == "push button" and text == "Print" and "sensitive" in states
                 for role, text, states in found)
    return offers_file and button


def pdf_text(path):
    result = subprocess.run(["pdftotext", str(path), "-"], capture_output=True, text=True,
                            timeout=30)
    return result.stdout if result.returncode == 0 else ""
