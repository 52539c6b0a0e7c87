"""Find in the page, as a user and a screen reader meet it: Ctrl+F opens the shell's find bar in
the window's top right, it counts the matches as the user types and goes to the next and previous
one with the engine (which selects the match in the page), Escape closes it and gives the page
the focus back, and a page that takes Ctrl+F for itself keeps it."""

import subprocess

from conftest import NAVY, HTTP_SHELL, report_page, save_artifact
from screen_reader import accessible
import x11

# Three matches of "harbour", each in an element the page can name, and a page that reports
# which of them holds the selection (the engine selects the match it goes to) and the keys it
# is given.
PAGE = report_page("find", """
r.keys = [];
r.selected = null;
function report() {
  const node = getSelection().anchorNode;
  const element = node && (node.nodeType === 1 ? node : node.parentElement);
  const match = element && element.closest('[data-match]');
  r.selected = match ? match.dataset.match : null;
  send();
}
document.addEventListener('selectionchange', report);
addEventListener('keydown', (event) => { r.keys.push(event.key); report(); });
report();
""", body="""
<p data-match="1">The harbour opens at six.</p>
<p>Ships wait outside.</p>
<p data-match="2">A second Harbour master signs.</p>
<p data-match="3">Back to the harbour at noon.</p>""")

NAMES = {"Find in page": "text", "Previous match": "push button", "Next match": "push button",
         "Close find bar": "push button"}


def find_bar(shell):
    """The find bar's objects (field, count, buttons) while it shows; none when it is hidden."""
    for window in accessible(shell):
        for index, found in enumerate(window["objects"]):
            if found["name"] == "Find in page" and found["role"] != "text":
                inside = window["objects"][index + 1:index + 10]
                return inside if "showing" in found["states"] else None
    return None


def count_says(shell, words):
    """Waits until the bar's count says `words`; returns what the bar holds."""
    seen = []

    def says():
        bar = find_bar(shell) or []
        seen[:] = [o["text"] or o["name"] for o in bar]
        return bar if words in seen else None

    bar = x11.wait_until(says, timeout=30)
    assert bar, f"the find bar did not say {words!r}; it held {seen}"
    return bar


def focused(shell):
    """The name of the find bar's object that has the keyboard focus."""
    for found in find_bar(shell) or []:
        if "focused" in found["states"]:
            return found["name"]
    return None


def type_text(shell, text):
    subprocess.run(["xdotool", "type", "--delay", "50", text], env=shell.env, check=True,
                   timeout=30)


def test_the_find_bar_counts_goes_round_the_matches_and_gives_the_focus_back(launch, panel):
    panel.serve("/login", PAGE)
    shell = launch(HTTP_SHELL, NO_AT_BRIDGE="0")
    window = shell.window()
    panel.wait_for(lambda server: "find" in server.reports, 30)

    x11.key(shell.env, window, "ctrl+f")
    bar = x11.wait_until(lambda: find_bar(shell), timeout=30)
    assert bar, "Ctrl+F opened no find bar"
    # Named for a screen reader, the field has the focus.
    assert {o["name"]: o["role"] for o in bar if o["name"] in NAMES} == NAMES
    field = next(o for o in bar if o["name"] == "Find in page")
    assert "focused" in field["states"]

    type_text(shell, "harbour")
    count_says(shell, "1 of 3")
    panel.wait_for(lambda server: server.reports["find"]["selected"] == "1", 20)
    screenshot = x11.Screenshot.take(shell.env)
    box = x11.geometry(shell.env, window)
    save_artifact(screenshot, "find-bar.png", (box.x + box.width - 480, box.y, 480, 90))

    # Return, F3 and Shift+Return go round the three, the engine's selection with them.
    for keys, words, selected in [("Return", "2 of 3", "2"), ("F3", "3 of 3", "3"),
                                  ("Return", "1 of 3", "1"), ("shift+Return", "3 of 3", "3"),
                                  ("shift+F3", "2 of 3", "2")]:
        x11.key(shell.env, window, keys)
        count_says(shell, words)
        panel.wait_for(lambda server: server.reports["find"]["selected"] == selected, 20)

    # A reload under the open bar counts the new page's matches from the top again.
    x11.key(shell.env, window, "F5")
    count_says(shell, "1 of 3")

    # The bar sits in the top right corner on the window's colour, with text that reads on it.
    assert_readable_corner(screenshot, box)

    # Tab reaches each of the bar's buttons; the field comes back after them.
    for name in ("Previous match", "Next match", "Close find bar"):
        x11.key(shell.env, window, "Tab")
        assert x11.wait_until(lambda: focused(shell) == name, timeout=20), focused(shell)
    for _ in range(3):
        x11.key(shell.env, window, "shift+Tab")
    assert x11.wait_until(lambda: focused(shell) == "Find in page", timeout=20), focused(shell)

    x11.key(shell.env, window, "ctrl+a")
    type_text(shell, "lighthouse")
    count_says(shell, "No matches")

    # The page saw none of the letters typed into the bar; after Escape it has the focus again.
    x11.key(shell.env, window, "Escape")
    assert x11.wait_until(lambda: find_bar(shell) is None, timeout=20), "Escape left the bar"
    x11.key(shell.env, window, "x")
    panel.wait_for(lambda server: "x" in server.reports["find"]["keys"], 20)
    keys = panel.reports["find"]["keys"]
    assert not set("harboulight") & set(keys), f"the page was given the bar's keys: {keys}"


def assert_readable_corner(screenshot, box):
    """The window's top right corner holds the bar: the window's navy, and text on it at 4.5:1
    or better (the lightest pixel there against the navy)."""
    corner = [screenshot.pixel(x, y) for x in range(box.x + box.width - 420, box.x + box.width - 20)
              for y in range(box.y + 4, box.y + 40)]
    assert corner.count(NAVY) > len(corner) // 3, "the bar is not on the window's colour"
    lightest = max(corner, key=x11.luminance)
    assert x11.contrast(lightest, NAVY) >= 4.5, f"the bar's lightest text {lightest} on {NAVY}"


def test_a_page_that_takes_ctrl_f_keeps_it(launch, panel):
    panel.serve("/login", report_page("own-find", """
        r.took = 0;
        addEventListener('keydown', (event) => {
          if (event.ctrlKey && event.key === 'f') {
            event.preventDefault();
            r.took += 1;
            send();
          }
        });
        send();
    """))
    shell = launch(HTTP_SHELL, NO_AT_BRIDGE="0")
    window = shell.window()
    panel.wait_for(lambda server: "own-find" in server.reports, 30)
    # A press the X server gave nobody is sent again (see test_lifecycle.py).
    for _ in range(3):
        x11.key(shell.env, window, "ctrl+f")
        try:
            panel.wait_for(lambda server: server.reports["own-find"]["took"] >= 1, 10)
            break
        except TimeoutError:
            continue
    assert panel.reports["own-find"]["took"] >= 1, "the page was never given Ctrl+F"
    # The window got no find bar: once the shell has had the time to show one, there is none.
    assert x11.wait_until(lambda: accessible(shell), timeout=30), "the window is not readable"
    assert find_bar(shell) is None
