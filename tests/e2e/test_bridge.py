"""The command bridge in a real engine: the hosted panel is refused every command over both ways
a page can ask, the shell's own pages reach the command groups, and pages that try to break the
bridge (wrong keys, odd requests, frames, a redirect into the shell's scheme) get nothing."""

import json
import time

from conftest import (BRIDGE_SHELL, RESTORE_SHELL, bridge_words, judged_senders, report_page,
                      table_identifiers)

W = bridge_words()
INTERNALS = json.dumps(W["kInternals"])
IDS = table_identifiers()

# Calls every identifier of the table and records how each call ended.
TRY_EVERY_COMMAND = f"""
  const bridge = window[{INTERNALS}];
  r.results = {{}};
  for (const id of {json.dumps(IDS)}) {{
    r.results[id] = await bridge.invoke(id, {{}}).then(v => ['resolved', v], e => ['rejected', e]);
  }}
  r.fetch = await bridge.invoke({json.dumps(W["kChannelFetchCommand"])}, null,
      {{headers: {{{json.dumps(W["kChannelDataIdHeader"])}: '999'}}}})
      .then(v => ['resolved', v], e => ['rejected', e]);
"""


def refusals():
    return {id: ["rejected", f"Command {id} not allowed by ACL"] for id in IDS}


def test_the_panel_is_refused_every_command_over_the_ipc_scheme(launch, panel):
    assert len(IDS) == 94
    panel.serve("/login",
                report_page("scheme", f"(async () => {{ {TRY_EVERY_COMMAND} send(); }})();"))
    launch()
    report = panel.wait_for_report("scheme", timeout=60)
    assert report["results"] == refusals()
    # The channel fetch command needs no grant: it reaches its group, which has nothing kept.
    assert report["fetch"] == ["rejected", "no channel data is kept under that id"]


def test_a_page_whose_scheme_fetch_fails_goes_over_the_channel_and_is_refused_there_too(
        launch, panel):
    # The page's own content-security policy keeps it from fetching the ipc scheme.
    csp = '<meta http-equiv="Content-Security-Policy" content="connect-src http://127.0.0.1:27631">'
    page = report_page("channel", f"""(async () => {{
      r.blocked = await fetch('ipc://localhost/x', {{method: 'POST'}})
        .then(() => false, () => true);
      {TRY_EVERY_COMMAND}
      send();
    }})();""").replace("<head>", "<head>" + csp)
    panel.serve("/login", page)
    shell = launch()
    report = panel.wait_for_report("channel", timeout=60)
    assert report["blocked"] is True
    assert report["results"] == refusals()
    assert report["fetch"] == ["rejected", "no channel data is kept under that id"]
    # Every request came over the channel, from the page's own URL.
    assert shell.output.count(
        "command request plugin:window|title from http://127.0.0.1:27631/login") == 1


def test_the_shells_own_page_reaches_the_groups_and_odd_requests_get_their_answers(launch, panel):
    shell = launch(BRIDGE_SHELL)
    report = panel.wait_for_report("local", timeout=60)
    assert report["origin"] == "vantorel://localhost"
    assert report["marker"] is True
    assert report["ping"] == {"n": 1, "text": "</script>\u2028'\""}
    assert report["tray"] == ["rejected", "Command new not found"]
    assert report["app"] == ["rejected", "Command open_url not found"]
    # The window group answers from the real window.
    assert report["title"] == ["resolved", "Vantorel"]
    assert report["large"] == ["resolved", None]
    # The page's requests came over the ipc scheme (the shell names them by the page's origin, not
    # its URL), bodies included; only the message it posted itself came over the channel.
    # The emit with a wrong key that the page posted itself came over the channel, by its URL.
    assert judged_senders(shell) == ["vantorel://localhost"] * 6 + [
        "vantorel://localhost/bridge.html", "vantorel://localhost"]
    assert report["frame"] == {"internals": "undefined", "marker": "undefined", "ipc": "undefined"}
    assert report["get"] == [405, "only POST and OPTIONS are allowed"]
    assert report["html"] == [500, "content type text/html is not implemented"]
    # A sandboxed frame has an opaque origin, no page of the shell's own: its request is stopped
    # in the page's process and never reaches the shell.
    assert report["opaque"] == ["failed", "TypeError: Load failed"]
    assert report["wrongKeySettled"] is False
    assert report["wrongKeyFetch"] == "failed"
    # Two wrong keys, two lines, neither showing a key.
    lines = [line for line in shell.output.splitlines() if "wrong invoke key" in line]
    assert lines == ["A command request carried a wrong invoke key; it was not answered."] * 2
    # After a navigation the next page has its own, empty callbacks and the same labels.
    after = panel.wait_for_report("after", timeout=30)
    assert after == {"name": "after", "window": "main", "webview": "main", "callbacks": 0}


def test_a_remote_page_that_redirects_into_the_shells_scheme_stays_remote(launch, panel):
    # The page sends over the channel (its policy blocks the scheme) without pause, then leaves
    # for a URL that redirects to the shell's own page. Messages it posts while the view already
    # shows the new URL must still be judged as the panel's.
    csp = '<meta http-equiv="Content-Security-Policy" content="connect-src http://127.0.0.1:27631">'
    page = report_page("racer", f"""
      const bridge = window[{INTERNALS}];
      setInterval(() => {{
        for (let i = 0; i < 20; i++) {{
          bridge.invoke('plugin:event|emit', {{event: 'racer'}}).catch(() => {{}});
        }}
      }}, 1);
      setTimeout(() => {{ location.href = '/redirect'; }}, 300);
    """).replace("<head>", "<head>" + csp)
    panel.serve("/login", page)
    panel.serve("/redirect", body=b"", status=302, headers={"Location": "vantorel://localhost/"})
    shell = launch()
    panel.wait_for_request("/redirect")
    time.sleep(3)
    judged = [line for line in shell.output.splitlines()
              if "command request plugin:event|emit from" in line]
    assert judged, "the page sent nothing"
    strays = [line for line in judged if not line.endswith("from http://127.0.0.1:27631/login")]
    assert not strays, strays[:3]


def test_a_page_back_from_the_back_forward_cache_still_hears_the_events_it_listens_for(
        launch, panel):
    # The shell's own page listens, goes to another page and comes back from the cache, which
    # kept its window with the listener the page registered: the shell hears it again too.
    launch(RESTORE_SHELL)
    listening = panel.wait_for_report("listening", timeout=60)
    assert listening["heard"] == {"n": 1}
    assert panel.wait_for_report("away", timeout=30)["callbacks"] == 0
    restored = panel.wait_for_report("restored", timeout=30)
    assert restored["heard"] == {"n": 2}, restored
