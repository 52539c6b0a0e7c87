/*
 * Runs the page-side scripts of the bridge in a JavaScript sandbox and checks what a page would
 * see, without a real web view. Most tests build a page with bridge_page(): the bridge's words as
 * variables, stubs for fetch, the post, crypto and the console, then the bridge and group scripts
 * on top. They drive it with exec(), which gives an empty text when nothing was thrown, and read
 * the state the stubs recorded with run(), which gives the value as JSON. The GroupScript tests
 * replace the bridge by a recording invoke and load one group script at a time. The rest render
 * event and channel deliveries and check that names and payloads arrive as data.
 */
#include "bridge/page_scripts.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge/js_literal.hpp"
#include "bridge/script_sources.hpp"
#include "bridge/vocabulary.hpp"
#include "tests/unit/js_sandbox.hpp"

namespace vantorel {
namespace {

namespace vocab = vocabulary;
using nlohmann::json;
using testing::JsSandbox;

// An invoke key that would break out of anything but a string literal.
const std::string kScriptKey = "k\"ey'</script>\xE2\x80\xA8";

// The bridge's words under short names, for the stand-ins and the checks.
std::string names() {
  // Gives a script of var lines, so that the stubs and checks can say STATUS_HEADER or
  // window[INTERNALS] and follow the vocabulary when a word changes.
  std::string out;
  const std::pair<const char*, std::string_view> words[] = {
      {"INTERNALS", vocab::kInternals},
      {"MARKER", vocab::kShellMarker},
      {"PATTERN_MEMBER", vocab::kPatternMember},
      {"EVENT_INTERNALS", vocab::kEventInternals},
      {"LISTENERS_FUNCTION", vocab::kListenersFunction},
      {"LISTENERS_OBJECT", vocab::kListenersObject},
      {"HOOK", vocab::kSerializeHook},
      {"KEY_MEMBER", vocab::kInvokeKeyMember},
      {"CALLBACK_HEADER", vocab::kCallbackHeader},
      {"ERROR_HEADER", vocab::kErrorHeader},
      {"KEY_HEADER", vocab::kInvokeKeyHeader},
      {"STATUS_HEADER", vocab::kResponseStatusHeader},
      {"DATA_ID_HEADER", vocab::kChannelDataIdHeader},
      {"FETCH_COMMAND", vocab::kChannelFetchCommand},
      {"DRAG", vocab::kDragRegionAttribute},
      {"KEY", kScriptKey},
  };
  // Each word goes through js_string_literal, because KEY holds quotes, a closing script tag and
  // the separator U+2028, which raw quoting would not survive.
  for (const auto& [name, word] : words)
    out += "var " + std::string(name) + " = " + js_string_literal(word) + ";\n";
  return out;
}

// Stand-ins for what a page offers: fetch answering with `reply` ("unreachable" fails it),
// Headers, the post, crypto counting 1, 2, 3..., and a console that keeps what it is
// told. describe() shows a value's kind with it.
constexpr const char* kPageStandIns = R"JS(
window.addEventListener = function () {};
var sent = [], posted = [], warnings = [], errors = [], nextRandom = 0;
var reply = { status: 'ok', type: 'application/json', body: 'null' };
window.console = {
  warn: function () { warnings.push(Array.prototype.join.call(arguments, ' ')); },
  error: function (e) { errors.push(describe(e)); },
};
window.crypto = {
  getRandomValues: function (a) { for (var i = 0; i < a.length; i++) a[i] = ++nextRandom; return a; },
};
Object.defineProperty(window, 'ipc', { value: { postMessage: function (m) { posted.push(m); } } });
function Headers(init) { this.map = new Map(); for (var name in init) this.set(name, init[name]); }
Headers.prototype.set = function (n, v) { this.map.set(n.toLowerCase(), String(v)); };
Headers.prototype.get = function (n) { var v = this.map.get(n.toLowerCase()); return v === undefined ? null : v; };
function fetch(url, init) {
  sent.push({ url: url, method: init.method, headers: init.headers, body: init.body });
  if (reply === 'unreachable') return Promise.reject(new TypeError('Load failed'));
  var r = reply, headers = new Headers({ 'content-type': r.type });
  headers.set(STATUS_HEADER, r.status);
  return Promise.resolve({
    headers: headers,
    json: function () { return Promise.resolve().then(function () { return JSON.parse(r.body); }); },
    text: function () { return Promise.resolve(r.body); },
    arrayBuffer: function () {
      return Promise.resolve(new Uint8Array(Array.from(r.body, function (c) { return c.charCodeAt(0); })).buffer);
    },
  });
}
function describe(v) {
  if (v instanceof ArrayBuffer) return 'bytes ' + Array.from(new Uint8Array(v));
  if (ArrayBuffer.isView(v)) return 'view ' + Array.from(new Uint8Array(v.buffer));
  if (typeof v === 'string') return 'text ' + v;
  return JSON.stringify(v);
}
var outcome;
function settle(promise) {
  outcome = 'pending';
  promise.then(function (v) { outcome = 'resolved ' + describe(v); },
               function (e) { outcome = 'rejected ' + describe(e); });
}
)JS";

// The function scope keeps a script's top-level variables off the window, where the scripts could
// otherwise collide with each other or with the tests' own variables. The closing text follows on
// the same line, so a script must not end in a line comment.
std::string wrapped(const std::string& group_script) {
  return "(function () { " + group_script + " })();";
}

// A page as the window shows it: the stand-ins, scripts 2 to 5 and the command groups' scripts.
std::unique_ptr<JsSandbox> bridge_page() {
  // The order matters: the words and stubs have to be on the window before the bridge scripts use
  // them, and the group scripts come after the bridge has defined its internals. The last line
  // adds the short name that the tests call. Every script must load without an exception.
  auto js = std::make_unique<JsSandbox>();
  EXPECT_EQ(js->exec(names() + kPageStandIns), "");
  for (const auto& script : bridge_scripts({kScriptKey, "main", "main"}))
    EXPECT_EQ(js->exec(script), "");
  for (const auto& script : {opener_group_script(), path_group_script(), event_group_script(),
                             window_group_script(), webview_group_script()})
    EXPECT_EQ(js->exec(wrapped(script)), "");
  EXPECT_EQ(js->exec("var internals = window[INTERNALS];"), "");
  return js;
}

// A payload that is itself binary or an array goes out as octet-stream, everything else as JSON
// text. Inside an object, bytes become arrays of numbers, a Map becomes an object, and a value
// with the hook is replaced by what the hook returns. No payload at all is sent as an empty
// object.
TEST(BridgePage, SerialisesPayloadsByKind) {
  struct Case {
    const char* payload;
    const char* content_type;
    const char* body;
  };
  // The bodies are what describe() prints. "text " marks a string, so the row for the plain array
  // shows that fetch was handed the array itself, not its JSON text.
  const Case cases[] = {
      {"new Uint8Array([1, 2, 255]).buffer", "application/octet-stream", "bytes 1,2,255"},
      {"new DataView(new Uint8Array([7]).buffer)", "application/octet-stream", "view 7"},
      {"[1, 'two']", "application/octet-stream", R"([1,"two"])"},
      {"{ m: new Map([['a', 1], ['b', [true]]]) }", "application/json",
       R"(text {"m":{"a":1,"b":[true]}})"},
      {"{ bytes: new Uint8Array([1, 2]), buffer: new Uint8Array([3]).buffer }", "application/json",
       R"(text {"bytes":[1,2],"buffer":[3]})"},
      {"(function () { var o = { x: 1 }; o[HOOK] = function () { return 'noon'; };"
       " return { when: o }; })()",
       "application/json", R"(text {"when":"noon"})"},
      {"undefined", "application/json", "text {}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    auto js = bridge_page();
    EXPECT_EQ(js->exec(std::string("internals.invoke('c', ") + c.payload + ");"), "");
    EXPECT_EQ(js->run("sent.length"), "1");
    // run() returns JSON, so the expected string has to be dumped to JSON too, quotes included.
    EXPECT_EQ(js->run("sent[0].headers.get('Content-Type')"), json(c.content_type).dump());
    EXPECT_EQ(js->run("describe(sent[0].body)"), json(c.body).dump());
  }
}

TEST(BridgePage, SendsRequestsToTheIpcScheme) {
  auto js = bridge_page();
  // The caller's extra header is kept, but its content type, given here in lower case, must lose
  // against the one the bridge picks for the payload.
  EXPECT_EQ(js->exec("internals.invoke('plugin:opener|open_url', {}, "
                     "{ headers: { 'X-Extra': 'yes', 'content-type': 'text/evil' } });"),
            "");
  // The command is percent-encoded into the path, so ":" and "|" become %3A and %7C. The ids are 1
  // and 2 because the random stub counts upwards. The key is compared inside the page, which
  // avoids writing its odd characters into the expected text.
  EXPECT_EQ(js->run("var r = sent[0], h = r.headers;"
                    "[r.url, r.method, h.get('x-extra'), h.get('content-type'),"
                    " h.get(CALLBACK_HEADER), h.get(ERROR_HEADER), h.get(KEY_HEADER) === KEY]"),
            R"(["ipc://localhost/plugin%3Aopener%7Copen_url","POST","yes","application/json",)"
            R"("1","2",true])");
  // The path is encoded as one piece, slashes included, so "/a b/c" becomes %2Fa%20b%2Fc. The
  // second argument replaces the default scheme "asset".
  EXPECT_EQ(js->run("[internals.convertFileSrc('/a b/c'), internals.convertFileSrc('x', 'y')]"),
            R"(["asset://localhost/%2Fa%20b%2Fc","y://localhost/x"])");
}

// The promise resolves only for the exact status "ok"; "OK" already rejects. The content type
// decides how the body is read: JSON also when more follows it in the header, text for text/plain,
// and bytes for another type or an empty one.
TEST(BridgePage, SettlesByStatusAndContentType) {
  struct Case {
    const char* status;
    const char* type;
    const char* body;
    const char* outcome;
  };
  const Case cases[] = {
      {"ok", "application/json", R"({"a":1})", R"(resolved {"a":1})"},
      {"ok", "application/json,text/plain", "[2]", "resolved [2]"},
      {"error", "text/plain", "denied", "rejected text denied"},
      {"error", "application/json", R"("Not allowed")", "rejected text Not allowed"},
      {"ok", "application/octet-stream", "AB", "resolved bytes 65,66"},
      {"ok", "", "AB", "resolved bytes 65,66"},
      {"OK", "text/plain", "x", "rejected text x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.status) + " " + c.type);
    auto js = bridge_page();
    // The reply has to be set before the invoke, since the fetch stub reads it when it is called.
    // settle() then records how the promise ends.
    EXPECT_EQ(js->exec("reply = { status: " + js_string_literal(c.status) + ", type: " +
                       js_string_literal(c.type) + ", body: " + js_string_literal(c.body) + " };" +
                       "settle(internals.invoke('c'));"),
              "");
    EXPECT_EQ(js->run("outcome"), json(c.outcome).dump());
    // Both one-shot callbacks are gone, and nothing went another way.
    EXPECT_EQ(js->run("[internals.callbacks.size, posted.length, warnings.length]"), "[0,0,0]");
  }
}

TEST(BridgePage, FallsBackToThePostForTheRestOfThePage) {
  struct Case {
    const char* what;
    const char* reply;
  };
  // Two ways for the scheme to fail: no response at all, and a response whose status is "ok" but
  // whose body is not the JSON it claims to be.
  const Case cases[] = {
      {"the fetch fails", "'unreachable'"},
      {"a success does not parse", "{ status: 'ok', type: 'application/json', body: '{nope' }"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto js = bridge_page();
    // The options are given as well, to see that the fallback hands them on and doesn't drop the
    // caller's headers.
    EXPECT_EQ(
        js->exec(std::string("reply = ") + c.reply + ";" +
                 "settle(internals.invoke('greet', { name: 'a' }, { headers: { h: 'v' } }));"),
        "");
    // The post repeats the request with the same callback ids, 1 and 2, so the waiting promise can
    // still be settled. The key travels as a member of the message, as a post has no headers.
    // Until the shell answers, the promise stays pending.
    EXPECT_EQ(js->run("var m = JSON.parse(posted[0]);"
                      "[posted.length, m.cmd, m.callback, m.error, m.options, m.payload,"
                      " m[KEY_MEMBER] === KEY, outcome]"),
              R"([1,"greet",1,2,{"headers":{"h":"v"},"customProtocolIpcBlocked":true},)"
              R"({"name":"a"},true,"pending"])");
    EXPECT_EQ(js->run("warnings.length"), "1");
    EXPECT_NE(js->run("warnings[0]").find("custom protocol failed"), std::string::npos);
    // The shell answers on the post by running the callback.
    EXPECT_EQ(js->exec("internals.runCallback(1, 'hi');"), "");
    EXPECT_EQ(js->run("outcome"), R"("resolved text hi")");
    // Later requests go straight to the post.
    EXPECT_EQ(js->exec("internals.invoke('again', new Uint8Array([5]).buffer);"), "");
    // One fetch in total: the second request did not try the scheme again. A post is JSON text, so
    // the buffer's single byte arrives as [5].
    EXPECT_EQ(js->run("var n = JSON.parse(posted[1]);"
                      "[sent.length, n.cmd, n.payload, n.options.customProtocolIpcBlocked]"),
              R"([1,"again",[5],true])");
  }
}

// A callback that throws while it handles a reply is the page's own error. Were it taken for a
// failure of the scheme, the page would switch to the post for good and the request would be sent
// a second time.
TEST(BridgePage, AnExceptionOfTheCallbackKeepsTheScheme) {
  auto js = bridge_page();
  // Nothing is registered under 99, and running an unknown id warns. The empty warnings below thus
  // also show that the error callback isn't tried after the exception.
  EXPECT_EQ(js->exec("var id = internals.transformCallback(function () { throw new Error('bug'); },"
                     " true);"
                     "internals.postMessage({ cmd: 'c', callback: id, error: 99, payload: {} });"
                     "internals.invoke('d');"),
            "");
  // Both requests went by fetch, the second one after the exception.
  EXPECT_EQ(js->run("[sent.length, posted.length, warnings.length]"), "[2,0,0]");
}

// A callback registered with true removes itself when it runs; without it the callback stays and
// can run many times until unregisterCallback. Channels and event listeners need the second kind.
TEST(BridgePage, CallbackRegistry) {
  auto js = bridge_page();
  EXPECT_EQ(js->exec("var seen = [];"
                     "var once = internals.transformCallback(function (d) { seen.push(d); }, true);"
                     "var kept = internals.transformCallback(function (d) { seen.push(d); });"
                     "internals.runCallback(once, 'a'); internals.runCallback(kept, 'b');"
                     "internals.runCallback(kept, 'c'); internals.unregisterCallback(kept);"),
            "");
  // The empty registry shows both ways of removal at work.
  EXPECT_EQ(js->run("[seen, internals.callbacks.size, warnings.length]"), R"([["a","b","c"],0,0])");
  // A late answer for a callback that is gone only warns.
  EXPECT_EQ(js->exec("internals.runCallback(once, 'late'); internals.runCallback(4242, 'x');"), "");
  EXPECT_EQ(js->run("warnings.length"), "2");
  // The second warning has to name the id that was asked for and mention a reload, which is what
  // the reader of the console needs to find the cause.
  EXPECT_NE(js->run("warnings[1]").find("4242"), std::string::npos);
  EXPECT_NE(js->run("warnings[1]").find("reloaded"), std::string::npos);
}

TEST(BridgePage, ACallbackIdIsNeverOneThatIsLive) {
  // An id that was given out twice would send one command's answer to the other's callback, and
  // the first callback would be lost.
  auto js = bridge_page();
  // A random source that repeats itself: 7 is drawn while 7 is live, and again once it is free.
  EXPECT_EQ(js->exec(R"JS(
    var draws = [7, 7, 7, 8, 7];
    window.crypto.getRandomValues = function (a) { a[0] = draws.shift(); return a; };
    var seen = [];
    var first = internals.transformCallback(function (d) { seen.push(d); }, true);
    var second = internals.transformCallback(function (d) { seen.push(d); }, true);
    internals.runCallback(second, 'b');
    internals.runCallback(first, 'a');
    var third = internals.transformCallback(function () {}, true);
  )JS"),
            "");
  // The first draw gives 7. The second registration draws 7 twice, finds it taken and settles for
  // 8. Both callbacks have run and gone by the time the third draws 7, so that number may be used
  // again. The order b, a shows that each id reached its own callback.
  EXPECT_EQ(js->run("[first, second, third, seen, warnings.length]"), R"([7,8,7,["b","a"],0])");
}

TEST(BridgePage, DefinesReadOnlyHiddenFixedMembers) {
  auto js = bridge_page();
  // Each text is pasted as the two arguments of getOwnPropertyDescriptor: the object and the name
  // of the member.
  const char* members[] = {
      "window, MARKER",
      "window, INTERNALS",
      "window, LISTENERS_FUNCTION",
      "window, EVENT_INTERNALS",
      "internals, 'postMessage'",
      "internals, 'metadata'",
      "internals, PATTERN_MEMBER",
      "internals, 'ipc'",
      "internals, 'convertFileSrc'",
      "internals, 'transformCallback'",
      "internals, 'unregisterCallback'",
      "internals, 'runCallback'",
      "internals, 'callbacks'",
      "internals, 'invoke'",
      "internals.plugins, 'path'",
  };
  for (const char* member : members) {
    SCOPED_TRACE(member);
    // The first flag requires a plain data property; a getter would leave d.value undefined.
    EXPECT_EQ(js->run(std::string("var d = Object.getOwnPropertyDescriptor(") + member + ");" +
                      "[d.value !== undefined, d.writable, d.enumerable, d.configurable]"),
              "[true,false,false,false]");
  }
  // A read-only member still lets its object be changed from within, so the pattern and the ipc
  // object must be frozen as well.
  EXPECT_EQ(js->run("[window[MARKER], internals.metadata, internals[PATTERN_MEMBER],"
                    " Object.isFrozen(internals[PATTERN_MEMBER]), Object.isFrozen(internals.ipc),"
                    " internals.plugins.path]"),
            R"([true,{"currentWindow":{"label":"main"},"currentWebview":{"label":"main"}},)"
            R"({"pattern":"brownfield"},true,true,{"sep":"/","delimiter":":"}])");
  // A page can neither replace them nor swap the router.
  EXPECT_NE(js->exec("'use strict'; internals.invoke = null;"), "");
  EXPECT_EQ(js->run("typeof internals.invoke"), R"("function")");
}

// Runs only the first bridge script, on an otherwise empty window. An internals object that is
// already there is kept with its plugins, but the marker is set either way.
TEST(BridgePage, InternalsAreDefinedOnlyWhenAbsent) {
  JsSandbox fresh;
  EXPECT_EQ(fresh.exec(names() + bridge_scripts({kScriptKey, "main", "main"})[0]), "");
  EXPECT_EQ(fresh.run("[window[INTERNALS], window[MARKER]]"), R"([{"plugins":{}},true])");

  JsSandbox taken;
  // Comparing with === shows that the page's own object was neither copied nor replaced.
  EXPECT_EQ(taken.exec(names() + "var mine = { plugins: { own: 1 } }; window[INTERNALS] = mine;" +
                       bridge_scripts({kScriptKey, "main", "main"})[0]),
            "");
  EXPECT_EQ(taken.run("[window[INTERNALS] === mine, mine.plugins.own, window[MARKER]]"),
            "[true,1,true]");
}

// The command groups' page scripts against stand-ins of the DOM: elements with attributes,
// events that record what the script does to them, and an internals object whose invoke
// records the commands.
class GroupScript : public ::testing::Test {
 protected:
  // fire() hands back whether the event was prevented and stopped, and the commands sent. It
  // empties that list as it reads it, so every step sees only its own commands. The event path
  // runs from the target upwards, and calls to addEventListener are recorded, so a group script
  // must be installed before events are fired.
  void SetUp() override {
    ASSERT_EQ(js.exec(names() + R"JS(
      var calls = [], handlers = {};
      window[INTERNALS] = { plugins: {}, invoke: function (cmd, args) {
        calls.push(args === undefined ? cmd : cmd + ' ' + JSON.stringify(args));
        return 'answer to ' + cmd;
      } };
      window.addEventListener = function (type, f) { (handlers[type] = handlers[type] || []).push(f); };
      function HTMLElement() {}
      // el('DIV', { drag: 'deep', role: 'tab' }): "drag" stands for the drag-region attribute.
      function el(tag, attributes) {
        var e = Object.create(HTMLElement.prototype);
        e.tagName = tag; e.nodeName = tag; e.attributes = {};
        for (var name in attributes || {}) e.attributes[name === 'drag' ? DRAG : name] = attributes[name];
        e.getAttribute = function (n) { return n in this.attributes ? this.attributes[n] : null; };
        return e;
      }
      function fire(type, init) {
        var e = Object.assign({ button: 0, detail: 1, defaultPrevented: false, stopped: false,
          path: [], preventDefault: function () { this.defaultPrevented = true; },
          stopImmediatePropagation: function () { this.stopped = true; },
          composedPath: function () { return this.path; } }, init);
        (handlers[type] || []).forEach(function (f) { f(e); });
        return [e.defaultPrevented, e.stopped, calls.splice(0)];
      }
      function URL(text) {
        var scheme = /^([a-z][a-z0-9+.-]*:)/i.exec(text);
        if (!scheme) throw new TypeError('Invalid URL');
        this.href = text; this.protocol = scheme[1].toLowerCase();
      }
      URL.prototype.toJSON = function () { return this.href; };
    )JS"),
              "");
  }
  // The ASSERT leaves only this helper, so a script that fails to load marks the test as failed,
  // but the test's own lines still run.
  void install(const std::string& group_script) { ASSERT_EQ(js.exec(wrapped(group_script)), ""); }
  // Google Test builds a new fixture for each test, so listeners and zoom levels don't carry over
  // from one test to the next.
  JsSandbox js;
};

TEST_F(GroupScript, DragRegionIsDecidedByTheNearestElementThatDecides) {
  install(window_group_script());
  struct Case {
    const char* path;  // from the target upwards
    bool drag;
  };
  // An empty value or "true" counts only when that element is the target itself; "deep" also
  // covers what lies inside it. "false" ends the search, while an unknown value is passed over.
  // Buttons, links, editable or focusable elements and interactive roles refuse the drag, unless
  // they carry the attribute themselves.
  const Case cases[] = {
      {"[el('DIV', { drag: '' })]", true},
      {"[el('DIV', { drag: 'true' })]", true},
      {"[el('SPAN'), el('DIV', { drag: '' })]", false},
      {"[el('SPAN'), el('DIV', { drag: 'true' })]", false},
      {"[el('SPAN'), el('DIV', { drag: 'deep' }), document]", true},
      {"['text', el('DIV', { drag: '' })]", false},
      {"['text', el('DIV', { drag: 'deep' })]", true},
      {"[el('SPAN'), el('DIV', { drag: 'false' }), el('DIV', { drag: 'deep' })]", false},
      {"[el('SPAN'), el('DIV', { drag: 'other' }), el('DIV', { drag: 'deep' })]", true},
      {"[el('SPAN'), el('DIV')]", false},
      {"[el('BUTTON'), el('DIV', { drag: 'deep' })]", false},
      {"[el('BUTTON', { drag: '' }), el('DIV', { drag: 'deep' })]", true},
      {"[el('A'), el('DIV', { drag: 'deep' })]", false},
      {"[el('SUMMARY'), el('DIV', { drag: 'deep' })]", false},
      {"[el('SPAN', { contenteditable: '' }), el('DIV', { drag: 'deep' })]", false},
      {"[el('SPAN', { contenteditable: 'false' }), el('DIV', { drag: 'deep' })]", true},
      {"[el('SPAN', { tabindex: '0' }), el('DIV', { drag: 'deep' })]", false},
      {"[el('SPAN', { tabindex: '-1' }), el('DIV', { drag: 'deep' })]", true},
      {"[el('SPAN', { role: 'switch' }), el('DIV', { drag: 'deep' })]", false},
      {"[el('SPAN', { role: 'note' }), el('DIV', { drag: 'deep' })]", true},
  };
  // One of the paths ends in document, as a browser's does, so the name has to exist.
  ASSERT_EQ(js.exec("var document = {};"), "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // A drag prevents and stops the event, so the page doesn't act on the same press. In the other
    // cases the event must pass untouched.
    EXPECT_EQ(js.run(std::string("fire('mousedown', { path: ") + c.path + " })"),
              c.drag ? R"([true,true,["plugin:window|start_dragging"]])" : "[false,false,[]]");
  }
}

// A press starts a drag, so the maximise toggle waits for the release of the second click, and
// happens only when the pointer is where that press was.
TEST_F(GroupScript, DoubleClickInADragRegionTogglesMaximisationWhenThePointerStays) {
  install(window_group_script());
  ASSERT_EQ(js.exec("var region = [el('DIV', { drag: 'deep' })];"
                    "function at(x, y, more) {"
                    "  return Object.assign({ path: region, clientX: x, clientY: y }, more); }"),
            "");
  // The steps share one page and depend on their order, as each press leaves the position that the
  // next release is compared with. A release at (5, 7) after a press at (5, 6) does nothing, nor
  // does one outside the region, with a click count of one or with another button.
  const std::pair<const char*, const char*> steps[] = {
      {"fire('mousedown', at(5, 6))", R"([true,true,["plugin:window|start_dragging"]])"},
      // The second press only remembers where it was.
      {"fire('mousedown', at(5, 6, { detail: 2 }))", "[false,false,[]]"},
      {"fire('mouseup', at(5, 6, { detail: 2 }))",
       R"([false,false,["plugin:window|internal_toggle_maximize"]])"},
      {"fire('mousedown', at(5, 6, { detail: 2 }))", "[false,false,[]]"},
      {"fire('mouseup', at(5, 7, { detail: 2 }))", "[false,false,[]]"},
      {"fire('mousedown', at(5, 6, { detail: 2 }))", "[false,false,[]]"},
      {"fire('mouseup', at(5, 6, { detail: 2, path: [el('DIV')] }))", "[false,false,[]]"},
      {"fire('mouseup', at(5, 6, { detail: 1 }))", "[false,false,[]]"},
      {"fire('mouseup', at(5, 6, { detail: 2, button: 2 }))", "[false,false,[]]"},
      {"fire('mousedown', at(5, 6, { button: 2 }))", "[false,false,[]]"},
      {"fire('mousedown', at(5, 6, { detail: 3 }))", "[false,false,[]]"},
  };
  for (const auto& [step, expected] : steps) {
    SCOPED_TRACE(step);
    EXPECT_EQ(js.run(step), expected);
  }
}

TEST_F(GroupScript, ZoomKeysStepClampAndReset) {
  // Loaded as it is, without the function around it that install() adds.
  ASSERT_EQ(js.exec(zoom_keys_script()), "");
  // level() takes the number out of the command's JSON argument and rounds it to one decimal,
  // because repeated steps of 0.2 in binary floating point don't land exactly on 1.4. The more
  // object is applied last, so a step can switch ctrlKey off.
  ASSERT_EQ(js.exec("function key(k, more) { return fire('keydown', Object.assign({ key: k,"
                    " ctrlKey: true }, more)); }"
                    "function level(result) { return result[2].map(function (c) {"
                    "  return Number(JSON.parse(c.split(' ')[1]).value.toFixed(1)); }); }"),
            "");
  // The level carries over from step to step. Ten minus keys from 1 would lead to -1 and stop at
  // 0.2; sixty plus keys from there would pass 12 and stop at 10. At a limit the command is still
  // sent, with the limit as its value. A wheel turn is prevented only with Ctrl, so ordinary
  // scrolling goes on.
  const std::pair<const char*, const char*> steps[] = {
      {"level(key('='))", "[1.2]"},
      {"level(key('+'))", "[1.4]"},
      {"level(key('-'))", "[1.2]"},
      {"level(key('0'))", "[1]"},
      {"level(key('a'))", "[]"},
      {"level(key('=', { ctrlKey: false, metaKey: true }))", "[]"},
      {"var r = fire('mousewheel', { ctrlKey: true, deltaY: -3 }); [r[0], level(r)]",
       "[true,[1.2]]"},
      {"var r = fire('mousewheel', { ctrlKey: true, deltaY: 3 }); [r[0], level(r)]", "[true,[1]]"},
      {"var r = fire('mousewheel', { deltaY: 3 }); [r[0], level(r)]", "[false,[]]"},
      {"for (var i = 0; i < 10; i++) key('-'); level(key('-'))", "[0.2]"},
      {"for (var i = 0; i < 60; i++) key('+'); level(key('+'))", "[10]"},
  };
  for (const auto& [step, expected] : steps) {
    SCOPED_TRACE(step);
    EXPECT_EQ(js.run(step), expected);
  }
  // The one look at the whole command, unrounded: the reset sends exactly 1, whatever level came
  // before.
  EXPECT_EQ(js.run("key('0')[2]"), R"(["plugin:webview|set_webview_zoom {\"value\":1}"])");
}

TEST_F(GroupScript, LinkClicksThatWouldOpenAWindowGoToTheOpener) {
  install(opener_group_script());
  // The clicked element is a span inside the link, so the script has to walk up the path to find
  // it. The path also ends in window, which has no nodeName, and the walk must cope with that.
  ASSERT_EQ(js.exec("function click(href, target, more) {"
                    "  var link = { nodeName: 'a', href: href, target: target };"
                    "  return fire('click', Object.assign({ path: [{ nodeName: 'SPAN' }, link,"
                    "    { nodeName: '#document' }, window] }, more)); }"),
            "");
  // The start of every positive result: the click is prevented, so the web view opens no window as
  // well, but other listeners still get it. The command's JSON sits inside a JSON string, hence
  // the escaped quotes.
  const std::string opened = R"([true,false,["plugin:opener|open_url {\"url\":\")";
  struct Case {
    const char* click;
    std::string expected;
  };
  // A click counts when the link targets _blank or Ctrl or Shift is held, with the main button, no
  // Meta or Alt, and an http, https, mailto or tel address. In the row that starts out prevented
  // the leading true is the event's own; no command is sent.
  const Case cases[] = {
      {"click('https://example.com/a?b=1', '_blank')",
       opened + R"(https://example.com/a?b=1\"}"]])"},
      {"click('mailto:someone@example.com', '_blank')",
       opened + R"(mailto:someone@example.com\"}"]])"},
      {"click('tel:+123', '', { ctrlKey: true })", opened + R"(tel:+123\"}"]])"},
      {"click('http://example.com/', '', { shiftKey: true })",
       opened + R"(http://example.com/\"}"]])"},
      {"click('https://example.com/', '')", "[false,false,[]]"},
      {"click('https://example.com/', '_blank', { metaKey: true })", "[false,false,[]]"},
      {"click('https://example.com/', '_blank', { altKey: true })", "[false,false,[]]"},
      {"click('https://example.com/', '_blank', { button: 1 })", "[false,false,[]]"},
      {"click('https://example.com/', '_blank', { defaultPrevented: true })", "[true,false,[]]"},
      {"click('', '_blank')", "[false,false,[]]"},
      {"click('ftp://example.com/', '_blank')", "[false,false,[]]"},
      {"click('javascript:alert(1)', '_blank')", "[false,false,[]]"},
      {"click('not a url', '_blank')", "[false,false,[]]"},
      {"fire('click', { path: [{ nodeName: 'SPAN' }, window] })", "[false,false,[]]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.click);
    EXPECT_EQ(js.run(c.click), c.expected);
  }
}

// window.print hands back what invoke returns, so a page can wait for the command's answer.
TEST_F(GroupScript, PrintIsACommandOfTheShell) {
  install(webview_group_script());
  EXPECT_EQ(js.run("[window.print(), calls]"),
            R"(["answer to plugin:webview|print",["plugin:webview|print"]])");
}

// Event names and payloads that would end a string, a script element or a line, or that look
// like a placeholder of the scripts, stay data.
TEST(EventScripts, DeliverToRegisteredListenersWhateverTheNameAndPayload) {
  struct Case {
    std::string name;
    std::string payload;
    const char* delivered;  // the payload the listener gets, as JSON
  };
  // The expected payload is written separately, as it can differ from the input: with a repeated
  // member the last one wins, an escaped name is decoded, and a text that is no JSON is delivered
  // as null instead of being run.
  const Case cases[] = {
      {"ready", R"({"n":1})", R"({"n":1})"},
      {"it's \"quoted\"\\", R"(["a'b\"c"])", R"(["a'b\"c"])"},
      {"</script><script>alert(1)</script>", R"("</script>")", R"("</script>")"},
      {"line\xE2\x80\xA8sep\xE2\x80\xA9", "\"\xE2\x80\xA8\"", R"("\u2028")"},
      {"__RENDER_PAYLOAD__", R"("__RENDER_EVENT__")", R"("__RENDER_EVENT__")"},
      {"__proto__", "null", "null"},
      // A member named "__proto__" is a member, as JSON.parse makes it, never the prototype.
      {"proto", R"({"__proto__":{"isAdmin":true},"n":1})",
       R"({"__proto__":{"isAdmin":true},"n":1})"},
      {"proto twice", R"({"__proto__":1,"__proto__":2})", R"({"__proto__":2})"},
      {"proto escaped, nested", R"({"a":[{"\u005f_proto__":{"x":1}}]})",
       R"({"a":[{"__proto__":{"x":1}}]})"},
      {"bad payload", "alert(1)", "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto js = bridge_page();
    // Registered without the one-shot flag, since an event listener has to outlive its first
    // event.
    ASSERT_EQ(js->exec("var received = [];"
                       "var handler = internals.transformCallback(function (e) {"
                       "  received.push(e); });"),
              "");
    const auto handler = static_cast<std::uint32_t>(std::stoul(js->run("handler")));
    EXPECT_EQ(js->exec(event_delivery_script(c.name, c.payload, {7})), "");  // none yet
    // The listener is entered under id 7 together with the id of its callback; delivery goes from
    // the event's name and 7 to that callback.
    EXPECT_EQ(js->exec(listener_registration_script(c.name, 7, R"({"kind":"Any"})", handler)), "");
    // Id 8 is not registered and must be skipped without keeping 7 from its event.
    EXPECT_EQ(js->exec(event_delivery_script(c.name, c.payload, {8, 7})), "");
    const json expected = {{"event", c.name}, {"payload", json::parse(c.delivered)}, {"id", 7}};
    // One entry only: the delivery before the registration left nothing behind to be replayed.
    EXPECT_EQ(json::parse(js->run("received")), json::array({expected}));
    // The payload is the value JSON.parse gives for its text (whose members here come in the
    // order of their names, as in every payload the shell writes).
    if (json::accept(c.payload)) {
      // Left out for the row whose payload is no JSON, as JSON.parse has no value to compare it
      // with.
      EXPECT_EQ(js->differs_from_json_parse("received[0].payload", c.payload), "");
    }
    // The table of an event has no prototype, so looking up an id can't find an inherited member.
    // The entry is configurable, which unregisterListener needs in order to delete it.
    EXPECT_EQ(
        js->run("var n = " + js_string_literal(c.name) + ";" +
                "var d = Object.getOwnPropertyDescriptor(window[LISTENERS_OBJECT][n], 7);"
                "[Object.getPrototypeOf(window[LISTENERS_OBJECT][n]), d.value, d.configurable]"),
        R"([null,{"target":{"kind":"Any"},"handlerId":)" + std::to_string(handler) + "},true]");
    // Removing the listener unregisters its handler: a later delivery finds no callback.
    EXPECT_EQ(js->exec("window[EVENT_INTERNALS].unregisterListener(" + js_string_literal(c.name) +
                       ", 7);" + "window[EVENT_INTERNALS].unregisterListener('no such event', 7);"),
              "");
    EXPECT_EQ(js->exec(event_delivery_script(c.name, c.payload, {7})), "");
    EXPECT_EQ(js->run("[received.length, warnings.length]"), "[1,1]");
  }
}

// JSON is delivered inline below 8192 bytes and raw bytes below 1024; from those sizes on the
// script carries only an id, and the page fetches the data with it. The rows sit on both sides of
// each limit.
TEST(ChannelScripts, DeliverInlineUpToTheLimitsAndFetchAnythingLarger) {
  struct Case {
    ChannelMessage::Kind kind;
    std::size_t size;
    bool fetched;
  };
  const auto Json = ChannelMessage::Kind::Json;
  const auto Bytes = ChannelMessage::Kind::Bytes;
  const Case cases[] = {
      {Json, 2, false},  {Json, 8191, false},  {Json, 8192, true},
      {Bytes, 0, false}, {Bytes, 1023, false}, {Bytes, 1024, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.kind == Json ? "json " : "bytes ") + std::to_string(c.size));
    // A JSON string of exactly `size` bytes, or `size` bytes 0, 1, ..., 255, 0, ...
    ChannelMessage message{c.kind, {}};
    // The two quotes count towards the size, so 8191 takes 8189 letters. Sizes below 2 would make
    // the subtraction wrap around.
    if (c.kind == Json) {
      message.data = "\"" + std::string(c.size - 2, 'a') + "\"";
    } else {
      for (std::size_t i = 0; i < c.size; ++i)
        message.data += static_cast<char>(i % 256);
    }
    auto js = bridge_page();
    // The reply serves the cases that fetch. Its body differs from the message on purpose, so that
    // a fetched result can't be mistaken for an inline one.
    ASSERT_EQ(js->exec("var got = [];"
                       "var channel = internals.transformCallback(function (m) { got.push(m); });"
                       "reply = { status: 'ok', type: 'application/octet-stream', body: 'xyz' };"),
              "");
    const auto channel = static_cast<std::uint32_t>(std::stoul(js->run("channel")));
    int kept = 0;
    // The last argument stores the message and returns the id it can be fetched by. It may be
    // called only when the message is fetched; a stored message that no page asks for would be
    // left behind.
    EXPECT_EQ(js->exec(channel_delivery_script(channel, 3, message,
                                               [&] {
                                                 ++kept;
                                                 return std::string("4f1d");
                                               })),
              "");
    EXPECT_EQ(kept, c.fetched ? 1 : 0);
    std::string expected;
    if (c.fetched) {
      // 120, 121 and 122 are the character codes of "xyz", so the listener got the fetched body,
      // along with the index 3 that was given to the script.
      expected = R"([1,"bytes 120,121,122",3])";
      // The id goes in a header, and the request has no payload of its own, which shows as the
      // text "null".
      EXPECT_EQ(js->run("var r = sent[0];"
                        "[r.url === 'ipc://localhost/' + encodeURIComponent(FETCH_COMMAND),"
                        " r.headers.get(DATA_ID_HEADER), r.body]"),
                R"([true,"4f1d","null"])");
    } else if (c.kind == Json) {
      expected = "[1," + std::to_string(c.size - 2) + ",3]";
    } else {
      expected = "[1," + std::to_string(c.size) + ",3]";
    }
    // Inline messages are checked by length, characters for JSON and bytes for a buffer, as
    // printing thousands of them would help no one.
    EXPECT_EQ(js->run(c.fetched        ? "[got.length, describe(got[0].message), got[0].index]"
                      : c.kind == Json ? "[got.length, got[0].message.length, got[0].index]"
                                       : "[got.length, got[0].message.byteLength, got[0].index]"),
              expected);
    // The last byte shows that values above 127 come through whole: for 1023 bytes it is 1022 %
    // 256 = 254. An empty message has no last byte.
    if (c.kind == Bytes && !c.fetched && c.size > 0) {
      const std::string last = std::to_string(c.size - 1);
      EXPECT_EQ(js->run("new Uint8Array(got[0].message)[" + last + "]"),
                std::to_string((c.size - 1) % 256));
    }
  }
}

// A message delivered inline is the value JSON.parse gives for its text, as a fetched one is.
TEST(ChannelScripts, AnInlineMessageIsWhatJsonParseReadsOfItsText) {
  auto js = bridge_page();
  ASSERT_EQ(js->exec("var got = [];"
                     "var channel = internals.transformCallback(function (m) { got.push(m); });"),
            "");
  const auto channel = static_cast<std::uint32_t>(std::stoul(js->run("channel")));
  // The member named "__proto__" appears at the top and inside a list, because a script that wrote
  // the text as an object literal would set the prototype in both places.
  const std::string text = R"({"__proto__":{"isAdmin":true},"list":[{"__proto__":null}]})";
  EXPECT_EQ(js->exec(channel_delivery_script(channel, 0, {ChannelMessage::Kind::Json, text},
                                             [] { return std::string("unused"); })),
            "");
  EXPECT_EQ(js->differs_from_json_parse("got[0].message", text), "");
}

TEST(ChannelScripts, AFailedFetchIsReportedOnTheConsole) {
  auto js = bridge_page();
  ASSERT_EQ(js->exec("reply = { status: 'error', type: 'text/plain', body: 'gone' };"), "");
  // 2000 bytes are above the limit, so the script fetches. No callback is registered under 5, and
  // running one would warn; the empty warnings show that a failed fetch delivers nothing to the
  // channel.
  EXPECT_EQ(
      js->exec(channel_delivery_script(5, 0, {ChannelMessage::Kind::Bytes, std::string(2000, 'x')},
                                       [] { return std::string("1"); })),
      "");
  EXPECT_EQ(js->run("[errors, warnings.length]"), R"([["text gone"],0])");
}

// The scripts learn every word of the bridge by rendering; none of them spells one itself.
TEST(PageScriptSources, SpellNoWordOfTheBridge) {
  // The search is for plain substrings, so a word inside a comment or a longer name of a script
  // counts as well.
  const std::string_view words[] = {
      vocab::kShellMarker,         vocab::kInternals,         vocab::kPatternMember,
      vocab::kEventInternals,      vocab::kListenersFunction, vocab::kListenersObject,
      vocab::kSerializeHook,       vocab::kInvokeKeyMember,   vocab::kCallbackHeader,
      vocab::kErrorHeader,         vocab::kInvokeKeyHeader,   vocab::kResponseStatusHeader,
      vocab::kChannelDataIdHeader, vocab::kChannelGroup,      vocab::kChannelFetchCommand,
      vocab::kDragRegionAttribute, vocab::kPattern,           vocab::kOperatingSystem,
  };
  // Adding or removing a script source means changing this number. It also keeps the loop below
  // from passing on an empty list.
  ASSERT_EQ(script_sources::all().size(), 14u);
  for (const auto& source : script_sources::all()) {
    for (const auto word : words)
      EXPECT_EQ(source.text.find(word), std::string_view::npos) << source.file << ": " << word;
  }
}

}  // namespace
}  // namespace vantorel
