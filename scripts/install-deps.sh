#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing need, and
# nothing when they are all there already.
set -euo pipefail

packages=(
    build-essential cmake clang-format
    qt6-base-dev            # Qt 6 Core, Widgets and Test
    qt6-translations-l10n   # Qt's own texts in Russian
    xvfb xauth xdotool      # real windows for the end-to-end test
    xclip openbox           # the clipboard, and a window manager to run it under too
    libfuse3-dev fuse3      # a volume that hangs, for the drive list
    libcanberra-dev         # desktop sounds (the header; the library loads at run time)
    imagemagick             # screenshots (import, convert)
    strace                  # fault injection in the reliability tests
    fonts-dejavu-core       # Cyrillic glyphs under Xvfb
    util-linux              # setpriv, mount, losetup
    mount                   # losetup, mount
    exfatprogs exfat-fuse   # an exFAT card image, mounted through FUSE
    dosfstools fusefat      # a FAT32 card image, mounted through FUSE
    mtools                  # the FAT32 image's directory order, read from the image
    e2fsprogs               # an ext4 image with reserved blocks
    python3                 # the exFAT image's directory order
    dpkg-dev lintian        # the Debian package: its dependencies and its check
    desktop-file-utils appstream  # validating the menu entry and the metainfo
)

missing=()
for package in "${packages[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
