#!/usr/bin/python3
"""The desktop's side of the tray, on the session bus, for the tray test.

  status_notifier.py watch FILE     owns org.kde.StatusNotifierWatcher, with a
                                    host registered, as a panel does; writes
                                    each item's service that registers to FILE
  status_notifier.py labels FILE    prints the item's menu labels, one a line
  status_notifier.py click FILE LABEL
                                    sends "clicked" to the menu item of that
                                    label (com.canonical.dbusmenu)
  status_notifier.py tooltip FILE   prints the item's tool tip (title, text)
"""
import sys
import time

import dbus
import dbus.service

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPERTIES = "org.freedesktop.DBus.Properties"


class Watcher(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.record = record
        self.items = []

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # An item names its service, or its object path on the caller's connection.
        name = service if not service.startswith("/") else sender
        path = service if service.startswith("/") else "/StatusNotifierItem"
        self.items.append(f"{name}{path}")
        with open(self.record, "a", encoding="utf-8") as out:
            out.write(f"{name} {path}\n")
        self.StatusNotifierItemRegistered(f"{name}{path}")

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    # Qt reads the properties through an interface made from the
    # introspection, so they must be declared there.
    @dbus.service.method("org.freedesktop.DBus.Introspectable", out_signature="s")
    def Introspect(self):
        return f"""<node>
 <interface name="{WATCHER}">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
 </interface>
 <interface name="{PROPERTIES}">
  <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/>
   <arg type="v" direction="out"/></method>
  <method name="GetAll"><arg type="s" direction="in"/><arg type="a{{sv}}" direction="out"/></method>
 </interface>
</node>"""

    def _properties(self):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self._properties()[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self._properties()


def watch(record):
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = Watcher(bus, record)
    bus.request_name(WATCHER)
    GLib.MainLoop().run()
    del watcher


def item(record):
    """The registered item's object, waiting for the program to register it."""
    deadline = time.time() + 60
    while time.time() < deadline:
        try:
            line = open(record, encoding="utf-8").read().split("\n")[0]
        except FileNotFoundError:
            line = ""
        if line:
            name, path = line.split(" ")
            return dbus.SessionBus().get_object(name, path), name
        time.sleep(0.2)
    raise SystemExit("no tray item registered with the watcher")


def menu_of(record):
    obj, name = item(record)
    path = obj.Get(ITEM, "Menu", dbus_interface=PROPERTIES)
    return dbus.Interface(dbus.SessionBus().get_object(name, path), MENU)


def entries(menu):
    """(id, label, enabled) of every item of the menu, in order."""
    _, layout = menu.GetLayout(0, -1, [])
    found = []

    def visit(node):
        ident, props, children = node
        if "label" in props:
            found.append((int(ident), str(props["label"]), bool(props.get("enabled", True)),
                          bool(props.get("visible", True))))
        for child in children:
            visit(child)

    visit(layout)
    return found


def main():
    command, record = sys.argv[1], sys.argv[2]
    if command == "watch":
        watch(record)
    elif command == "labels":
        for _, label, enabled, visible in entries(menu_of(record)):
            if visible:
                print(label if enabled else f"({label})")
    elif command == "click":
        menu = menu_of(record)
        # Clients send AboutToShow before they show the menu, which refreshes it.
        menu.AboutToShow(0)
        label = sys.argv[3]
        for ident, name, enabled, visible in entries(menu):
            if name.replace("&", "") == label and enabled and visible:
                menu.Event(ident, "clicked", dbus.Int32(0), dbus.UInt32(int(time.time())))
                return
        raise SystemExit(f"no menu item {label!r}: {entries(menu)!r}")
    elif command == "tooltip":
        obj, _ = item(record)
        _, _, title, text = obj.Get(ITEM, "ToolTip", dbus_interface=PROPERTIES)
        print(str(title))
        print(str(text))
    else:
        raise SystemExit(f"unknown command {command!r}")


main()
