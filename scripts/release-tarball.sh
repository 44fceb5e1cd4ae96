#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the release tarball tallyfold-VERSION.tar.xz of the committed source
# (HEAD): git archive under the top folder tallyfold-VERSION/, so that nothing
# built or left untracked goes in, and the same bytes for the same commit.
# Usage: release-tarball.sh [FOLDER]   (default build/; prints the tarball)
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(git show HEAD:CMakeLists.txt | sed -n 's/^project(Tallyfold VERSION \([0-9.]*\).*/\1/p')
[[ -n "$version" ]] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
folder=${1:-build}
mkdir -p "$folder"
tarball=$folder/tallyfold-$version.tar.xz
git archive --format=tar --prefix="tallyfold-$version/" HEAD | xz -9 -T1 >"$tarball.part"
mv "$tarball.part" "$tarball"
echo "$tarball"
