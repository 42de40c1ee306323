#!/usr/bin/python3
"""The Nautilus extension's "Scan with Brindle", run against stand-ins for
Nautilus's Python bindings: the item appears for local files, and its
activation starts one brindle --scan with every chosen path as its bytes.
  nautilus_extension_test.py EXTENSION"""
import importlib.util
import os
import subprocess
import sys
import types


class MenuItem:
    def __init__(self, **properties):
        self.properties = properties
        self.handlers = []

    def connect(self, signal, handler, *data):
        self.handlers.append((signal, handler, data))

    def activate(self):
        for signal, handler, data in self.handlers:
            if signal == "activate":
                handler(self, *data)


class Location:
    def __init__(self, path):
        self.path = path

    def get_path(self):
        return self.path


class File:
    def __init__(self, path):
        self.location = Location(path)

    def get_location(self):
        return self.location


def load(extension):
    repository = types.ModuleType("gi.repository")
    repository.GObject = types.SimpleNamespace(GObject=type("GObject", (), {}))
    repository.Nautilus = types.SimpleNamespace(MenuProvider=type("MenuProvider", (), {}),
                                                MenuItem=MenuItem)
    gi = types.ModuleType("gi")
    gi.repository = repository
    sys.modules.update({"gi": gi, "gi.repository": repository})
    found = importlib.util.spec_from_file_location("brindle_nautilus", extension)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def main():
    module = load(sys.argv[1])
    started = []
    subprocess.Popen = lambda argv, **options: started.append(argv)
    provider = module.BrindleScanMenu()

    # A name that is not UTF-8 reaches Python as surrogate escapes.
    odd = os.fsdecode(b"/home/u/d\xff")
    chosen = [File("/home/u/a.exe"), File(odd), File(None)]  # the last: no local path
    items = provider.get_file_items(chosen)
    assert [item.properties["label"] for item in items] == ["Scan with Brindle"], items
    items[0].activate()
    assert started == [[b"brindle", b"--scan", b"--", b"/home/u/a.exe", b"/home/u/d\xff"]], started
    # Older Nautilus passes the window first.
    assert len(provider.get_file_items(object(), chosen)) == 1
    # Nothing local chosen (a remote location): no item.
    assert provider.get_file_items([File(None)]) == []
    print("the Nautilus extension scans every chosen local path, bytes and all, in one start")


main()
