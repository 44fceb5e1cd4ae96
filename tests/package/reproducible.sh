#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The packages are the same bytes whoever built them and wherever: the
# committed source, cloned into two folders (one with a space in its path),
# packaged under umask 002 in one and 077 in the other and compared; the
# permissions inside are Debian's (folders 0755, files 0644, programs 0755).
# Usage: reproducible.sh   (from anywhere in the repository)
set -euo pipefail
repository=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
. "$repository/tests/lib/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build() {
    local folder=$1 mask=$2
    (umask "$mask" && git clone -q "$repository" "$folder" &&
        cd "$folder" && DEB_BUILD_OPTIONS=nocheck bash scripts/package.sh >"$work/log" 2>&1) ||
        { tail -n 30 "$work/log" >&2; echo "FAIL: the packages built under umask $mask" >&2
            echo "0 passed, 1 failed"; exit 1; }
}
first="$work/a"
second="$work/another folder"
build "$first" 002
build "$second" 077

# Each member of the ar archive, each folder and file of the data, by mode.
permissions_debian() {
    local deb=$1 bad
    bad=$({
        ar tv "$deb" | awk '$1 != "rw-r--r--" || $2 != "0/0"'
        dpkg-deb -c "$deb" | awk '
            $1 ~ /^d/ && $1 != "drwxr-xr-x" { print }
            $1 ~ /^-/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x" { print }
            $1 ~ /^-/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--" { print }
            $2 != "root/root" { print }'
    })
    [[ -z "$bad" ]] || { printf '%s:\n%s\n' "$deb" "$bad" >&2; return 1; }
}
for deb in "$first"/build/package/*.deb; do
    name=$(basename "$deb")
    check "$name built in two folders under two umasks is byte-identical" \
        cmp "$deb" "$second/build/package/$name"
    check "$name under umask 077 has Debian's permissions" \
        permissions_debian "$second/build/package/$name"
done
check "both packages were built" test -f "$first/build/package/tallyfold-cli_1.3.0_amd64.deb" -a \
    -f "$first/build/package/tallyfold_1.3.0_amd64.deb"
summary
