"""Nautilus: "Scan with Brindle" in the menu of the chosen files and folders.

Loaded by nautilus-python (python3-nautilus). The paths go to brindle as the
bytes they are, several at once, so that one scan covers the whole choice; a
running copy takes them over its instance beacon.
"""

import os
import subprocess

from gi.repository import GObject, Nautilus


def chosen_paths(files):
    """The local paths of the chosen items, as bytes; items without one are left out."""
    paths = []
    for item in files:
        location = item.get_location()
        path = location.get_path() if location is not None else None
        if path:
            paths.append(os.fsencode(path))
    return paths


def scan_command(paths):
    return [b"brindle", b"--scan", b"--"] + list(paths)


class BrindleScanMenu(GObject.GObject, Nautilus.MenuProvider):
    def _scan(self, _menu, files):
        paths = chosen_paths(files)
        if paths:
            subprocess.Popen(scan_command(paths), start_new_session=True,
                             stdin=subprocess.DEVNULL)

    def get_file_items(self, *args):
        # Nautilus 43 passes the files alone; older ones the window first.
        files = args[-1]
        if not chosen_paths(files):
            return []
        item = Nautilus.MenuItem(name="Brindle::ScanWithBrindle", label="Scan with Brindle",
                                 tip="Scan the chosen files and folders with Brindle",
                                 icon="brindle")
        item.connect("activate", self._scan, files)
        return [item]
