"""The panel's login survives a restart: its cookies are kept in the shell's data store."""

import pytest

from conftest import HTTP_SHELL, HTTPS_SHELL, report_page

SET_COOKIE = "session=signed-in; Path=/; Max-Age=86400; HttpOnly"


def _login_page():
    return "<!doctype html><title>Login</title><body>login</body>"


@pytest.mark.parametrize("secure", [False, True], ids=["http", "https"])
def test_the_login_cookie_is_back_after_a_restart(launch, request, home, secure):
    server = request.getfixturevalue("https_panel" if secure else "panel")
    server.clear()
    trust = request.getfixturevalue("test_ca")["bundle"] if secure else None
    cookie = SET_COOKIE + ("; Secure" if secure else "")
    server.serve("/login", _login_page(), headers={"Set-Cookie": cookie})
    binary = HTTPS_SHELL if secure else HTTP_SHELL

    first = launch(binary, trust=trust)
    window = first.window()
    assert "cookie" not in server.wait_for_request("/login")[0].headers
    assert first.end_by_key(window) == 0
    # The web view keeps its site data under the per-user data directory of the identifier.
    assert (home / "data" / "com.vantorel.panel" / "webkit" / "cookies.sqlite").is_file()

    second = launch(binary, trust=trust)
    second.window()
    again = server.wait_for_request("/login", count=2)[1]
    assert again.headers.get("cookie") == "session=signed-in"


def test_a_cookie_without_an_expiry_ends_with_the_app(launch, panel):
    # A session cookie, as a browser keeps it: for the run, not across a restart.
    panel.serve("/login", report_page("first", "r.cookie = document.cookie; send();"),
                headers={"Set-Cookie": "tab=open; Path=/"})
    first = launch(HTTP_SHELL)
    window = first.window()
    # Within the run the page has it.
    assert panel.wait_for_report("first", timeout=60)["cookie"] == "tab=open"
    assert first.end_by_key(window) == 0

    panel.serve("/login", report_page("second", "r.cookie = document.cookie; send();"))
    second = launch(HTTP_SHELL)
    try:
        report = panel.wait_for_report("second", timeout=60)
    except TimeoutError:
        raise AssertionError("the second run did not load the panel; its output ends with:\n"
                             + second.output[-3000:]) from None
    assert report["cookie"] == ""
    assert "cookie" not in panel.requests_for("/login")[1].headers
    second.stop()
