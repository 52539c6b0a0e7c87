"""A stand-in for the hosted panel: an HTTP or HTTPS server on 127.0.0.1 whose pages each test
sets, which records every request it gets and the reports that pages send back."""

import http.server
import json
import ssl
import threading
import time
import urllib.parse
from dataclasses import dataclass, field


@dataclass
class Request:
    method: str
    path: str
    headers: dict
    body: bytes
    received: float = field(default_factory=time.monotonic)  # when the server read it
    # The common name of the certificate the client signed in with (a server that asks for one:
    # tls_context's client_ca); empty when it gave none.
    client_certificate: str = ""


@dataclass
class Page:
    body: bytes
    content_type: str = "text/html; charset=utf-8"
    headers: dict = field(default_factory=dict)
    status: int = 200
    delay: float = 0.0


class PanelServer:
    """Serves `pages` (path -> Page); POST /report stores the JSON body under its `name`. Port 0
    (the default) takes a free port from the system, read back as `port` once it listens."""

    def __init__(self, port=0, tls_context=None):
        self.pages = {}
        self.requests = []
        self.reports = {}
        self._cond = threading.Condition()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def _handle(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else b""
                path = urllib.parse.urlsplit(self.path).path
                with server._cond:
                    server.requests.append(
                        Request(self.command, self.path,
                                {k.lower(): v for k, v in self.headers.items()}, body,
                                client_certificate=self._client_name()))
                    server._cond.notify_all()
                if path == "/report" and self.command in ("POST", "GET"):
                    # Pages post their report; a page that may not fetch this server (another
                    # origin, mixed content) navigates to /report?d=<json> instead.
                    if self.command == "GET":
                        query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
                        body = query.get("d", ["{}"])[0].encode()
                    report = json.loads(body or b"{}")
                    with server._cond:
                        server.reports[report.get("name", "")] = report
                        server._cond.notify_all()
                    self._send(Page(b"ok", "text/plain", {"Access-Control-Allow-Origin": "*"}))
                    return
                if self.command == "OPTIONS":
                    self._send(Page(b"", "text/plain", {
                        "Access-Control-Allow-Origin": "*",
                        "Access-Control-Allow-Methods": "POST, GET",
                        "Access-Control-Allow-Headers": "Content-Type",
                    }, status=204))
                    return
                page = server.pages.get(path)
                if page is None:
                    page = Page(b"not found", "text/plain", status=404)
                if page.delay:
                    time.sleep(page.delay)
                self._send(page)

            def _client_name(self):
                peer = getattr(self.connection, "getpeercert", lambda: None)()
                subject = dict(pair for rdn in (peer or {}).get("subject", ()) for pair in rdn)
                return subject.get("commonName", "")

            def _send(self, page):
                try:
                    self.send_response(page.status)
                    self.send_header("Content-Type", page.content_type)
                    self.send_header("Content-Length", str(len(page.body)))
                    self.send_header("Cache-Control", "no-store")
                    for name, value in page.headers.items():
                        self.send_header(name, value)
                    self.end_headers()
                    self.wfile.write(page.body)
                except (BrokenPipeError, ConnectionResetError):
                    pass

            do_GET = do_POST = do_OPTIONS = do_HEAD = _handle

        self._httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        self.port = self._httpd.server_address[1]
        self._httpd.daemon_threads = True
        if tls_context is not None:
            # The handshake happens in each connection's own thread, on its first read, as a
            # real server's does: one made in accept() would hold every other connection back
            # while a client takes its time (choosing a certificate, typing a PIN).
            self._httpd.socket = tls_context.wrap_socket(self._httpd.socket, server_side=True,
                                                         do_handshake_on_connect=False)
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._httpd.shutdown()
        self._httpd.server_close()

    def serve(self, path, html=None, **kwargs):
        body = kwargs.pop("body", None)
        if body is None:
            body = html.encode() if isinstance(html, str) else html
        self.pages[path] = Page(body, **kwargs)

    def clear(self):
        with self._cond:
            self.pages.clear()
            self.requests.clear()
            self.reports.clear()

    def wait_for(self, predicate, timeout=30.0):
        """Waits until predicate(server) is true; returns its value or raises TimeoutError."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                value = predicate(self)
                if value:
                    return value
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError("the panel server did not see what the test waited for")
                self._cond.wait(left)

    def requests_for(self, path):
        with self._cond:
            return [r for r in self.requests if urllib.parse.urlsplit(r.path).path == path]

    def wait_for_request(self, path, count=1, timeout=30.0):
        return self.wait_for(
            lambda s: len(s.requests_for(path)) >= count and s.requests_for(path), timeout)

    def wait_for_report(self, name, timeout=30.0):
        return self.wait_for(lambda s: s.reports.get(name), timeout)


def tls_context(cert_file, key_file, client_ca=None):
    """A server's TLS settings; with `client_ca`, the server asks every client for a certificate
    and takes only one that authority issued."""
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert_file, key_file)
    if client_ca is not None:
        context.verify_mode = ssl.CERT_REQUIRED
        context.load_verify_locations(client_ca)
    return context
