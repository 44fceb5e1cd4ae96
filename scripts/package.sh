#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package build/package/tallyfold_VERSION_ARCH.deb and checks
# it with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset package >/dev/null
cmake --build --preset package -j"$(nproc)"
(cd build/package && cpack -G DEB >/dev/null)
deb=$(ls build/package/tallyfold_*.deb)
echo "$deb"
# Errors fail the build; warnings are shown.
lintian --fail-on error --suppress-tags no-manual-page "$deb"
