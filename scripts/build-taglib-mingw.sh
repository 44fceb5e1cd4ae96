#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds TagLib for 64-bit Windows (a static library) from Debian's own
# taglib source, once, into a cache outside the build tree
# (${XDG_CACHE_HOME:-~/.cache}/tallyfold/taglib-1.13-mingw64), and prints that
# folder. Does nothing when the cache is there and complete. Two builds at
# once wait for each other; each works in a folder of its own, and the cache
# is marked complete only once it is whole.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD

version=1.13
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tallyfold
prefix=$cache/taglib-$version-mingw64
note=$prefix/debian-source.txt
if [[ -f "$prefix/.complete" && -f "$note" ]]; then
    echo "$prefix"
    exit 0
fi

bash "$here/scripts/install-deps.sh" windows
mkdir -p "$cache"
exec 9>"$cache/taglib-$version-mingw64.lock"
flock 9
# A cache from before the note was built from the suite's source of then,
# which the installed libtag1-dev is built from as well; without that
# package it is built again.
if [[ -f "$prefix/.complete" && ! -f "$note" ]]; then
    if installed=$(dpkg-query -W -f='${source:Version}' libtag1-dev 2>/dev/null) && [[ -n $installed ]]; then
        echo "taglib $installed" >"$note.new"
        mv "$note.new" "$note"
    fi
fi
if [[ -f "$prefix/.complete" && -f "$note" ]]; then
    echo "$prefix"
    exit 0
fi

work=$(mktemp -d "$cache/taglib-work.XXXXXX")
trap 'rm -rf "$work"' EXIT
source=$(bash "$here/scripts/debian-source.sh" taglib "$work")
if [[ ! -f "$source/taglib/tag.h" || "$(basename "$source")" != "taglib-$version" ]]; then
    echo "Debian's taglib source is not version $version: $source" >&2
    exit 1
fi

# Debian's source takes utf8-cpp from libutfcpp-dev, header-only: the same
# headers serve the cross build.
# A half-built cache from a run that was killed goes first.
rm -rf "$prefix"
cmake -S "$source" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_BINDINGS=OFF -DWITH_ZLIB=OFF \
    -DCMAKE_CXX_FLAGS="-isystem /usr/include/utf8cpp" >&2
cmake --build "$work/build" --parallel "$(nproc)" >&2
cmake --install "$work/build" >&2
# Which source the library in the Windows programs comes from, for THIRD-PARTY.txt.
echo "taglib $(cd "$source" && dpkg-parsechangelog -S Version)" >"$note"
touch "$prefix/.complete"
echo "$prefix"
