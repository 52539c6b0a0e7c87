"""Vantorel driven as a browser by WebKit's WebDriver (WebKitWebDriver) with a standard WebDriver
client, as a panel team's browser tests would drive it: the shell's automation switch on, the
test panel's login form filled and sent, the title and the cookie read back, a screenshot."""

import json
import os
import re
import struct
import subprocess
import threading
import time
import urllib.request
from pathlib import Path

import pytest
from selenium import webdriver
from selenium.common.exceptions import SessionNotCreatedException
from selenium.webdriver.common.by import By
from selenium.webdriver.webkitgtk.options import Options

import x11
from conftest import BUILD_DIR, HTTP_SHELL, WEBDRIVER_PORT, children

DRIVER = "/usr/bin/WebKitWebDriver"
LOGIN = """<!doctype html><title>Login</title>
<form method="post" action="/session"><input name="user"><input name="password" type="password">
<button>Sign in</button></form>"""
PANEL = "<!doctype html><title>Panel</title><p>Signed in</p>"


def app_version():
    """The project's version, from the top-level CMakeLists.txt."""
    source = Path(__file__).resolve().parents[2] / "CMakeLists.txt"
    return re.search(r"project\(vantorel VERSION ([0-9.]+)", source.read_text()).group(1)


def stop_tree(process):
    """Stops a process and whatever it started (the driver starts the shell)."""
    for child, _ in children(process.pid):
        try:
            os.kill(child, 15)
        except ProcessLookupError:
            pass
    process.terminate()
    try:
        process.wait(timeout=20)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def start_session(env, port, binary, log_path):
    """Starts WebKitWebDriver on `port` with `env`, waits until it listens, and opens a session
    that drives the shell `binary`; returns the driver's process and the session."""
    log = open(log_path, "w")
    driver = subprocess.Popen([DRIVER, f"--port={port}", "--host=127.0.0.1"], env=env,
                              stdout=log, stderr=subprocess.STDOUT)
    url = f"http://127.0.0.1:{port}"
    deadline = time.monotonic() + 20
    while True:  # until the driver listens
        try:
            urllib.request.urlopen(url + "/status", timeout=2).read()
            break
        except OSError:
            if time.monotonic() > deadline:
                stop_tree(driver)
                raise
            time.sleep(0.1)
    options = Options()
    options.binary_location = str((BUILD_DIR / binary).resolve())
    # The shell tells the session its own name, which the capabilities must ask for.
    options.set_capability("browserName", "Vantorel")
    try:
        return driver, webdriver.Remote(command_executor=url, options=options)
    except Exception:
        stop_tree(driver)
        raise


@pytest.fixture
def driver_for(shell_env, tmp_path):
    """driver_for(switch) starts WebKitWebDriver with VANTOREL_WEB_AUTOMATION=switch (None: unset)
    and returns a new WebDriver session on the shell."""
    drivers, sessions = [], []

    def start(switch):
        env = dict(shell_env)
        if switch is not None:
            env["VANTOREL_WEB_AUTOMATION"] = switch
        driver, session = start_session(env, WEBDRIVER_PORT, HTTP_SHELL,
                                        tmp_path / f"driver-{len(drivers)}.log")
        drivers.append(driver)
        sessions.append(session)
        return session

    yield start
    for session in sessions:
        try:
            session.quit()
        except Exception:  # noqa: BLE001 - the session may have gone with its window already
            pass
    for driver in drivers:
        stop_tree(driver)


def png_size(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    return struct.unpack(">II", data[16:24])


def test_a_webdriver_client_signs_in_to_the_panel_through_vantorel(driver_for, panel):
    panel.serve("/login", LOGIN)
    panel.serve("/session", PANEL, headers={"Set-Cookie": "session=s3cr3t; Path=/; HttpOnly"})
    session = driver_for("true")
    assert session.capabilities["browserName"] == "Vantorel"
    # The app's version as the engine writes it: without the parts that are zero at the end.
    assert session.capabilities["browserVersion"] == app_version().removesuffix(".0").removesuffix(
        ".0")

    session.get(f"http://127.0.0.1:{panel.port}/login")
    assert session.title == "Login"
    session.find_element(By.NAME, "user").send_keys("ana")
    session.find_element(By.NAME, "password").send_keys("pw")
    session.find_element(By.TAG_NAME, "button").click()

    sent = panel.wait_for_request("/session")[0]
    assert sent.method == "POST" and sent.body == b"user=ana&password=pw"
    deadline = time.monotonic() + 20
    while session.title != "Panel":
        assert time.monotonic() < deadline, session.title
        time.sleep(0.1)
    cookie = session.get_cookie("session")
    assert cookie["value"] == "s3cr3t" and cookie["httpOnly"] is True

    width, height = png_size(session.get_screenshot_as_png())
    assert width > 100 and height > 100
    # Quitting closes the browsing context the session drove: the shell's window goes with it.
    session.quit()


def test_with_vantorel_running_on_the_same_bus_the_drivers_copy_ends_at_once_and_says_why(
        shell_env, launch, panel, tmp_path):
    panel.serve("/login", LOGIN)
    running = launch(HTTP_SHELL)
    running.window(timeout=60)
    log_path = tmp_path / "driver.log"
    with open(log_path, "w") as log:
        driver = subprocess.Popen([DRIVER, f"--port={WEBDRIVER_PORT}", "--host=127.0.0.1"],
                                  env={**shell_env, "VANTOREL_WEB_AUTOMATION": "true"},
                                  stdout=log, stderr=subprocess.STDOUT)
    try:
        url = f"http://127.0.0.1:{WEBDRIVER_PORT}"
        assert x11.wait_until(lambda: listening(url))
        # The driver waits for its copy to connect and does not notice it ending, so the
        # request for a session is left to run in the background.
        body = json.dumps({"capabilities": {"alwaysMatch": {
            "browserName": "Vantorel",
            "webkitgtk:browserOptions": {"binary": str((BUILD_DIR / HTTP_SHELL).resolve())}}}})
        asking = threading.Thread(target=ask_quietly, args=(url + "/session", body), daemon=True)
        asking.start()
        # The driver's copy saw the running one on the bus, said why it cannot serve, and ended.
        assert x11.wait_until(lambda: "already runs on this session bus" in log_path.read_text(),
                              timeout=60), log_path.read_text()
        assert x11.wait_until(lambda: not running_copies(driver.pid), timeout=30)
        # The running one is left as it was: no second window, no reopen.
        assert running.proc.poll() is None
        assert len(x11.find_windows(running.env, pid=running.pid, name="^Vantorel$")) == 1
    finally:
        stop_tree(driver)


def running_copies(driver_pid):
    """The driver's children that are the shell and still run (an ended one may linger as a
    zombie until the driver collects it)."""
    copies = []
    for pid, name in children(driver_pid):
        try:
            stat = Path(f"/proc/{pid}/stat").read_text()
        except OSError:
            continue
        if name.startswith("vantorel") and stat[stat.rindex(")") + 2] != "Z":
            copies.append(pid)
    return copies


def listening(url):
    try:
        urllib.request.urlopen(url + "/status", timeout=2).read()
        return True
    except OSError:
        return False


def ask_quietly(url, body):
    request = urllib.request.Request(url, data=body.encode(), method="POST",
                                     headers={"Content-Type": "application/json"})
    try:
        urllib.request.urlopen(request, timeout=120).read()
    except OSError:
        pass


@pytest.mark.parametrize("switch", [None, "1", "True", "true "])
def test_without_the_switch_set_exactly_no_session_starts(driver_for, panel, switch):
    panel.serve("/login", LOGIN)
    with pytest.raises(SessionNotCreatedException):
        driver_for(switch)
