#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the release configuration and starts tallyfold.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j"$(nproc)"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    cat >&2 <<'TEXT'
There is no display: tallyfold is a desktop program and needs a graphical
session (DISPLAY or WAYLAND_DISPLAY). Without one you can
  - prepare a book from the terminal: build/release/bin/tallyfold-cli --help
  - or start the window on a virtual display: xvfb-run -a build/release/bin/tallyfold
TEXT
    exit 1
fi
exec build/release/bin/tallyfold "$@"
