#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# cmake --install under a group's umask (002) makes the install tree Debian
# expects: folders 0755 (not 0775), programs 0755, the other files 0644.
# (CMake applies the umask to the folders it makes, so 077 still gives 0700:
# scripts/package.sh sets 022 for the packages.)
# Usage: install_tree.sh BUILD_FOLDER
set -uo pipefail
. "$(dirname "$0")/../lib/checks.sh"
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
installed() {
    (umask 002 && DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/log" 2>&1) ||
        { cat "$work/log" >&2; return 1; }
}
check "cmake --install under umask 002" installed
modes_wrong() {
    cd "$work/root" &&
        find . -mindepth 1 \( -type d ! -perm 0755 \) -o \
            \( -type f -path './usr/bin/*' ! -perm 0755 \) -o \
            \( -type f ! -path './usr/bin/*' ! -perm 0644 \) | sort
}
check "the install tree has files" test -x "$work/root/usr/bin/tallyfold-cli" -a \
    -f "$work/root/usr/share/applications/tallyfold.desktop"
check "folders 0755, programs 0755, other files 0644" test -z "$(modes_wrong)"
modes_wrong >&2
summary
