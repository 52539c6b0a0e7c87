"""What a user sees on the X display: windows, their geometry and properties, and pixels."""

import ctypes
import ctypes.util
import os
import re
import struct
import subprocess
import time
import zlib
from dataclasses import dataclass


def start_display(width=1920, height=1080):
    """Starts a private Xvfb screen; returns the process and its display name (":N")."""
    read_fd, write_fd = os.pipe()
    screens = ["-screen", "0", f"{width}x{height}x24"]
    xvfb = subprocess.Popen(
        # -noreset: an X server resets when its last client leaves, and a client that connects
        # meanwhile is refused; between two tests that is exactly when the next shell starts.
        ["Xvfb", "-displayfd", str(write_fd), *screens, "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as pipe:
        number = pipe.readline().strip()
    if not number:
        xvfb.kill()
        raise RuntimeError("Xvfb did not start")
    return xvfb, f":{number}"


def start_window_manager(display):
    """Starts openbox on the display and waits until it manages the screen; returns it."""
    # The manager keeps a log in the home's cache folder: the test's home, never the user's.
    homes = {name: os.environ[name] for name in (
        "HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME")
        if name in os.environ}
    manager = subprocess.Popen(["openbox", "--sm-disable"],
                               env={"DISPLAY": display, "PATH": "/usr/bin:/bin", **homes},
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = {"DISPLAY": display}
    # The manager announces itself on the root window once it manages the screen.
    if not wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in _run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env).stdout):
        manager.kill()
        raise RuntimeError("openbox did not start")
    return manager


def start_session_bus(config="/usr/share/dbus-1/session.conf", stderr=None):
    """Starts a session bus; returns the process and its address. `stderr` (a file) takes the
    bus's own messages and those of the services it starts, the accessibility bus among them."""
    bus = subprocess.Popen(
        ["dbus-daemon", f"--config-file={config}", "--nofork", "--print-address=1"],
        stdout=subprocess.PIPE, stderr=stderr, text=True)
    return bus, bus.stdout.readline().strip()


def stop(process, timeout=20):
    """Ends the process: asked to end first, killed when it has not ended in time."""
    process.terminate()
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def _run(args, env):
    return subprocess.run(args, env=env, capture_output=True, text=True, timeout=20)


def find_windows(env, pid=None, name=None, both=False):
    """Ids of the mapped windows of a process or with a title (of the process and with the title
    when `both`); newest last."""
    args = ["xdotool", "search", "--onlyvisible"]
    if both:
        args.append("--all")  # xdotool's default takes a window of the process or of the title
    if pid is not None:
        args += ["--pid", str(pid)]
    args += ["--name", name if name is not None else "."]
    out = _run(args, env).stdout
    return [int(line) for line in out.split() if line.strip().isdigit()]


def wait_for_window(env, pid, name, timeout=30.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        ids = find_windows(env, pid=pid, name=name)
        if ids:
            return ids[-1]
        time.sleep(0.2)
    raise TimeoutError(f"no window titled {name!r} appeared")


@dataclass
class Geometry:
    x: int
    y: int
    width: int
    height: int


def geometry(env, window):
    out = _run(["xwininfo", "-id", str(window)], env).stdout

    def field(label):
        return int(re.search(rf"{label}:\s+(-?\d+)", out).group(1))

    return Geometry(field("Absolute upper-left X"), field("Absolute upper-left Y"),
                    field("Width"), field("Height"))


def properties(env, window):
    return _run(["xprop", "-id", str(window)], env).stdout


def title(env, window):
    out = _run(["xprop", "-id", str(window), "_NET_WM_NAME"], env).stdout
    match = re.search(r'= "(.*)"', out)
    return match.group(1) if match else None


def size_hints(env, window):
    """The minimum and maximum sizes the window asks the window manager to keep."""
    out = _run(["xprop", "-id", str(window), "WM_NORMAL_HINTS"], env).stdout
    hints = {}
    for kind in ("minimum", "maximum"):
        match = re.search(rf"program specified {kind} size: (\d+) by (\d+)", out)
        hints[kind] = (int(match.group(1)), int(match.group(2))) if match else None
    return hints


def key(env, window, keys):
    _run(["xdotool", "windowfocus", "--sync", str(window)], env)
    _run(["xdotool", "key", "--window", str(window), "--clearmodifiers", keys], env)


def click(env, x, y, button=1, repeat=1):
    move_pointer(env, x, y)
    _run(["xdotool", "click", "--repeat", str(repeat), str(button)], env)


def click_in(env, window, x, y, button=1, repeat=1):
    """Clicks at (x, y) from the window's top left (the page's, for a shell's window)."""
    box = geometry(env, window)
    click(env, box.x + x, box.y + y, button, repeat)


def move_pointer(env, x, y):
    # xdotool's --sync waits for the pointer to move, and a pointer already there never does
    # (it gives up after 15 s): such a pointer is moved a point aside first, which also gives the
    # window under it (perhaps new there) the motion it expects before a click.
    where = _run(["xdotool", "getmouselocation", "--shell"], env).stdout
    if f"X={x}\n" in where and f"Y={y}\n" in where:
        _run(["xdotool", "mousemove", "--sync", str(x + 1 if x == 0 else x - 1), str(y)], env)
    _run(["xdotool", "mousemove", "--sync", str(x), str(y)], env)


def drag(env, start, end, steps=10):
    """Presses the first button at `start`, moves to `end` in steps, and lets go there; returns
    once no client holds the pointer any more."""
    (x0, y0), (x1, y1) = start, end
    _run(["xdotool", "mousemove", "--sync", str(x0), str(y0), "mousedown", "1"], env)
    for i in range(1, steps + 1):
        _run(["xdotool", "mousemove", "--sync", str(x0 + (x1 - x0) * i // steps),
              str(y0 + (y1 - y0) * i // steps)], env)
    _run(["xdotool", "mouseup", "1"], env)
    # A window that runs a move or a resize itself holds the pointer until it has read the
    # release: a press sent before then would go to that drag, not to what lies under it.
    if not wait_until(lambda: pointer_free(env)):
        raise TimeoutError("a client still holds the pointer after the drag")


def pointer_free(env):
    """Whether no client holds the pointer: a grab of our own succeeds (and is let go at once)."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_int, ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong,
                                  ctypes.c_ulong]
    xlib.XUngrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(env["DISPLAY"].encode())
    if not display:
        raise RuntimeError(f"cannot open display {env['DISPLAY']}")
    try:
        grab_success, grab_mode_async, current_time = 0, 1, 0
        status = xlib.XGrabPointer(display, xlib.XDefaultRootWindow(display), 0, 0,
                                   grab_mode_async, grab_mode_async, 0, 0, current_time)
        if status == grab_success:
            xlib.XUngrabPointer(display, current_time)
        return status == grab_success
    finally:
        xlib.XCloseDisplay(display)


def wait_until(predicate, timeout=20.0):
    """Polls predicate() until it returns something true; returns that, or the last value once
    the time is up, for the caller to assert on."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.1)


def luminance(rgb):
    """The relative luminance of an sRGB colour, as the web's accessibility guidelines define it."""
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    """The contrast ratio of two colours: 1 for equal ones, 21 for black on white."""
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


class Screenshot:
    """The root window's pixels, read from xwd's dump (ZPixmap, 24/32 bits per pixel)."""

    def __init__(self, data):
        (header_size, _version, _format, _depth, width, height, _xoff, byte_order, _unit,
         _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual_class, red_mask,
         _green_mask, _blue_mask, _bits_per_rgb, _colormap_entries, ncolors, _ww, _wh,
         _wx, _wy, _border) = struct.unpack(">25I", data[:100])
        # Pixels are 4 bytes, or 3 packed bytes once the display has served OpenGL clients.
        self._bytes_per_pixel = bits_per_pixel // 8
        if bits_per_pixel not in (24, 32):
            raise ValueError(f"unexpected xwd pixel layout: {bits_per_pixel} bits, "
                             f"{bytes_per_line} bytes a row")
        self.width, self.height = width, height
        self._stride = bytes_per_line
        self._little = byte_order == 0
        self._red_high = red_mask == 0xFF0000
        self._pixels = data[header_size + ncolors * 12:]

    @classmethod
    def take(cls, env, window=None):
        """The whole screen, or one window's own pixels (a dialog the screen's dump shows black,
        as GTK's print dialog)."""
        which = ["-root"] if window is None else ["-id", str(window)]
        data = subprocess.run(["xwd", *which, "-silent"], env=env, capture_output=True,
                              timeout=30, check=True).stdout
        return cls(data)

    def pixel(self, x, y):
        size = self._bytes_per_pixel
        offset = y * self._stride + x * size
        value = int.from_bytes(self._pixels[offset:offset + size],
                               "little" if self._little else "big")
        r, g, b = (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF
        return (r, g, b) if self._red_high else (b, g, r)

    def save_png(self, path, region=None):
        x0, y0, w, h = region or (0, 0, self.width, self.height)
        x0, y0 = max(x0, 0), max(y0, 0)
        w, h = min(w, self.width - x0), min(h, self.height - y0)
        rows = bytearray()
        for y in range(y0, y0 + h):
            rows.append(0)
            for x in range(x0, x0 + w):
                rows.extend(self.pixel(x, y))

        def chunk(kind, payload):
            return (struct.pack(">I", len(payload)) + kind + payload
                    + struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF))

        png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
               + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))
        with open(path, "wb") as f:
            f.write(png)


def stacking(env):
    """The ids of the root window's children from the top of the stack down."""
    out = _run(["xwininfo", "-root", "-children"], env).stdout
    return [int(m, 16) for m in re.findall(r"^\s+(0x[0-9a-f]+) ", out, re.MULTILINE)]


def start_other_window(env, geometry="1920x1080+0+0"):
    """Another application's window (xlogo), mapped over whatever is on the screen."""
    return subprocess.Popen(["xlogo", "-geometry", geometry, "-name", "vantorel-test-cover"],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
