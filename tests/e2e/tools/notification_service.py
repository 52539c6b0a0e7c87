"""A stand-in notification service on the session bus of the environment, as a desktop's
notification daemon: it owns org.freedesktop.Notifications, appends each Notify call to LOG as
a JSON object, and prints "ready" once the name is its own. A line "activate ID" on its standard
input activates notification ID as a click on it does (the ActionInvoked signal with the
"default" action, then NotificationClosed).

    notification_service.py LOG"""

import json
import sys

from gi.repository import Gio, GLib

PATH = "/org/freedesktop/Notifications"
NAME = "org.freedesktop.Notifications"
INTERFACE = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" name="app_name" direction="in"/>
      <arg type="u" name="replaces_id" direction="in"/>
      <arg type="s" name="app_icon" direction="in"/>
      <arg type="s" name="summary" direction="in"/>
      <arg type="s" name="body" direction="in"/>
      <arg type="as" name="actions" direction="in"/>
      <arg type="a{sv}" name="hints" direction="in"/>
      <arg type="i" name="expire_timeout" direction="in"/>
      <arg type="u" name="id" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" name="id" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" name="capabilities" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" name="name" direction="out"/><arg type="s" name="vendor" direction="out"/>
      <arg type="s" name="version" direction="out"/>
      <arg type="s" name="spec_version" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u" name="id"/><arg type="s" name="action_key"/></signal>
    <signal name="NotificationClosed">
      <arg type="u" name="id"/><arg type="u" name="reason"/>
    </signal>
  </interface>
</node>""").interfaces[0]

log = sys.argv[1]
loop = GLib.MainLoop()
state = {"next": 1, "connection": None}


def hint_value(value):
    """A hint as JSON can hold it: image data is only said to be there."""
    if value.get_type_string() == "(iiibiiay)":
        return "image"
    return value.unpack()


def on_call(connection, sender, path, interface, method, parameters, invocation):
    if method == "Notify":
        app_name, replaces, icon, summary, body, actions, hints, timeout = parameters.unpack()
        number = replaces or state["next"]
        state["next"] = max(state["next"], number + 1)
        hints = {key: hint_value(parameters.get_child_value(6).lookup_value(key, None))
                 for key in hints}
        with open(log, "a") as out:
            out.write(json.dumps({"id": number, "app_name": app_name, "app_icon": icon,
                                  "summary": summary, "body": body, "actions": actions,
                                  "hints": hints}) + "\n")
        invocation.return_value(GLib.Variant("(u)", (number,)))
    elif method == "CloseNotification":
        invocation.return_value(None)
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["actions", "body", "icon-static"],)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("stand-in", "tests", "1", "1.2")))


def on_line(channel, condition):
    line = channel.readline()
    if not line:
        loop.quit()
        return False
    words = line.split()
    if len(words) == 2 and words[0] == "activate":
        number = int(words[1])
        connection = state["connection"]
        connection.emit_signal(None, PATH, NAME, "ActionInvoked",
                               GLib.Variant("(us)", (number, "default")))
        connection.emit_signal(None, PATH, NAME, "NotificationClosed",
                               GLib.Variant("(uu)", (number, 2)))
        connection.flush_sync(None)
    return True


def on_bus(connection, name):
    state["connection"] = connection
    connection.register_object(PATH, INTERFACE, on_call, None, None)


def on_name(connection, name):
    print("ready", flush=True)


GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                  GLib.IOCondition.IN | GLib.IOCondition.HUP, on_line)
Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, on_bus, on_name,
                 lambda *args: loop.quit())
loop.run()
