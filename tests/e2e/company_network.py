"""A company network for the end-to-end tests, made of real parts on 127.0.0.1: an authority of
the company's own with the panel's certificate for panel.corp.test, a second authority for the
users' certificates with alice's, squid as the company proxy (with a login or without), a
SoftHSM2 token that holds alice's key, GNOME proxy settings in the test's home, and a server for
a proxy auto-configuration file. Only the proxy knows where panel.corp.test is, so a panel that
loads has come through it.

The tests read the shell's dialogs and its failure page as a screen reader finds them
(screen_reader.py).

A test module takes the fixtures with `pytest_plugins`, after it has imported the module's names,
too late for pytest to rewrite the asserts here; this module has none that need it, which its
marker says: PYTEST_DONT_REWRITE."""

import glob
import os
import pwd
import shutil
import socket
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

from panel_server import PanelServer, tls_context
import x11

# The build whose compiled-in panel is https://panel.corp.test:27635/login
# (tests/e2e/CMakeLists.txt).
CORP_SHELL = "vantorel-e2e-corp"
PANEL_HOST = "panel.corp.test"
PANEL_PORT = 27635
PANEL_URL = f"https://{PANEL_HOST}:{PANEL_PORT}/login"
PROXY_PORT = 27636        # the proxy that lets everyone through
LOGIN_PROXY_PORT = 27637  # the proxy that asks for a login
CLOSED_PROXY_PORT = 27638  # where no proxy ever listens
PROXY_USER, PROXY_PASSWORD = "alice", "secret"
TOKEN_LABEL, TOKEN_PIN, TOKEN_SO_PIN = "corp-token", "1234", "5678"
CLIENT_NAME = "alice@corp.test"  # the common name of alice's certificate on the token

# What the shell needs from the environment to follow GNOME's proxy settings: the GNOME resolver
# is chosen for a GNOME desktop only, and the keyfile backend reads the settings from the test's
# home (XDG_CONFIG_HOME) rather than from a dconf database.
GNOME_ENV = {"XDG_CURRENT_DESKTOP": "GNOME", "GSETTINGS_BACKEND": "keyfile"}

SQUID_HELPERS = Path("/usr/lib/squid")
P11_KIT_MODULES = Path("/usr/share/p11-kit/modules")


def need(program):
    """The path of `program`, or a skip that names it. Daemons such as squid live in sbin, which
    is not on every user's PATH."""
    path = shutil.which(program, path=os.environ.get("PATH", "") + ":/usr/sbin:/sbin")
    if path is None:
        pytest.skip(f"{program} is not installed (tools/setup.sh installs it)")
    return path


def _run(args, cwd=None, env=None):
    result = subprocess.run(args, cwd=cwd, env=env, capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(map(str, args))} failed ({result.returncode}):\n"
                           f"{result.stdout}{result.stderr}")
    return result.stdout


@pytest.fixture(scope="session")
def corp_pki(tmp_path_factory):
    """The company's authority and the panel's certificate for panel.corp.test, the system's
    bundle with that authority added (for conftest.trusting), and the authority for users'
    certificates with alice's certificate and key."""
    openssl = need("openssl")
    d = tmp_path_factory.mktemp("corp-pki")

    def authority(name, subject):
        _run([openssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
              "-subj", subject, "-keyout", f"{name}.key", "-out", f"{name}.crt",
              "-addext", "basicConstraints=critical,CA:TRUE",
              "-addext", "keyUsage=critical,keyCertSign,cRLSign"], cwd=d)

    def issue(name, subject, by, extensions):
        (d / f"{name}.ext").write_text(extensions)
        _run([openssl, "req", "-newkey", "rsa:2048", "-nodes", "-subj", subject,
              "-keyout", f"{name}.key", "-out", f"{name}.csr"], cwd=d)
        _run([openssl, "x509", "-req", "-in", f"{name}.csr", "-CA", f"{by}.crt",
              "-CAkey", f"{by}.key", "-CAcreateserial", "-days", "2",
              "-extfile", f"{name}.ext", "-out", f"{name}.crt"], cwd=d)

    authority("ca", "/O=Corp Test/CN=Corp Test Root CA")
    issue("server", f"/O=Corp Test/CN={PANEL_HOST}", "ca",
          f"subjectAltName=DNS:{PANEL_HOST}\nextendedKeyUsage=serverAuth\n"
          "basicConstraints=CA:FALSE\n")
    authority("clientca", "/O=Corp Test/CN=Corp Test Client CA")
    issue("client", f"/O=Corp Test/CN={CLIENT_NAME}", "clientca",
          "extendedKeyUsage=clientAuth\nbasicConstraints=CA:FALSE\n")
    system = Path("/etc/ssl/certs/ca-certificates.crt")
    bundle = d / "bundle.crt"
    bundle.write_bytes((system.read_bytes() if system.exists() else b"")
                       + (d / "ca.crt").read_bytes())
    return {"ca": d / "ca.crt", "bundle": bundle,
            "server_cert": d / "server.crt", "server_key": d / "server.key",
            "client_ca": d / "clientca.crt",
            "client_cert": d / "client.crt", "client_key": d / "client.key"}


@pytest.fixture
def corp_panel(corp_pki):
    """The panel at https://panel.corp.test:27635, with the company authority's certificate."""
    context = tls_context(corp_pki["server_cert"], corp_pki["server_key"])
    with PanelServer(PANEL_PORT, context) as server:
        yield server


@pytest.fixture
def corp_panel_asking_certificate(corp_pki):
    """The same panel, asking each client for a certificate from the users' authority; its
    requests name the certificate's common name (Request.client_certificate)."""
    context = tls_context(corp_pki["server_cert"], corp_pki["server_key"],
                          client_ca=corp_pki["client_ca"])
    with PanelServer(PANEL_PORT, context) as server:
        yield server


class Squid:
    """squid on 127.0.0.1:`port`, in the foreground, knowing panel.corp.test as 127.0.0.1 from
    a hosts file of its own. With `logins` (user -> password) it lets through only requests that
    carry one of them (Basic)."""

    def __init__(self, port, logins=None):
        self.port = port
        self.logins = logins
        self.proc = None
        self.dir = None

    def __enter__(self):
        squid = need("squid")
        checker = SQUID_HELPERS / "basic_ncsa_auth"
        if self.logins and not checker.exists():
            pytest.skip(f"{checker} is not installed (tools/setup.sh installs squid)")
        # squid started as root works as the user `proxy`, which must read its files and write
        # its logs. pytest's temporary folders lie in one only their owner may enter, so the
        # proxy's own lies in the system's temporary folder, given to that user.
        self.dir = Path(tempfile.mkdtemp(prefix=f"vantorel-squid-{self.port}-"))
        d = self.dir
        (d / "hosts").write_text(f"127.0.0.1 {PANEL_HOST}\n")
        access = ["http_access allow localhost"]
        if self.logins:
            lines = [f"{user}:{self._hash(password)}"
                     for user, password in self.logins.items()]
            (d / "passwd").write_text("\n".join(lines) + "\n")
            access = [f"auth_param basic program {checker} {d / 'passwd'}",
                      "auth_param basic realm Corp Proxy Realm",
                      "acl authed proxy_auth REQUIRED",
                      "http_access allow localhost authed"]
        (d / "squid.conf").write_text("\n".join([
            f"http_port 127.0.0.1:{self.port}",
            "visible_hostname vantorel-test-proxy",
            f"hosts_file {d / 'hosts'}",
            *access,
            "http_access deny all",
            "cache deny all",
            "cache_mem 8 MB",
            "pinger_enable off",
            "netdb_filename none",
            f"access_log stdio:{d / 'access.log'}",
            f"cache_log {d / 'cache.log'}",
            f"pid_filename {d / 'squid.pid'}",
            f"coredump_dir {d}",
            "shutdown_lifetime 1 seconds",
        ]) + "\n")
        if os.geteuid() == 0:
            user = pwd.getpwnam("proxy")
            for path in (d, *d.iterdir()):
                os.chown(path, user.pw_uid, user.pw_gid)
        self.proc = subprocess.Popen([squid, "-N", "-f", str(d / "squid.conf")],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
        try:
            self._wait_until_listening()
        except Exception:
            self.__exit__()
            raise
        return self

    @staticmethod
    def _hash(password):
        return _run([need("openssl"), "passwd", "-1", password]).strip()

    def _wait_until_listening(self, timeout=60.0):
        deadline = time.monotonic() + timeout
        while True:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=2).close()
                return
            except OSError:
                if self.proc.poll() is not None or time.monotonic() > deadline:
                    state = "ended" if self.proc.poll() is not None else "does not listen"
                    raise RuntimeError(f"squid on port {self.port} {state}; its log:\n"
                                       + self._log("cache.log")) from None
                time.sleep(0.1)

    def _log(self, name):
        try:
            return (self.dir / name).read_text(errors="replace")
        except OSError:
            return ""

    def __exit__(self, *exc):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.dir is not None:
            shutil.rmtree(self.dir, ignore_errors=True)

    def entries(self):
        """The requests the proxy is done with, in the order it finished them: (status, method,
        target, user), user "-" for a request that carried no login, e.g. ("TCP_TUNNEL/200",
        "CONNECT", "panel.corp.test:27635", "alice"). A request turned down is done at once; a
        tunnel only once its connection closes."""
        found = []
        for line in self._log("access.log").splitlines():
            fields = line.split()
            if len(fields) >= 8:
                found.append((fields[3], fields[5], fields[6], fields[7]))
        return found

    def tunnelled(self, user="-", since=0):
        """Whether the proxy let `user` through to the panel, after its first `since` entries."""
        return any(status.endswith("/200") and method == "CONNECT"
                   and target == f"{PANEL_HOST}:{PANEL_PORT}" and who == user
                   for status, method, target, who in self.entries()[since:])

    def refused(self, user, since=0):
        """How many times, after its first `since` entries, the proxy asked again for a login
        after one with `user`."""
        return sum(1 for status, _, _, who in self.entries()[since:]
                   if status.endswith("/407") and who == user)


@pytest.fixture(scope="session")
def proxy():
    """The company proxy that lets everyone through, on PROXY_PORT."""
    with Squid(PROXY_PORT) as squid:
        yield squid


@pytest.fixture(scope="session")
def login_proxy():
    """The company proxy that asks for a login (alice, secret), on LOGIN_PROXY_PORT."""
    with Squid(LOGIN_PROXY_PORT, {PROXY_USER: PROXY_PASSWORD}) as squid:
        yield squid


def softhsm_module():
    """The SoftHSM2 module as p11-kit has it registered for every program on the machine."""
    registration = P11_KIT_MODULES / "softhsm2.module"
    if not registration.exists():
        pytest.skip(f"{registration} is missing (tools/setup.sh installs softhsm2)")
    for line in registration.read_text().splitlines():
        key, _, value = line.partition(":")
        if key.strip() == "module":
            path = value.strip()
            if not os.path.isabs(path):
                found = glob.glob(f"/usr/lib/*/pkcs11/{path}") + glob.glob(f"/usr/lib/*/{path}")
                path = found[0] if found else path
            return path
    pytest.skip(f"{registration} names no module")


@pytest.fixture(scope="session")
def token(corp_pki, tmp_path_factory):
    """A SoftHSM2 token of the test's own, labelled corp-token (user PIN 1234), that holds
    alice's key and certificate under one id. Returns the environment that shows it to a
    program: SoftHSM2, registered with p11-kit by its package, reads its tokens from the folder
    SOFTHSM2_CONF names, so no other program on the machine ever sees this one."""
    softhsm = need("softhsm2-util")
    tool = need("pkcs11-tool")
    openssl = need("openssl")
    module = softhsm_module()
    d = tmp_path_factory.mktemp("token")
    (d / "tokens").mkdir()
    conf = d / "softhsm2.conf"
    conf.write_text(f"directories.tokendir = {d / 'tokens'}\nobjectstore.backend = file\n"
                    "log.level = ERROR\nslots.removable = false\n")
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "SOFTHSM2_CONF": str(conf)}
    _run([softhsm, "--init-token", "--free", "--label", TOKEN_LABEL, "--pin", TOKEN_PIN,
          "--so-pin", TOKEN_SO_PIN], env=env)
    _run([openssl, "x509", "-in", corp_pki["client_cert"], "-outform", "DER",
          "-out", d / "client.der"])
    _run([openssl, "pkey", "-in", corp_pki["client_key"], "-outform", "DER",
          "-out", d / "client-key.der"])
    login = [tool, "--module", module, "--token-label", TOKEN_LABEL, "--login",
             "--pin", TOKEN_PIN]
    for kind, source in (("privkey", "client-key.der"), ("cert", "client.der")):
        _run([*login, "--write-object", d / source, "--type", kind, "--id", "01",
              "--label", "alice"], env=env)
        (d / source).unlink()
    # The token as every program finds it: through p11-kit's list of registered modules.
    proxy_module = glob.glob("/usr/lib/*/p11-kit-proxy.so")
    if proxy_module:
        tokens = _run([tool, "--module", proxy_module[0], "--list-token-slots"], env=env)
        if TOKEN_LABEL not in tokens:
            raise RuntimeError(f"p11-kit does not show the token:\n{tokens}")
    return {"SOFTHSM2_CONF": str(conf)}


@pytest.fixture
def gnome_settings(home):
    """set(schema, key, value) writes a GNOME setting (value in GVariant text, e.g. "'manual'")
    into the keyfile of the test's home, where a shell started with GNOME_ENV reads it, and
    returns it as read back. A key the schema lacks or a value of the wrong type fails at once.
    Nothing outside the test's home changes: no dconf database, no bus."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(home),
           "XDG_CONFIG_HOME": str(home / "config"), "GSETTINGS_BACKEND": "keyfile"}
    gsettings = need("gsettings")

    def write(schema, key, value):
        _run([gsettings, "set", schema, key, value], env=env)
        return _run([gsettings, "get", schema, key], env=env).strip()

    return write


def pac_file(proxy_port):
    """A proxy auto-configuration file that sends the company's hosts through the proxy on
    `proxy_port` and everything else direct."""
    return ("function FindProxyForURL(url, host) {\n"
            "  if (dnsDomainIs(host, \".corp.test\"))\n"
            f"    return \"PROXY 127.0.0.1:{proxy_port}\";\n"
            "  return \"DIRECT\";\n"
            "}\n")


@pytest.fixture
def pac_server():
    """A plain HTTP server of its own port that serves /proxy.pac for the company proxy."""
    with PanelServer() as server:
        server.serve("/proxy.pac", pac_file(PROXY_PORT),
                     content_type="application/x-ns-proxy-autoconfig")
        yield server


@pytest.fixture
def keyring(session_bus, home):
    """A keyring on the test's own session bus, offering the Secret Service, unlocked at its
    start as a desktop's login does, with its collection in the test's home."""
    daemon = need("gnome-keyring-daemon")
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(home),
           "XDG_DATA_HOME": str(home / "data"), "XDG_CONFIG_HOME": str(home / "config"),
           "XDG_RUNTIME_DIR": str(home / "runtime"), "DBUS_SESSION_BUS_ADDRESS": session_bus}
    process = subprocess.Popen([daemon, "--foreground", "--unlock", "--components=secrets"],
                               env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    process.stdin.write(b"keyring password of the test")
    process.stdin.close()

    def serving():
        found = subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
             "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner",
             "org.freedesktop.secrets"], env=env, capture_output=True, text=True, timeout=20)
        return "true" in found.stdout

    deadline = time.monotonic() + 30
    while not serving():
        if process.poll() is not None or time.monotonic() > deadline:
            process.kill()
            process.wait()
            raise RuntimeError("the keyring did not offer the Secret Service")
        time.sleep(0.2)
    yield
    x11.stop(process)
