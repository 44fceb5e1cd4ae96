#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Qt (Core, Gui, Widgets, Test, the qwindows plugin) for 64-bit Windows
# from Debian's own qt6-base source, once, into a cache outside the build tree
# (${XDG_CACHE_HOME:-~/.cache}/tallyfold/qt-6.4.2-mingw64), and prints that
# folder. Does nothing when the cache is there and complete. A project builds
# against it with its bin/qt-cmake, which chain-loads the toolchain; the cache
# holds its own path, so it stays where it was built.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD

version=6.4.2
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tallyfold
prefix=$cache/qt-$version-mingw64
if [[ -f "$prefix/.complete" ]]; then
    echo "$prefix"
    exit 0
fi

bash "$here/scripts/install-deps.sh" windows
work=$cache/qt-source
rm -rf "$work"
mkdir -p "$work"
source=$(bash "$here/scripts/debian-source.sh" qt6-base "$work")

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
cmake --install .
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
