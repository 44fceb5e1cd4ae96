#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the test configuration (Debug, warnings,
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test; then
# the Windows build under wine (scripts/test-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/check-format.sh
cmake --preset test
cmake --build --preset test -j"$(nproc)"
ctest --preset test

# The Debian packages, built (the tests above have run: nocheck), installed
# on a fresh system, used as an ordinary user and purged, and built again
# elsewhere under other umasks.
DEB_BUILD_OPTIONS=nocheck bash scripts/package.sh
bash tests/package/installed.sh build/package/tallyfold_*.deb
bash tests/package/reproducible.sh

# The Windows build, cross-built here and run under wine.
bash scripts/test-windows.sh
