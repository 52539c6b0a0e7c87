"""A stand-in file manager on the session bus of the environment: it owns the name
org.freedesktop.FileManager1, appends each ShowItems call to LOG as a JSON line
[uris, startup id], and prints "ready" once the name is its own.

    file_manager.py LOG"""

import json
import sys

from gi.repository import Gio, GLib

INTERFACE = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowFolders">
      <arg type="as" name="URIs" direction="in"/><arg type="s" name="StartupId" direction="in"/>
    </method>
    <method name="ShowItems">
      <arg type="as" name="URIs" direction="in"/><arg type="s" name="StartupId" direction="in"/>
    </method>
    <method name="ShowItemProperties">
      <arg type="as" name="URIs" direction="in"/><arg type="s" name="StartupId" direction="in"/>
    </method>
  </interface>
</node>""").interfaces[0]

log = sys.argv[1]
loop = GLib.MainLoop()


def on_call(connection, sender, path, interface, method, parameters, invocation):
    if method == "ShowItems":
        uris, startup_id = parameters.unpack()
        with open(log, "a") as out:
            out.write(json.dumps([uris, startup_id]) + "\n")
    invocation.return_value(None)


def on_bus(connection, name):
    connection.register_object("/org/freedesktop/FileManager1", INTERFACE, on_call, None, None)


def on_name(connection, name):
    print("ready", flush=True)


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.FileManager1",
                 Gio.BusNameOwnerFlags.NONE, on_bus, on_name, lambda *args: loop.quit())
loop.run()
