"""Runs the app on a virtual display, saves a screenshot of its window and stops it.

    run_headless.py <vantorel executable> <screenshot.png> [window title]

The virtual session's message bus, and the accessibility bus it starts for the engine, write
their messages to session-bus.log beside the screenshot; the app's own output shows here.
"""

import os
import re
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
    title = sys.argv[3] if len(sys.argv) > 3 and sys.argv[3] else "Vantorel"
    xvfb, display = x11.start_display(1920, 1080)
    bus_log_path = screenshot.parent / "session-bus.log"
    bus_log_path.parent.mkdir(parents=True, exist_ok=True)
    with open(bus_log_path, "w", encoding="utf-8") as bus_log:
        bus, bus_address = x11.start_session_bus(stderr=bus_log)
    env = {**os.environ, "DISPLAY": display, "DBUS_SESSION_BUS_ADDRESS": bus_address,
           "NO_AT_BRIDGE": "1", "GDK_BACKEND": "x11"}
    app = None
    try:
        print(f"vantorel: no display here, running on the virtual display {display}")
        app = subprocess.Popen([str(binary)], env=env)
        window = x11.wait_for_window(env, app.pid, f"^{re.escape(title)}$", timeout=60)
        time.sleep(SETTLE_SECONDS)
        g = x11.geometry(env, window)
        x11.Screenshot.take(env).save_png(screenshot, (g.x, g.y, g.width, g.height))
        app.send_signal(signal.SIGTERM)
        status = app.wait(timeout=30)
        print(f"vantorel: ended with status {status}; "
              f"screenshot of the window: {screenshot.resolve()}")
        if status != 0:
            print(f"vantorel: the virtual session's message bus logged to "
                  f"{bus_log_path.resolve()}", file=sys.stderr)
        return status
    finally:
        if app is not None and app.poll() is None:
            app.kill()
        x11.stop(bus)
        x11.stop(xvfb)


if __name__ == "__main__":
    sys.exit(main())
