"""Runs the app on a virtual display, saves a screenshot of its window and stops it.

    run_headless.py <vantorel executable> <screenshot.png>
"""

import os
import signal
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
import x11  # noqa: E402

SETTLE_SECONDS = 8  # time for the panel (or the engine's error page) to paint


def main():
    binary, screenshot = Path(sys.argv[1]), Path(sys.argv[2])
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as pipe:
        display = ":" + pipe.readline().strip()
    bus = subprocess.Popen(
        ["dbus-daemon", "--config-file=/usr/share/dbus-1/session.conf", "--nofork", "--print-address=1"],
        stdout=subprocess.PIPE, text=True)
    env = {**os.environ, "DISPLAY": display, "DBUS_SESSION_BUS_ADDRESS": bus.stdout.readline().strip(),
           "NO_AT_BRIDGE": "1", "GDK_BACKEND": "x11"}
    app = None
    try:
        print(f"vantorel: no display here, running on the virtual display {display}")
        app = subprocess.Popen([str(binary)], env=env)
        window = x11.wait_for_window(env, app.pid, "^Vantorel$", timeout=60)
        time.sleep(SETTLE_SECONDS)
        g = x11.geometry(env, window)
        x11.Screenshot.take(env).save_png(screenshot, (g.x, g.y, g.width, g.height))
        app.send_signal(signal.SIGTERM)
        status = app.wait(timeout=30)
        print(f"vantorel: ended with status {status}; screenshot of the window: {screenshot.resolve()}")
        return status
    finally:
        if app is not None and app.poll() is None:
            app.kill()
        for process in (bus, xvfb):
            process.terminate()
            process.wait(timeout=10)


if __name__ == "__main__":
    sys.exit(main())
