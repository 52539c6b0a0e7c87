"""Pages that try to break the shell rather than get past the permission table: bodies the engine
cannot hand over, JSON nested without end, bodies far larger than any command takes, a page that
comes back from the back/forward cache, and guessed channel data ids. Each page gets its answer
where one is due, and the shell is still running afterwards. A remote page's requests to the ipc
scheme never leave its own process: its fetches fail there, and the bridge's invoke is answered
over the message channel."""

import json
import math
import re
from pathlib import Path

from conftest import bridge_words, judged_senders, report_page
import x11

W = bridge_words()
INTERNALS = json.dumps(W["kInternals"])
TITLE = "plugin:window|title"
REFUSED = f"Command {TITLE} not allowed by ACL"

# What any page can do: borrow the headers that the bridge's own sender puts on a request (the
# invoke key among them) by catching its fetch, then send what it likes with them.
BORROW_HEADERS = f"""
  async function borrowHeaders() {{
    const realFetch = window.fetch;
    let caught;
    window.fetch = (url, init) => {{ caught = init.headers; return realFetch(url, init); }};
    await window[{INTERNALS}].invoke({json.dumps(TITLE)}, {{}}).catch(() => {{}});
    window.fetch = realFetch;
    const headers = {{}};
    caught.forEach((value, name) => {{ headers[name] = value; }});
    return headers;
  }}
  async function answerOf(promise) {{
    try {{
      const response = await promise;
      return [response.status, response.headers.get({json.dumps(W["kResponseStatusHeader"])}),
              await response.text()];
    }} catch (error) {{
      return ['failed', String(error)];
    }}
  }}
  function bodies() {{
    const form = new FormData();
    form.append('file', new Blob(['x'], {{type: 'application/json'}}));
    return {{
      blob: new Blob(['{{}}']),
      typedBlob: new Blob(['{{}}'], {{type: 'application/json'}}),
      file: new File(['{{}}'], 'x.json', {{type: 'application/json'}}),
      formWithBlob: form,
    }};
  }}
"""

# A sandboxed frame: an opaque origin, no page scripts, no key. It posts every body kind to the
# ipc scheme and hands the answers to its parent.
SANDBOXED_FRAME = """
  <script>
  (async () => {
    const form = new FormData();
    form.append('file', new Blob(['x']));
    const kinds = {blob: new Blob(['x']), file: new File(['x'], 'x'), formWithBlob: form};
    const out = {};
    for (const [name, body] of Object.entries(kinds)) {
      try {
        const response = await fetch('ipc://localhost/x', {method: 'POST', body});
        out[name] = [response.status, await response.text()];
      } catch (error) {
        out[name] = ['failed', String(error)];
      }
    }
    parent.postMessage(out, '*');
  })();
  </script>"""


# What the shell's process may grow by while a remote page sends it bodies of 256 MiB: a quarter of
# one body. Such a page's requests to the ipc scheme are stopped in the page's own process; before
# they were, the engine carried each body whole into the shell's (four of them through invoke grew
# its peak by 1.1 to 1.3 GiB), so a single body that got through would pass this bound alone. What
# is left is what the page's load and the channel's small messages cost, 4 to 17 MiB.
GROWTH_BOUND_MIB = 64


def ui_process_alive(shell):
    return shell.proc.poll() is None


def peak_memory_kib(pid):
    """The process's resident-set high-water mark."""
    status = Path(f"/proc/{pid}/status").read_text()
    return int(re.search(r"^VmHWM:\s+(\d+)", status, re.M).group(1))


def test_blob_file_and_form_bodies_from_a_sandboxed_frame_and_the_top_page(launch, panel):
    # (A script may not hold "</" as written: it would end the script element.)
    frame = json.dumps(SANDBOXED_FRAME).replace("</", "<\\/")
    panel.serve("/login", report_page("bodies", f"""
      {BORROW_HEADERS}
      (async () => {{
        const framed = new Promise(resolve => {{
          addEventListener('message', e => resolve(e.data));
          setTimeout(() => resolve('the frame never answered'), 20000);
        }});
        const iframe = document.createElement('iframe');
        iframe.sandbox = 'allow-scripts';
        iframe.srcdoc = {frame};
        document.body.appendChild(iframe);
        r.frame = await framed;
        const headers = await borrowHeaders();
        delete headers['content-type'];
        const url = 'ipc://localhost/' + encodeURIComponent({json.dumps(TITLE)});
        r.top = {{}};
        for (const [name, body] of Object.entries(bodies()))
          r.top[name] = await answerOf(fetch(url, {{method: 'POST', headers, body}}));
        send();
      }})();"""))
    shell = launch()
    report = panel.wait_for_report("bodies", timeout=60)
    assert ui_process_alive(shell), shell.output[-3000:]
    # Neither the frame (an opaque origin, no key) nor the panel (which may hold the key) is one
    # of the shell's own pages: their requests are stopped in the page's process, so no body that
    # holds a Blob or a File ever reaches the shell's process, where the engine cannot resolve it.
    stopped = ["failed", "TypeError: Load failed"]
    assert report["frame"] == {"blob": stopped, "file": stopped, "formWithBlob": stopped}
    assert report["top"] == {"blob": stopped, "typedBlob": stopped, "file": stopped,
                             "formWithBlob": stopped}
    # All the shell heard was the invoke that lent the headers, over the channel.
    assert judged_senders(shell) == ["http://127.0.0.1:27631/login"]


def test_json_nested_without_end_on_both_ways_in(launch, panel):
    csp = '<meta http-equiv="Content-Security-Policy" content="connect-src http://127.0.0.1:27631">'
    depth = 300000
    panel.serve("/login", report_page("deep", f"""
      r.errors = [];
      const realError = console.error;
      console.error = (...args) => {{ r.errors.push(String(args[0])); realError(...args); }};
      const arrays = '['.repeat({depth}) + ']'.repeat({depth});
      const objects = '{{"a":'.repeat({depth}) + '1' + '}}'.repeat({depth});
      for (const payload of [arrays, objects])
        window.ipc.postMessage('{{"cmd":"x","callback":1,"error":2,"payload":' + payload + '}}');
      // The channel still answers afterwards.
      window[{INTERNALS}].invoke({json.dumps(TITLE)}, {{}}).catch(e => {{ r.refusal = e; }});
      setTimeout(send, 3000);
    """).replace("<head>", "<head>" + csp))
    shell = launch()
    report = panel.wait_for_report("deep", timeout=60)
    assert ui_process_alive(shell), shell.output[-3000:]
    assert report["errors"] == ["JSON nests deeper than 128 levels"] * 2
    assert report["refusal"] == REFUSED


def test_large_bodies_at_once_cost_the_shell_nothing_and_settle(launch, panel):
    mib = 128
    panel.serve("/login", report_page("large", f"""
      {BORROW_HEADERS}
      (async () => {{
        const key = {json.dumps(W["kInvokeKeyHeader"])};
        const headers = await borrowHeaders();
        const body = 'x'.repeat({mib} << 20);
        const url = 'ipc://localhost/' + encodeURIComponent({json.dumps(TITLE)});
        const started = performance.now();
        const wrongKey = Object.assign({{}}, headers, {{[key]: 'wrong'}});
        r.answers = await Promise.all([
          answerOf(fetch(url, {{method: 'POST', headers, body}})),
          answerOf(fetch(url, {{method: 'POST', headers, body}})),
          answerOf(fetch(url, {{method: 'POST', headers: wrongKey, body}})),
          answerOf(fetch(url, {{method: 'POST', headers: wrongKey, body}})),
        ]);
        r.seconds = (performance.now() - started) / 1000;
        send();
      }})();"""))
    shell = launch()
    shell.window()
    before = peak_memory_kib(shell.pid)
    report = panel.wait_for_report("large", timeout=120)
    assert ui_process_alive(shell), shell.output[-3000:]
    # With the right key or a wrong one, the request is stopped in the page's process: the page
    # sees a failed fetch, and the shell never hears of it.
    assert [a[0] for a in report["answers"]] == ["failed"] * 4
    grown_mib = (peak_memory_kib(shell.pid) - before) / 1024
    print(f"four {mib} MiB bodies: settled after {report['seconds']:.1f} s, "
          f"the shell's peak grew by {grown_mib:.0f} MiB")
    assert grown_mib < GROWTH_BOUND_MIB


def test_large_bodies_through_invoke_stay_in_the_page_and_are_refused_over_the_channel(
        launch, panel):
    mib, count = 256, 4
    # The bodies are bytes, which the scheme carries as they are. Over the channel a request
    # travels as JSON, in which a DataView has no members: the fallback's messages are small, so
    # what the shell's peak shows is what the scheme would have carried.
    panel.serve("/login", report_page("invoked", f"""
      (async () => {{
        r.warnings = [];
        const warn = console.warn;
        console.warn = (...args) => {{ r.warnings.push(String(args[0])); warn(...args); }};
        // The test weighs the shell first, then lets the bodies go.
        await fetch('/report', {{method: 'POST', body: JSON.stringify({{name: 'ready'}})}});
        while ((await fetch('/go')).status !== 200)
          await new Promise(resolve => setTimeout(resolve, 50));
        const bytes = new ArrayBuffer({mib} << 20);
        r.answers = await Promise.all(Array.from({{length: {count}}}, () =>
          window[{INTERNALS}].invoke({json.dumps(TITLE)}, new DataView(bytes))
            .then(v => ['resolved', v], e => ['rejected', e])));
        send();
      }})();"""))
    shell = launch()
    panel.wait_for_report("ready", timeout=60)
    before = peak_memory_kib(shell.pid)
    panel.serve("/go", "go")
    report = panel.wait_for_report("invoked", timeout=120)
    grown_mib = (peak_memory_kib(shell.pid) - before) / 1024
    assert ui_process_alive(shell), shell.output[-3000:]
    print(f"{count} bodies of {mib} MiB through invoke: the shell's peak grew by "
          f"{grown_mib:.0f} MiB")
    # Every invoke settled with the refusal, after its fetch had failed and it had fallen back to
    # the channel, where the shell judged it by the page's own URL.
    assert report["answers"] == [["rejected", REFUSED]] * count
    assert len(report["warnings"]) == count
    assert all(w.startswith("The ipc custom protocol failed") for w in report["warnings"])
    assert judged_senders(shell) == ["http://127.0.0.1:27631/login"] * count
    assert grown_mib < GROWTH_BOUND_MIB


def test_large_remote_messages_on_the_channel_are_refused_from_their_envelope(launch, panel):
    panel.serve("/login", report_page("envelope", f"""
      {BORROW_HEADERS}
      (async () => {{
        const bridge = window[{INTERNALS}];
        const key = (await borrowHeaders())[{json.dumps(W["kInvokeKeyHeader"].lower())}];
        r.errors = [];
        const realError = console.error;
        console.error = (...args) => {{ r.errors.push(String(args[0])); realError(...args); }};
        // Time for the test to take the shell's memory before the messages come.
        await new Promise(resolve => setTimeout(resolve, 3000));
        // Just under 64 MiB each: 22 million empty objects beside the payload, and a payload of
        // one string with an escape every 64 bytes. Both are posted, then a request over the
        // scheme, which the shell answers on the same thread.
        const texts = ['"payload":null,"j":[' + '{{}},'.repeat(22e6) + '{{}}]',
                       '"payload":"' + ('a'.repeat(62) + '\\\\n').repeat(1031250) + '"'];
        const started = performance.now();
        const settled = () => ((performance.now() - started) / 1000).toFixed(1);
        // The answer to a message of the page's own making, through callbacks of its own.
        function post(members) {{
          return new Promise(resolve => {{
            const ok = bridge.transformCallback(v => resolve(['resolved', v, settled()]), true);
            const error = bridge.transformCallback(v => resolve(['rejected', v, settled()]), true);
            window.ipc.postMessage('{{"cmd":"{TITLE}","callback":' + ok + ',"error":' + error +
                                   ',' + members + ',"{W["kInvokeKeyMember"]}":"' + key + '"}}');
          }});
        }}
        const [objects, escaped] = texts.map(post);
        const second = bridge.invoke({json.dumps(TITLE)})
          .then(v => ['resolved', v, settled()], e => ['rejected', e, settled()]);
        r.answers = await Promise.all([objects, escaped, second]);
        send();
      }})();"""))
    shell = launch()
    shell.window()
    before = peak_memory_kib(shell.pid)
    report = panel.wait_for_report("envelope", timeout=180)
    assert ui_process_alive(shell), shell.output[-3000:]
    assert [answer[:2] for answer in report["answers"]] == [["rejected", REFUSED]] * 3
    assert report["errors"] == []
    grown_mib = (peak_memory_kib(shell.pid) - before) / 1024
    print(f"two 63 MiB messages: answered after {report['answers'][0][2]} s and "
          f"{report['answers'][1][2]} s, the second request after {report['answers'][2][2]} s; "
          f"the shell's peak grew by {grown_mib:.0f} MiB")
    # The engine carries each message into the shell's process (the IPC's buffer, then its own
    # value, which the shell reads in place), and under AddressSanitizer what is freed is held back
    # a while; the shell adds only the envelope. Reading the messages whole made the peak grow by
    # 2.8 GiB (22 million objects built), the answers coming after two minutes.
    assert grown_mib < 6 * 64


def test_a_page_restored_from_the_back_forward_cache_is_still_answered_on_the_channel(
        launch, panel):
    # The page's policy keeps it from fetching the ipc scheme: the message channel is its only way.
    csp = '<meta http-equiv="Content-Security-Policy" content="connect-src http://127.0.0.1:27631">'
    panel.serve("/login", report_page("restored", f"""
      const bridge = window[{INTERNALS}];
      addEventListener('pageshow', async (event) => {{
        if (!event.persisted) return;
        r.persisted = true;
        r.answer = await bridge.invoke({json.dumps(TITLE)})
          .then(v => ['resolved', v], e => ['rejected', e]);
        send();
      }});
      if (!sessionStorage.getItem('left')) {{
        sessionStorage.setItem('left', '1');
        bridge.invoke({json.dumps(TITLE)}).catch(() => {{}}).then(() => {{
          setTimeout(() => {{ location.href = '/away'; }}, 200);
        }});
      }}
    """).replace("<head>", "<head>" + csp))
    panel.serve("/away",
                "<!doctype html><p>away</p><script>setTimeout(() => history.back(), 500)</script>")
    shell = launch()
    report = panel.wait_for_report("restored", timeout=60)
    assert report["persisted"] is True, "the page was not restored from the cache"
    assert report["answer"] == ["rejected", REFUSED]
    assert ui_process_alive(shell)


def test_guessed_channel_data_ids_find_nothing(launch, panel):
    fetch_command = json.dumps(W["kChannelFetchCommand"])
    id_header = json.dumps(W["kChannelDataIdHeader"])
    panel.serve("/login", report_page("guess", f"""
      (async () => {{
        const guesses = ['0', '1', '2', '3', '18446744073709551615', '',
                         '00000000000000000000000000000000',
                         'ffffffffffffffffffffffffffffffff', '../1', '1 ', '\\u00e9'];
        r.answers = [];
        for (const id of guesses) {{
          r.answers.push(await window[{INTERNALS}].invoke({fetch_command}, null,
                                                          {{headers: {{[{id_header}]: id}}}})
            .then(v => ['resolved', v], e => ['rejected', e]));
        }}
        send();
      }})();"""))
    shell = launch()
    report = panel.wait_for_report("guess", timeout=60)
    assert report["answers"] == [["rejected", "no channel data is kept under that id"]] * 11
    assert ui_process_alive(shell)


def test_a_thousand_wrong_keys_write_no_more_lines_than_the_budget(launch, panel):
    # A remote page's requests to the ipc scheme never leave its web process, so it floods over
    # the message channel, where a wrong key costs the shell a line each: the judge's, which takes
    # its turn in the one budget of every line a page can cause (ten a second). After a pause, one
    # more message's line says how many were held back, so every line the flood caused is written
    # or counted. (Lines of a scheme request dropped without an answer share the budget too; the
    # unit tests drive those.)
    budget = 10
    requests = 1000
    message = json.dumps({"cmd": TITLE, "callback": 1, "error": 2, "payload": {},
                          W["kInvokeKeyMember"]: "0000000000000000000z"})
    panel.serve("/login", report_page("flood", f"""
      (async () => {{
        const post = () => window.ipc.postMessage({json.dumps(message)});
        await fetch('/report', {{method: 'POST', body: JSON.stringify({{name: 'flooding'}})}});
        await new Promise(resolve => setTimeout(resolve, 1000));
        const started = performance.now();
        for (let i = 0; i < {requests}; i++) post();
        r.seconds = (performance.now() - started) / 1000;
        await new Promise(resolve => setTimeout(resolve, 1500));
        post();
        send();
      }})();"""))
    # Without the developer's debug records, the output holds what the shell writes on its own.
    shell = launch(G_MESSAGES_DEBUG="")
    panel.wait_for_report("flooding", timeout=60)
    before = len(shell.output.splitlines())
    report = panel.wait_for_report("flood", timeout=120)
    judged = "A command request carried a wrong invoke key; it was not answered."

    # (GLib puts an empty line before each warning.)
    def lines():
        return [line for line in shell.output.splitlines()[before:] if line]

    # The last message's line comes once the shell has read every message before it.
    assert x11.wait_until(lambda: any("held back" in line for line in lines())), lines()[-5:]
    assert ui_process_alive(shell), shell.output[-3000:]
    written = lines()
    # Nothing else was written meanwhile; the last message's line ends the output.
    assert all(judged in line for line in written), "\n".join(written[:30])
    flood, last = written[:-1], written[-1]
    allowed = budget * (math.ceil(report["seconds"]) + 1)
    print(f"{requests} wrong keys in {report['seconds']:.2f} s: {len(flood)} lines "
          f"(at most {allowed})")
    assert len(flood) <= allowed, "\n".join(written[:30])
    # The line after the pause counts what the flood's lines left out: none go unaccounted for.
    held = re.search(r"\((\d+) more lines were held back before this one\.\)$", last)
    assert held, last
    assert len(flood) + int(held.group(1)) == requests, (len(flood), held.group(1))
