#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a file in src/ includes a layer above its own, or a folder of
# src/services/ above its own folder (see CONTRIBUTING.md, Layers).
set -euo pipefail
cd "$(dirname "$0")/.."

# Bottom first. A file may include its own folder and any folder of a lower
# rank; folders of one rank stand side by side and include nothing of each
# other.
layers=(
    "1 services"
    "2 core"
    "3 windows"
    "3 cli"
    "4 app"
)
# The folders of src/services/, read the same way.
service_folders=(
    "1 names"
    "2 paths"
    "3 platform"
    "4 listing"
    "4 text"
    "4 settings"
    "4 program"
    "4 tags"
)

declare -A layer_rank service_rank
for row in "${layers[@]}"; do
    read -r rank name <<<"$row"
    layer_rank[$name]=$rank
done
for row in "${service_folders[@]}"; do
    read -r rank name <<<"$row"
    service_rank[$name]=$rank
done

failed=0
# Whether folder may include included, given the ranks of both; the include
# at $file:$line (of $target) is reported when not. prefix names the parent
# of both folders in the report. A folder without a rank is refused, so that
# the tables stay whole.
may_include() {
    local prefix=$1 folder=$2 included=$3 folder_rank=$4 included_rank=$5 why
    [[ $folder == "$included" ]] && return 0
    if [[ -z $folder_rank ]]; then
        why="$prefix$folder has no rank in check-layers.sh"
    elif [[ -z $included_rank ]]; then
        why="$prefix$included has no rank in check-layers.sh"
    elif ((included_rank >= folder_rank)); then
        why="$prefix$folder must not include $target: $prefix$included is not below it"
    else
        return 0
    fi
    echo "$file:$line: $why" >&2
    failed=1
    return 1
}

mapfile -t files < <(git ls-files 'src/*.h' 'src/*.cpp')
while IFS=: read -r file line text; do
    target=${text#*\"}
    target=${target%%\"*}
    [[ $target == */* ]] || continue # a generated header (Version.h) belongs to no layer
    own=${file#src/}
    own=${own%%/*}
    included=${target%%/*}
    [[ -n ${layer_rank[$included]:-} ]] || continue # not one of ours
    may_include "" "$own" "$included" "${layer_rank[$own]:-}" "${layer_rank[$included]:-}" ||
        continue
    [[ $own == services && $included == services ]] || continue
    own=${file#src/services/}
    own=${own%%/*}
    included=${target#services/}
    included=${included%%/*}
    may_include services/ "$own" "$included" "${service_rank[$own]:-}" \
        "${service_rank[$included]:-}" || true
done < <(grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${files[@]}")

exit "$failed"
