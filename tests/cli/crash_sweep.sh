#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tallyfold-cli killed at each of its file-system calls in turn, and the
# same command run again: the book is always finished whole, in order, with
# every source's bytes in it exactly once. A move within one filesystem, a
# move from another (tmpfs), a book in disc folders and a copy.
# Usage: crash_sweep.sh BIN_DIR   (the scratch folders go into the current one)
set -uo pipefail

bin=$(cd "$1" && pwd)
cli=$bin/tallyfold-cli
. "$(dirname "$0")/../lib/checks.sh"
command -v strace >/dev/null || skip "strace is not installed"

# The calls that change what is on disk or say something: every one of them
# is a point to be killed at.
calls=write,pwrite64,rename,renameat,renameat2,link,linkat,unlink,unlinkat,rmdir,mkdir,mkdirat
calls+=,fsync,fdatasync,syncfs,copy_file_range,sendfile

work=$(mktemp -d "$PWD/crash-sweep.XXXXXX")
shm=
cleanup() {
    if [[ -n "${KEEP_WORK:-}" ]]; then
        echo "kept $work $shm"
    else
        rm -rf "$work" ${shm:+"$shm"}
    fi
}
trap cleanup EXIT

# The lock folder of the runs: the user's own and closed to others, so each
# point starts with it empty and a finished run must leave it so.
runtime=$work/runtime
mkdir -m 0700 "$runtime"
export XDG_RUNTIME_DIR=$runtime

# Sources of distinct bytes, two of them large, named so that their natural
# order ("Глава 2" before "Глава 10") is not the order of their bytes.
# make_named DIR WORD COUNT [NUMBER:SIZE …]: "WORD 1.mp3" … "WORD COUNT.mp3",
# the numbers given made large.
make_named() {
    local dir=$1 word=$2 count=$3 k large
    shift 3
    mkdir -p "$dir"
    for k in $(seq "$count"); do
        head -c "$((2000 + 37 * k))" /dev/urandom >"$dir/$word $k.mp3"
    done
    for large in "$@"; do
        head -c "${large#*:}" /dev/urandom >"$dir/$word ${large%%:*}.mp3"
    done
}
named_order() {
    local k
    for k in $(seq "$2"); do echo "$1 $k.mp3"; done
}

# A folder of disc folders, no MP3 of its own: numbered through CD1, CD2, CD10.
make_discs() {
    local dir=$1 disc k
    for disc in CD1 CD2 CD10; do
        mkdir -p "$dir/$disc"
        for k in $(seq -w 10); do
            head -c "$((1500 + 41 * 10#$k + ${#disc}))" /dev/urandom >"$dir/$disc/$k.mp3"
        done
    done
    head -c 300000 /dev/urandom >"$dir/CD2/05.mp3"
}
discs_order() {
    local disc k
    for disc in CD1 CD2 CD10; do
        for k in $(seq -w 10); do echo "$disc/$k.mp3"; done
    done
}

# What each point of one scenario starts from and must end with.
scenario=
mode=
# A result folder holding a finished Book7 that the runs add to (--append),
# and how many chapters it has; none for a fresh book.
earlier=
earlier_count=0
source=
result=
pristine=
order=()
planned=
declare -A want

fresh_start() {
    rm -rf "$source" "$result" "${runtime:?}"/*
    mkdir -p "$(dirname "$source")" "$result"
    cp -a "$pristine" "$source"
    [[ -z $earlier ]] || cp -a "$earlier/." "$result/"
}

run_args() {
    local args=(--result "$result/" --name Book7)
    [[ $mode == move ]] && args+=(--move)
    [[ -z $earlier ]] || args+=(--append)
    printf '%s\n' "${args[@]}" "$source"
}

# The bytes' sums of the files there, by name ("sum  name" lines in).
sums_in() {
    local -n into=$1
    local sum name
    into=()
    while read -r sum name; do
        # shellcheck disable=SC2034 # a name for the caller's array
        into["$name"]=$sum
    done
}

book_sums() {
    sums_in chapter < <(cd "$result/Book7" 2>/dev/null && sha1sum -- [0-9]*.gkf 2>/dev/null)
}

# Every chapter present is its planned source's bytes, never a part.
no_partial_chapter() {
    local -A chapter
    book_sums
    local name
    for name in "${!chapter[@]}"; do
        [[ ${chapter[$name]} == "${want[$name]:-}" ]] || return 1
    done
}

# Each source's bytes are at the source still or in its chapter.
nothing_lost() {
    local -A chapter at_source
    book_sums
    sums_in at_source < <(cd "$source" 2>/dev/null && sha1sum -- "${order[@]}" 2>/dev/null)
    local k name
    for k in "${!order[@]}"; do
        name=$(printf %04d $((earlier_count + k + 1))).gkf
        [[ ${at_source[${order[k]}]:-} == "${want[$name]}" ||
            ${chapter[$name]:-} == "${want[$name]}" ]] || return 1
    done
}

chapters_in_order() {
    local -A chapter
    book_sums
    local name
    for name in "${!want[@]}"; do
        [[ ${chapter[$name]:-} == "${want[$name]}" ]] || return 1
    done
}

the_playlist() {
    local k
    printf '#EXTM3U\r\n'
    for ((k = 1; k <= earlier_count + ${#order[@]}; k++)); do printf 'Book7\\%04d.gkf\r\n' "$k"; done
}

# The result folder holds the book and its playlist, nothing else; the book
# holds its chapters, no plan and no temporary file.
book_whole() {
    [[ $(ls -A "$result") == "$(printf 'BOOK_007.m3u\nBook7')" ]] || return 1
    [[ $(ls -A "$result/Book7") == "$planned" ]] || return 1
    chapters_in_order && cmp -s <(the_playlist) "$result/BOOK_007.m3u"
}

# After a move no source is left, nor the emptied folders (the disc folders
# with it); after a copy the sources are as they were, with nothing beside.
sources_as_due() {
    if [[ $mode == move ]]; then
        [[ ! -e $source && -z $(ls -A "$(dirname "$source")") ]]
    else
        diff -r "$pristine" "$source" >/dev/null
    fi
}

# The book as the killed run left it was already finished: only its last
# words were lost.
finished_before_kill() {
    [[ ! -e $result/Book7/.tallyfold-plan ]] && book_whole && sources_as_due
}

# One run killed at call number point of the whole set (strace counts each
# call on its own, so the point is given as the n-th call of its name).
killed_at() {
    local point=$1 name=${names[$1 - 1]} nth=0 k
    for ((k = 0; k < point; k++)); do
        [[ ${names[k]} == "$name" ]] && nth=$((nth + 1))
    done
    local args
    mapfile -t args < <(run_args)
    # In a shell of its own, which keeps its word on the kill to itself.
    local status
    status=$({
        ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o "$work/killed.trace" -e trace="$calls" \
            -e inject="$name:signal=SIGKILL:when=$nth" "$cli" "${args[@]}" >/dev/null 2>&1
        echo $?
    } 2>/dev/null)
    # Killed where meant: the last call traced is the one injected.
    [[ $status == 137 ]] && tail -n 2 "$work/killed.trace" | head -n 1 | grep -Eq "^[0-9]+ +$name\\("
}

sweep() {
    scenario=$1 mode=$2 source=$3 result=$4 pristine=$5
    shift 5
    order=("$@")
    planned=$(for ((k = 1; k <= earlier_count + ${#order[@]}; k++)); do printf '%04d.gkf\n' "$k"; done)
    # Chapter k is the k-th source in natural order, after the earlier
    # book's, which stay as they were.
    local -A by_source
    sums_in by_source < <(cd "$pristine" && sha1sum -- "${order[@]}")
    want=()
    if [[ -n $earlier ]]; then
        local -A before
        sums_in before < <(cd "$earlier/Book7" && sha1sum -- [0-9]*.gkf)
        for name in "${!before[@]}"; do want[$name]=${before[$name]}; done
    fi
    for k in "${!order[@]}"; do
        want[$(printf %04d $((earlier_count + k + 1))).gkf]=${by_source[${order[k]}]}
    done
    local args
    mapfile -t args < <(run_args)

    # The calls of a whole run, in order; each run of the same fixture makes
    # the same ones.
    fresh_start
    ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o "$work/whole.trace" -e trace="$calls" \
        "$cli" "${args[@]}" >/dev/null 2>&1
    check "$scenario: the run untouched completes" book_whole
    check "$scenario: one thread, so each point is one call" \
        test "$(awk '{print $1}' "$work/whole.trace" | sort -u | wc -l)" = 1
    mapfile -t names < <(sed -E 's/^[0-9]+ +//; s/\(.*//' "$work/whole.trace")
    echo "$scenario: ${#names[@]} points"

    local point out status at
    for ((point = 1; point <= ${#names[@]}; point++)); do
        at="$scenario, killed at call $point (${names[point - 1]})"
        fresh_start
        check "$at: killed there" killed_at "$point"
        check "$at: no partial chapter" no_partial_chapter
        [[ $mode == move ]] && check "$at: nothing lost" nothing_lost
        if [[ -n $earlier ]] && finished_before_kill; then
            # The same --append again would add the files once more, as asked.
            continue
        fi
        if finished_before_kill; then
            # Nothing is left to do: the same command says why it does nothing.
            out=$("$cli" "${args[@]}" 2>&1)
            status=$?
            if [[ $mode == move ]]; then
                check "$at, finished: run again, the source folder is gone (exit 2)" \
                    test "$status" = 2
            else
                check "$at, finished: run again, the book is there (exit 3)" test "$status" = 3
            fi
            check "$at, finished: run again, the book stays whole" book_whole
            continue
        fi
        out=$("$cli" "${args[@]}" 2>&1)
        status=$?
        check "$at: run again, exit 0 ($(head -c 300 <<<"$out"))" test "$status" = 0
        check "$at: run again, the book is whole" book_whole
        check "$at: run again, the sources" sources_as_due
        check "$at: run again, no lock left" test -z "$(ls -A "$runtime")"
    done

    # One past the last call: the run is not killed, and completes.
    fresh_start
    ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e trace="$calls" \
        -e inject="${names[-1]}:signal=SIGKILL:when=$((${#names[@]} + 1))" \
        "$cli" "${args[@]}" >/dev/null 2>&1
    check "$scenario: past the last call the run completes" test $? = 0
    check "$scenario: past the last call the book is whole" book_whole
    check "$scenario: past the last call the sources" sources_as_due
}

mapfile -t flat < <(named_order Глава 30)
mapfile -t discs < <(discs_order)
make_named "$work/flat" Глава 30 7:300000 23:310000
make_discs "$work/discs"

sweep "move" move "$work/move/from/src" "$work/move/res" "$work/flat" "${flat[@]}"
sweep "disc book moved" move "$work/discs-move/from/src" "$work/discs-move/res" "$work/discs" "${discs[@]}"
sweep "copy" copy "$work/copy/from/src" "$work/copy/res" "$work/flat" "${flat[@]}"

# Files added to a finished book of 5: killed anywhere and run again, the
# earlier chapters stay byte for byte, the new ones follow them whole.
# A few sources to add, one of them large.
mapfile -t few < <(named_order Часть 6)
make_named "$work/few" Часть 6 4:300000
mkdir -p "$work/earlier/res" "$work/earlier-src"
for k in $(seq 5); do head -c "$((1000 + k))" /dev/urandom >"$work/earlier-src/$k.mp3"; done
ASAN_OPTIONS=detect_leaks=0 "$cli" --result "$work/earlier/res/" --name Book7 "$work/earlier-src" \
    >/dev/null
check "the book to add to is written" test -e "$work/earlier/res/Book7/0005.gkf"
earlier=$work/earlier/res earlier_count=5
sweep "copy added to a book" copy "$work/add-copy/from/src" "$work/add-copy/res" "$work/few" "${few[@]}"
sweep "move added to a book" move "$work/add-move/from/src" "$work/add-move/res" "$work/few" "${few[@]}"
earlier='' earlier_count=0

# From tmpfs onto the build's disk: each file copied, made durable, then its
# source removed.
if [[ -d /dev/shm && -w /dev/shm ]] && shm=$(mktemp -d /dev/shm/crash-sweep.XXXXXX) &&
    [[ $(stat -c %d "$shm") != $(stat -c %d "$work") ]]; then
    sweep "move across filesystems" move "$shm/src" "$work/across/res" "$work/flat" "${flat[@]}"
else
    echo "SKIP: no tmpfs beside the build's disk for a move across filesystems"
fi

summary
