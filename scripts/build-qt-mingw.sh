#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Qt (Core, Gui, Widgets, Test, the qwindows plugin) for 64-bit Windows
# from Debian's own qt6-base source, once, into a cache outside the build tree
# (${XDG_CACHE_HOME:-~/.cache}/tallyfold/qt-6.4.2-mingw64), and prints that
# folder. Does nothing when the cache is there and complete; builds at once
# take turns (a lock in the cache folder), each in a work folder of its own.
# A project builds against it with its bin/qt-cmake, which chain-loads the
# toolchain; the cache holds its own path, so it stays where it was built.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD

version=6.4.2
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tallyfold
prefix=$cache/qt-$version-mingw64
# Which Debian source the DLLs come from, for THIRD-PARTY.txt of the zip.
note=$prefix/debian-source.txt
if [[ -f "$prefix/.complete" && -f "$note" ]]; then
    echo "$prefix"
    exit 0
fi

# One build at a time: a second waits for the first and then finds its cache.
mkdir -p "$cache"
exec 9>>"$cache/qt-$version-mingw64.lock"
flock 9
if [[ -f "$prefix/.complete" ]]; then
    # A cache from before the note: built from the suite's source of then,
    # which the installed Qt is built from as well.
    if [[ ! -f "$note" ]]; then
        echo "qt6-base $(dpkg-query -W -f='${source:Version}' qt6-base-dev)" >"$note.new"
        mv "$note.new" "$note"
    fi
    echo "$prefix"
    exit 0
fi

bash "$here/scripts/install-deps.sh" windows
# This build's own work folder, beside the cache so that the finished tree
# moves into place by a rename; what a killed build left is its own.
work=$(mktemp -d "$cache/qt-build.XXXXXX")
trap 'rm -rf "$work"' EXIT
source=$(bash "$here/scripts/debian-source.sh" qt6-base "$work")
debian_version=$(cd "$source" && dpkg-parsechangelog -S Version)

build=$work/build
mkdir -p "$build"
cd "$build"
"$source/configure" -prefix "$prefix" -release -shared -opensource -confirm-license \
    -nomake examples -nomake tests -no-opengl -no-zstd -no-icu -no-dbus \
    -qt-zlib -qt-pcre -qt-harfbuzz -qt-freetype -qt-libpng -qt-libjpeg \
    -no-feature-tabletevent -no-feature-androiddeployqt -no-feature-direct2d \
    -no-feature-directwrite3 -no-feature-sql -no-feature-network -no-feature-printsupport \
    -no-feature-concurrent -no-feature-xml \
    -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
cmake --build . --parallel "$(nproc)"
# Installed into the work folder (the tree holds its final path), complete
# before it is moved to where builds look.
DESTDIR=$work/staged cmake --install .
staged=$work/staged$prefix
echo "qt6-base $debian_version" >"$staged/debian-source.txt"
touch "$staged/.complete"
# Under the lock no other build writes there: what is there is an unfinished
# tree of a build that was killed.
rm -rf "$prefix"
mv "$staged" "$prefix"
echo "$prefix"
