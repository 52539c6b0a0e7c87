"""Start-up benchmark: how long from launch until the panel's login page has run its first script,
and how much memory the whole process tree holds then, for Vantorel and, as the yardstick, the
engine's own minimal browser, measured in the same run on the same local page.

    /usr/bin/python3 bench/startup.py [build directory] [rounds]

The build directory is that of a release build (default build/release); the Vantorel build it
runs is the end-to-end tests' one that opens http://127.0.0.1:47631/login.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
from panel_server import PanelServer  # noqa: E402
import x11  # noqa: E402

MINIBROWSER = Path("/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser")
LOGIN_URL = "http://127.0.0.1:47631/login"
PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>Login</title></head>
<body><form><input name="user"><input name="password" type="password"><button>Sign in</button></form>
<script>fetch('/ready', {method: 'POST'});</script></body></html>"""


def tree_rss_kib(root_pid):
    """Resident memory of a process and all its descendants, in KiB."""
    children = {}
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                stat = (entry / "stat").read_text()
            except OSError:
                continue
            parent = int(stat[stat.rindex(")") + 2:].split()[1])
            children.setdefault(parent, []).append(int(entry.name))
    total, todo = 0, [root_pid]
    while todo:
        pid = todo.pop()
        todo.extend(children.get(pid, []))
        try:
            for line in Path(f"/proc/{pid}/status").read_text().splitlines():
                if line.startswith("VmRSS:"):
                    total += int(line.split()[1])
        except OSError:
            pass
    return total


def one_launch(command, env, server):
    server.requests.clear()
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        server.wait_for_request("/ready", timeout=60)
        elapsed = time.monotonic() - start
        time.sleep(0.5)  # let the page settle before reading memory
        rss = tree_rss_kib(process.pid)
    finally:
        process.terminate()
        try:
            process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    return elapsed, rss


def main():
    build = Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "build" / "release"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    vantorel = build / "tests" / "e2e" / "vantorel-e2e-http"
    for binary in (vantorel, MINIBROWSER):
        if not binary.exists():
            sys.exit(f"missing {binary}: build the release preset first")

    xvfb, display = x11.start_display()
    bus, address = x11.start_session_bus()
    results = {"vantorel": [], "MiniBrowser (yardstick)": []}
    try:
        with PanelServer(47631) as server, tempfile.TemporaryDirectory() as home:
            server.serve("/login", PAGE)
            env = {"PATH": os.environ["PATH"], "DISPLAY": display, "DBUS_SESSION_BUS_ADDRESS": address,
                   "HOME": home, "NO_AT_BRIDGE": "1", "GDK_BACKEND": "x11", "LANG": "C.UTF-8"}
            commands = {"vantorel": [str(vantorel)],
                        "MiniBrowser (yardstick)": [str(MINIBROWSER), LOGIN_URL]}
            for _ in range(rounds):  # interleaved, so both see the same machine
                for name, command in commands.items():
                    results[name].append(one_launch(command, env, server))
    finally:
        x11.stop(bus)
        x11.stop(xvfb)

    print(f"{'':26} {'to first script (ms)':>22} {'memory of the tree (MiB)':>26}")
    for name, samples in results.items():
        times = [t * 1000 for t, _ in samples]
        memory = [m / 1024 for _, m in samples]
        print(f"{name:26} {statistics.median(times):>14.0f} (min {min(times):.0f})"
              f" {statistics.median(memory):>18.1f} (max {max(memory):.1f})")


if __name__ == "__main__":
    main()
