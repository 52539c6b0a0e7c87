"""Fixtures of the end-to-end tests: an X display, a session bus, a fresh home for each test, the
local panel servers, and a launcher for the shell builds made for these tests."""

import json
import os
import re
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

from panel_server import PanelServer, tls_context
import x11

# The builds of the shell these tests run (tests/e2e/CMakeLists.txt) and their panel URLs.
# The ports a build has compiled into its panel URL, and those a test must know before anything
# listens there (or that nothing may ever listen on), are fixed (27631-27639). They lie below the
# kernel's range for outgoing connections (32768-60999): no connection of the machine can take one
# as its own end, or connect to itself on one, while a test means to listen there or to find it
# closed. A server whose port a test reads back once it listens takes one from the system instead
# (PanelServer's port 0). Under ctest each file has a network namespace of its own, so two files,
# or two test runs, never meet on a port (tests/e2e/CMakeLists.txt).
HTTP_PORT = 27631
HTTPS_PORT = 27632
BUILD_DIR = Path(os.environ.get("VANTOREL_E2E_BUILD_DIR", "build/dev/tests/e2e"))
HTTP_SHELL = "vantorel-e2e-http"     # http://127.0.0.1:27631/login
HTTPS_SHELL = "vantorel-e2e-https"   # https://127.0.0.1:27632/login
CARD_SHELL = "vantorel-e2e-card"      # vantorel://localhost/ with the product's dist/
SCHEME_SHELL = "vantorel-e2e-scheme"  # vantorel://localhost/probe.html with tests/fixtures/frontend
BRIDGE_SHELL = "vantorel-e2e-bridge"  # vantorel://localhost/bridge.html with tests/fixtures/bridge
OPENER_SHELL = "vantorel-e2e-opener"  # vantorel://localhost/opener.html with tests/fixtures/opener
OUTAGE_SHELL = "vantorel-e2e-outage"  # http://127.0.0.1:27633/login, a server the test starts
OUTAGE_PORT = 27633
WEBDRIVER_PORT = 27634  # WebKitWebDriver of test_webdriver.py
LOAD_SHELL = "vantorel-e2e-load"  # vantorel://localhost/scheme.html with tests/fixtures/load
# vantorel://localhost/commands.html with tests/fixtures/commands
COMMANDS_SHELL = "vantorel-e2e-commands"
# vantorel://localhost/listening.html with tests/fixtures/restore
RESTORE_SHELL = "vantorel-e2e-restore"
# http://127.0.0.1:27631/own-panel, named "Harbour Panel", 1000 x 700, with the inspector on
OWN_PANEL_SHELL = "vantorel-e2e-own-panel"
ARTIFACTS = Path(os.environ.get("VANTOREL_E2E_ARTIFACTS", tempfile.gettempdir())) / "vantorel-e2e"

NAVY = (7, 17, 31)
# The frame the shell keeps around the panel window on a display without a compositor, as Xvfb
# is: the window's resize edges, drawn navy. X reports the window with it, the page inside.
FRAME = 5


@pytest.fixture(scope="session")
def display():
    """A private Xvfb display, 1920 x 1080."""
    xvfb, name = x11.start_display(1920, 1080)
    yield name
    x11.stop(xvfb)


@pytest.fixture
def session_bus():
    """A session bus of this test's own, so single-instance checks never meet another test."""
    bus, address = x11.start_session_bus()
    yield address
    x11.stop(bus)


@pytest.fixture
def home(tmp_path):
    """A fresh home with its own XDG directories; kept across launches within one test."""
    root = tmp_path / "home"
    for sub in ("data", "config", "cache", "state", "runtime"):
        (root / sub).mkdir(parents=True)
    (root / "runtime").chmod(0o700)
    return root


def session_env(session_bus, home):
    """What every shell of a test runs with, whatever its display: the test's home and bus."""
    return {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": str(home),
        "XDG_DATA_HOME": str(home / "data"),
        "XDG_CONFIG_HOME": str(home / "config"),
        "XDG_CACHE_HOME": str(home / "cache"),
        "XDG_STATE_HOME": str(home / "state"),
        "XDG_RUNTIME_DIR": str(home / "runtime"),
        "DBUS_SESSION_BUS_ADDRESS": session_bus,
        "NO_AT_BRIDGE": "1",
        "LANG": "C.UTF-8",
        # The developer build runs under AddressSanitizer; leaks inside the toolkit are not ours.
        "ASAN_OPTIONS": "detect_leaks=0",
        "UBSAN_OPTIONS": "print_stacktrace=1",
        # The shell's own debug records, so tests can see what the shell reported.
        "G_MESSAGES_DEBUG": "Vantorel",
    }


@pytest.fixture
def shell_env(display, session_bus, home):
    return {**session_env(session_bus, home), "DISPLAY": display, "GDK_BACKEND": "x11"}


class Shell:
    """One running shell process."""

    def __init__(self, binary, env, home, prefix=(), program_name=None):
        self.env = env
        self.home = home
        # Standard output and error together: GLib writes debug records to the first and
        # warnings to the second.
        self._output = open(home / f"output-{time.monotonic_ns()}.txt", "w+")
        # program_name: the name the program is started by (its argv[0]), as a desktop entry's
        # Exec line starts it, rather than the test build's file name.
        command = [*prefix, program_name or str(binary)]
        executable = str(binary) if program_name else None
        # In the home, as a desktop starts an application: what it writes to its working
        # directory (a print to a file) stays with the test.
        self.proc = subprocess.Popen(command, executable=executable, env=env, cwd=home,
                                     stdout=self._output, stderr=self._output,
                                     start_new_session=True)
        self.pid = self.proc.pid

    def window(self, timeout=30.0):
        try:
            return x11.wait_for_window(self.env, self.pid, "^Vantorel$", timeout)
        except TimeoutError as error:
            # Say what the shell did meanwhile: whether it still runs, and what it wrote.
            status = self.proc.poll()
            state = "runs" if status is None else f"ended with {status}"
            raise TimeoutError(f"{error}; the shell {state}"
                               f", its output ends with:\n{self.output[-3000:]}") from None

    def wait(self, timeout=30.0):
        return self.proc.wait(timeout=timeout)

    def end_by_key(self, window, keys="ctrl+q", tries=3):
        """Presses keys that end the shell (Ctrl+Q, or Ctrl+W on its last window); returns its exit
        status. On a busy machine the X server now and then gives a key to nobody, so a press
        the shell did not act on within ten seconds is sent again; a second press reaching a
        shell that is already ending changes nothing."""
        for _ in range(tries):
            x11.key(self.env, window, keys)
            try:
                return self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                continue
        return self.wait()

    def signal(self, number):
        os.kill(self.pid, number)

    @property
    def output(self):
        self._output.flush()
        self._output.seek(0)
        return self._output.read()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=10)
        self._output.close()


@pytest.fixture
def launch(shell_env, home):
    """launch(binary_name, trust=None, program_name=None, **env) starts a shell build; all are
    stopped at the end."""
    shells = []

    def start(binary_name=HTTP_SHELL, trust=None, program_name=None, **extra_env):
        binary = BUILD_DIR / binary_name
        if not binary.exists():
            pytest.fail(f"{binary} is not built")
        prefix = ()
        if trust is not None:
            prefix = trusting(trust)
        if program_name is not None and trust is not None:
            pytest.fail("a program name and a trust prefix cannot be combined")
        shell = Shell(binary, {**shell_env, **extra_env}, home, prefix, program_name)
        shells.append(shell)
        return shell

    yield start
    for shell in shells:
        shell.stop()


@pytest.fixture(scope="session")
def http_panel():
    with PanelServer(HTTP_PORT) as server:
        yield server


@pytest.fixture
def panel(http_panel):
    http_panel.clear()
    yield http_panel
    http_panel.clear()


@pytest.fixture(scope="session")
def test_ca(tmp_path_factory):
    """A certificate authority of the tests' own and a server certificate for 127.0.0.1."""
    if shutil.which("openssl") is None:
        pytest.skip("openssl is not installed")
    d = tmp_path_factory.mktemp("tls")

    def openssl(*args):
        subprocess.run(["openssl", *args], cwd=d, check=True, capture_output=True)

    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.crt",
            "-days", "2", "-subj", "/CN=Vantorel test authority",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
            "-subj", "/CN=127.0.0.1")
    (d / "ext.cnf").write_text("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
            "-CAcreateserial", "-out", "server.crt", "-days", "2", "-extfile", "ext.cnf")
    bundle = d / "bundle.crt"
    system = Path("/etc/ssl/certs/ca-certificates.crt")
    trusted = system.read_bytes() if system.exists() else b""
    bundle.write_bytes(trusted + (d / "ca.crt").read_bytes())
    return {"cert": d / "server.crt", "key": d / "server.key", "bundle": bundle}


def trusting(bundle):
    """A command prefix that runs the shell in a mount namespace of its own where the system's
    certificate bundle also holds the tests' authority. The shell's certificate checks stay as
    they are; only what the system trusts differs, and only for that process and its children."""
    probe = subprocess.run(["unshare", "-m", "--propagation", "private", "true"],
                           capture_output=True)
    if probe.returncode != 0:
        pytest.skip("cannot make a private mount namespace here (needs root)")
    return ("unshare", "-m", "--propagation", "private", "sh", "-c",
            'mount --bind "$0" /etc/ssl/certs/ca-certificates.crt && exec "$@"', str(bundle))


@pytest.fixture(scope="session")
def https_panel(test_ca):
    with PanelServer(HTTPS_PORT, tls_context(test_ca["cert"], test_ca["key"])) as server:
        yield server


def save_artifact(screenshot, name, region=None):
    ARTIFACTS.mkdir(parents=True, exist_ok=True)
    path = ARTIFACTS / name
    screenshot.save_png(path, region)
    return path


def children(pid):
    """(pid, name) of every process whose parent is `pid`."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
            name = (entry / "comm").read_text().strip()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[1]) == pid:
            found.append((int(entry.name), name))
    return found


def report_page(name, script, body=""):
    """A page that runs `script` (which fills the object `r`) and posts r to /report as `name`;
    `body` is HTML put before the script."""
    return f"""<!doctype html><html><head><meta charset="utf-8"><title>{name}</title></head>
<body style="margin:0;height:100vh">{body}
<script>
const r = {{ name: {name!r} }};
function send() {{
  return fetch('/report', {{ method: 'POST', body: JSON.stringify(r) }});
}}
{script}
</script></body></html>"""


# A page that reports its size, whether it is on show and the keys it was given, at load and after
# every change, one report after the other so that the last to arrive is the newest. That the page
# has a size, or is shown again, tells that the shell has taken in what the window system did to
# its window: a test that acts on the window next acts on what the shell knows.
VIEW_PAGE = report_page("view", """
let reported = Promise.resolve();
function report() {
  reported = reported.then(() => {
    r.size = [innerWidth, innerHeight];
    r.visible = document.visibilityState === 'visible';
    return send();
  }).catch(() => {});
}
addEventListener('resize', report);
document.addEventListener('visibilitychange', report);
r.keys = [];
addEventListener('keydown', (event) => {
  r.keys.push(event.key);
  report();
}, true);
report();
""")


def wait_for_view(panel, timeout=20, **expected):
    """Waits until the view page's last report has these values (size=[w, h], visible=True,
    keys=[...])."""
    def matches(server):
        report = server.reports.get("view") or {}
        return all(report.get(key) == value for key, value in expected.items())
    try:
        panel.wait_for(matches, timeout)
    except TimeoutError:
        raise TimeoutError(f"the page did not report {expected}; its last report: "
                           f"{panel.reports.get('view')}") from None


def judged_senders(shell):
    """Whom each command request that the shell judged came from, in order, as its debug records
    name them: the page's URL for a request that came over the channel, the page's origin alone
    for one that came over the ipc scheme."""
    return [line.split(" from ", 1)[1] for line in shell.output.splitlines()
            if "command request " in line and " from " in line]


def bridge_words():
    """The command bridge's words, as the shell defines them (bridge/vocabulary.hpp)."""
    source = Path(__file__).resolve().parents[2] / "bridge" / "vocabulary.hpp"
    return dict(re.findall(r'inline constexpr std::string_view (k\w+) = "([^"]*)";',
                           source.read_text()))


def table_identifiers():
    """Every command identifier of the permission table (bridge/permissions/default_sets.json)."""
    source = Path(__file__).resolve().parents[2] / "bridge" / "permissions" / "default_sets.json"
    ids = []
    for entry in json.loads(source.read_text())["sets"]:
        for command in entry.get("commands", []):
            ids.append(f"plugin:{entry['group']}|{command}")
        for permission in entry.get("permissions", []):
            for command in permission.get("commands", []):
                ids.append(f"plugin:{entry['group']}|{command}")
    return ids


def other_windows(shell, main_title="^Vantorel$"):
    """The shell's visible windows besides its main one (dialogs, menus), newest last."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--all", "--pid", str(shell.pid),
                          "--classname", "."], env=shell.env, capture_output=True, text=True,
                         timeout=20).stdout
    main = set(x11.find_windows(shell.env, pid=shell.pid, name=main_title, both=True))
    return [int(w) for w in out.split() if w.isdigit() and int(w) not in main]


def answer_permission_prompt(shell, words, allow):
    """Waits for the shell's permission prompt that says `words`, read as a screen reader reads
    it (start the shell with NO_AT_BRIDGE=0), and answers it from the keyboard as a user does:
    Alt+A allows, Alt+D denies. Returns once its window is gone."""
    from screen_reader import accessible

    def said():
        return [o["text"] or o["name"] for window in accessible(shell)
                if "showing" in window["states"] and window["name"] != "Vantorel"
                for o in window["objects"]]

    # Its window first (cheap to look for), then what it says (a reading of the whole tree).
    assert x11.wait_until(lambda: other_windows(shell), timeout=30), (
        f"no prompt showed; the shell wrote:\n{shell.output[-2000:]}")
    texts = x11.wait_until(lambda: [t for t in said() if words in t], timeout=30)
    assert texts, f"the prompt did not say {words!r}: {said()}"
    # The newest window is the prompt, whichever windows came and went before it showed. A
    # press the X server gave nobody (now and then, on a busy machine) is sent again.
    for _ in range(3):
        prompts = other_windows(shell)
        if not prompts:
            return
        x11.key(shell.env, prompts[-1], "alt+a" if allow else "alt+d")
        if x11.wait_until(lambda: not other_windows(shell), timeout=10):
            return
    raise AssertionError(f"the prompt stayed: {said()}")
