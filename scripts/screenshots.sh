#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Pictures of every window under a virtual display, into screenshots/.
# Builds the test configuration first (it holds the gallery tool).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset test >/dev/null
cmake --build --preset test -j"$(nproc)" --target tallyfold-gallery
mkdir -p screenshots

gallery=$PWD/build/test/bin/tallyfold-gallery
export ASAN_OPTIONS=detect_leaks=0
unset QT_QPA_PLATFORM
for window in main-idle main-ready main-running message input help picker order; do
    xvfb-run -a -s "-screen 0 1024x768x24" \
        "$gallery" "$window" "screenshots/$window.png" src/app/ReadMe.txt
    echo "screenshots/$window.png"
done
# The same windows on a dark desktop palette: disabled text must stay readable.
for window in main-idle main-ready message picker; do
    TALLYFOLD_GALLERY_DARK=1 xvfb-run -a -s "-screen 0 1024x768x24" \
        "$gallery" "$window" "screenshots/dark-$window.png" src/app/ReadMe.txt
    echo "screenshots/dark-$window.png"
done
xvfb-run -a -s "-screen 0 1024x768x24" "$gallery" idle-cpu
xvfb-run -a -s "-screen 0 1024x768x24" "$gallery" order-timing 10000
