"""Invoke benchmark: how long a page's command takes to come back, over the ipc scheme (payloads
of 100 B, 64 KiB, 1 MiB and 16 MiB) and over the post (100 B, 64 KiB, 1 MiB), and how
many round trips a second 1,000 small invokes in flight at once make, in the shell and, as the
yardstick, in the engine's floor (bench/floor.c: a bare WebKitGTK window whose page does the same
engine-side work against a bare echo), measured in the same run. Also the shell's own steps of a
1 MiB channel round trip (bench/bridge_steps.cpp) and the page's (encoding, decoding).

    /usr/bin/python3 bench/invoke_roundtrip.py [--no-build] [launches]

Builds the programs with the release preset (benchmarks switched on), then runs floor and shell
one after the other, `launches` times each (default 5), on a private Xvfb display and session
bus, each launch with a fresh home. The pages (bench/pages) time the round trips and hand their
results to the program, which prints them on standard output.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
import x11  # noqa: E402

BUILD = ROOT / "build" / "release"
SHELL = BUILD / "bench" / "vantorel-bench-invoke-shell"
FLOOR = BUILD / "bench" / "vantorel-bench-floor"
STEPS = BUILD / "bench" / "vantorel-bench-bridge-steps"
PATHS = ("scheme", "channel")
# What each program's pages report: the two paths' round trips, and more.
REPORTED = PATHS + ("scheme_concurrent", "channel_concurrent", "channel_steps")
SIZES = {"100": "100 B", "65536": "64 KiB", "1048576": "1 MiB", "16777216": "16 MiB"}


def build():
    subprocess.run(["cmake", "--preset", "release", "-DVANTOREL_BUILD_BENCHMARKS=ON"], cwd=ROOT,
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "release", "-j2", "--target",
                    SHELL.name, FLOOR.name, STEPS.name], cwd=ROOT, check=True)


def fresh_env(home, display, bus):
    for sub in ("data", "config", "cache", "state", "runtime"):
        (home / sub).mkdir(parents=True)
    (home / "runtime").chmod(0o700)
    return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": display,
            "DBUS_SESSION_BUS_ADDRESS": bus, "HOME": str(home),
            "XDG_DATA_HOME": str(home / "data"), "XDG_CONFIG_HOME": str(home / "config"),
            "XDG_CACHE_HOME": str(home / "cache"), "XDG_STATE_HOME": str(home / "state"),
            "XDG_RUNTIME_DIR": str(home / "runtime"), "NO_AT_BRIDGE": "1", "GDK_BACKEND": "x11",
            "LANG": "C.UTF-8"}


def one_launch(command, display, bus, timeout=600):
    """Runs the program until its pages have reported everything; returns what they reported."""
    with tempfile.TemporaryDirectory() as temp:
        env = fresh_env(Path(temp) / "home", display, bus)
        log = open(Path(temp) / "stderr.txt", "w+")
        process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=log, text=True)
        results = {}
        deadline = time.monotonic() + timeout
        try:
            while not all(key in results for key in REPORTED):
                line = process.stdout.readline()
                if not line or time.monotonic() > deadline:
                    log.seek(0)
                    sys.exit(f"{command[0]} ended or stalled before reporting; its errors:\n"
                             + log.read()[-3000:])
                if not line.startswith("{"):
                    continue
                report = json.loads(line)
                if "error" in report:
                    sys.exit(f"{command[0]}: the page failed: {report['error']}")
                results.update({key: report[key] for key in REPORTED if key in report})
        finally:
            x11.stop(process)
            log.close()
        return results


def median_of(values):
    return statistics.median(values) if values else float("nan")


def main():
    args = [a for a in sys.argv[1:] if a != "--no-build"]
    launches = int(args[0]) if args else 5
    if "--no-build" not in sys.argv:
        build()
    programs = {"floor": [str(FLOOR), str(ROOT / "bench" / "pages")], "shell": [str(SHELL)]}
    samples = {name: {path: {size: [] for size in SIZES} for path in PATHS} for name in programs}
    rates = {name: {path: [] for path in PATHS} for name in programs}
    starts = {name: {path: [] for path in PATHS} for name in programs}
    page_steps = {name: {"encode": [], "decode": []} for name in programs}
    own_steps = {"parse": [], "reply": []}

    xvfb, display = x11.start_display()
    bus, address = x11.start_session_bus()
    try:
        for _ in range(launches):  # interleaved, so both see the same machine
            for name, command in programs.items():
                report = one_launch(command, display, address)
                for path in PATHS:
                    for size, times in report[path].items():
                        samples[name][path][size].extend(times)
                    rates[name][path].extend(report[f"{path}_concurrent"]["rates"])
                    starts[name][path].extend(report[f"{path}_concurrent"]["starts"])
                for step in page_steps[name]:
                    page_steps[name][step].append(report["channel_steps"][step])
            steps = json.loads(subprocess.run([str(STEPS)], check=True, capture_output=True,
                                              text=True).stdout)
            for step in own_steps:
                own_steps[step].append(steps[step])
    finally:
        x11.stop(bus)
        x11.stop(xvfb)

    print(f"median time of one round trip (ms), {launches} launches of each program, interleaved")
    print(f"{'path':8} {'size':>7} {'floor':>9} {'shell':>9} {'shell/floor':>12} {'samples':>8}")
    for path in PATHS:
        for size, label in SIZES.items():
            if not samples["shell"][path][size]:
                continue
            floor = median_of(samples["floor"][path][size])
            shell = median_of(samples["shell"][path][size])
            print(f"{path:8} {label:>7} {floor:>9.3f} {shell:>9.3f} {shell / floor:>12.2f}"
                  f" {len(samples['shell'][path][size]):>8}")
    print()
    print("1,000 invokes of 100 B in flight at once: round trips per second, and the page's own "
          "time to start them (ms), medians")
    print(f"{'path':8} {'floor':>9} {'shell':>9} {'shell/floor':>12} {'start floor':>12}"
          f" {'start shell':>12}")
    for path in PATHS:
        floor = median_of(rates["floor"][path])
        shell = median_of(rates["shell"][path])
        start_floor = median_of(starts["floor"][path])
        start_shell = median_of(starts["shell"][path])
        print(f"{path:8} {floor:>9.0f} {shell:>9.0f} {shell / floor:>12.2f}"
              f" {start_floor:>12.1f} {start_shell:>12.1f}")
    print()
    floor_total = median_of(samples["floor"]["channel"]["1048576"])
    shell_total = median_of(samples["shell"]["channel"]["1048576"])
    encode = {name: median_of(page_steps[name]["encode"]) for name in programs}
    decode = {name: median_of(page_steps[name]["decode"]) for name in programs}
    parse = median_of(own_steps["parse"])
    reply = median_of(own_steps["reply"])
    print("one 1 MiB round trip over the post, step by step (ms, medians)")
    print(f"{'step':34} {'floor':>9} {'shell':>9}")
    print(f"{'page: encode the request':34} {encode['floor']:>9.1f} {encode['shell']:>9.1f}")
    print(f"{'shell: read the request':34} {'-':>9} {parse:>9.1f}")
    print(f"{'shell: build the reply script':34} {'-':>9} {reply:>9.1f}")
    print(f"{'page: decode the answer':34} {decode['floor']:>9.1f} {decode['shell']:>9.1f}")
    floor_rest = floor_total - encode["floor"] - decode["floor"]
    shell_rest = shell_total - encode["shell"] - decode["shell"] - parse - reply
    print(f"{'the rest: transport both ways':34} {floor_rest:>9.1f} {shell_rest:>9.1f}")
    print(f"{'round trip':34} {floor_total:>9.1f} {shell_total:>9.1f}")


if __name__ == "__main__":
    main()
