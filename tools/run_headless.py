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

SETTLE_SECONDS = 8  # time for the panel (or the shell's failure page) to paint


def main():
    binary, screenshot = Path(sys.argv[1]), Path(sys.argv[2])
    xvfb, display = x11.start_display(1920, 1080)
    bus, bus_address = x11.start_session_bus()
    env = {**os.environ, "DISPLAY": display, "DBUS_SESSION_BUS_ADDRESS": bus_address,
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
        print(f"vantorel: ended with status {status}; "
              f"screenshot of the window: {screenshot.resolve()}")
        return status
    finally:
        if app is not None and app.poll() is None:
            app.kill()
        x11.stop(bus)
        x11.stop(xvfb)


if __name__ == "__main__":
    sys.exit(main())
