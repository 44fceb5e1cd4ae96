#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian source package and its binary packages, tallyfold-cli and
# tallyfold, into build/package/ with dpkg-buildpackage (debian/), from a copy
# of the tracked files as they stand, and checks them with lintian.
# DEB_BUILD_OPTIONS=nocheck leaves out the tests that the build runs.
set -euo pipefail
cd "$(dirname "$0")/.."
# What the package holds is 0644 and 0755 whatever the caller's umask.
umask 022

bash scripts/install-deps.sh
# The changelog the packages carry is NEWS's, release by release.
python3 tests/package/news.py >/dev/null
version=$(dpkg-parsechangelog -SVersion)
out=build/package
rm -rf "$out"
mkdir -p "$out/tallyfold-$version"
# A file deleted but not yet committed is left out, as an untracked one is kept.
git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
        [[ -e "$file" || -L "$file" ]] && printf '%s\0' "$file"
    done |
    tar --null -T - -cf - | tar -xf - -C "$out/tallyfold-$version"
(cd "$out/tallyfold-$version" && dpkg-buildpackage -us -uc -J"$(nproc)" >../build.log 2>&1) ||
    { tail -n 40 "$out/build.log" >&2; exit 1; }
rm -rf "${out:?}/tallyfold-$version"
ls "$out"/*.deb
# Errors and warnings fail the build (non-standard-dir-perm among them);
# informational tags are shown.
lintian --fail-on error,warning --pedantic -I -E --suppress-tags no-manual-page \
    "$out/tallyfold_${version}_$(dpkg --print-architecture).changes"
