#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Unpacks Debian's source of a package into a folder and prints the source
# tree's path: debian-source.sh PACKAGE FOLDER. The suite's deb-src entries
# are added when the system has none.
set -euo pipefail
package=$1
folder=$2

export DEBIAN_FRONTEND=noninteractive
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
        >/etc/apt/sources.list.d/tallyfold-deb-src.sources
    apt-get update -qq
fi
(cd "$folder" && apt-get source -qq "$package" >/dev/null)
find "$folder" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n 1
