"""How the engine paints the panel: without GL compositing on a machine that has no GPU, as the
test display (Xvfb, whose only GL is Mesa's software renderer) is, and with it when the user's
override asks for it. The page's web process shows which path it took: composited painting runs
the engine's compositor thread and the software renderer's threads, painting without it neither.
"""

from pathlib import Path

import pytest

from conftest import HTTP_SHELL, children
import x11

PAGE = "<!doctype html><title>Login</title><p>login</p>"
# Thread names (as /proc shows them: their last 15 characters) that composited painting starts in
# the web process, and only it.
COMPOSITING_THREADS = ("Compositor", "llvmpipe-")


def web_process_threads(shell):
    """The thread names of the shell's web process, or None while it has none."""
    for pid, name in children(shell.pid):
        if name.startswith("WebKitWebProc"):
            try:
                return [(task / "comm").read_text().strip()
                        for task in Path(f"/proc/{pid}/task").iterdir()]
            except OSError:
                return None
    return None


def compositing_threads(shell):
    return [name for name in web_process_threads(shell) or []
            if any(mark in name for mark in COMPOSITING_THREADS)]


def painted_page(launch, panel, **env):
    panel.serve("/login", PAGE)
    shell = launch(HTTP_SHELL, **env)
    shell.window()
    assert x11.wait_until(lambda: "page load finished" in shell.output, timeout=30), shell.output
    return shell


def test_without_a_gpu_the_page_is_painted_without_gl_compositing(launch, panel):
    shell = painted_page(launch, panel)
    log = shell.output
    if "start: the machine has a GPU" in log:
        pytest.skip("this machine has a GPU; the engine keeps its default there")
    assert ("start: the machine has only a software GL renderer" in log
            or "start: the machine has no GL device" in log), log[-3000:]
    assert ("start: the engine paints without GL compositing (VANTOREL_GL_COMPOSITING=auto)"
            in log), log[-3000:]
    # The page has loaded and been drawn once the window shows it; the web process then runs.
    assert x11.wait_until(lambda: web_process_threads(shell) is not None)
    assert compositing_threads(shell) == []


def test_the_override_turns_gl_compositing_on(launch, panel):
    shell = painted_page(launch, panel, VANTOREL_GL_COMPOSITING="on")
    assert ("start: the engine composites with GL (VANTOREL_GL_COMPOSITING=on)"
            in shell.output), shell.output[-3000:]
    assert x11.wait_until(lambda: compositing_threads(shell)), web_process_threads(shell)
