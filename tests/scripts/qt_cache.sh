#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/build-qt-mingw.sh with Debian's source, Qt's configure and cmake
# stood in for by quick fakes: two builds started at once take turns and
# leave one complete cache that names its Debian source; a folder that
# another build works in is left alone; an unfinished cache that a killed
# build left is replaced; a complete one is used as it is.
# Usage: qt_cache.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
# shellcheck source=../lib/checks.sh
. "$source_dir/tests/lib/checks.sh"
script=$source_dir/scripts/build-qt-mingw.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fakes=$work/bin
mkdir -p "$fakes"
log=$work/log
# apt-get source: a source tree whose configure notes when it runs and for how
# long; anything else goes to the real apt-get.
cat >"$fakes/apt-get" <<EOF
#!/usr/bin/env bash
if [[ \$1 != source ]]; then exec /usr/bin/apt-get "\$@"; fi
mkdir -p qt6-base-6.4.2+dfsg/debian
printf 'qt6-base (6.4.2+dfsg-99) unstable; urgency=medium\n\n  * Test.\n\n -- T <t@example.org>  Thu, 01 Jan 2026 00:00:00 +0000\n' \\
    >qt6-base-6.4.2+dfsg/debian/changelog
cat >qt6-base-6.4.2+dfsg/configure <<'CONFIGURE'
#!/usr/bin/env bash
echo "start \$\$" >>"$log"
[[ \$1 == -prefix ]] && echo "\$2" >prefix
sleep 1
echo "end \$\$" >>"$log"
CONFIGURE
chmod +x qt6-base-6.4.2+dfsg/configure
EOF
# cmake --build waits a little; cmake --install makes the prefix's tree.
cat >"$fakes/cmake" <<'EOF'
#!/usr/bin/env bash
case $1 in
--build) sleep 1 ;;
--install) mkdir -p "$DESTDIR$(cat prefix)/bin" && touch "$DESTDIR$(cat prefix)/bin/qt-cmake" ;;
*) exit 1 ;;
esac
EOF
chmod +x "$fakes/apt-get" "$fakes/cmake"

export XDG_CACHE_HOME=$work/cache
cache=$XDG_CACHE_HOME/tallyfold
prefix=$cache/qt-6.4.2-mingw64
build() { PATH=$fakes:$PATH bash "$script" >"$work/out.$1" 2>&1; }

# Another build's work folder (an older script's name), and what a killed
# build left in the prefix.
mkdir -p "$cache/qt-source" "$prefix/bin"
touch "$cache/qt-source/half-built" "$prefix/bin/stale"

build a &
first=$!
build b &
second=$!
status=0
wait "$first" || status=$?
check "first build: exit 0 (got $status; $(tail -n 3 "$work/out.a"))" test "$status" -eq 0
status=0
wait "$second" || status=$?
check "second build: exit 0 (got $status; $(tail -n 3 "$work/out.b"))" test "$status" -eq 0
check "both name the cache" test "$(tail -n 1 "$work/out.a")$(tail -n 1 "$work/out.b")" = "$prefix$prefix"
check "one configure ran, the other build found its cache ($(tr '\n' ' ' <"$log"))" \
    test "$(grep -c '^start' "$log")" -eq 1
check "the cache is complete" test -f "$prefix/.complete" -a -f "$prefix/bin/qt-cmake"
check "the cache names its Debian source" test "$(cat "$prefix/debian-source.txt")" = "qt6-base 6.4.2+dfsg-99"
check "the killed build's leftovers are gone" test ! -e "$prefix/bin/stale"
check "another build's work folder is left alone" test -f "$cache/qt-source/half-built"
check "no work folder of these builds is left" \
    test -z "$(find "$cache" -maxdepth 1 -name 'qt-build.*')"

# A complete cache from before the note gets the note and is not rebuilt.
rm "$prefix/debian-source.txt" "$log"
build c
check "a complete cache is not built again" test ! -e "$log"
check "a complete cache gets its note" grep -q '^qt6-base ' "$prefix/debian-source.txt"
summary
