"""The Debian package as a user gets it: its control fields, installed with dpkg where Debian puts
things, the installed program started under Xvfb (from a shell, and by the session bus as the
desktop entry asks) against a local test panel, then purged with nothing left behind.

    VANTOREL_PACKAGE=build/package-test/vantorel_1.0.0_amd64.deb \\
        /usr/bin/python3 -m pytest -q tests/package/test_installed_package.py

The package must come from a build whose panel is http://127.0.0.1:27635/login
(tools/test_package.sh makes one). It is installed on this machine, so the tests refuse to run
where Vantorel is already installed."""

import os
import struct
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
import x11  # noqa: E402
from panel_server import PanelServer  # noqa: E402

PACKAGE = Path(os.environ.get("VANTOREL_PACKAGE",
                              ROOT / "build/package-test/vantorel_1.0.0_amd64.deb"))
PORT = 27635
SUDO = [] if os.geteuid() == 0 else ["sudo"]
ID = "com.vantorel.panel"
ICONS = {"32x32": 32, "128x128": 128, "256x256": 256}
EXPECTED = {
    "/usr/bin/vantorel",
    "/usr/lib/x86_64-linux-gnu/vantorel/web-process/libvantorel_web_process.so",
    f"/usr/share/applications/{ID}.desktop",
    f"/usr/share/metainfo/{ID}.metainfo.xml",
    f"/usr/share/dbus-1/services/{ID}.service",
    "/usr/share/doc/vantorel/copyright",
    "/usr/share/doc/vantorel/changelog.gz",
    "/usr/share/man/man1/vantorel.1.gz",
} | {f"/usr/share/icons/hicolor/{size}/apps/{ID}.png" for size in ICONS}
LOGIN = """<!doctype html><title>Login</title><body>login
<script>fetch('/ready', {method: 'POST', body: document.title});</script></body>"""


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=120, **kwargs)


def is_installed():
    return "install ok installed" in run(["dpkg-query", "-W", "-f=${Status}", "vantorel"]).stdout


@pytest.fixture(scope="module")
def installed():
    """The package's files, installed; purged at the end whatever happened."""
    assert PACKAGE.exists(), f"{PACKAGE} is not built"
    if is_installed():
        pytest.fail("Vantorel is installed on this machine already; these tests install their own")
    result = run(SUDO + ["dpkg", "-i", str(PACKAGE)])
    try:
        assert result.returncode == 0, result.stdout + result.stderr
        listed = run(["dpkg", "-L", "vantorel"]).stdout.split()
        yield {path for path in listed if Path(path).is_file()}
    finally:
        run(SUDO + ["dpkg", "--purge", "vantorel"])


def control_field(name):
    return run(["dpkg-deb", "--field", str(PACKAGE), name]).stdout.strip()


def test_the_package_is_named_as_debian_names_it_and_needs_what_the_binaries_link():
    assert PACKAGE.name == "vantorel_1.0.0_amd64.deb"
    assert (control_field("Package"), control_field("Version"), control_field("Architecture")) \
        == ("vantorel", "1.0.0", "amd64")
    needed = {entry.split()[0] for entry in control_field("Depends").split(", ")}
    for library in ("libc6", "libstdc++6", "libglib2.0-0", "libgtk-3-0", "libwebkit2gtk-4.1-0",
                    "libjavascriptcoregtk-4.1-0", "libsoup-3.0-0"):
        assert library in needed, control_field("Depends")


def test_the_files_are_where_debian_puts_them_and_their_metadata_is_valid(installed):
    assert EXPECTED <= installed, EXPECTED - installed
    assert all(path.startswith("/usr/") for path in installed), installed
    for size, pixels in ICONS.items():
        data = Path(f"/usr/share/icons/hicolor/{size}/apps/{ID}.png").read_bytes()
        assert struct.unpack(">II", data[16:24]) == (pixels, pixels)
    validated = run(["desktop-file-validate", f"/usr/share/applications/{ID}.desktop"])
    assert validated.returncode == 0 and validated.stdout == "", validated.stdout
    validated = run(["appstreamcli", "validate", "--no-net",
                     f"/usr/share/metainfo/{ID}.metainfo.xml"])
    assert validated.returncode == 0, validated.stdout
    service = Path(f"/usr/share/dbus-1/services/{ID}.service").read_text()
    assert f"Name={ID}\n" in service and "Exec=/usr/bin/vantorel\n" in service


def wait_for_panel(env, server, pid=None):
    server.wait_for_request("/ready", timeout=60)
    window = x11.wait_for_window(env, pid, "Vantorel")
    return x11.properties(env, window)


@pytest.mark.parametrize("start", ["command", "bus activation"])
def test_the_installed_program_opens_the_panel(installed, desktop_session, start):
    env = desktop_session
    with PanelServer(PORT) as server:
        server.serve("/login", LOGIN)
        if start == "command":
            process = subprocess.Popen(["/usr/bin/vantorel"], env=env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            try:
                properties = wait_for_panel(env, server, process.pid)
            finally:
                process.terminate()
                assert process.wait(timeout=30) == 0
        else:
            # A desktop session hands its environment to the bus, which starts programs with it.
            handed = run(["dbus-update-activation-environment", *env], env=env)
            assert handed.returncode == 0, handed.stderr
            # What a launcher does for a D-Bus activatable entry: the bus starts the program.
            activated = run(["gdbus", "call", "--session", "--dest", ID, "--object-path",
                             "/" + ID.replace(".", "/"), "--method",
                             "org.freedesktop.Application.Activate", "{}"], env=env)
            assert activated.returncode == 0, activated.stderr
            properties = wait_for_panel(env, server)
            pid = int(run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                           "--object-path", "/org/freedesktop/DBus", "--method",
                           "org.freedesktop.DBus.GetConnectionUnixProcessID", ID],
                          env=env).stdout.strip("()\n,").split()[-1])
            os.kill(pid, 15)
        assert server.requests_for("/ready")[0].body == b"Login"
    # The desktop entry's StartupWMClass names the window's class.
    entry = Path(f"/usr/share/applications/{ID}.desktop").read_text()
    wm_class = next(line.split("=", 1)[1] for line in entry.splitlines()
                    if line.startswith("StartupWMClass="))
    assert f'WM_CLASS(STRING) = "{wm_class}"' in properties, properties


def test_purging_leaves_nothing_behind(installed):
    result = run(SUDO + ["dpkg", "--purge", "vantorel"])
    assert result.returncode == 0, result.stderr
    assert not is_installed()
    left = [path for path in EXPECTED | installed if Path(path).exists()]
    assert left == []
    assert not Path("/usr/lib/x86_64-linux-gnu/vantorel").exists()
    assert not Path("/usr/share/doc/vantorel").exists()
