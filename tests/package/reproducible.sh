#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The package is the same bytes whichever folder it was built in: the
# committed source, cloned into two folders of different names, packaged in
# each and compared.
# Usage: reproducible.sh   (from anywhere in the repository)
set -euo pipefail
repository=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for folder in a another-folder; do
    git clone -q "$repository" "$work/$folder"
    (cd "$work/$folder" && bash scripts/package.sh >/dev/null)
done
first=$(ls "$work/a/build/package/"tallyfold_*.deb)
second=$(ls "$work/another-folder/build/package/"tallyfold_*.deb)
if cmp -s "$first" "$second"; then
    echo "the package built in two folders is byte-identical: passed"
else
    echo "FAIL: the packages built in two folders differ" >&2
    exit 1
fi
