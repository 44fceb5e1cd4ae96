#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tallyfold-cli of one local user beside another who means harm: a plan file
# planted in the first's book folder, a folder or link where the first's lock
# folder would be, and the first's two runs of one book at once through two
# spellings of a shared result folder.
# Usage: two_users.sh BIN_DIR   (needs root: two throwaway users are made)
set -uo pipefail

bin=$(cd "$1" && pwd)
cli=$bin/tallyfold-cli
. "$(dirname "$0")/../lib/checks.sh"
[[ $(id -u) == 0 ]] || skip "making two users needs root"
for tool in useradd userdel setpriv strace; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done

# Reachable by both users, as /tmp is.
work=$(mktemp -d /tmp/two-users.XXXXXX)
chmod 0755 "$work"
a=tfa$$
b=tfb$$
cleanup() {
    userdel -r "$a" 2>/dev/null
    userdel -r "$b" 2>/dev/null
    rm -rf "$work" "/tmp/tallyfold-${uid_a:-none}"
}
trap cleanup EXIT

for user in "$a" "$b"; do
    useradd --create-home --home-dir "$work/$user" --user-group --shell /usr/sbin/nologin "$user" ||
        skip "useradd refused to make $user"
done
uid_a=$(id -u "$a")
chmod 0700 "$work/$a"
# The user's whole world is what the command line gives: no session's
# runtime folder, so the lock folder is the one in /tmp.
as() {
    local user=$1
    shift
    setpriv --reuid="$user" --regid="$user" --init-groups \
        env -i PATH=/usr/bin:/bin HOME="$work/$user" LC_ALL=C.UTF-8 \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" "$@"
}
# A copy of the program where both users reach it, whatever the build
# tree's folders let them.
cp "$cli" "$work/tallyfold-cli"
cli=$work/tallyfold-cli

# A's sources, in A's home.
make_source() {
    local dir=$1 count=$2 k
    as "$a" mkdir -p "$dir"
    for k in $(seq "$count"); do
        head -c "$((3000 + k))" /dev/urandom | as "$a" tee "$dir/$k.mp3" >/dev/null
    done
    cp -a "$dir" "$dir.orig"
}

same_as_sources() {
    local book=$1 originals=$2 count=$3 k
    [[ $(ls -A "$book") == "$(for k in $(seq "$count"); do printf '%04d.gkf\n' "$k"; done)" ]] ||
        return 1
    for k in $(seq "$count"); do
        cmp -s "$originals/$k.mp3" "$book/$(printf %04d "$k").gkf" || return 1
    done
}

# A result folder both may write into.
shared=$work/shared
mkdir -m 1777 "$shared"

# --- a plan planted by B ------------------------------------------------------
# Each plan names A's private file: as a source beyond the source folder, by
# its path, and with a target beyond the book folder. Its size and time are
# the file's own, as if B had seen them.
secret=$work/$a/secret
printf 'A alone may read this' | as "$a" tee "$secret" >/dev/null
chmod 0600 "$secret"
stamp="$(stat -c %s "$secret")	$(stat -c %.9Y "$secret" | tr -d .)"
src=$work/$a/src/
declare -A planted=(
    ["a target beyond the book folder"]="../x	$stamp	..%2Fsecret"
    ["a source beyond the source folder"]="0001.gkf	$stamp	..%2Fsecret"
    ["a source by its whole path"]="0001.gkf	$stamp	${secret//\//%2F}"
)
make_source "${src%/}" 3
for row in "${!planted[@]}"; do
    rm -rf "$shared/Book7"
    # A's own book folder, open to all as on a card mounted for everyone.
    as "$a" mkdir -m 0777 "$shared/Book7"
    printf 'tallyfold plan 1\nsource %s\n%s\n' "$src" "${planted[$row]}" |
        as "$b" tee "$shared/Book7/.tallyfold-plan" >/dev/null
    cp "$shared/Book7/.tallyfold-plan" "$work/planted"
    out=$(as "$a" "$cli" --result "$shared/" --name Book7 --move "$src" 2>&1)
    check "planted plan, $row: exit 3" test $? = 3
    check "planted plan, $row: says it is damaged ($out)" test "$out" = \
        "tallyfold-cli: План записи книги \"Book7\" повреждён: $shared/Book7/.tallyfold-plan. Удалите его, чтобы записать книгу заново."
    check "planted plan, $row: A's file stays, A's alone" \
        test "$(stat -c '%U %a' "$secret")" = "$a 600"
    check "planted plan, $row: A's file unchanged" test "$(cat "$secret")" = 'A alone may read this'
    check "planted plan, $row: nothing moved" diff -r "$src" "${src%/}.orig"
    check "planted plan, $row: the plan is kept" cmp -s "$work/planted" "$shared/Book7/.tallyfold-plan"
    check "planted plan, $row: nothing made" \
        test "$(ls -A "$shared" "$shared/Book7")" = "$(printf '%s:\nBook7\n\n%s:\n.tallyfold-plan' "$shared" "$shared/Book7")"
done
rm -rf "$shared/Book7"

# --- B's book folder in the shared result folder --------------------------
# A folder or a link of B's at the book's name would lead A's run into a
# folder B may empty, or into a folder of A's own that a replace would clear.
victim=$work/$a/Music
as "$a" mkdir "$victim"
printf 'A alone' | as "$a" tee "$victim/01.mp3" >/dev/null
for row in "B's folder" "B's link to a folder of A's"; do
    rm -rf "$shared/Book7"
    if [[ $row == *link* ]]; then
        as "$b" ln -s "$victim" "$shared/Book7"
    else
        as "$b" mkdir -m 0777 "$shared/Book7"
    fi
    out=$(as "$a" "$cli" --result "$shared/" --name Book7 --replace "$src" 2>&1)
    check "$row as the book folder: exit 3" test $? = 3
    check "$row as the book folder: says whose ($out)" test "$out" = \
        "tallyfold-cli: Не удаётся открыть папку: $shared/Book7 (принадлежит пользователю $b)."
    check "$row as the book folder: A's folder untouched" test "$(ls -A "$victim")" = 01.mp3
    check "$row as the book folder: nothing made" test "$(ls -A "$shared")" = Book7
    check "$row as the book folder: nothing moved" diff -r "$src" "${src%/}.orig"
done
rm -rf "$shared/Book7"

# --- B where A's lock folder would be ------------------------------------------
lock_folder=/tmp/tallyfold-$uid_a
bait=$work/$b/bait
as "$b" mkdir -m 0777 "$bait"
for row in "a link to B's folder" "B's folder, open to all"; do
    rm -rf "$lock_folder"
    if [[ $row == a\ link* ]]; then
        as "$b" ln -s "$bait" "$lock_folder"
    else
        as "$b" mkdir -m 0777 "$lock_folder"
    fi
    reason="папка блокировок принадлежит пользователю $b"
    out=$(as "$a" "$cli" --result "$shared/" --name Book7 --move "$src" 2>&1)
    check "$row at $lock_folder: exit 3" test $? = 3
    check "$row at $lock_folder: says why ($out)" test "$out" = \
        "tallyfold-cli: Не удаётся заблокировать книгу \"Book7\" ($reason)."
    check "$row at $lock_folder: nothing made in B's folders" \
        test -z "$(ls -A "$bait")$(ls -A "$lock_folder")"
    check "$row at $lock_folder: no book begun" test -z "$(ls -A "$shared")"
    check "$row at $lock_folder: nothing moved" diff -r "$src" "${src%/}.orig"
done
rm -rf "$lock_folder"

# --- A's two runs of one book at once --------------------------------------------
# The result folder spelt through a link and through /proc/self/root: one
# book, one lock. The first run is held up at each file it publishes, and
# the second starts once the first has written its plan.
as "$a" ln -s "$shared" "$work/$a/linked"
make_source "$work/$a/many" 20
ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e trace=renameat2,linkat \
    -e inject=renameat2,linkat:delay_exit=100000 \
    setpriv --reuid="$a" --regid="$a" --init-groups env -i PATH=/usr/bin:/bin HOME="$work/$a" \
    LC_ALL=C.UTF-8 ASAN_OPTIONS=detect_leaks=0 \
    "$cli" --result "$work/$a/linked/" --name Book7 --move "$work/$a/many" >"$work/first.out" 2>&1 &
first=$!
for _ in $(seq 1000); do
    [[ -e $shared/Book7/.tallyfold-plan ]] && break
    sleep 0.005
done
out=$(as "$a" "$cli" --result "/proc/self/root$shared/" --name Book7 --move "$work/$a/many" 2>&1)
check "two spellings at once: the second stops, exit 3" test $? = 3
check "two spellings at once: the book is being written ($out)" \
    test "$out" = 'tallyfold-cli: Книга "Book7" уже записывается.'
wait "$first"
check "two spellings at once: the first completes, exit 0 ($(cat "$work/first.out"))" test $? = 0
check "two spellings at once: the book is whole" same_as_sources "$shared/Book7" "$work/$a/many.orig" 20
check "two spellings at once: no source left" test ! -e "$work/$a/many"
printf '#EXTM3U\r\n' >"$work/expected.m3u"
for k in $(seq 20); do printf 'Book7\\%04d.gkf\r\n' "$k" >>"$work/expected.m3u"; done
check "two spellings at once: the playlist" cmp -s "$work/expected.m3u" "$shared/BOOK_007.m3u"
check "two spellings at once: A's lock folder left empty" test -z "$(ls -A "$lock_folder")"

summary
