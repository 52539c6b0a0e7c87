"""What a screen reader finds in a running shell, read over AT-SPI on the shell's own session bus.

The reading runs in a process of its own (this module run as a program,
`python3 screen_reader.py accessible|menus PID`, prints it as JSON): the AT-SPI client keeps the
bus it first connected to for the life of its process, and each test has a session bus of its
own."""

import json
import subprocess
import sys


def accessible(shell, menus=False):
    """The windows of a running shell as a screen reader finds them, each a dict with its role,
    name, text, states and extents on the screen ([x, y, width, height]), and "objects": the
    same for everything inside it, depth first. Empty while the shell is not on the accessibility
    bus (start it with NO_AT_BRIDGE=0). A menu's items are left out unless `menus` is asked
    for."""
    try:
        mode = "menus" if menus else "accessible"
        result = subprocess.run([sys.executable, __file__, mode, str(shell.pid)], env=shell.env,
                                capture_output=True, text=True, timeout=60)
    except subprocess.TimeoutExpired:
        return []
    if result.returncode != 0:
        return []
    return json.loads(result.stdout or "[]")


def _describe(pyatspi, obj):
    try:
        text = obj.queryText().getText(0, -1)
    except NotImplementedError:
        text = ""
    try:
        box = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        extents = [box.x, box.y, box.width, box.height]
    except NotImplementedError:
        extents = None
    return {"role": obj.getRoleName(), "name": obj.name or "", "text": text or "",
            "states": [pyatspi.stateToString(s) for s in obj.getState().getStates()],
            "extents": extents}


def _inside(pyatspi, obj, menus, depth=0):
    for i in range(obj.childCount):
        try:
            child = obj.getChildAtIndex(i)
            if child is None:
                continue
            described = _describe(pyatspi, child)
        except Exception:  # noqa: BLE001 - an object may go while it is read
            continue
        yield described
        # A menu's items are many, and only read when asked for.
        if depth < 40 and (menus or described["role"] != "menu"):
            yield from _inside(pyatspi, child, menus, depth + 1)


def _print_accessible(pid, menus):
    import pyatspi  # connects to the bus of DBUS_SESSION_BUS_ADDRESS when first used

    windows = []
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except Exception:  # noqa: BLE001 - an application may leave the bus meanwhile
            continue
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None:
                windows.append({**_describe(pyatspi, window),
                                "objects": list(_inside(pyatspi, window, menus))})
    json.dump(windows, sys.stdout)


if __name__ == "__main__":
    if sys.argv[1:2] in (["accessible"], ["menus"]) and len(sys.argv) == 3:
        _print_accessible(int(sys.argv[2]), sys.argv[1] == "menus")
    else:
        sys.exit(f"usage: {sys.argv[0]} accessible|menus PID")
