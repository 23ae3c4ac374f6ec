"""A stand-in StatusNotifierItem watcher and host for the desktop tests.

Owns org.kde.StatusNotifierWatcher on the session bus it is started on, takes
item registrations, reads each item's ToolTip and IconPixmap (again after every
NewIcon and NewToolTip), counts those signals, and calls the item's Activate,
SecondaryActivate and ContextMenu on request.

Qt decides whether a D-Bus tray exists by reading the watcher's properties
through introspection, so they are published in the introspection data here
(dbus-python does not list properties by itself). Registration is answered
before anything is asked of the item.

Driven through stdin, one command a line, one JSON line on stdout in reply:
    state                         -> {"items": {item: {...}}, "host_asked": n}
                                     (n: how often IsStatusNotifierHostRegistered was read)
    activate|secondary|context ITEM X Y -> {"ok": true} once the item answered
    host on|off                   -> {"ok": true}: the watcher says a host is
                                     there, or not, and sends the host signal
Started with --no-host, the watcher first says there is none.
The first line written is {"ready": true}, once the watcher name is owned.
Run by the system interpreter (/usr/bin/python3), which has dbus and gi."""

import json
import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

WATCHER_NAME = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
WATCHER_IFACE = "org.kde.StatusNotifierWatcher"
ITEM_IFACE = "org.kde.StatusNotifierItem"
ITEM_PATH = "/StatusNotifierItem"
PROPERTIES_IFACE = "org.freedesktop.DBus.Properties"

INTROSPECTION = """<!DOCTYPE node PUBLIC "-//freedesktop//DTD D-BUS Object Introspection 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd">
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem">
      <arg name="service" type="s" direction="in"/>
    </method>
    <method name="RegisterStatusNotifierHost">
      <arg name="service" type="s" direction="in"/>
    </method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get">
      <arg name="interface" type="s" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="GetAll">
      <arg name="interface" type="s" direction="in"/>
      <arg name="values" type="a{sv}" direction="out"/>
    </method>
  </interface>
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg name="data" type="s" direction="out"/></method>
  </interface>
</node>
"""

CALLS = {"activate": "Activate", "secondary": "SecondaryActivate", "context": "ContextMenu"}


def log(text):
    print(f"sni_host: {text}", file=sys.stderr, flush=True)


def reply(value):
    sys.stdout.write(json.dumps(value) + "\n")
    sys.stdout.flush()


def pixmap_summary(pixmaps):
    """Each (width, height, ARGB bytes) as [width, height, "#AARRGGBB" of its centre pixel]."""
    summary = []
    for width, height, data in pixmaps:
        width, height, data = int(width), int(height), bytes(data)
        centre = ((height // 2) * width + width // 2) * 4
        colour = data[centre:centre + 4].hex().upper() if len(data) >= centre + 4 else ""
        summary.append([width, height, "#" + colour])
    return summary


class Item:
    """One registered item and what the host has read of it."""

    def __init__(self, bus, bus_name, path):
        self.bus = bus
        self.bus_name = bus_name
        self.path = path
        self.proxy = bus.get_object(bus_name, path, introspect=False)
        self.tooltip = None
        self.pixmaps = None
        self.new_icon = 0
        self.new_tooltip = 0
        self.receiver = None

    @property
    def key(self):
        return self.bus_name + self.path

    def adopt(self):
        self.receiver = self.bus.add_signal_receiver(
            self.on_signal, dbus_interface=ITEM_IFACE, bus_name=self.bus_name, path=self.path,
            member_keyword="member")
        self.read("ToolTip")
        self.read("IconPixmap")
        return False

    def forget(self):
        if self.receiver is not None:
            self.receiver.remove()
            self.receiver = None

    def read(self, name):
        def done(value):
            if name == "ToolTip":
                icon, _, title, text = value
                self.tooltip = [str(title), str(text)]
            else:
                self.pixmaps = pixmap_summary(value)
            log(f"{self.key} {name} = {self.tooltip if name == 'ToolTip' else self.pixmaps}")

        self.proxy.Get(ITEM_IFACE, name, dbus_interface=PROPERTIES_IFACE, reply_handler=done,
                       error_handler=lambda error: log(f"{self.key} {name}: {error}"))

    def on_signal(self, *args, member=None):
        if member == "NewIcon":
            self.new_icon += 1
            self.read("IconPixmap")
        elif member == "NewToolTip":
            self.new_tooltip += 1
            self.read("ToolTip")

    def state(self):
        return {
            "tooltip": self.tooltip,
            "pixmaps": self.pixmaps,
            "new_icon": self.new_icon,
            "new_tooltip": self.new_tooltip,
        }


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, WATCHER_PATH)
        self.bus = bus
        self.items = {}
        self.name_watches = {}
        # Whether the watcher says a host shows the items; "host off" plays
        # a watcher whose panel has gone (or never came).
        self.has_host = "--no-host" not in sys.argv
        self.host_asked = 0

    def properties(self):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(list(self.items), signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(self.has_host),
            "ProtocolVersion": dbus.Int32(0),
        }

    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, in_signature="", out_signature="s")
    def Introspect(self):
        return INTROSPECTION

    @dbus.service.method(PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if name == "IsStatusNotifierHostRegistered":
            self.host_asked += 1
        values = self.properties()
        if interface != WATCHER_IFACE or name not in values:
            raise dbus.exceptions.DBusException(f"no property {interface}.{name}",
                                                name="org.freedesktop.DBus.Error.UnknownProperty")
        return values[name]

    @dbus.service.method(PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.properties() if interface == WATCHER_IFACE else {}

    @dbus.service.method(WATCHER_IFACE, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        if service.startswith("/"):
            bus_name, path = sender, service
        else:
            bus_name, path = service, ITEM_PATH
        item = Item(self.bus, bus_name, path)
        if item.key in self.items:
            return
        self.items[item.key] = item
        log(f"registered {item.key}")
        # The reply goes out when this method returns; only then is the item asked anything.
        GLib.idle_add(item.adopt)
        GLib.idle_add(self.announce, item.key)
        if bus_name not in self.name_watches:
            self.name_watches[bus_name] = self.bus.watch_name_owner(
                bus_name, lambda owner, name=bus_name: self.on_owner(name, owner))

    @dbus.service.method(WATCHER_IFACE, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER_IFACE, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.signal(WATCHER_IFACE, signature="s")
    def StatusNotifierItemUnregistered(self, service):
        pass

    @dbus.service.signal(WATCHER_IFACE, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    @dbus.service.signal(WATCHER_IFACE, signature="")
    def StatusNotifierHostUnregistered(self):
        pass

    def announce(self, key):
        if key in self.items:
            self.StatusNotifierItemRegistered(key)
        return False

    def on_owner(self, bus_name, owner):
        if owner:
            return
        for key in [key for key, item in self.items.items() if item.bus_name == bus_name]:
            self.items.pop(key).forget()
            log(f"unregistered {key}")
            self.StatusNotifierItemUnregistered(key)
        watch = self.name_watches.pop(bus_name, None)
        if watch is not None:
            watch.cancel()

    def command(self, line):
        words = line.split()
        if not words:
            return
        if words[:1] == ["host"] and len(words) == 2 and words[1] in ("on", "off"):
            self.has_host = words[1] == "on"
            if self.has_host:
                self.StatusNotifierHostRegistered()
            else:
                self.StatusNotifierHostUnregistered()
            reply({"ok": True})
        elif words[0] == "state":
            reply({"items": {key: item.state() for key, item in self.items.items()},
                   "host_asked": self.host_asked})
        elif words[0] in CALLS and len(words) == 4:
            item = self.items.get(words[1])
            if item is None:
                reply({"error": f"no item {words[1]}"})
                return
            getattr(item.proxy, CALLS[words[0]])(
                dbus.Int32(int(words[2])), dbus.Int32(int(words[3])), dbus_interface=ITEM_IFACE,
                reply_handler=lambda: reply({"ok": True}),
                error_handler=lambda error: reply({"error": str(error)}))
        else:
            reply({"error": f"unknown command {line!r}"})


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = Watcher(bus)
    name = dbus.service.BusName(WATCHER_NAME, bus, do_not_queue=True)
    loop = GLib.MainLoop()
    pending = bytearray()

    def on_stdin(fd, condition):
        data = os.read(fd, 4096)
        if not data:
            loop.quit()
            return False
        pending.extend(data)
        while b"\n" in pending:
            line, _, rest = bytes(pending).partition(b"\n")
            pending[:] = rest
            watcher.command(line.decode())
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_stdin)
    reply({"ready": True})
    log(f"owns {WATCHER_NAME} as {bus.get_unique_name()}")
    loop.run()
    del name


if __name__ == "__main__":
    main()
