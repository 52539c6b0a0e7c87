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
        # The XDG folders are named too, at their usual places in the home: some libraries (Mesa's
        # shader cache) look for the home in the user database, not in HOME, when they are not.
        yield {"PATH": "/usr/bin:/bin", "DISPLAY": display, "DBUS_SESSION_BUS_ADDRESS": address,
               "HOME": home, "XDG_RUNTIME_DIR": str(Path(home) / "runtime"), "NO_AT_BRIDGE": "1",
               "XDG_CACHE_HOME": str(Path(home) / ".cache"),
               "XDG_CONFIG_HOME": str(Path(home) / ".config"),
               "XDG_DATA_HOME": str(Path(home) / ".local" / "share"),
               "XDG_STATE_HOME": str(Path(home) / ".local" / "state"),
               "GDK_BACKEND": "x11", "LANG": "C.UTF-8"}
    x11.stop(bus)
    x11.stop(xvfb)
