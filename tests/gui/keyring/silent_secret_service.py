#!/usr/bin/python3
"""A Secret Service that never answers: it owns org.freedesktop.secrets on
the session bus, writes the name of every method call it receives to a log
file (first line "owned" once the name is its own) and replies to none of
them, as a hung keyring daemon would."""
import sys

from gi.repository import Gio, GLib

log = open(sys.argv[1], "a", buffering=1)
held = []  # kept, never answered


def swallow(connection, message, incoming):
    if incoming and message.get_message_type() == Gio.DBusMessageType.METHOD_CALL:
        log.write("%s.%s\n" % (message.get_interface(), message.get_member()))
        held.append(message)
        return None
    return message


bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.add_filter(swallow)
Gio.bus_own_name_on_connection(bus, "org.freedesktop.secrets", Gio.BusNameOwnerFlags.NONE,
                               lambda *args: log.write("owned\n"), None)
GLib.MainLoop().run()
