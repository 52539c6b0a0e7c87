"""The panel on a company network: reached through a proxy the environment names, or GNOME's
settings (a manual proxy, or a proxy auto-configuration file), with a login in the proxy's URL or
typed into the shell's own login dialog; a certificate from the company's own authority that the
system trusts; and a certificate on a token that says who the user is, chosen in the shell's own
chooser and unlocked with the token's PIN. Each way that ends without the panel ends on the
shell's failure page, which says why.

The proxy is a real squid, the only one that knows where panel.corp.test is, the token a real
SoftHSM2 token of the test's own (company_network.py). The tests read the dialogs and the failure
page as a screen reader does, and type into the dialogs as a user does."""

import re
import subprocess

import pytest

import x11
from company_network import (CLIENT_NAME, CLOSED_PROXY_PORT, CORP_SHELL, GNOME_ENV,
                             LOGIN_PROXY_PORT, PANEL_HOST, PANEL_PORT, PROXY_PASSWORD,
                             PROXY_PORT, PROXY_USER, TOKEN_LABEL, TOKEN_PIN)
from conftest import report_page
from screen_reader import accessible

pytest_plugins = ("company_network",)

# The shell's words: its dialogs' titles and texts, and the failure page's lines.
PROXY_LOGIN_TITLE = "Proxy Login"
PROXY_ASKS = f"The proxy 127.0.0.1:{LOGIN_PROXY_PORT} asks for a login"
PROXY_REFUSED_AGAIN = "The proxy did not accept that login."
REMEMBER = "Remember this login in the keyring"
PROXY_REFUSED = f"The proxy 127.0.0.1:{LOGIN_PROXY_PORT} did not accept the login"
PROXY_DOWN = f"The proxy server 127.0.0.1:{CLOSED_PROXY_PORT} cannot be reached"
NOT_SECURE = "The connection is not secure"
CHOOSER_TITLE = "Choose a Certificate"
PIN_TITLE = "Token PIN"
CERTIFICATE_MISSING = f"The server {PANEL_HOST}:{PANEL_PORT} asks for a certificate"
# How many wrong logins the shell lets the user type before it gives up.
LOGIN_TRIES = 3
# Wrong logins, each with a user name of its own, so that the proxy's log tells them apart.
WRONG_LOGINS = [(f"guest{n}", f"wrong{n}") for n in range(1, LOGIN_TRIES + 1)]

PANEL_PAGE = report_page("corp", "send();")


def start(launch, corp_pki, trusted=True, **env):
    """The company build, on the accessibility bus, in a system that trusts the company's
    authority (trusted=False: one that does not). Every panel that loads in these tests so
    also shows that a certificate from that authority is taken once the system trusts it."""
    return launch(CORP_SHELL, trust=corp_pki["bundle"] if trusted else None, NO_AT_BRIDGE="0",
                  **env)


def wait_for_panel(panel, shell):
    try:
        panel.wait_for_report("corp", timeout=90)
    except TimeoutError:
        raise AssertionError("the panel did not load; the shell's output ends with:\n"
                             + shell.output[-3000:]) from None


def texts(objects):
    return [o["text"] or o["name"] for o in objects if o["text"] or o["name"]]


def wait_for_failure_page(shell, words):
    """The failure page's texts once it shows in the window with `words` in one of them."""
    seen = []

    def page():
        for window in accessible(shell):
            objects = window["objects"]
            if any(o["role"] == "push button" and o["name"] == "Try now" for o in objects):
                seen[:] = texts(objects)
                if any(words in text for text in seen):
                    return seen
        return None

    assert x11.wait_until(page, timeout=90), (
        f"no failure page said {words!r}; the last one said {seen}; the shell's output ends "
        f"with:\n{shell.output[-3000:]}")
    return seen


def windows(shell, title):
    """The shell's mapped X windows titled `title`, newest last."""
    # --all: xdotool otherwise takes a window that has either the process or the title.
    found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                            str(shell.pid), "--name", f"^{re.escape(title)}$"],
                           env=shell.env, capture_output=True, text=True, timeout=20).stdout
    return [int(line) for line in found.split()]


def wait_for_window(shell, title, timeout=90):
    found = x11.wait_until(lambda: windows(shell, title), timeout)
    assert found, (f"no window titled {title!r} showed; the shell's output ends with:\n"
                   + shell.output[-3000:])
    return found[-1]


def wait_for_dialog(shell, title, words):
    """The shell's dialog titled `title`, once it shows and says `words`: its X window, and
    what a screen reader finds in it."""
    window = wait_for_window(shell, title)
    seen = []

    def read():
        for found in accessible(shell):
            if found["name"] == title and "showing" in found["states"]:
                seen[:] = texts(found["objects"])
                if any(words in text for text in seen):
                    return found
        return None

    found = x11.wait_until(read, timeout=60)
    assert found, f"the dialog {title!r} did not say {words!r}; it said {seen}"
    return window, found


def went_through(squid, shell, user="-", since=0):
    """Whether `squid` let `user` through to the panel (after its first `since` entries). The
    proxy records a tunnel once it closes, so the shell is ended first."""
    shell.stop()
    return x11.wait_until(lambda: squid.tunnelled(user, since=since), timeout=30)


def focus(shell, window):
    """Gives the window the keyboard focus, as a click on it would."""
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], env=shell.env,
                   capture_output=True, timeout=20)


def press(shell, window, *keys):
    """Types the keys (X key names; a letter or a digit names itself) into the window, as the
    keyboard does: to the window that has the focus. Sent to a window by its id instead, a key
    that closes it would leave its own release undelivered, and the key held down on the display
    for every test after."""
    focus(shell, window)
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], env=shell.env,
                   capture_output=True, timeout=60, check=True)


@pytest.mark.parametrize("squid, proxy_url, user", [
    ("proxy", f"http://127.0.0.1:{PROXY_PORT}", "-"),
    ("login_proxy", f"http://{PROXY_USER}:{PROXY_PASSWORD}@127.0.0.1:{LOGIN_PROXY_PORT}",
     PROXY_USER),
], ids=["proxy", "login in the proxy url"])
def test_the_panel_loads_through_the_proxy_the_environment_names(
        request, launch, corp_pki, corp_panel, squid, proxy_url, user):
    squid = request.getfixturevalue(squid)
    corp_panel.serve("/login", PANEL_PAGE)
    before = len(squid.entries())
    shell = start(launch, corp_pki, https_proxy=proxy_url)
    shell.window()
    wait_for_panel(corp_panel, shell)
    # A login given in the URL is the login: nobody is asked for one.
    assert not windows(shell, PROXY_LOGIN_TITLE)
    assert went_through(squid, shell, user, since=before), squid.entries()[before:]


@pytest.mark.parametrize("settings", [
    [("org.gnome.system.proxy", "mode", "'manual'"),
     ("org.gnome.system.proxy.https", "host", "'127.0.0.1'"),
     ("org.gnome.system.proxy.https", "port", str(PROXY_PORT))],
    [("org.gnome.system.proxy", "mode", "'auto'"),
     ("org.gnome.system.proxy", "autoconfig-url", "'{pac}'")],
], ids=["manual", "automatic"])
def test_the_panel_loads_through_the_proxy_of_the_gnome_settings(
        launch, corp_pki, corp_panel, proxy, pac_server, gnome_settings, settings):
    pac = f"http://127.0.0.1:{pac_server.port}/proxy.pac"
    for schema, key, value in settings:
        assert gnome_settings(schema, key, value.format(pac=pac)) == value.format(pac=pac)
    corp_panel.serve("/login", PANEL_PAGE)
    before = len(proxy.entries())
    shell = start(launch, corp_pki, **GNOME_ENV)
    shell.window()
    wait_for_panel(corp_panel, shell)
    assert went_through(proxy, shell, since=before), proxy.entries()[before:]
    if any(key == "autoconfig-url" for _, key, _ in settings):
        assert pac_server.requests_for("/proxy.pac")


def test_a_proxy_that_asks_for_a_login_gets_it_from_the_shells_dialog(
        launch, corp_pki, corp_panel, login_proxy):
    corp_panel.serve("/login", PANEL_PAGE)
    before = len(login_proxy.entries())
    shell = start(launch, corp_pki, https_proxy=f"http://127.0.0.1:{LOGIN_PROXY_PORT}")
    main = wait_for_window(shell, "Vantorel")
    dialog, _ = wait_for_dialog(shell, PROXY_LOGIN_TITLE, PROXY_ASKS)
    # Modal to the panel's window: the window manager keeps it above that window, and the panel
    # takes no input while it shows.
    hints = x11.properties(shell.env, dialog)
    owner = re.search(r"WM_TRANSIENT_FOR\(WINDOW\): window id # (0x[0-9a-f]+)", hints)
    assert owner and int(owner.group(1), 16) == main, hints
    assert "_NET_WM_STATE_MODAL" in hints, hints
    # The user name field has the focus once the dialog has it: the user types at once.
    focus(shell, dialog)

    def focused():
        for found in accessible(shell):
            if found["name"] == PROXY_LOGIN_TITLE:
                return [o["role"] for o in found["objects"] if "focused" in o["states"]]
        return None

    assert x11.wait_until(focused, timeout=30) == ["text"]
    press(shell, dialog, *PROXY_USER, "Tab", *PROXY_PASSWORD, "Return")
    wait_for_panel(corp_panel, shell)
    assert not windows(shell, PROXY_LOGIN_TITLE)
    assert went_through(login_proxy, shell, PROXY_USER, since=before), (
        login_proxy.entries()[before:])


def test_a_login_remembered_in_the_keyring_is_used_at_the_next_start(
        launch, corp_pki, corp_panel, login_proxy, keyring):
    corp_panel.serve("/login", PANEL_PAGE)
    before = len(login_proxy.entries())
    env = {"https_proxy": f"http://127.0.0.1:{LOGIN_PROXY_PORT}"}
    first = start(launch, corp_pki, **env)
    main = wait_for_window(first, "Vantorel")
    # With a keyring on the session the dialog offers to remember the login there.
    dialog, found = wait_for_dialog(first, PROXY_LOGIN_TITLE, PROXY_ASKS)
    assert any(o["role"] == "check box" and o["name"] == REMEMBER for o in found["objects"]), (
        texts(found["objects"]))
    # The user name, the password, the box ticked, and back to the password to log in.
    press(first, dialog, *PROXY_USER, "Tab", *PROXY_PASSWORD, "Tab", "space", "shift+Tab",
          "Return")
    wait_for_panel(corp_panel, first)
    assert first.end_by_key(main) == 0
    assert went_through(login_proxy, first, PROXY_USER, since=before)
    between = len(login_proxy.entries())

    # The next run signs in to the proxy with the kept login, and asks nothing.
    corp_panel.clear()
    corp_panel.serve("/login", PANEL_PAGE)
    second = start(launch, corp_pki, **env)
    wait_for_panel(corp_panel, second)
    assert not windows(second, PROXY_LOGIN_TITLE)
    assert went_through(login_proxy, second, PROXY_USER, since=between), (
        login_proxy.entries()[between:])


@pytest.mark.parametrize("logins, words", [
    # None: the user presses Escape.
    ([None], PROXY_ASKS),
    (WRONG_LOGINS, PROXY_REFUSED),
], ids=["cancelled", "wrong logins"])
def test_a_proxy_login_that_is_not_given_ends_on_the_failure_page(
        launch, corp_pki, corp_panel, login_proxy, logins, words):
    corp_panel.serve("/login", PANEL_PAGE)
    before = len(login_proxy.entries())
    shell = start(launch, corp_pki, https_proxy=f"http://127.0.0.1:{LOGIN_PROXY_PORT}")
    shell.window()
    for number, login in enumerate(logins):
        dialog, _ = wait_for_dialog(shell, PROXY_LOGIN_TITLE,
                                    PROXY_REFUSED_AGAIN if number else PROXY_ASKS)
        if login is None:
            press(shell, dialog, "Escape")
            continue
        user, password = login
        press(shell, dialog, *user, "Tab", *password, "Return")
        # The answer is in once the proxy has turned this login down; the dialog that shows
        # next is the shell's next question, not the one just answered.
        assert x11.wait_until(lambda: login_proxy.refused(user, since=before), timeout=60), (
            login_proxy.entries()[before:])
    wait_for_failure_page(shell, words)
    assert not windows(shell, PROXY_LOGIN_TITLE)
    # Every login typed reached the proxy, in order, and the shell tried no other.
    tried = [who for status, _, _, who in login_proxy.entries()[before:]
             if status.endswith("/407") and who != "-"]
    assert list(dict.fromkeys(tried)) == [login[0] for login in logins if login], tried
    assert not corp_panel.reports


@pytest.mark.parametrize("proxy_port, trusted, words", [
    (CLOSED_PROXY_PORT, True, PROXY_DOWN),
    (PROXY_PORT, False, NOT_SECURE),
], ids=["proxy down", "company authority not trusted"])
def test_a_panel_that_cannot_be_reached_ends_on_the_failure_page_that_says_why(
        launch, corp_pki, corp_panel, proxy, proxy_port, trusted, words):
    corp_panel.serve("/login", PANEL_PAGE)
    shell = start(launch, corp_pki, trusted, https_proxy=f"http://127.0.0.1:{proxy_port}")
    shell.window()
    wait_for_failure_page(shell, words)
    assert not corp_panel.reports


def test_the_certificate_on_the_token_signs_in_to_the_panel_once_its_pin_is_given(
        launch, corp_pki, corp_panel_asking_certificate, proxy, token):
    panel = corp_panel_asking_certificate
    panel.serve("/login", PANEL_PAGE)
    shell = start(launch, corp_pki, https_proxy=f"http://127.0.0.1:{PROXY_PORT}", **token)
    shell.window()
    chooser, _ = wait_for_dialog(shell, CHOOSER_TITLE, CLIENT_NAME)
    # The first certificate is chosen and Sign In is the default button.
    press(shell, chooser, "Return")
    pin, _ = wait_for_dialog(shell, PIN_TITLE, TOKEN_LABEL)
    press(shell, pin, *TOKEN_PIN, "Return")
    wait_for_panel(panel, shell)
    assert {r.client_certificate for r in panel.requests_for("/login")} == {CLIENT_NAME}
    assert not windows(shell, CHOOSER_TITLE) and not windows(shell, PIN_TITLE)


def test_a_certificate_not_chosen_ends_on_the_failure_page(
        launch, corp_pki, corp_panel_asking_certificate, proxy, token):
    panel = corp_panel_asking_certificate
    panel.serve("/login", PANEL_PAGE)
    shell = start(launch, corp_pki, https_proxy=f"http://127.0.0.1:{PROXY_PORT}", **token)
    shell.window()
    chooser, _ = wait_for_dialog(shell, CHOOSER_TITLE, CLIENT_NAME)
    press(shell, chooser, "Escape")
    wait_for_failure_page(shell, CERTIFICATE_MISSING)
    # Nothing was signed in with: the token was never asked for its PIN.
    assert not windows(shell, PIN_TITLE)
    assert not panel.reports
