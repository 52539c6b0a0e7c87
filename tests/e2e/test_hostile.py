"""Pages that try to break the shell rather than get past the permission table: bodies the engine
cannot hand over, JSON nested without end, bodies far larger than any command takes, a page that
comes back from the back/forward cache, and guessed channel data ids. Each page gets its answer
where one is due, and the shell is still running afterwards."""

import json
import re
from pathlib import Path

from conftest import bridge_words, report_page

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
    # The frame has no key (and an opaque origin): the request is refused on its head, its body
    # never read.
    keyless = [500, f"missing {W['kInvokeKeyHeader']} header"]
    assert report["frame"] == {"blob": keyless, "file": keyless, "formWithBlob": keyless}
    # The panel may hold the key, but it can only be refused, so its body is not read either.
    refusal = [200, "error", json.dumps(REFUSED)]
    assert report["top"]["blob"] == refusal
    assert report["top"]["typedBlob"] == refusal
    assert report["top"]["file"] == refusal
    # A form is multipart, a type no command takes.
    assert report["top"]["formWithBlob"][:2] == [500, None]
    assert report["top"]["formWithBlob"][2].startswith("content type multipart/form-data")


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
    refusal = [200, "error", json.dumps(REFUSED)]
    # Right key: refused on the head. Wrong key: no answer, which the page sees as a failed fetch.
    assert report["answers"][:2] == [refusal, refusal]
    assert [a[0] for a in report["answers"][2:]] == ["failed", "failed"]
    grown_mib = (peak_memory_kib(shell.pid) - before) / 1024
    print(f"four {mib} MiB bodies: settled after {report['seconds']:.1f} s, "
          f"the shell's peak grew by {grown_mib:.0f} MiB")
    # The engine itself carries each body into the shell's process (its message, then its own copy
    # of the body) before the shell is asked; the shell adds no copy of its own, where it used to
    # add two (a growing buffer and a string) for every body, read in full before any check.
    assert grown_mib < 2 * 4 * mib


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
