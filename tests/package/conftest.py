"""What the package tests share: a desktop session to start the installed program in."""

import sys
import tempfile
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
import x11  # noqa: E402


@pytest.fixture
def desktop_session():
    """An X display, a session bus and an empty home; the environment to start programs in."""
    xvfb, display = x11.start_display()
    bus, address = x11.start_session_bus()
    with tempfile.TemporaryDirectory() as home:
        (Path(home) / "runtime").mkdir(mode=0o700)
        yield {"PATH": "/usr/bin:/bin", "DISPLAY": display, "DBUS_SESSION_BUS_ADDRESS": address,
               "HOME": home, "XDG_RUNTIME_DIR": str(Path(home) / "runtime"), "NO_AT_BRIDGE": "1",
               "GDK_BACKEND": "x11", "LANG": "C.UTF-8"}
    x11.stop(bus)
    x11.stop(xvfb)
