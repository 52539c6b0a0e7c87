"""Start-up benchmark: how long from launch until the panel's login page has loaded, and how much
memory the whole process tree (the program and its web and network processes) holds then, for
Vantorel and two yardsticks measured in the same run on the same local page:

- the floor (bench/startup_floor.c): one GTK window with one web view loading the page, nothing
  else; whatever the shell adds to start-up shows as the difference to it;
- the engine's own minimal browser.

    /usr/bin/python3 bench/startup.py [--no-build] [--first-start] [--shell NAME=PATH ...] [rounds]

Every --shell NAME=PATH adds another build of vantorel-e2e-http (one of an earlier commit, say),
started as the shell is.

Builds the programs with the release preset (benchmarks switched on), then launches them in
turn, `rounds` times each (default 10) after one warm-up round that is not counted, on a private
Xvfb display and session bus. Each program keeps its own home across its launches, so every
counted launch is a start with the site data of an earlier run, as a user's is; with
--first-start every launch gets an empty home instead, as on a user's first start. The page tells a
local server when its first script runs and when its load event has fired; the times are taken
from the launch to the server's receipt. Memory is the proportional set size (shared pages
divided among the processes that share them) of the tree, summed, one second after the load.
"""

import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
from conftest import children  # noqa: E402
from invoke_roundtrip import fresh_env  # noqa: E402
from panel_server import PanelServer  # noqa: E402
import x11  # noqa: E402

BUILD = ROOT / "build" / "release"
VANTOREL = BUILD / "tests" / "e2e" / "vantorel-e2e-http"
FLOOR = BUILD / "bench" / "vantorel-bench-startup-floor"
MINIBROWSER = Path("/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser")
PORT = 27631
LOGIN_URL = f"http://127.0.0.1:{PORT}/login"  # the panel address vantorel-e2e-http is built with
PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>Login</title></head>
<body><form><input name="user"><input name="password"
 type="password"><button>Sign in</button></form>
<script>
fetch('/first-script', {method: 'POST'});
addEventListener('load', () => fetch('/loaded', {method: 'POST'}));
</script></body></html>"""


def build():
    subprocess.run(["cmake", "--preset", "release", "-DVANTOREL_BUILD_BENCHMARKS=ON"], cwd=ROOT,
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "release", "-j2", "--target",
                    VANTOREL.name, FLOOR.name], cwd=ROOT, check=True)


def tree(root_pid):
    """The process and all its descendants."""
    pids, todo = [], [root_pid]
    while todo:
        pid = todo.pop()
        pids.append(pid)
        todo.extend(child for child, _ in children(pid))
    return pids


def tree_pss_kib(root_pid):
    """Proportional set size of the process tree, in KiB."""
    total = 0
    for pid in tree(root_pid):
        try:
            for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
                if line.startswith("Pss:"):
                    total += int(line.split()[1])
        except OSError:
            pass  # gone in between
    return total


def one_launch(command, env, server):
    """Launches the program; returns (ms to first script, ms to load, KiB of the tree)."""
    with server._cond:
        server.requests.clear()
    start = time.monotonic()
    process = subprocess.Popen(command, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        server.wait_for_request("/loaded", timeout=60)
        first_script, loaded = (server.requests_for(p)[0].received
                                for p in ("/first-script", "/loaded"))
        time.sleep(1.0)  # let the page and the processes settle before reading memory
        pss = tree_pss_kib(process.pid)
    finally:
        x11.stop(process)
    return (first_script - start) * 1000, (loaded - start) * 1000, pss


def other_shells(args):
    """The --shell NAME=PATH options among the arguments, taken out of them: {name: path}."""
    shells = {}
    while "--shell" in args:
        at = args.index("--shell")
        name, _, path = args[at + 1].partition("=")
        shells[name] = path
        del args[at:at + 2]
    return shells


def main():
    args = sys.argv[1:]
    shells = other_shells(args)
    rounds = next((int(a) for a in args if not a.startswith("--")), 10)
    first_start = "--first-start" in args
    if "--no-build" not in args:
        build()
    programs = {"floor": [str(FLOOR), LOGIN_URL], "vantorel": [str(VANTOREL)],
                "MiniBrowser": [str(MINIBROWSER), LOGIN_URL]}
    programs.update({name: [path] for name, path in shells.items()})
    for command in programs.values():
        if not Path(command[0]).exists():
            sys.exit(f"missing {command[0]}")
    samples = {name: [] for name in programs}

    xvfb, display = x11.start_display()
    bus, address = x11.start_session_bus()
    try:
        with PanelServer(PORT) as server, tempfile.TemporaryDirectory() as temp:
            server.serve("/login", PAGE)
            envs = {name: fresh_env(Path(temp) / name, display, address) for name in programs}
            for round_ in range(rounds + 1):  # interleaved, so all see the same machine
                for name, command in programs.items():
                    if first_start:
                        shutil.rmtree(Path(temp) / name)
                        envs[name] = fresh_env(Path(temp) / name, display, address)
                    sample = one_launch(command, envs[name], server)
                    if round_ > 0:  # the first round warms the caches and makes the site data
                        samples[name].append(sample)
    finally:
        x11.stop(bus)
        x11.stop(xvfb)

    floor = {i: statistics.median(s[i] for s in samples["floor"]) for i in range(3)}
    start = "first starts" if first_start else "starts with earlier site data"
    print(f"median of {rounds} launches each ({start}); ratio to the floor in brackets")
    print(f"{'':12} {'first script (ms)':>20} {'load finished (ms)':>20} {'memory, PSS (MiB)':>20}")
    for name, values in samples.items():
        cells = []
        for i in range(3):
            median = statistics.median(v[i] for v in values)
            shown = median / 1024 if i == 2 else median
            cells.append(f"{shown:>11.{1 if i == 2 else 0}f} ({median / floor[i]:.2f}×)")
        print(f"{name:12} " + " ".join(f"{c:>20}" for c in cells))


if __name__ == "__main__":
    main()
