#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build, tested under wine: builds Qt and TagLib for Windows once (cached),
# the programs, the tests and the portable zip; runs the services, core and
# CLI test executables with two drive letters on tmpfs mounts (a full 4 KiB
# drive and an 8 MiB second volume); then, from the unpacked zip, the CLI
# (tests/wine/cli.sh), the installer (tests/wine/installer.sh) and the window program on a virtual display
# (tests/wine/gui.sh), whose main window it saves as
# screenshots/windows-main.png.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD

# Installs what is missing, builds Qt when it is not cached (a quarter of an
# hour on two cores), the programs, the tests and the zip.
bash scripts/package-windows.sh
zip=$(ls build/windows/tallyfold-*-win64.zip)

build=$here/build/windows
export WINEPREFIX=$build/wine
export WINEDEBUG=-all
# Qt's messages and Qt Test's results reach stderr, not the debugger channel.
export WINEQT_FORCE_STDERR_LOGGING=1
# No Mono or Gecko installer dialogs in a new prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
wineboot --init >/dev/null 2>&1
# Qt's dialog font is "MS Shell Dlg", which wine has not: without this a serif face.
for face in "MS Shell Dlg" "MS Shell Dlg 2"; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
        /v "$face" /d "DejaVu Sans" /f >/dev/null 2>&1
done

work=$(mktemp -d)
drives=()
# shellcheck disable=SC2317 # run by the EXIT trap
cleanup() {
    wineserver -k 2>/dev/null || true
    for letter in "${drives[@]}"; do
        rm -f "$WINEPREFIX/dosdevices/$letter:"
    done
    for size in 4k 8m; do
        mountpoint -q "$work/$size" && umount "$work/$size"
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Drive letters on tmpfs mounts, which the tests find through
# TALLYFOLD_TEST_DRIVE_<SIZE>.
for pair in "4k s" "8m t"; do
    read -r size letter <<<"$pair"
    mkdir -p "$work/$size"
    if mount -t tmpfs -o "size=$size" tmpfs "$work/$size" 2>/dev/null; then
        ln -sfn "$work/$size" "$WINEPREFIX/dosdevices/$letter:"
        drives+=("$letter")
        export "TALLYFOLD_TEST_DRIVE_${size^^}=${letter^^}:\\"
    else
        echo "test-windows: cannot mount a tmpfs (needs root): the tests on drive $letter: are skipped"
    fi
done

failed=0
for layer in services core cli; do
    test=tallyfold_${layer}_tests
    if wine "$build/bin/$test.exe" >"$build/$test.log" 2>&1; then
        echo "$test: $(grep -c '^PASS' "$build/$test.log") passed$(grep '^SKIP' "$build/$test.log" | sed 's/^/, /' | tr -d '\n')"
    else
        grep -E '^(FAIL|   |.*failure location)' "$build/$test.log" >&2 || tail -n 20 "$build/$test.log" >&2
        echo "$test: FAILED (log: $build/$test.log)" >&2
        failed=1
    fi
done

# The tags are read on Windows too, through the cross-built TagLib: a build
# without them would pass the rest.
if ! grep -q '^PASS   : TrackTagsTest::tagsAreReadAndChecked(ID3v2.3, UTF-16 title)' \
    "$build/tallyfold_services_tests.log"; then
    echo "test-windows: the services tests read no tags (log: $build/tallyfold_services_tests.log)" >&2
    failed=1
fi

# The zip as a user unpacks it, in a folder of its own.
unzip -q "$zip" -d "$work/unpacked"
app=$(find "$work/unpacked" -mindepth 1 -maxdepth 1 -type d)
setup=$(ls build/windows/tallyfold-*-win64-setup.exe)
python3 tests/wine/resources.py "$app" "$setup" || failed=1
bash tests/wine/cli.sh "$app" || failed=1
# The installer's test runs the program on a display of its own: a server
# started without one must be gone.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
bash tests/wine/installer.sh "$setup" "$app" || failed=1
# The window test starts its own server: the old one must be gone, not going.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
mkdir -p screenshots
bash tests/wine/gui.sh "$app" "$here/screenshots/windows-main.png" || failed=1
((failed == 0)) && echo "test-windows: all passed"
exit "$failed"
