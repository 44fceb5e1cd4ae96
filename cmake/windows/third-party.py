#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes THIRD-PARTY.txt for the Windows zip and installer: the licences of
the Qt and MinGW run-time DLLs shipped beside the programs and of TagLib,
linked into them, taken from the texts Debian installs, and the Debian
sources that Qt and TagLib were built from.

Usage: third-party.py OUT QT_SOURCE_NOTE TAGLIB_SOURCE_NOTE
"""
import re
import sys

LGPL = "/usr/share/common-licenses/LGPL-3"
MPL = "/usr/share/common-licenses/MPL-1.1"
GCC_COPYRIGHT = "/usr/share/doc/gcc-mingw-w64-base/copyright"
MINGW_COPYRIGHT = "/usr/share/doc/mingw-w64-common/copyright"
QT_COPYRIGHT = "/usr/share/doc/libqt6core6/copyright"
WINPTHREADS = "mingw-w64-libraries/winpthreads/"


def fail(message):
    sys.exit(f"third-party.py: {message}")


def read(path):
    try:
        with open(path, encoding="utf-8") as file:
            return file.read()
    except OSError as error:
        fail(f"{path}: {error.strerror}")


def between(text, first, last, path):
    """The text from the line first to the line that holds last, both in."""
    start = text.find(first)
    end = text.find(last, start)
    if start < 0 or end < 0:
        fail(f"{path} no longer holds {first!r} … {last!r}")
    return text[start:end + len(last)]


def paragraphs(text):
    """A machine-readable copyright file's paragraphs, as dicts of fields (a
    field's continuation lines kept with it, ' .' lines as blank ones)."""
    found = []
    for block in text.split("\n\n"):
        fields, name = {}, None
        for line in block.splitlines():
            if line[:1] in (" ", "\t") and name:
                fields[name] += "\n" + ("" if line.strip() == "." else line.strip())
            elif ":" in line:
                name, value = line.split(":", 1)
                fields[name] = value.strip()
        if fields:
            found.append(fields)
    return found


def licences_of(path, wanted):
    """The copyrights of the files of a machine-readable copyright file that
    wanted(Files) picks, and the texts of the licences they name."""
    found = paragraphs(read(path))
    texts = {p["License"].split("\n")[0]: p["License"] for p in found
             if "License" in p and "Files" not in p}
    out, needed = [], []
    for p in found:
        files = p.get("Files", "")
        if not files or not wanted(files):
            continue
        name, _, own_text = p["License"].partition("\n")
        out.append(f"Files: {files}\nCopyright: {p.get('Copyright', '')}\nLicense: {name}")
        if own_text:
            out.append(own_text)
            continue
        # "libjpeg and BSD-3-clause and Zlib": each one's text.
        for one in re.split(r" and | or ", name):
            if one not in ("public-domain",) and one not in needed:
                needed.append(one)
    if not out:
        fail(f"{path} names none of the files looked for")
    for name in needed:
        if name not in texts:
            fail(f"{path} has no text of the licence {name}")
        out.append("License: " + texts[name])
    return "\n\n".join(out)


def winpthreads_licences():
    """The winpthreads files' copyrights and their licences' texts (the
    tests are not in the DLL)."""
    return licences_of(MINGW_COPYRIGHT,
                       lambda files: WINPTHREADS in files and "tests_pthread" not in files)


def qt_bundled_licences():
    """The third-party code in Qt's source, which a build of it may compile
    into the DLLs (zlib, PCRE2, HarfBuzz, FreeType, libpng, libjpeg, …)."""
    return licences_of(QT_COPYRIGHT, lambda files: files.startswith("src/3rdparty/"))


def source_version(note, package):
    """A cache's note of the Debian source it was built from: "PACKAGE VERSION"."""
    text = read(note).strip()
    if not text.startswith(package + " ") or "\n" in text:
        fail(f"{note} does not name one {package} source version")
    return text


def main():
    if len(sys.argv) != 4:
        fail("usage: third-party.py OUT QT_SOURCE_NOTE TAGLIB_SOURCE_NOTE")
    out, note, taglib_note = sys.argv[1:]
    qt_source = source_version(note, "qt6-base")
    version = qt_source.split(" ", 1)[1]
    taglib_source = source_version(taglib_note, "taglib")
    taglib_version = taglib_source.split(" ", 1)[1]
    gcc = read(GCC_COPYRIGHT)
    exception = between(gcc, "GCC RUNTIME LIBRARY EXCEPTION",
                        "requirements of the license of GCC.", GCC_COPYRIGHT)
    rule = "=" * 72
    text = f"""Tallyfold for Windows: the libraries shipped beside the programs
{rule}

Tallyfold itself is under the GNU GPL, version 3 or later (LICENSE.txt,
which is also the GNU GPL version 3 text that the licences below refer to).

Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll, platforms\\qwindows.dll,
styles\\qwindowsvistastyle.dll, translations\\qtbase_ru.qm
-----------------------------------------------------------------------
The Qt Toolkit, Copyright (C) The Qt Company Ltd. and other contributors,
under the GNU Lesser General Public License, version 3 (below). Its
Russian texts, translations\\qtbase_ru.qm, are Debian's package
qt6-translations-l10n as it is.

Built unmodified from Debian's source package, version:

    {qt_source}

(on Debian: apt-get source qt6-base={version}) by
scripts/build-qt-mingw.sh of Tallyfold's source, which names every option
it was configured with. You may replace these DLLs with your own build of
the same Qt version. The third-party code in Qt's source, parts of which
are built into these DLLs, is under these terms (from Debian's copyright
file of the same source):

{qt_bundled_licences()}

tallyfold.exe, tallyfold-cli.exe: TagLib
----------------------------------------
TagLib, Copyright (C) Scott Wheeler and other contributors, linked into
the programs, under the GNU Lesser General Public License, version 2.1,
or the Mozilla Public License, version 1.1; Tallyfold uses it under the
Mozilla Public License 1.1 (below). Built unmodified from Debian's source
package, version:

    {taglib_source}

(on Debian: apt-get source taglib={taglib_version}) by
scripts/build-taglib-mingw.sh of Tallyfold's source.

libstdc++-6.dll, libgcc_s_seh-1.dll
-----------------------------------
The GCC run-time libraries, Copyright (C) Free Software Foundation, Inc.,
under the GNU General Public License, version 3 or later, with the GCC
Runtime Library Exception, version 3.1 (below).

libwinpthread-1.dll
-------------------
winpthreads of the mingw-w64 project:

{winpthreads_licences()}

{rule}
GNU Lesser General Public License, version 3
{rule}

{read(LGPL).strip()}

{rule}
Mozilla Public License, version 1.1
{rule}

{read(MPL).strip()}

{rule}
GCC Runtime Library Exception, version 3.1
{rule}

{exception}
"""
    with open(out, "w", encoding="utf-8") as file:
        file.write(text)


if __name__ == "__main__":
    main()
