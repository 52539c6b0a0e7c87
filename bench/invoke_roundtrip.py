"""Invoke benchmark: how long a page's command takes to come back, for payloads of 100 B, 64 KiB
and 1 MiB, over the ipc scheme and over the message channel, in the shell and, as the yardstick,
in the engine's floor (bench/floor.c: a bare WebKitGTK window echoing over a custom scheme and a
script message handler), measured in the same run.

    /usr/bin/python3 bench/invoke_roundtrip.py [--no-build] [rounds]

Builds the two programs with the release preset (benchmarks switched on), then runs floor and
shell one after the other, `rounds` times each (default 3), on a private Xvfb display and session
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
PATHS = ("scheme", "channel")
SIZES = {"100": "100 B", "65536": "64 KiB", "1048576": "1 MiB"}


def build():
    subprocess.run(["cmake", "--preset", "release", "-DVANTOREL_BUILD_BENCHMARKS=ON"], cwd=ROOT,
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "release", "-j2", "--target",
                    SHELL.name, FLOOR.name], cwd=ROOT, check=True)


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


def one_launch(command, display, bus, timeout=150):
    """Runs the program until its pages have reported both paths; returns {path: {size: ms}}."""
    with tempfile.TemporaryDirectory() as temp:
        env = fresh_env(Path(temp) / "home", display, bus)
        log = open(Path(temp) / "stderr.txt", "w+")
        process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=log, text=True)
        results = {}
        deadline = time.monotonic() + timeout
        try:
            while not all(path in results for path in PATHS):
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
                results.update({path: report[path] for path in PATHS if path in report})
        finally:
            process.terminate()
            try:
                process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            log.close()
        return results


def main():
    args = [a for a in sys.argv[1:] if a != "--no-build"]
    rounds = int(args[0]) if args else 3
    if "--no-build" not in sys.argv:
        build()
    programs = {"floor": [str(FLOOR), str(ROOT / "bench" / "pages")], "shell": [str(SHELL)]}
    samples = {name: {path: {size: [] for size in SIZES} for path in PATHS} for name in programs}

    xvfb, display = x11.start_display()
    bus, address = x11.start_session_bus()
    try:
        for _ in range(rounds):  # interleaved, so both see the same machine
            for name, command in programs.items():
                for path, by_size in one_launch(command, display, address).items():
                    for size, times in by_size.items():
                        samples[name][path][size].extend(times)
    finally:
        x11.stop(bus)
        x11.stop(xvfb)

    print("median time of one round trip (ms), over all batches of all rounds "
          f"({rounds} launches of each program)")
    print(f"{'path':8} {'size':>7} {'floor':>9} {'shell':>9} {'shell/floor':>12} {'batches':>8}")
    for path in PATHS:
        for size, label in SIZES.items():
            floor = statistics.median(samples["floor"][path][size])
            shell = statistics.median(samples["shell"][path][size])
            print(f"{path:8} {label:>7} {floor:>9.3f} {shell:>9.3f} {shell / floor:>12.2f}"
                  f" {len(samples['shell'][path][size]):>8}")


if __name__ == "__main__":
    main()
