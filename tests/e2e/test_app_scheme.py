"""The shell's own scheme in a real web view: the built-in card, and what pages fetch from it."""

from pathlib import Path

import pytest

from conftest import (CARD_SHELL, HTTP_PORT, HTTP_SHELL, HTTPS_PORT, HTTPS_SHELL, NAVY,
                      SCHEME_SHELL, report_page, save_artifact)
import x11

FRONTEND = Path(__file__).resolve().parent.parent / "fixtures" / "frontend"


def _size(name):
    return (FRONTEND / name).stat().st_size


def test_the_built_in_page_shows_the_card_on_the_navy_ground(launch, panel):
    shell = launch(CARD_SHELL)
    window = shell.window()
    g = x11.geometry(shell.env, window)

    # The card is drawn once the page has loaded: wait for the navy ground at the window's edge
    # and something lighter in its middle.
    def card_drawn():
        shot = x11.Screenshot.take(shell.env)
        edge = shot.pixel(g.x + 20, g.y + g.height - 20)
        middle = shot.pixel(g.x + g.width // 2, g.y + g.height // 2)
        return shot if edge == NAVY and middle[2] > NAVY[2] + 4 else None

    shot = panel.wait_for(lambda _: card_drawn(), timeout=30)
    save_artifact(shot, "built-in-page.png", (g.x, g.y, g.width, g.height))
    # The ground is navy at the edges of the window.
    for x, y in [(g.x + 20, g.y + g.height - 20), (g.x + g.width - 20, g.y + g.height // 2)]:
        assert shot.pixel(x, y) == NAVY
    # The card: a slightly lighter translucent slate over the navy, with light text on it.
    row = [shot.pixel(x, g.y + g.height // 2) for x in range(g.x, g.x + g.width)]
    # The card is 520 pixels of content, 2 x 32 of padding and 2 x 1 of border: 586 pixels that
    # are lighter than the ground (its shadow around it is darker).
    card = [p for p in row if p[2] > NAVY[2] + 4]
    assert 576 <= len(card) <= 596, len(card)
    area = [shot.pixel(x, y) for x in range(g.x + 480, g.x + 960, 2)
            for y in range(g.y + 380, g.y + 520, 2)]
    assert any(min(p) > 200 for p in area), "the white heading is on the card"
    assert any(p[2] > p[0] + 30 and 120 < p[2] < 220 for p in area), \
        "the grey-blue line is on the card"


def test_pages_fetch_the_app_scheme_and_get_the_stored_files(launch, panel):
    launch(SCHEME_SHELL)
    report = panel.wait_for_report("scheme", timeout=40)
    assert report["origin"] == "vantorel://localhost"
    got = {(r["method"], r["url"]): r for r in report["results"]}
    index = {"status": 200, "type": "text/html", "bytes": _size("index.html")}
    nested = {"status": 200, "type": "text/html", "bytes": _size("nested/index.html")}
    css = {"status": 200, "type": "text/css", "bytes": _size("style.css")}
    expected = {
        ("GET", "vantorel://localhost/"): index,
        ("GET", "vantorel://localhost"): index,
        ("GET", "vantorel://localhost/index.html"): index,
        ("GET", "vantorel://localhost/index.html?query=1#fragment"): index,
        ("GET", "vantorel://localhost/%69ndex.html"): index,
        ("GET", "vantorel://localhost/missing"): index,
        ("GET", "vantorel://localhost/app/route"): index,
        ("GET", "vantorel://localhost/style.css"): css,
        ("GET", "vantorel://localhost/data.json"):
            {"status": 200, "type": "application/json", "bytes": _size("data.json")},
        ("GET", "vantorel://localhost/icon.svg"):
            {"status": 200, "type": "image/svg+xml", "bytes": _size("icon.svg")},
        ("GET", "vantorel://localhost/nested/"): nested,
        ("GET", "vantorel://localhost/nested"): nested,
        ("POST", "vantorel://localhost/style.css"): css,
        ("GET", "vantorel://elsewhere/style.css"): index,
    }
    for key, want in expected.items():
        result = got[key]
        assert "error" not in result, (key, result)
        assert {k: result[k] for k in ("status", "type", "bytes")} == want, key
        if key[1].startswith("vantorel://localhost"):
            assert result["allow_origin"] == "vantorel://localhost", key
        else:
            # Another origin: the header is not shown to the page, but the fetch succeeding
            # at all shows that it named the page's origin.
            assert result["allow_origin"] is None, key
        assert result["csp"] is None, key


@pytest.mark.parametrize("secure", [False, True], ids=["http", "https"])
def test_the_panel_reads_the_app_scheme_across_origins(launch, request, secure):
    # The panel's own page (a remote origin) fetches the shell's scheme, as the bridge will.
    server = request.getfixturevalue("https_panel" if secure else "panel")
    server.clear()
    trust = request.getfixturevalue("test_ca")["bundle"] if secure else None
    server.serve("/login", report_page("cross", """
r.origin = location.origin;
r.results = [];
(async () => {
  for (const url of ['vantorel://localhost/', 'vantorel://localhost/index.html?next=%2Fhome#top']) {
    try {
      const response = await fetch(url);
      const text = await response.text();
      r.results.push({url, status: response.status, type: response.headers.get('content-type'),
                      bytes: new TextEncoder().encode(text).length,
                      card: text.includes('Cargando panel de control...')});
    } catch (e) {
      r.results.push({url, error: String(e)});
    }
  }
  await send();
})();
"""))
    launch(HTTPS_SHELL if secure else HTTP_SHELL, trust=trust)
    report = server.wait_for_report("cross", timeout=40)
    scheme = "https" if secure else "http"
    port = HTTPS_PORT if secure else HTTP_PORT
    assert report["origin"] == f"{scheme}://127.0.0.1:{port}"
    for result in report["results"]:
        assert "error" not in result, result
        assert result == {"url": result["url"], "status": 200, "type": "text/html", "bytes": 967,
                          "card": True}
