#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The book on a player's card: tallyfold-cli and the file services on real
# exFAT (exfat-fuse on a loop device) and FAT32 (fusefat), with the order of
# the book read back from the image itself, as the player reads it.
# Usage: card_targets.sh BIN_DIR   (needs root: loop devices and FUSE mounts)
set -uo pipefail

bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# LeakSanitizer cannot work under strace; cli() below runs with it.
export ASAN_OPTIONS=detect_leaks=0

skip() {
    echo "SKIP: $*"
    exit 77
}
[[ $(id -u) == 0 ]] || skip "loop devices and FUSE mounts need root"
for tool in losetup mkfs.exfat mount.exfat-fuse mkfs.vfat fusefat mdir fusermount python3; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done

work=$(mktemp -d)
mounts=()
loops=()
declare -A servers # the FUSE server of each mount point
cleanup() {
    local dir
    for dir in "${mounts[@]}"; do
        grep -q " $dir " /proc/mounts && fusermount -u -z "$dir"
    done
    for dev in "${loops[@]}"; do
        losetup -d "$dev" 2>/dev/null
    done
    if [[ -n "${KEEP_WORK:-}" ]]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

. "$(dirname "$0")/../lib/checks.sh"

# FUSE steps get a bound: fusefat has been seen to spin when driven hard.
bounded() {
    timeout 60 "$@"
}

wait_mounted() {
    local dir=$1
    for _ in $(seq 100); do
        grep -q " $dir " /proc/mounts && return 0
        sleep 0.05
    done
    return 1
}

# The mount leaves /proc/mounts before its server has written everything
# out: an image is read only once the server has exited.
unmount() {
    local dir=$1 server=${servers[$1]:-}
    fusermount -u "$dir" || fusermount -u -z "$dir"
    for _ in $(seq 100); do
        grep -q " $dir " /proc/mounts || break
        sleep 0.05
    done
    [[ -n $server ]] || return 0
    for _ in $(seq 600); do
        kill -0 "$server" 2>/dev/null || break
        sleep 0.05
    done
    wait "$server" 2>/dev/null
    unset "servers[$dir]"
}

# Both FUSE servers stay up only in the foreground.
mount_exfat() {
    local image=$1 dir=$2 dev
    dev=$(losetup -f --show "$image") || return 1
    loops+=("$dev")
    mkdir -p "$dir"
    mounts+=("$dir")
    mount.exfat-fuse -d "$dev" "$dir" >"$work/exfat.log" 2>&1 &
    servers[$dir]=$!
    wait_mounted "$dir"
}

mount_fat() {
    local image=$1 dir=$2
    mkdir -p "$dir"
    mounts+=("$dir")
    fusefat -f -o rw+ "$image" "$dir" >"$work/fat.log" 2>&1 &
    servers[$dir]=$!
    wait_mounted "$dir"
}

# Files 1.mp3 … N.mp3 (natural order differs from the byte order past 9).
make_source() {
    local dir=$1 count=$2 size=${3:-3000}
    mkdir -p "$dir"
    for k in $(seq "$count"); do
        head -c "$((size + k))" /dev/urandom >"$dir/$k.mp3"
    done
    cp -r "$dir" "$dir.orig"
}

# Every numbered file equals its source, in natural order.
same_as_sources() {
    local book=$1 originals=$2 count=$3
    for k in $(seq "$count"); do
        cmp -s "$originals/$k.mp3" "$book/$(printf %04d "$k").gkf" || return 1
    done
}

# Every source file of a folder is still there as it was.
same_as_sources_in() {
    local folder=$1 originals=$2
    for original in "$originals"/*.mp3; do
        cmp -s "$original" "$folder/$(basename "$original")" || return 1
    done
}

numbered() {
    local count=$1
    for k in $(seq "$count"); do printf '%04d.gkf\n' "$k"; done
}

cli() {
    ASAN_OPTIONS=detect_leaks=1 bounded "$bin/tallyfold-cli" "$@"
}

# Chapters added to a book a user has mended by hand: BOOK of 6 (SOURCE,
# made here) in RESULT, its chapter 2 deleted from the card. --append then
# adds nothing and names the file; the user copies it back from the
# computer, and the card puts it behind the others (the freed place kept for
# the next entry), and --append adds 3 chapters of SOURCE.more (made here):
# on exFAT the first lands in that place, and the folder is laid out again.
# The options (--move) go to both runs; messages in $work/BOOK.out.
append_after_a_deleted_chapter() {
    local what=$1 result=$2 book=$3 source=$4 originals=$5
    shift 5
    cli --result "$result/" --name "$book" "$@" "$source" >/dev/null
    check "$what: the book is written" same_as_sources "$result/$book" "$originals" 6
    cp "$result/$book/0002.gkf" "$work/$book-chapter2"
    rm "$result/$book/0002.gkf"
    local playlist=$work/$book.m3u
    cp "$result/$(playlist_of "$book")" "$playlist"
    make_source "$source.more" 3 4000
    local more_orig=$source.more.orig out
    out=$(cli --result "$result/" --name "$book" --append "$@" "$source.more" 2>&1)
    check "$what, a chapter deleted: --append stops, exit 3" test $? = 3
    check "$what, a chapter deleted: says which file is gone" \
        grep -q "Книга \"$book\" неполна: в её папке нет файла 0002.gkf" <<<"$out"
    check "$what, a chapter deleted: the book stays as it was" \
        test "$(ls "$result/$book")" = "$(numbered 6 | grep -v 0002)"
    check "$what, a chapter deleted: its playlist stays" \
        cmp -s "$playlist" "$result/$(playlist_of "$book")"
    check "$what, a chapter deleted: the new files stay" \
        same_as_sources_in "$source.more" "$more_orig"
    : >"$result/$book/zz"
    cp "$work/$book-chapter2" "$result/$book/0002.gkf"
    rm "$result/$book/zz"
    cli --result "$result/" --name "$book" --append "$@" "$source.more" >"$work/$book.out" 2>&1
    check "$what, the chapter back: --append, exit 0" test $? = 0
    # fusefat puts a new entry at the folder's end, not in a freed place:
    # there the book stays in order unaided.
    [[ $result == "${fat:-}" ]] || check "$what, the chapter back: says the order is repaired" \
        grep -q "Порядок файлов на карте исправлен." "$work/$book.out"
    check "$what, the chapter back: the earlier chapters" \
        same_as_sources "$result/$book" "$originals" 6
    appended() {
        for k in 1 2 3; do
            cmp -s "$more_orig/$k.mp3" "$result/$book/$(printf %04d $((6 + k))).gkf" || return 1
        done
    }
    check "$what, the chapter back: the new chapters after them" appended
    printf '#EXTM3U\r\n' >"$playlist"
    for k in $(seq 9); do printf '%s\\%04d.gkf\r\n' "$book" "$k" >>"$playlist"; done
    check "$what, the chapter back: the playlist lists all 9" \
        cmp -s "$playlist" "$result/$(playlist_of "$book")"
    check "$what, the chapter back: nothing left beside it" \
        test -z "$(find "$result" -maxdepth 1 -name '.tallyfold-order-*')"
}
# The playlist name a book of that name gets (BookX → BOOK_00X.m3u).
playlist_of() {
    printf 'BOOK_00%s.m3u' "${1#Book}"
}

# --- exFAT -----------------------------------------------------------------
exfat_image=$work/card.exfat
card=$work/card
truncate -s 64M "$exfat_image"
mkfs.exfat "$exfat_image" >/dev/null || skip "mkfs.exfat failed"
mount_exfat "$exfat_image" "$card" || skip "mounting exFAT was refused"

make_source "$work/src7" 12
cli --result "$card/" --name Book7 "$work/src7" >/dev/null
check "copy onto exFAT: exit 0" test $? = 0
check "copy onto exFAT: the data" same_as_sources "$card/Book7" "$work/src7.orig" 12
printf '#EXTM3U\r\n' >"$work/book7.m3u"
for k in $(seq 12); do printf 'Book7\\%04d.gkf\r\n' "$k" >>"$work/book7.m3u"; done
check "copy onto exFAT: the playlist's bytes" cmp -s "$work/book7.m3u" "$card/BOOK_007.m3u"

make_source "$work/src8" 5
cli --result "$card/" --name Book8 --move "$work/src8" >/dev/null
check "move onto exFAT: exit 0" test $? = 0
check "move onto exFAT: the data" same_as_sources "$card/Book8" "$work/src8.orig" 5
check "move onto exFAT: the source folder is gone" test ! -e "$work/src8"

# syncfs is a no-op on a FUSE server that lacks it: each file gets fsync.
if command -v strace >/dev/null; then
    make_source "$work/srcS" 3
    strace -f -c -o "$work/syncs" -e trace=fsync,syncfs \
        "$bin/tallyfold-cli" --result "$card/" --name BookS --move "$work/srcS" >/dev/null
    fsyncs=$(awk '$NF == "fsync" {print $4}' "$work/syncs")
    check "a move onto exFAT fsyncs every file" test "${fsyncs:-0}" -ge 3
    check "a move onto exFAT does not trust syncfs" test -z "$(awk '$NF == "syncfs"' "$work/syncs")"
fi

# A FUSE server takes the data as it is handed over: in whole 1 MiB writes,
# not sendfile's 64 KiB pages.
if command -v strace >/dev/null; then
    make_source "$work/srcW" 3 $((2 << 20))
    strace -f -c -o "$work/writes" -e trace=write,sendfile,copy_file_range \
        "$bin/tallyfold-cli" --result "$card/" --name BookW "$work/srcW" >/dev/null
    calls() { awk -v call="$1" '$NF == call {print $4}' "$work/writes"; }
    check "a copy onto exFAT hands FUSE no sendfile" test -z "$(calls sendfile)"
    # 3 files of 2 MiB in 1 MiB writes, the plan, the playlist, the messages.
    check "a copy onto exFAT writes in whole 1 MiB blocks ($(calls write) writes)" \
        test "$(calls write)" -le 24
    check "a copy onto exFAT in whole blocks: the data" same_as_sources "$card/BookW" "$work/srcW.orig" 3
fi

make_source "$card/src9" 4
rm -rf "$card/src9.orig"
cp -r "$card/src9" "$work/src9.orig"
cli --result "$card/" --name Book9 --move "$card/src9" >/dev/null
check "move within exFAT: exit 0" test $? = 0
check "move within exFAT: the data" same_as_sources "$card/Book9" "$work/src9.orig" 4
check "move within exFAT: the source folder is gone" test ! -e "$card/src9"

# A killed copy and a killed move: no partial file under a final name, and a
# second run completes the book.
killed_run() {
    local book=$1
    shift
    "$bin/tallyfold-cli" --result "$card/" --name "$book" "$@" >/dev/null 2>&1 &
    local pid=$! caught=1
    for _ in $(seq 500); do
        compgen -G "$card/$book/.tallyfold-tmp-*" >/dev/null && caught=0 && break
        sleep 0.005
    done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return $caught
}
no_partial_files() {
    local book=$1 originals=$2
    for file in "$book"/[0-9]*.gkf; do
        [[ -e "$file" ]] || continue
        local k=$((10#$(basename "$file" .gkf)))
        cmp -s "$originals/$k.mp3" "$file" || return 1
    done
}
make_source "$work/srcK" 3 $((8 << 20))
check "copy killed while it wrote" killed_run BookK "$work/srcK"
check "killed copy on exFAT: no partial file" no_partial_files "$card/BookK" "$work/srcK.orig"
cli --result "$card/" --name BookK "$work/srcK" >/dev/null
check "killed copy on exFAT: the rerun completes" same_as_sources "$card/BookK" "$work/srcK.orig" 3
check "killed copy on exFAT: no temporary file left" \
    test -z "$(find "$card/BookK" -name '.tallyfold-tmp-*')"

make_source "$work/srcM" 3 $((8 << 20))
check "move killed while it wrote" killed_run BookM --move "$work/srcM"
check "killed move on exFAT: no partial file" no_partial_files "$card/BookM" "$work/srcM.orig"
# Each file is a source still or a finished chapter, never neither.
every_file_somewhere() {
    for k in 1 2 3; do
        [[ -e "$work/srcM/$k.mp3" || -e "$card/BookM/$(printf %04d $k).gkf" ]] || return 1
    done
}
check "killed move on exFAT: no file lost" every_file_somewhere

# Every original file is in its source folder still or in the book, unchanged.
nothing_lost() {
    local originals=$1 sources=$2 book=$3 name
    for original in "$originals"/*.mp3; do
        name=$(basename "$original")
        cmp -s "$original" "$sources/$name" 2>/dev/null && continue
        local found=1
        for chapter in "$book"/[0-9]*; do
            cmp -s "$original" "$chapter" && found=0 && break
        done
        ((found == 0)) || return 1
    done
}
# Starts a run in the background, each write held up a tenth of a second, and
# waits until it has written its plan: a second run certainly meets it at work.
started_run() {
    local book=$1
    shift
    strace -f -o /dev/null -e trace=write -e inject=write:delay_exit=100000 \
        "$bin/tallyfold-cli" --result "$card/" --name "$book" "$@" >"$work/first.out" 2>&1 &
    first_pid=$!
    for _ in $(seq 1000); do
        [[ -e "$card/$book/.tallyfold-plan" ]] && return 0
        sleep 0.002
    done
    return 1
}

# Two runs into one book at once: the second stops before touching anything.
for mode in copy move; do
    command -v strace >/dev/null || break
    flag=()
    [[ $mode == move ]] && flag=(--move)
    make_source "$work/twoA-$mode" 20 65536
    make_source "$work/twoB-$mode" 20 65536
    book=Two-$mode
    check "two ${mode} runs at once: the first is at work" started_run "$book" "${flag[@]}" \
        "$work/twoA-$mode"
    # The second copies in both modes: without --replace, which a move may not
    # take, the first's files would refuse it before the lock does.
    second=$(cli --result "$card/" --name "$book" --replace "$work/twoB-$mode" 2>&1)
    check "two ${mode} runs at once: the second stops, exit 3" test $? = 3
    check "two ${mode} runs at once: and says why" grep -q "Книга \"$book\" уже записывается." \
        <<<"$second"
    wait "$first_pid"
    check "two ${mode} runs at once: the first completes, exit 0" test $? = 0
    check "two ${mode} runs at once: the book is the first's" \
        same_as_sources "$card/$book" "$work/twoA-$mode.orig" 20
    check "two ${mode} runs at once: the second's sources untouched" \
        same_as_sources_in "$work/twoB-$mode" "$work/twoB-$mode.orig"
    check "two ${mode} runs at once: nothing lost" \
        nothing_lost "$work/twoA-$mode.orig" "$work/twoA-$mode" "$card/$book"
    check "two ${mode} runs at once: no temporary file left" \
        test -z "$(find "$card/$book" -name '.tallyfold-*')"
done

# The source folder under another spelling: exFAT ignores letter case, and
# exfat-fuse gives each spelling its own inode.
make_source "$card/selfcase" 5
cp -r "$card/selfcase.orig" "$work/selfcase.orig"
rm -rf "$card/selfcase.orig"
message=$(cli --result "$card/" --name SelfCase --digits 1 --ext mp3 --replace "$card/selfcase" 2>&1)
check "the source folder under another spelling: exit 3" test $? = 3
check "the source folder under another spelling: the message" \
    grep -q "Папка книги совпадает с исходной папкой" <<<"$message"
check "the source folder under another spelling: the sources unchanged" \
    same_as_sources_in "$card/selfcase" "$work/selfcase.orig"
check "the source folder under another spelling: no probe left" \
    test -z "$(find "$card/selfcase" -name '.tallyfold-*')"

# A move killed part way, and run again: every chapter where it was planned.
killed_move() {
    local book=$1 source=$2
    strace -f -o /dev/null -e trace=write -e inject=write:signal=SIGKILL:when=40 \
        "$bin/tallyfold-cli" --result "$card/" --name "$book" --move "$source" >/dev/null 2>&1
    [[ -e "$card/$book/.tallyfold-plan" ]]
}
if command -v strace >/dev/null; then
    make_source "$work/srcR" 60 20000
    check "move killed part way: killed with its plan kept" killed_move BookR "$work/srcR"
    out=$(cli --result "$card/" --name BookR --move "$work/srcR" 2>&1)
    check "move killed part way, run again: exit 0" test $? = 0
    check "move killed part way, run again: says it goes on" \
        grep -q "Продолжение прерванной записи книги BookR: на месте" <<<"$out"
    check "move killed part way, run again: chapter k is source k" \
        same_as_sources "$card/BookR" "$work/srcR.orig" 60
    check "move killed part way, run again: no source left" test ! -e "$work/srcR"
    check "move killed part way, run again: no plan left" test ! -e "$card/BookR/.tallyfold-plan"

    make_source "$work/srcE" 60 20000
    check "move killed, a source edited: killed" killed_move BookE "$work/srcE"
    printf 'edited' >>"$work/srcE/40.mp3"
    printf 'edited' >>"$work/srcE.orig/40.mp3"
    out=$(cli --result "$card/" --name BookE --move "$work/srcE" 2>&1)
    check "move killed, a source edited: exit 1" test $? = 1
    check "move killed, a source edited: names it" \
        grep -q "Не удалось обработать: 40.mp3 (файл изменился" <<<"$out"
    check "move killed, a source edited: keeps it" test -e "$work/srcE/40.mp3"
    check "move killed, a source edited: nothing lost" \
        nothing_lost "$work/srcE.orig" "$work/srcE" "$card/BookE"
fi

# A book in disc folders moved onto the card: numbered through, and no
# emptied disc folder left behind.
mkdir -p "$work/srcD"
for disc in 1 2 10; do
    make_source "$work/discs/CD$disc" 2
    mv "$work/discs/CD$disc" "$work/srcD/"
done
cli --result "$card/" --name BookD --move "$work/srcD" >/dev/null
check "disc book moved onto exFAT: exit 0" test $? = 0
disc_book_in_order() {
    local k=1
    for disc in 1 2 10; do
        for track in 1 2; do
            cmp -s "$work/discs/CD$disc.orig/$track.mp3" "$card/BookD/$(printf %04d $k).gkf" || return 1
            k=$((k + 1))
        done
    done
}
check "disc book moved onto exFAT: CD1, CD2, CD10 in order" disc_book_in_order
check "disc book moved onto exFAT: no emptied folder left" \
    test ! -e "$work/srcD"

# A fresh book with its playlist inside: the chapters in numbered order, the
# playlist last, as they were written.
make_source "$work/srcI" 4
cli --result "$card/" --name BookI --playlist-inside "$work/srcI" >/dev/null
check "a fresh book with its playlist inside: exit 0" test $? = 0

# A book the card held files of before: new ones land in the places removed
# ones freed, and a player would play them out of order. The run lays the
# folder out again.
# A run of BOOK (6 files of SOURCE) into RESULT killed at its fourth rename
# (two chapters in), its chapter 1 made anew behind chapter 2 (as a file
# manager's copy back would), and run again; its messages in $work/BOOK.out.
scrambled_resume() {
    local result=$1 book=$2 source=$3
    shift 3
    strace -f -o /dev/null -e trace=rename -e inject=rename:signal=SIGKILL:when=4 \
        "$bin/tallyfold-cli" --result "$result/" --name "$book" "$@" "$source" >/dev/null 2>&1
    [[ -e $result/$book/.tallyfold-plan && -e $result/$book/0002.gkf ]] || return 1
    cp "$result/$book/0001.gkf" "$work/$book-chapter1"
    rm "$result/$book/0001.gkf"
    : >"$result/$book/zz"
    cp "$work/$book-chapter1" "$result/$book/0001.gkf"
    rm "$result/$book/zz"
    cli --result "$result/" --name "$book" "$@" "$source" >"$work/$book.out" 2>&1
}
# A book of 6 laid out again: the run says so ($work/BOOK.out), every chapter
# is its source's, and nothing is left beside the book.
laid_out_again() {
    local what=$1 result=$2 book=$3 originals=$4
    check "$what: says the order is repaired" \
        grep -q "Порядок файлов на карте исправлен." "$work/$book.out"
    check "$what: the data" same_as_sources "$result/$book" "$originals" 6
    check "$what: nothing left beside it" \
        test -z "$(find "$result" -maxdepth 1 -name '.tallyfold-order-*')"
}
if command -v strace >/dev/null; then
    make_source "$work/srcO" 6
    scrambled_resume "$card" BookO "$work/srcO"
    check "a scrambled exFAT book, run again: exit 0" test $? = 0
    laid_out_again "a scrambled exFAT book, run again" "$card" BookO "$work/srcO.orig"
fi

# Killed in the middle of laying the folder out, and run again. The renames
# of a run alike tell which one first brings a file back (strace counts each
# call of a set apart).
# Replaces BOOK, a book of 6 with chapters 2 and 4 gone, with the 6 files of
# SOURCE (made here), the run's command behind the given one.
replace_earlier() {
    local book=$1 source=$2
    shift 2
    make_source "$work/$book-earlier" 6
    cli --result "$card/" --name "$book" "$work/$book-earlier" >/dev/null || return 1
    rm "$card/$book/0002.gkf" "$card/$book/0004.gkf"
    make_source "$source" 6 5000
    "$@" "$bin/tallyfold-cli" --result "$card/" --name "$book" --replace "$source" \
        >"$work/$book.out" 2>&1
}
# The trace's line of the first rename out of ("from") or into ("into") the
# folder beside the book. The run reaches that folder through what it
# opened (/proc/self/fd/N), so N is read from the open that gave it.
order_rename_line() {
    local trace=$1 which=$2
    awk -v which="$which" '
        fd == "" && /open[a-z0-9]*\(.*\.tallyfold-order-[0-9a-f]+"/ && $NF ~ /^[0-9]+$/ {
            fd = $NF; next
        }
        fd != "" && $2 ~ /^rename/ {
            at = index($0, "\"/proc/self/fd/" fd "/")
            first = index($0, "\"")
            if ((which == "from" && at == first) || (which == "into" && at > first)) {
                print NR; exit
            }
        }' "$trace"
}
if command -v strace >/dev/null; then
    replace_earlier BookL "$work/srcL" strace -f -o "$work/renames" \
        -e trace=rename,renameat,renameat2,open,openat
    line=$(order_rename_line "$work/renames" from)
    call=$(sed -n "${line:-1}p" "$work/renames" | sed -E 's/^[0-9]+ +([a-z0-9]+)\(.*/\1/')
    back=$(head -n "${line:-1}" "$work/renames" | grep -cE "^[0-9]+ +$call\(")
    check "the layout brings files back by renames" test -n "$line"
    replace_earlier BookC "$work/srcLC" strace -f -o /dev/null -e trace="$call" \
        -e inject="$call":signal=SIGKILL:when="$back"
    # Each chapter in the book folder or beside it, whole.
    chapters_somewhere() {
        local book=$1 originals=$2 name
        for k in $(seq 6); do
            name=$(printf %04d.gkf "$k")
            cmp -s "$originals/$k.mp3" "$card/$book/$name" ||
                cmp -s "$originals/$k.mp3" "$card"/.tallyfold-order-*/"$name" || return 1
        done
    }
    check "killed while laid out: the files stand beside the book" \
        test -n "$(find "$card" -path '*/.tallyfold-order-*/0001.gkf')"
    check "killed while laid out: every chapter has its name" \
        chapters_somewhere BookC "$work/srcLC.orig"
    cli --result "$card/" --name BookC --replace "$work/srcLC" >"$work/BookC.out" 2>&1
    check "killed while laid out, run again: exit 0" test $? = 0
    laid_out_again "killed while laid out, run again" "$card" BookC "$work/srcLC.orig"
fi

make_source "$work/srcU" 6
append_after_a_deleted_chapter "added to on exFAT" "$card" BookU "$work/srcU" "$work/srcU.orig"

unmount "$card"
# fatsort reads the order from the image on its own, as a second witness.
fatsort_order() {
    fatsort -l "$1" 2>/dev/null | awk -v dir="$2/" '$0 == dir {on = 1; next} on && $0 == "" {exit} on'
}
for book in Book7 Book8 Book9; do
    count=$(find "$work/src${book#Book}.orig" -mindepth 1 -maxdepth 1 | wc -l)
    order=$(python3 "$here/exfat_ls.py" "$exfat_image" "/$book")
    check "$book on the exFAT image in numbered order" test "$order" = "$(numbered "$count")"
    if command -v fatsort >/dev/null; then
        check "$book in numbered order as fatsort reads it" \
            test "$(fatsort_order "$exfat_image" "/$book")" = "$(numbered "$count")"
    fi
done
if command -v strace >/dev/null && command -v fatsort >/dev/null; then
    check "BookR, killed and finished, in numbered order as fatsort reads it" \
        test "$(fatsort_order "$exfat_image" /BookR)" = "$(numbered 60)"
    check "BookC, killed while laid out and finished, in numbered order as fatsort reads it" \
        test "$(fatsort_order "$exfat_image" /BookC)" = "$(numbered 6)"
fi
check "BookU, added to, on the exFAT image in numbered order" \
    test "$(python3 "$here/exfat_ls.py" "$exfat_image" /BookU)" = "$(numbered 9)"
if command -v fatsort >/dev/null; then
    check "BookU, added to, in numbered order as fatsort reads it" \
        test "$(fatsort_order "$exfat_image" /BookU)" = "$(numbered 9)"
fi
check "BookI on the exFAT image: numbered, the playlist last" \
    test "$(python3 "$here/exfat_ls.py" "$exfat_image" /BookI)" = "$(numbered 4; echo BOOK_00I.m3u)"
if command -v strace >/dev/null; then
    check "BookO, scrambled and run again, on the exFAT image in numbered order" \
        test "$(python3 "$here/exfat_ls.py" "$exfat_image" /BookO)" = "$(numbered 6)"
    if command -v fatsort >/dev/null; then
        check "BookO in numbered order as fatsort reads it" \
            test "$(fatsort_order "$exfat_image" /BookO)" = "$(numbered 6)"
    fi
fi

# A card with large clusters: the room is counted in them, not in bytes.
clusters_image=$work/clusters.exfat
truncate -s 64M "$clusters_image"
if mkfs.exfat -c 1M "$clusters_image" >/dev/null && mount_exfat "$clusters_image" "$work/clusters"; then
    make_source "$work/srcC" 80 10000
    message=$(cli --result "$work/clusters/" --name BookC "$work/srcC" 2>&1)
    check "80 small files on 1 MiB clusters: exit 3" test $? = 3
    check "80 small files on 1 MiB clusters: the room message" \
        grep -q "недостаточно места" <<<"$message"
    check "80 small files on 1 MiB clusters: nothing written" test ! -e "$work/clusters/BookC"
    unmount "$work/clusters"
else
    echo "SKIP: no exFAT image with 1 MiB clusters here"
fi

# --- FAT32 through fusefat -------------------------------------------------
fat_image=$work/card.fat
fat=$work/fat
truncate -s 64M "$fat_image"
mkfs.vfat -F 32 "$fat_image" >/dev/null || skip "mkfs.vfat failed"
mount_fat "$fat_image" "$fat" || skip "mounting FAT32 through fusefat was refused"

# fusefat reports no size, so a run that must write there cannot test the room.
make_source "$work/srcF" 2
message=$(cli --result "$fat/" --name BookF "$work/srcF" 2>&1)
check "copy onto fusefat stops: exit 3" test $? = 3
check "copy onto fusefat stops: the message" grep -q "Не удаётся определить свободное место" <<<"$message"
check "copy onto fusefat stops: nothing written" test ! -e "$fat/BookF"

make_source "$fat/srcG" 3
cp -r "$fat/srcG" "$work/srcG.orig"
rm -rf "$fat/srcG.orig"
cli --result "$fat/" --name BookG --move "$fat/srcG" >/dev/null
check "move within FAT32: exit 0" test $? = 0
check "move within FAT32: the data" same_as_sources "$fat/BookG" "$work/srcG.orig" 3

# A move within the card killed part way, scrambled, and run again.
if command -v strace >/dev/null; then
    make_source "$fat/srcA" 6
    cp -r "$fat/srcA" "$work/srcA.orig"
    rm -rf "$fat/srcA.orig"
    scrambled_resume "$fat" BookA "$fat/srcA" --move
    check "a scrambled move within FAT32, run again: exit 0" test $? = 0
    laid_out_again "a scrambled move within FAT32, run again" "$fat" BookA "$work/srcA.orig"
fi

# Added to by moves within the card (fusefat reports no room for a copy).
make_source "$fat/srcU" 6
cp -r "$fat/srcU" "$work/fatU.orig"
rm -rf "$fat/srcU.orig"
append_after_a_deleted_chapter "added to on FAT32" "$fat" BookU "$fat/srcU" "$work/fatU.orig" --move

# The copy and move paths themselves, in-process.
TALLYFOLD_CARD_DIR=$fat/ TALLYFOLD_TEST_CLASS=CardTargetTest QT_QPA_PLATFORM=offscreen \
    bounded "$bin/tallyfold_services_tests" >"$work/card-test.log" 2>&1
check "file services on FAT32 (CardTargetTest)" test $? = 0 || cat "$work/card-test.log" >&2

unmount "$fat"
book_order() {
    mdir -b -i "$fat_image" "::/$1" | sed 's|.*/||' | tr '[:upper:]' '[:lower:]'
}
check "BookG on the FAT32 image in numbered order" test "$(book_order BookG)" = "$(numbered 3)"
check "BookU, added to, on the FAT32 image in numbered order" \
    test "$(book_order BookU)" = "$(numbered 9)"
if command -v fatsort >/dev/null; then
    check "BookU, added to, in numbered order as fatsort reads it" \
        test "$(fatsort_order "$fat_image" /BookU)" = "$(numbered 9)"
fi
check "Book7 of the file services on the FAT32 image in order" \
    test "$(book_order Book7)" = "$(numbered 4)"
if command -v strace >/dev/null; then
    check "BookA, scrambled and run again, on the FAT32 image in numbered order" \
        test "$(book_order BookA)" = "$(numbered 6)"
    if command -v fatsort >/dev/null; then
        check "BookA in numbered order as fatsort reads it" \
            test "$(fatsort_order "$fat_image" /BookA)" = "$(numbered 6)"
    fi
fi

# --- vfat in the kernel, where there is one ----------------------------------
if grep -qw vfat /proc/filesystems || modprobe vfat 2>/dev/null; then
    vfat=$work/vfat
    mkdir -p "$vfat"
    truncate -s 64M "$work/card.vfat"
    mkfs.vfat -F 32 "$work/card.vfat" >/dev/null
    if mount -o loop "$work/card.vfat" "$vfat"; then
        make_source "$work/srcV" 3
        cli --result "$vfat/" --name BookV --move "$work/srcV" >/dev/null
        check "move onto vfat: exit 0" test $? = 0
        umount "$vfat"
        check "BookV on the vfat image in order" \
            test "$(mdir -b -i "$work/card.vfat" ::/BookV | sed 's|.*/||' | tr '[:upper:]' '[:lower:]')" = "$(numbered 3)"
    fi
else
    echo "SKIP: this kernel has no vfat; FAT32 is tested through fusefat only"
fi

# --- a card pulled while a run writes it -----------------------------------
# The run fails with the reason and writes nothing into the bare mount point
# that is left behind: not a chapter, not a playlist.
# exFAT: a copy onto it, held up at a sync after the plan file's. fusefat
# reports no room, so there a move within the card, held up at its first
# chapter's rename.
# Once GLOB names something, pulls the card at DIR (its FUSE server SERVER
# killed) under the run RUN: it fails with the reason (in OUT) and leaves the
# bare mount point empty.
pulled_at() {
    local what=$1 glob=$2 server=$3 dir=$4 run=$5 out=$6
    for _ in $(seq 400); do
        compgen -G "$glob" >/dev/null && break
        sleep 0.025
    done
    kill -9 "$server"
    fusermount -u -z "$dir"
    wait "$run"
    check "$what: the run fails" test $? != 0
    check "$what: it says why" grep -q "устройство отключено" "$out"
    check "$what: nothing in the bare mount point" test -z "$(ls -A "$dir")"
}
pull_card() {
    local kind=$1 image=$work/pulled.$1 card=$work/pulled-$1 server run source calls nth
    local options=()
    if [[ $kind == exfat ]]; then
        truncate -s 32M "$image"
        mkfs.exfat "$image" >/dev/null
        mount_exfat "$image" "$card" || return 1
        source=$work/src-$kind
        calls=fsync,fdatasync,syncfs nth=3
        make_source "$source" 6
    else
        truncate -s 40M "$image"
        mkfs.vfat -F 32 "$image" >/dev/null
        mount_fat "$image" "$card" || return 1
        source=$card/src
        calls=rename,renameat,renameat2 nth=2
        options=(--move)
        make_source "$source" 6
        rm -rf "$source.orig"
    fi
    server=$!
    strace -f -qq -o /dev/null -e trace="$calls" \
        -e inject="$calls":delay_enter=1500000:when="$nth" \
        "$bin/tallyfold-cli" --result "$card/" --name BookP "${options[@]}" \
        "$source" >"$work/pulled-$kind.out" 2>&1 &
    pulled_at "$kind card pulled" "$card/BookP/.tallyfold-plan" "$server" "$card" $! \
        "$work/pulled-$kind.out"
    if [[ $kind == exfat ]]; then
        check "$kind card pulled: the sources stay" same_as_sources_in "$source" "$source.orig"
    fi
}
if command -v strace >/dev/null; then
    for kind in exfat fat; do
        pull_card "$kind" || echo "SKIP: mounting a second $kind image was refused"
    done
fi

# A card pulled while a run adding to a book lays it out: held up at the
# rename that first takes a file beside the book (counted in a run alike),
# the run fails with the reason and writes nothing into the bare mount point.
pull_mid_layout() {
    local image=$work/pulled-layout.exfat dir=$work/pulled-layout server line call nth book
    truncate -s 32M "$image"
    mkfs.exfat "$image" >/dev/null
    mount_exfat "$image" "$dir" || return 1
    server=${servers[$dir]}
    for book in BookQ BookP; do
        make_source "$work/$book-src" 3
        cli --result "$dir/" --name "$book" "$work/$book-src" >/dev/null || return 1
        make_source "$work/$book-more" 3 4000
    done
    strace -f -o "$work/layout-renames" -e trace=rename,renameat,renameat2,open,openat \
        "$bin/tallyfold-cli" --result "$dir/" --name BookQ --append "$work/BookQ-more" \
        >/dev/null 2>&1
    line=$(order_rename_line "$work/layout-renames" into)
    check "a run adding to an exFAT book lays it out" test -n "$line"
    [[ -n $line ]] || return 0
    call=$(sed -n "${line}p" "$work/layout-renames" | sed -E 's/^[0-9]+ +([a-z0-9]+)\(.*/\1/')
    nth=$(head -n "$line" "$work/layout-renames" | grep -cE "^[0-9]+ +$call\(")
    strace -f -qq -o /dev/null -e trace="$call" -e inject="$call":delay_enter=1500000:when="$nth" \
        "$bin/tallyfold-cli" --result "$dir/" --name BookP --append "$work/BookP-more" \
        >"$work/pulled-layout.out" 2>&1 &
    pulled_at "card pulled mid-layout" "$dir/.tallyfold-order-*" "$server" "$dir" $! \
        "$work/pulled-layout.out"
    check "card pulled mid-layout: the sources stay" \
        same_as_sources_in "$work/BookP-more" "$work/BookP-more.orig"
}
if command -v strace >/dev/null; then
    pull_mid_layout || echo "SKIP: mounting a third exFAT image was refused"
fi

# --- the room is what this user may use, not what root may -----------------
if command -v mkfs.ext4 >/dev/null && command -v setpriv >/dev/null; then
    ext4=$work/ext4
    mkdir -p "$ext4"
    truncate -s 64M "$work/reserved.ext4"
    mkfs.ext4 -q -m 50 "$work/reserved.ext4"
    if mount -o loop "$work/reserved.ext4" "$ext4"; then
        mounts+=("$ext4")
        chmod 777 "$ext4"
        chmod 755 "$work"
        # 40 MB: more than the 30 MB left to users, less than the 60 MB free.
        make_source "$work/srcR" 4 $((10 << 20))
        chmod -R a+rX "$work/srcR"
        message=$(setpriv --reuid=nobody --regid=nogroup --clear-groups \
            "$bin/tallyfold-cli" --result "$ext4/" --name BookR "$work/srcR" 2>&1)
        check "reserved blocks are no room: exit 3" test $? = 3
        check "reserved blocks are no room: the message" grep -q "недостаточно места" <<<"$message"
        umount "$ext4"
    else
        echo "SKIP: mounting an ext4 image was refused"
    fi
fi

summary
