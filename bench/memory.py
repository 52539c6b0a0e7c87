"""Memory benchmark: how much memory the shell's processes hold once a panel page has loaded, how
long the load took, and how smoothly a panel page scrolls while a CSS animation runs, against the
floor (bench/startup_floor.c, a web view with the engine's default settings) measured in the
same run on the same page.

    /usr/bin/python3 bench/memory.py [--no-build] [--shell NAME=PATH ...] [rounds]

Builds the programs with the release preset (as bench/startup.py does), then launches in turn,
`rounds` times each (default 5) after one warm-up round that is not counted, on a private Xvfb
display and session bus, each with a home of its own kept across its launches:

- floor: the floor program;
- vantorel: the shell as built, choosing how to paint from the machine's GL;
- vantorel, GL on / GL off: the same with VANTOREL_GL_COMPOSITING=on and =off;
- every --shell NAME=PATH: another build of vantorel-e2e-http (one of an earlier commit, say),
  started as the shell is.

The page (served as the panel's login page at http://127.0.0.1:27631/login) is a long table and a
spinning badge. It tells the local server when its load event has fired; one second later the
proportional set size (shared pages divided among the processes sharing them) of the program, its
network process and its web process is read. Then the page scrolls the table by a few pixels on
every animation frame for three seconds and reports how many frames it got; the processor time
the tree used meanwhile is read too (as a share of one core). The script prints the median of
each figure and its ratio to the floor's.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from startup import FLOOR, PORT, VANTOREL, LOGIN_URL, build, other_shells, tree  # finds tests/e2e
from invoke_roundtrip import fresh_env
from panel_server import PanelServer
import x11

SCROLL_SECONDS = 3.0
PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>Servers</title>
<style>
body { font: 14px sans-serif; margin: 0; }
header { position: sticky; top: 0; background: #07111f; color: white; padding: 8px 16px; }
.badge { display: inline-block; width: 16px; height: 16px; margin-left: 12px;
  background: linear-gradient(90deg, #f80, #08f); animation: spin 1s linear infinite; }
@keyframes spin { to { transform: rotate(360deg); } }
table { border-collapse: collapse; width: 100%; }
td { border-bottom: 1px solid #ddd; padding: 4px 16px; }
tr:nth-child(even) { background: #f4f6f8; }
</style></head>
<body><header>Servers <span class="badge"></span></header><table id="t"></table>
<script>
const rows = [];
for (let i = 0; i < 1000; i++)
  rows.push(`<tr><td>server-${i}</td><td>10.0.${i >> 8}.${i & 255}</td>` +
            `<td>${(i * 37) % 100} %</td><td>${i % 7 ? 'running' : 'stopped'}</td></tr>`);
document.getElementById('t').innerHTML = rows.join('');
addEventListener('load', () => {
  fetch('/loaded', {method: 'POST'});
  // After the memory has been read: scroll on every frame for a few seconds, counting frames.
  setTimeout(() => {
    let frames = 0, start = null;
    const step = (now) => {
      if (start === null) start = now;
      const elapsed = (now - start) / 1000;
      if (elapsed >= SECONDS) {
        fetch('/report', {method: 'POST', body: JSON.stringify(
          {name: 'fps', frames, seconds: elapsed})});
        return;
      }
      frames++;
      scrollBy(0, 8);
      if (innerHeight + scrollY >= document.body.scrollHeight) scrollTo(0, 0);
      requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  }, 1500);
});
</script></body></html>""".replace("SECONDS", str(SCROLL_SECONDS))

# Figures of one launch, in the order printed.
FIGURES = ("load", "total", "ui", "network", "web", "fps", "cpu")
HEADINGS = {"load": "load (ms)", "total": "PSS (MiB)", "ui": "UI", "network": "network",
            "web": "web", "fps": "frames/s", "cpu": "CPU (%)"}


def pss_kib(pid):
    try:
        for line in Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines():
            if line.startswith("Pss:"):
                return int(line.split()[1])
    except OSError:
        pass  # gone in between
    return 0


def tree_cpu_seconds(root):
    """User and system time of the process and its descendants, in seconds."""
    total = 0
    for pid in tree(root):
        try:
            stat = Path(f"/proc/{pid}/stat").read_text()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        total += int(fields[11]) + int(fields[12])  # utime, stime
    return total / os.sysconf("SC_CLK_TCK")


def process_kind(pid, root):
    if pid == root:
        return "ui"
    try:
        name = Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return "ui"
    if name.startswith("WebKitNetwork"):
        return "network"
    if name.startswith("WebKitWebProc"):
        return "web"
    return "ui"


def one_launch(command, env, server):
    """Launches the program; returns its figures (FIGURES)."""
    server.clear()
    server.serve("/login", PAGE)
    start = time.monotonic()
    process = subprocess.Popen(command, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        loaded = server.wait_for_request("/loaded", timeout=60)[0].received
        time.sleep(1.0)  # let the page and the processes settle before reading memory
        sample = {"load": (loaded - start) * 1000, "total": 0, "ui": 0, "network": 0, "web": 0}
        for pid in tree(process.pid):
            kib = pss_kib(pid)
            sample[process_kind(pid, process.pid)] += kib / 1024
            sample["total"] += kib / 1024
        cpu_start, wall_start = tree_cpu_seconds(process.pid), time.monotonic()
        report = server.wait_for_report("fps", timeout=60)
        sample["fps"] = report["frames"] / report["seconds"]
        # Processor time of the tree, as a share of one core, while the page scrolled (and in
        # the half second before).
        sample["cpu"] = 100 * (tree_cpu_seconds(process.pid) - cpu_start) / (
            time.monotonic() - wall_start)
    finally:
        x11.stop(process)
    return sample


def main():
    args = sys.argv[1:]
    extra = other_shells(args)
    rounds = next((int(a) for a in args if not a.startswith("--")), 5)
    if "--no-build" not in args:
        build()
    # name: (command, variables besides the home's)
    programs = {"floor": ([str(FLOOR), LOGIN_URL], {}),
                "vantorel": ([str(VANTOREL)], {}),
                "vantorel, GL on": ([str(VANTOREL)], {"VANTOREL_GL_COMPOSITING": "on"}),
                "vantorel, GL off": ([str(VANTOREL)], {"VANTOREL_GL_COMPOSITING": "off"})}
    for name, path in extra.items():
        programs[name] = ([path], {})
    for command, _ in programs.values():
        if not Path(command[0]).exists():
            sys.exit(f"missing {command[0]}")
    samples = {name: [] for name in programs}

    xvfb, display = x11.start_display()
    bus, address = x11.start_session_bus()
    try:
        with PanelServer(PORT) as server, tempfile.TemporaryDirectory() as temp:
            envs = {}
            for i, (name, (_, variables)) in enumerate(programs.items()):
                envs[name] = {**fresh_env(Path(temp) / str(i), display, address), **variables}
            for round_ in range(rounds + 1):  # interleaved, so all see the same machine
                for name, (command, _) in programs.items():
                    sample = one_launch(command, envs[name], server)
                    if round_ > 0:  # the first round warms the caches and makes the site data
                        samples[name].append(sample)
    finally:
        x11.stop(bus)
        x11.stop(xvfb)

    medians = {name: {f: statistics.median(s[f] for s in values) for f in FIGURES}
               for name, values in samples.items()}
    floor = medians["floor"]
    print(f"median of {rounds} launches each; ratio to the floor in brackets")
    width = max(len(name) for name in programs) + 1
    print(" " * width + "".join(f"{HEADINGS[f]:>17}" for f in FIGURES))
    for name, values in medians.items():
        cells = []
        for f in FIGURES:
            shown = f"{values[f]:.0f}" if f in ("load", "fps", "cpu") else f"{values[f]:.1f}"
            ratio = values[f] / floor[f] if floor[f] else float("nan")
            cells.append(f"{shown} ({ratio:.2f}×)")
        print(f"{name:{width}}" + "".join(f"{c:>17}" for c in cells))


if __name__ == "__main__":
    main()
