"""The shell's own page when the panel cannot be reached: the reason for each kind of failure
(a host that does not resolve, a port nobody listens on, a certificate from an authority the
shell does not trust), the countdown and the Try now button, the panel loaded at once by the
button and by a reload, the window buttons' corner left free, and readable text on two grounds."""

import re

import pytest
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.common.by import By

import x11
from conftest import FRAME, NAVY, report_page, save_artifact
from panel_server import PanelServer, tls_context
from test_webdriver import start_session, stop_tree

FAILING_SHELL = "vantorel-test-failing-shell"
CREAM = (250, 240, 200)
LATE_PORT = 27636     # a server the test starts only once the page shows
CLOSED_PORT = 27637   # nothing ever listens here
DRIVER_PORT = 27639   # this file's WebKitWebDriver, apart from test_webdriver.py's
# The corner kept for the window buttons, and the strip of discs in it (docs/desktop.md).
BOX = (80, 28)
DISCS = (5, 6, 73, 16)


def env_for(url, ground):
    return {"VANTOREL_TEST_PANEL_URL": url, "VANTOREL_TEST_GROUND": ",".join(map(str, ground))}


def text_lines(shot, g, ground):
    """The bands of rows below the buttons' corner that hold anything but the ground, each with
    the contrast of its most contrasting pixel (a glyph's core, in the text's own colour)."""
    bands, current = [], None
    for y in range(g.y + BOX[1], g.y + g.height - 10):
        best = 1.0
        for x in range(g.x + 10, g.x + g.width - 10, 2):
            pixel = shot.pixel(x, y)
            if pixel != ground:
                best = max(best, x11.contrast(pixel, ground))
        if best > 1.0:
            current = current or {"top": y - g.y, "contrast": 1.0}
            current["contrast"] = max(current["contrast"], best)
        elif current:
            bands.append(current)
            current = None
    return bands


def page_drawn(shell, window, ground):
    """The screenshot once the page shows its lines of text on the ground, else None."""
    g = x11.geometry(shell.env, window)
    shot = x11.Screenshot.take(shell.env)
    ground_seen = shot.pixel(g.x + g.width // 2, g.y + g.height - 20)
    if ground_seen != ground or len(text_lines(shot, g, ground)) < 5:
        return None
    return shot, g


@pytest.fixture
def driven(shell_env, tmp_path):
    """driven(url, ground) starts WebKitWebDriver, whose session runs the failing shell on that
    URL and ground with web automation switched on, and returns the session."""
    drivers, sessions = [], []

    def start(url, ground=NAVY):
        env = {**shell_env, **env_for(url, ground), "VANTOREL_WEB_AUTOMATION": "true"}
        driver, session = start_session(env, DRIVER_PORT, FAILING_SHELL,
                                        tmp_path / f"driver-{len(drivers)}.log")
        drivers.append(driver)
        sessions.append(session)
        return session

    yield start
    for session in sessions:
        try:
            session.quit()
        except Exception:  # noqa: BLE001 - the window may have gone already
            pass
    for driver in drivers:
        stop_tree(driver)


def shown_page(session):
    """The failure page's title and lines, once it shows. The shell's next try replaces the page
    with a new one now and then; a reading that such a swap cut short is made again."""
    def read():
        try:
            if not session.find_elements(By.ID, "try-now"):
                return None
            text = {name: session.find_element(By.CSS_SELECTOR, selector).text
                    for name, selector in (("title", "h1"), ("reason", ".reason"),
                                           ("advice", ".advice"), ("next", "#next-try"),
                                           ("button", "#try-now"), ("detail", ".detail"))}
            text["document title"] = session.title
            text["document"] = session.execute_script("return document.URL")
            text["view"] = session.current_url
            return text
        except WebDriverException:
            return None
    page = x11.wait_until(read, timeout=40)
    assert page, "the failure page did not show"
    return page


@pytest.mark.parametrize("where, title, reason, detail", [
    ("http://panel.vantorel.invalid/login", "Can't reach Vantorel",
     "The server panel.vantorel.invalid could not be found.", "panel.vantorel.invalid"),
    (f"http://127.0.0.1:{CLOSED_PORT}/login", "Can't reach Vantorel",
     "The server 127.0.0.1 refused the connection.", "Connection refused"),
    # {untrusted}: the port the untrusted server below took from the system.
    ("https://127.0.0.1:{untrusted}/login", "The connection is not secure",
     "its certificate cannot be trusted: it is signed by an authority this computer does not "
     "trust", "https://127.0.0.1:{untrusted}/login"),
], ids=["host not found", "refused", "untrusted certificate"])
def test_each_failure_shows_its_reason_the_countdown_and_the_button(driven, test_ca, where, title,
                                                                    reason, detail):
    # A server whose certificate comes from the tests' own authority, which the shell's system
    # does not trust.
    with PanelServer(tls_context=tls_context(test_ca["cert"], test_ca["key"])) as server:
        where = where.format(untrusted=server.port)
        detail = detail.format(untrusted=server.port)
        server.serve("/login", report_page("untrusted", "send();"))
        session = driven(where)
        page = shown_page(session)
        assert not server.reports, "the page of an untrusted server was shown"
    assert page["title"] == page["document title"] == title
    assert reason in page["reason"], page
    assert detail in page["detail"] and where in page["detail"], page
    assert re.fullmatch(r"Trying again in \d+ s|Trying again…", page["next"]), page
    assert page["button"] == "Try now", page
    # The button takes the focus as the page is shown (autofocus applies a moment after the
    # page is parsed), so Return or Space presses it without a click.
    assert x11.wait_until(
        lambda: session.switch_to.active_element.get_attribute("id") == "try-now", timeout=10)
    # The page is of no origin; the web view still names the failed URL, which a reload loads.
    assert page["document"] == "about:blank" and page["view"] == where, page
    if title == "The connection is not secure":
        assert "Tell your administrator" in page["advice"] and "no way to go on" in page["advice"]


def test_a_reload_while_the_page_shows_loads_the_panel(driven):
    session = driven(f"http://127.0.0.1:{LATE_PORT}/login")
    shown_page(session)
    with PanelServer(LATE_PORT) as server:
        server.serve("/login", report_page("reloaded", "send();"))
        session.refresh()
        server.wait_for_report("reloaded", timeout=20)
        assert session.current_url == f"http://127.0.0.1:{LATE_PORT}/login"
        # The stand-in took the failed page's place: the back/forward list has the panel once.
        assert session.execute_script("return history.length") == 1


def test_try_now_loads_the_panel_at_once_from_the_keyboard(launch):
    shell = launch(FAILING_SHELL, **env_for(f"http://127.0.0.1:{LATE_PORT}/login", NAVY))
    window = shell.window()
    # Three failures in a row: the next automatic try is 8 s away.
    assert x11.wait_until(lambda: "trying again in 8 s" in shell.output, timeout=40), shell.output
    assert x11.wait_until(lambda: page_drawn(shell, window, NAVY))
    tries_before = shell.output.count("trying the page again")
    with PanelServer(LATE_PORT) as server:
        server.serve("/login", report_page("now", "send();"))
        # The button has the focus from the start: Return presses it.
        x11.key(shell.env, window, "Return")
        server.wait_for_report("now", timeout=20)
    # It was the button, not the shell's schedule, that loaded the panel.
    assert shell.output.count("trying the page again") == tries_before


@pytest.mark.parametrize("ground", [NAVY, CREAM], ids=["navy", "cream"])
def test_the_buttons_corner_stays_free_and_the_text_reads_on_the_ground(launch, ground):
    shell = launch(FAILING_SHELL, **env_for("http://panel.vantorel.invalid/login", ground))
    window = shell.window()
    drawn = x11.wait_until(lambda: page_drawn(shell, window, ground), timeout=40)
    assert drawn, "the failure page was not drawn on the window's ground"
    shot, g = drawn
    save_artifact(shot, f"failure-page-{ground[0]}-{ground[1]}-{ground[2]}.png",
                  (g.x, g.y, g.width, g.height))
    # In the corner only the discs of the window buttons (a pixel of edge smoothing around
    # them aside); around them the ground. The page starts inside the window's frame.
    dx, dy, dw, dh = DISCS
    stray = [(x, y) for y in range(BOX[1]) for x in range(BOX[0])
             if not (dx - 1 <= x <= dx + dw and dy - 1 <= y <= dy + dh)
             and shot.pixel(g.x + FRAME + x, g.y + FRAME + y) != ground]
    assert not stray, f"the page draws in the buttons' corner at {stray[:10]}"
    lines = text_lines(shot, g, ground)
    # Title, reason, advice (one or two lines), countdown, button, detail: all legible.
    assert all(line["contrast"] >= 4.5 for line in lines), lines
    assert lines[0]["top"] >= BOX[1]


def test_an_error_status_with_no_page_gets_the_failure_page_and_one_with_a_page_keeps_it(
        driven, panel_at_late_port):
    panel_at_late_port.serve("/login", body=b"", content_type="text/plain", status=503)
    page = shown_page(driven(f"http://127.0.0.1:{LATE_PORT}/login"))
    assert "answered with an error (status 503) and no page" in page["reason"], page
    # The server's own error page is the server's to show: the next try shows it.
    panel_at_late_port.serve("/login", report_page("own error page", "send();"), status=503)
    panel_at_late_port.wait_for_report("own error page", timeout=40)


@pytest.fixture
def panel_at_late_port():
    with PanelServer(LATE_PORT) as server:
        yield server
