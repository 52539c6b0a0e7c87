"""What a user sees in a Wayland session: a headless sway started for the test, its windows as
the compositor reports them, a pointer and a keyboard that go through the compositor's own input
path, and the output's pixels."""

import glob
import json
import os
import shutil
import socket
import struct
import subprocess
import tempfile
import time

NOBODY = 65534  # sway refuses to run as root; as root the tests run it as this user


class Compositor:
    """A headless sway, its windows floating, as on a desktop where windows are placed by the
    compositor and not tiled. Its outputs, (width, height, scale) each, stand side by side from
    the left, their tops aligned."""

    def __init__(self, *outputs):
        self.outputs = outputs or ((1920, 1080, 1),)
        self.width, self.height, self.scale = self.outputs[0]
        # Everything sway touches lives in one directory that the user it runs as owns.
        self.root = tempfile.mkdtemp(prefix="vantorel-sway-")
        self.runtime = os.path.join(self.root, "runtime")
        os.mkdir(self.runtime, 0o700)
        config = os.path.join(self.root, "config")
        lines, left = [], 0
        for number, (width, height, scale) in enumerate(self.outputs, start=1):
            lines.append(f"output HEADLESS-{number} resolution {width}x{height} scale {scale} "
                         f"position {left} 0")
            left += width // scale
        # The whole layout in points, which the virtual pointer's positions are fractions of.
        self.layout = (left, max(height // scale for _, height, scale in self.outputs))
        with open(config, "w") as f:
            # Super and a button drag on a floating window move it (left) and resize it (right),
            # as sway's own configuration has it.
            f.write("\n".join(lines) + "\nxwayland disable\n"
                    'for_window [app_id=".*"] floating enable\n'
                    "floating_modifier Mod4 normal\n")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "XDG_RUNTIME_DIR": self.runtime,
               "HOME": self.root, "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
               "WLR_HEADLESS_OUTPUTS": str(len(self.outputs)), "WLR_RENDERER": "pixman"}
        command = ["sway", "-c", config]
        if os.getuid() == 0:
            for path in (self.root, self.runtime, config):
                os.chown(path, NOBODY, NOBODY)
            command = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                       *command]
        self._log = open(os.path.join(self.root, "sway.log"), "w+")
        self.proc = subprocess.Popen(command, env=env, stdout=self._log, stderr=self._log,
                                     start_new_session=True)
        try:
            self._wait_until_ready()
        except BaseException:
            self.stop()
            raise

    def _wait_until_ready(self, timeout=20.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise RuntimeError(f"sway ended with {self.proc.returncode}: {self.log()[-2000:]}")
            sockets = glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock"))
            displays = [p for p in glob.glob(os.path.join(self.runtime, "wayland-*"))
                        if not p.endswith(".lock")]
            if sockets and displays:
                self.ipc, self.display = sockets[0], displays[0]
                if self.output_rects() == self._configured_rects():
                    return
            time.sleep(0.1)
        raise TimeoutError(f"sway did not come up: {self.log()[-2000:]}")

    def _configured_rects(self):
        rects, left = [], 0
        for width, height, scale in self.outputs:
            rects.append({"x": left, "y": 0, "width": width // scale, "height": height // scale})
            left += width // scale
        return rects

    def output_rects(self):
        """Each output's place and size in points, from the left."""
        outputs = self.query("get_outputs") or []
        return sorted((o["rect"] for o in outputs if o.get("active")), key=lambda r: r["x"])

    def log(self):
        self._log.flush()
        self._log.seek(0)
        return self._log.read()

    def _swaymsg(self, *args):
        return subprocess.run(["swaymsg", "-s", self.ipc, *args], capture_output=True, text=True,
                              timeout=20)

    def query(self, kind):
        out = self._swaymsg("-r", "-t", kind)
        return json.loads(out.stdout) if out.returncode == 0 else None

    def command(self, text):
        """Runs a sway command; returns whether sway carried it out."""
        out = self._swaymsg(text)
        return out.returncode == 0 and all(r.get("success") for r in json.loads(out.stdout))

    def toplevels(self, pid=None):
        """The application windows sway manages (of one process, if given), as its tree has them:
        app_id, pid, rect (the window's place and size in points, without the margins GTK keeps
        around it), fullscreen_mode, focused."""
        found = []

        def walk(node):
            if node.get("type") in ("con", "floating_con") and node.get("app_id") is not None:
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(self.query("get_tree") or {})
        return [n for n in found if pid is None or n.get("pid") == pid]

    def wait_for_toplevel(self, pid, timeout=30.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            views = self.toplevels(pid)
            if views:
                return views[0]
            time.sleep(0.2)
        raise TimeoutError(f"no window of process {pid} appeared")

    def toplevel(self, pid):
        views = self.toplevels(pid)
        return views[0] if views else None

    def client_env(self):
        return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "WAYLAND_DISPLAY": self.display}

    def screenshot(self):
        """The output's pixels as grim captures them (physical pixels)."""
        data = subprocess.run(["grim", "-t", "ppm", "-"], env=self.client_env(),
                              capture_output=True, check=True, timeout=30).stdout
        return Screenshot(data)

    def save_screenshot(self, path, region):
        """Saves the output's pixels in region (x, y, width, height in points) as a PNG."""
        x, y, width, height = region
        path.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["grim", "-g", f"{x},{y} {width}x{height}", str(path)],
                       env=self.client_env(), check=True, timeout=30)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(timeout=10)
        self._log.close()
        shutil.rmtree(self.root, ignore_errors=True)


class Screenshot:
    """A binary PPM (P6, 8 bits a channel)."""

    def __init__(self, data):
        fields, offset = [], 0
        while len(fields) < 4:
            while data[offset:offset + 1].isspace():
                offset += 1
            end = offset
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[offset:end])
            offset = end
        magic, width, height, maximum = fields
        if magic != b"P6" or maximum != b"255":
            raise ValueError(f"unexpected PPM header: {fields}")
        self.width, self.height = int(width), int(height)
        self._pixels = data[offset + 1:]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self._pixels[i:i + 3])


class _Client:
    """A Wayland client of the test's own, spoken directly on the compositor's socket: just
    enough of the wire protocol to bind globals and send requests."""

    def __init__(self, compositor):
        self._sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._sock.connect(compositor.display)
        self._buffer = b""
        self._next_id = 2  # 1 is the display
        self._start = time.monotonic()
        self._registry = self._new_id()
        self._send(1, 1, struct.pack("<I", self._registry))  # wl_display.get_registry
        self._globals = {}

        def on_global(body):
            name, = struct.unpack_from("<I", body)
            interface, offset = _read_string(body, 4)
            self._globals[interface] = (name, struct.unpack_from("<I", body, offset)[0])

        self._roundtrip({self._registry: {0: on_global}})

    def _bind(self, interface, version=1):
        if interface not in self._globals:
            raise RuntimeError(f"the compositor does not offer {interface}")
        obj = self._new_id()
        self._send(self._registry, 0, struct.pack("<I", self._globals[interface][0])  # bind
                   + _string(interface) + struct.pack("<II", version, obj))
        return obj

    def _new_id(self):
        self._next_id += 1
        return self._next_id - 1

    def _send(self, obj, opcode, payload=b"", fds=()):
        message = struct.pack("<II", obj, (8 + len(payload)) << 16 | opcode) + payload
        if fds:
            socket.send_fds(self._sock, [message], list(fds))
        else:
            self._sock.sendall(message)

    def _roundtrip(self, handlers=None):
        """Waits until the compositor has handled every request sent so far."""
        callback = self._new_id()
        self._send(1, 0, struct.pack("<I", callback))  # wl_display.sync
        while True:
            while len(self._buffer) < 8 or \
                    len(self._buffer) < struct.unpack_from("<I", self._buffer, 4)[0] >> 16:
                chunk = self._sock.recv(65536)
                if not chunk:
                    raise ConnectionError("the compositor closed the connection")
                self._buffer += chunk
            obj, word = struct.unpack_from("<II", self._buffer)
            body = self._buffer[8:word >> 16]
            self._buffer = self._buffer[word >> 16:]
            if obj == callback:
                return
            if obj == 1 and word & 0xFFFF == 0:  # wl_display.error
                message, _ = _read_string(body, 8)
                raise RuntimeError(f"Wayland protocol error: {message}")
            handler = (handlers or {}).get(obj, {}).get(word & 0xFFFF)
            if handler:
                handler(body)

    def _time(self):
        return int((time.monotonic() - self._start) * 1000) & 0xFFFFFFFF

    def _close(self, obj, destructor):
        self._send(obj, destructor)
        self._roundtrip()
        self._sock.close()


class VirtualPointer(_Client):
    """A pointer device of the test's own (wlroots' virtual pointer protocol). Its motion and
    buttons take the compositor's real input path: the compositor moves its cursor, picks the
    surface under it and sends the window the events a mouse would."""

    BTN_LEFT = 0x110
    BTN_RIGHT = 0x111

    def __init__(self, compositor):
        super().__init__(compositor)
        self._extent = compositor.layout
        manager = self._bind("zwlr_virtual_pointer_manager_v1")
        self._pointer = self._new_id()
        self._send(manager, 0, struct.pack("<II", 0, self._pointer))  # on the default seat
        self._roundtrip()

    def _frame(self):
        self._send(self._pointer, 4)
        self._roundtrip()

    def move_to(self, x, y):
        """To (x, y) in the output's points."""
        # The position is a fraction of the extent: aimed at the point's middle, it lands inside
        # that point whatever the rounding.
        self._send(self._pointer, 1, struct.pack(
            "<IIIII", self._time(), 2 * x + 1, 2 * y + 1, 2 * self._extent[0],
            2 * self._extent[1]))
        self._frame()

    def move_by(self, dx, dy):
        self._send(self._pointer, 0, struct.pack("<Iii", self._time(), dx * 256, dy * 256))
        self._frame()

    def button(self, pressed, button=BTN_LEFT):
        self._send(self._pointer, 2, struct.pack("<III", self._time(), button, 1 if pressed else 0))
        self._frame()

    def click(self, x, y):
        self.move_to(x, y)
        self.button(True)
        self.button(False)

    def close(self):
        self._close(self._pointer, 8)


# A keymap the window's toolkit compiles itself, from the system's XKB data.
_KEYMAP = ('xkb_keymap { xkb_keycodes { include "evdev+aliases(qwerty)" }; '
           'xkb_types { include "complete" }; xkb_compat { include "complete" }; '
           'xkb_symbols { include "pc+us+inet(evdev)" }; };')
# Linux key codes and the modifier bit each sets in the keymap above.
KEYS = {"ctrl": 29, "shift": 42, "alt": 56, "super": 125, "q": 16, "w": 17, "f11": 87}
_MODIFIERS = {"shift": 1, "ctrl": 4, "alt": 8, "super": 64}


class VirtualKeyboard(_Client):
    """A keyboard of the test's own (the virtual keyboard protocol). Made before the shell
    starts, it is the session's keyboard from the start, as a real one is: the compositor sends
    its keys to the focused window."""

    def __init__(self, compositor):
        super().__init__(compositor)
        seat = self._bind("wl_seat")
        manager = self._bind("zwp_virtual_keyboard_manager_v1")
        self._keyboard = self._new_id()
        self._mask = 0
        self._send(manager, 0, struct.pack("<II", seat, self._keyboard))
        keymap = _KEYMAP.encode() + b"\0"
        fd = os.memfd_create("keymap")
        try:
            os.write(fd, keymap)
            self._send(self._keyboard, 0, struct.pack("<II", 1, len(keymap)), fds=[fd])  # xkb v1
        finally:
            os.close(fd)
        self._roundtrip()

    def _key(self, name, pressed):
        self._send(self._keyboard, 1, struct.pack("<III", self._time(), KEYS[name],
                                                  1 if pressed else 0))

    def hold(self, modifier, down=True):
        """Holds a modifier down (or lets it go)."""
        self._key(modifier, down)
        if down:
            self._mask |= _MODIFIERS[modifier]
        else:
            self._mask &= ~_MODIFIERS[modifier]
        self._send(self._keyboard, 2, struct.pack("<IIII", self._mask, 0, 0, 0))
        self._roundtrip()

    def press(self, combination):
        """Presses and lets go of a combination such as "ctrl+q"."""
        *modifiers, key = combination.lower().split("+")
        for modifier in modifiers:
            self.hold(modifier)
        self._key(key, True)
        self._key(key, False)
        for modifier in reversed(modifiers):
            self.hold(modifier, False)
        self._roundtrip()

    def close(self):
        self._close(self._keyboard, 3)


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


def _read_string(body, offset):
    length, = struct.unpack_from("<I", body, offset)
    text = body[offset + 4:offset + 4 + length - 1].decode()
    return text, offset + 4 + length + (-length % 4)
