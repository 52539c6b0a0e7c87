"""An upgrade as users get it: the package published in a signed apt repository (reprepro, a key
of the test's own), installed with apt, signed in to the test panel, then a next version
published and apt's upgrade installed; the login is still there.

    VANTOREL_PACKAGE=build/package-test/vantorel_1.0.0_amd64.deb \\
        /usr/bin/python3 -m pytest -q tests/package/test_package_upgrade.py

The next version is the same build repacked under the version 1.0.1: what is tested is the
upgrade's way through apt and what it keeps of the user's, not a change of the program. apt reads
only the test's own repository (its sources, not the machine's), and the package is purged and
the repository's lists removed at the end. Like test_installed_package.py it installs on this
machine and refuses to run where Vantorel is installed."""

import os
import subprocess
import sys
import tempfile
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
CODENAME = "vantorel-test"
LOGIN = """<!doctype html><title>Login</title><body>login
<script>fetch('/ready', {method: 'POST', body: document.cookie});</script></body>"""
SET_COOKIE = "session=signed-in; Path=/; Max-Age=86400; HttpOnly"


def run(args, **kwargs):
    result = subprocess.run(args, capture_output=True, text=True, timeout=300, **kwargs)
    assert result.returncode == 0, f"{args}: {result.stdout}{result.stderr}"
    return result


def installed_version():
    return subprocess.run(["dpkg-query", "-W", "-f=${Status} ${Version}", "vantorel"],
                          capture_output=True, text=True, check=False).stdout


def repack(package, version, folder):
    """The package with another version in its control file."""
    tree = folder / "tree"
    run(["dpkg-deb", "-R", str(package), str(tree)])
    control = tree / "DEBIAN" / "control"
    lines = control.read_text().splitlines()
    control.write_text("\n".join(f"Version: {version}" if line.startswith("Version:") else line
                                 for line in lines) + "\n")
    out = folder / f"vantorel_{version}_amd64.deb"
    run(["dpkg-deb", "--root-owner-group", "-b", str(tree), str(out)])
    return out


class SignedRepository:
    """A reprepro repository signed with a key made for it, and apt options that read only it."""

    def __init__(self, folder):
        self.folder = folder
        self.env = {**os.environ, "GNUPGHOME": str(folder / "gnupg")}
        (folder / "gnupg").mkdir(mode=0o700)
        run(["gpg", "--batch", "--passphrase", "", "--quick-gen-key",
             "Vantorel test repository <repository@vantorel.invalid>", "ed25519", "sign", "never"],
            env=self.env)
        colons = run(["gpg", "--batch", "--with-colons", "--list-secret-keys"], env=self.env)
        fingerprint = next(line.split(":")[9] for line in colons.stdout.splitlines()
                           if line.startswith("fpr:"))
        self.keyring = folder / "repository.gpg"
        self.keyring.write_bytes(subprocess.run(["gpg", "--batch", "--export", fingerprint],
                                                env=self.env, capture_output=True,
                                                check=True).stdout)
        self.root = folder / "repository"
        (self.root / "conf").mkdir(parents=True)
        (self.root / "conf" / "distributions").write_text(
            f"Origin: Vantorel\nLabel: Vantorel\nCodename: {CODENAME}\nArchitectures: amd64\n"
            f"Components: main\nDescription: Vantorel's test repository\n"
            f"SignWith: {fingerprint}\n")
        self.sources = folder / "vantorel-test.list"
        self.sources.write_text(
            f"deb [signed-by={self.keyring}] file:{self.root} {CODENAME} main\n")
        # apt reads the repository as its own download user.
        folder.chmod(0o755)
        self.apt = ["-o", f"Dir::Etc::SourceList={self.sources}",
                    "-o", "Dir::Etc::SourceParts=/nonexistent",
                    "-o", "APT::Get::List-Cleanup=false"]

    def publish(self, package):
        run(["reprepro", "-b", str(self.root), "includedeb", CODENAME, str(package)], env=self.env)

    def apt_get(self, *args):
        return run(SUDO + ["env", "DEBIAN_FRONTEND=noninteractive", "apt-get", *self.apt, *args])

    def remove_lists(self):
        """The lists apt-get update wrote for this repository."""
        tag = str(self.root).strip("/").replace("/", "_")
        for path in Path("/var/lib/apt/lists").glob(f"*{tag}*"):
            subprocess.run(SUDO + ["rm", "-f", str(path)], check=False)


def start_and_quit(env, server, count):
    """Starts the installed program, waits for its `count`th page load and quits it as a user
    does."""
    process = subprocess.Popen(["/usr/bin/vantorel"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        server.wait_for_request("/ready", count=count, timeout=60)
        window = x11.wait_for_window(env, process.pid, "^Vantorel$")
        x11.key(env, window, "ctrl+q")
        assert process.wait(timeout=30) == 0
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def test_an_upgrade_from_a_signed_repository_keeps_the_login(desktop_session):
    assert PACKAGE.exists(), f"{PACKAGE} is not built"
    if "install ok installed" in installed_version():
        pytest.fail("Vantorel is installed on this machine already; this test installs its own")
    with tempfile.TemporaryDirectory() as scratch:
        repository = SignedRepository(Path(scratch))
        try:
            repository.publish(PACKAGE)
            repository.apt_get("update")
            repository.apt_get("install", "-y", "--no-install-recommends", "vantorel")
            assert installed_version() == "install ok installed 1.0.0"

            with PanelServer(PORT) as server:
                server.serve("/login", LOGIN, headers={"Set-Cookie": SET_COOKIE})
                start_and_quit(desktop_session, server, 1)
                # A first start with no login; the panel's answer signs it in.
                assert "cookie" not in server.requests_for("/login")[0].headers

                repository.publish(repack(PACKAGE, "1.0.1", Path(scratch)))
                repository.apt_get("update")
                # The upgrade of this one package (a plain `apt-get upgrade` would upgrade the
                # machine's other packages too).
                repository.apt_get("install", "-y", "--only-upgrade", "vantorel")
                assert installed_version() == "install ok installed 1.0.1"

                server.serve("/login", LOGIN)
                start_and_quit(desktop_session, server, 2)
                # The upgraded program asks for the panel with the login it kept.
                assert server.requests_for("/login")[-1].headers.get("cookie") == \
                    "session=signed-in"
        finally:
            subprocess.run(SUDO + ["dpkg", "--purge", "vantorel"], capture_output=True,
                           check=False)
            repository.remove_lists()
