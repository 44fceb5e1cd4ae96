#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The release tarball (scripts/release-tarball.sh): tallyfold-VERSION.tar.xz
# holding the committed files of HEAD under tallyfold-VERSION/ and nothing
# else (no build tree, no programs, no packages), the same bytes when made
# again.
# Usage: tarball.sh   (in a git checkout; skipped elsewhere)
set -uo pipefail
here=$(dirname "$0")
. "$here/../lib/checks.sh"
repository=$(git -C "$here" rev-parse --show-toplevel 2>/dev/null) ||
    skip "not a git checkout: no tarball to make"
# A copy of the tree inside another checkout (a package build) is not that one.
[[ "$(realpath "$repository")" == "$(realpath "$here/../..")" ]] ||
    skip "the checkout around this tree is another one"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

version=$(sed -n 's/^project(Tallyfold VERSION \([0-9.]*\).*/\1/p' "$repository/CMakeLists.txt")
tarball=$(bash "$repository/scripts/release-tarball.sh" "$work/one") ||
    { echo "FAIL: no tarball"; echo "0 passed, 1 failed"; exit 1; }
check "the tarball is named tallyfold-$version.tar.xz" \
    test "$tarball" = "$work/one/tallyfold-$version.tar.xz"
tar -tJf "$tarball" | sort >"$work/entries"
git -C "$repository" ls-tree -r --name-only HEAD | sed "s|^|tallyfold-$version/|" | sort >"$work/committed"
# Folders are entries of their own; the files are the committed ones, all.
grep -v '/$' "$work/entries" >"$work/files"
check "it holds the committed files and no other" cmp -s "$work/files" "$work/committed"
check "all of it under tallyfold-$version/" bash -c "! grep -v '^tallyfold-$version/' '$work/entries'"
check "nothing built inside (build/, obj-*, packages)" \
    bash -c "! grep -E '^[^/]*/(build|obj-[^/]*)/|\\.(deb|changes|o|a)$' '$work/entries'"
check "it carries the Debian source (debian/rules)" \
    grep -qx "tallyfold-$version/debian/rules" "$work/files"
again=$(bash "$repository/scripts/release-tarball.sh" "$work/two")
check "made again, the same bytes" cmp "$tarball" "$again"
summary
