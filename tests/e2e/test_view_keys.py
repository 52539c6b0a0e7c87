"""The keys a browser tab answers, after the page: F5 and Ctrl+R reload the page, Alt+Left and
Alt+Right go back and forward; a page that takes one of them for itself keeps it."""

import time

from conftest import HTTP_SHELL, report_page
import x11

# The first page goes on to the second once; each reports every time it is shown (also from the
# back-forward cache).
FIRST = report_page("first", """
r.shown = 0;
addEventListener('pageshow', () => {
  r.shown += 1;
  send().then(() => {
    if (!sessionStorage.getItem('went')) {
      sessionStorage.setItem('went', 'yes');
      location.href = '/second';
    }
  });
});
""")
# The second page forges an Alt+Left of its own once, which must move nothing.
SECOND = report_page("second", """
addEventListener('pageshow', () => { r.stamp = performance.now() + Date.now(); send(); });
if (!sessionStorage.getItem('forged')) {
  sessionStorage.setItem('forged', 'yes');
  dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowLeft', altKey: true, bubbles: true }));
}
""")


def press_until(shell, window, keys, done, tries=3):
    """Presses keys until done() holds; a press the X server gave nobody is sent again, and one
    that arrived is never repeated (it would act twice)."""
    for _ in range(tries):
        x11.key(shell.env, window, keys)
        if x11.wait_until(done, timeout=10):
            return
    raise AssertionError(f"{keys} did nothing; the shell wrote:\n{shell.output[-2000:]}")


def test_history_and_reload_keys(launch, panel):
    panel.serve("/login", FIRST)
    panel.serve("/second", SECOND)
    shell = launch(HTTP_SHELL)
    window = shell.window()
    panel.wait_for(lambda server: "second" in server.reports, 30)
    time.sleep(1)
    assert panel.reports["first"]["shown"] == 1 and len(panel.requests_for("/login")) == 1, (
        "a key the page made up went back")

    # Back to the first page (from the cache, or loaded again), and forward to the second.
    press_until(shell, window, "alt+Left",
                lambda: panel.reports["first"]["shown"] >= 2 or
                len(panel.requests_for("/login")) >= 2)
    stamp = panel.reports["second"]["stamp"]
    press_until(shell, window, "alt+Right",
                lambda: panel.reports["second"]["stamp"] != stamp)

    for keys in ("F5", "ctrl+r"):
        count = len(panel.requests_for("/second"))
        press_until(shell, window, keys, lambda: len(panel.requests_for("/second")) > count)


def test_a_page_that_takes_the_keys_keeps_them(launch, panel):
    panel.serve("/login", FIRST)
    panel.serve("/second", report_page("second", """
        r.took = [];
        addEventListener('keydown', (event) => {
          if (event.key === 'F5' || (event.altKey && event.key === 'ArrowLeft')) {
            event.preventDefault();
            r.took.push(event.key);
            send();
          }
        });
        send();
    """))
    shell = launch(HTTP_SHELL)
    window = shell.window()
    panel.wait_for(lambda server: "second" in server.reports, 30)
    press_until(shell, window, "F5", lambda: "F5" in panel.reports["second"]["took"])
    press_until(shell, window, "alt+Left",
                lambda: "ArrowLeft" in panel.reports["second"]["took"])
    time.sleep(1)
    assert len(panel.requests_for("/second")) == 1
    assert len(panel.requests_for("/login")) == 1 and panel.reports["first"]["shown"] == 1
