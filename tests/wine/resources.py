#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What Explorer's properties and the loader read from the two programs: the
version resource's strings and the manifest's settings.

and of the installer, its version resource's strings and its icon.

Usage: resources.py FOLDER [SETUP.exe]   (FOLDER the unpacked zip's program
folder; needs wrestool)
"""
import os
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

COPYRIGHT = "Copyright (C) 2026 Tallyfold developers"
EXPECTED = {
    "tallyfold": "Tallyfold — аудиокниги для плеера",
    "tallyfold-cli": "Tallyfold, командная строка",
}
WINDOWS_SETTINGS = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"


def resource(exe, kind):
    return subprocess.run(["wrestool", "-x", "--raw", "-t", str(kind), exe],
                          check=True, capture_output=True).stdout


def version_strings(data):
    """The StringFileInfo table of a VS_VERSIONINFO block, as a dict."""
    strings = {}

    def block(offset):
        length, value_length, kind = struct.unpack_from("<HHH", data, offset)
        key_end = offset + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[offset + 6:key_end].decode("utf-16-le")
        value_start = (key_end + 2 + 3) & ~3
        size = value_length * 2 if kind == 1 else value_length
        value = data[value_start:value_start + size]
        if kind == 1 and value_length:
            strings[key] = value.decode("utf-16-le").rstrip("\0")
        child = (value_start + size + 3) & ~3
        while child < offset + length:
            child_length = struct.unpack_from("<H", data, child)[0]
            if child_length == 0:
                break
            block(child)
            child = (child + child_length + 3) & ~3

    block(0)
    return strings


def icon_images(ico):
    """The images of an .ico file's bytes, as a set of their bytes."""
    count = struct.unpack_from("<H", ico, 4)[0]
    images = set()
    for k in range(count):
        size, offset = struct.unpack_from("<II", ico, 6 + 16 * k + 8)
        images.add(ico[offset:offset + size])
    return images


def setup_failures(setup):
    """What the installer's properties show: its own version, not NSIS's
    blank one, and the program's icon, not NSIS's."""
    failures = []
    name = os.path.basename(setup)
    version = name.split("-")[1]
    strings = version_strings(resource(setup, 16))
    wanted = {
        "ProductName": "Tallyfold",
        "ProductVersion": version,
        "FileVersion": version,
        "FileDescription": "Установка Tallyfold",
        "LegalCopyright": COPYRIGHT,
        "OriginalFilename": name,
    }
    for key, value in wanted.items():
        if strings.get(key) != value:
            failures.append(f"{name}: {key} is {strings.get(key)!r}, not {value!r}")
    ico = os.path.join(os.path.dirname(__file__), "../../packaging/tallyfold.ico")
    with open(ico, "rb") as file:
        wanted_icons = icon_images(file.read())
    shown = subprocess.run(["wrestool", "-x", "-t", "14", setup],
                           check=True, capture_output=True).stdout
    if not shown or icon_images(shown) != wanted_icons:
        failures.append(f"{name}: its icon is not packaging/tallyfold.ico")
    return failures


def main():
    folder = sys.argv[1]
    failures = []
    for program, description in EXPECTED.items():
        exe = f"{folder}/{program}.exe"
        strings = version_strings(resource(exe, 16))
        wanted = {
            "FileDescription": description,
            "InternalName": program,
            "OriginalFilename": f"{program}.exe",
            "LegalCopyright": COPYRIGHT,
            "ProductName": "Tallyfold",
        }
        for key, value in wanted.items():
            if strings.get(key) != value:
                failures.append(f"{program}.exe: {key} is {strings.get(key)!r}, not {value!r}")
        manifest = ET.fromstring(resource(exe, 24))
        settings = {element.tag: (element.text or "").strip() for element in manifest.iter()}
        if not settings.get(WINDOWS_SETTINGS + "dpiAwareness", "").startswith("PerMonitorV2"):
            failures.append(f"{program}.exe: the manifest declares no per-monitor DPI awareness")
        if settings.get(WINDOWS_SETTINGS + "longPathAware") != "true":
            failures.append(f"{program}.exe: the manifest declares no long-path awareness")
    if len(sys.argv) > 2:
        failures += setup_failures(sys.argv[2])
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    print(f"resources: {'passed' if not failures else 'FAILED'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
