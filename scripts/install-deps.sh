#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing need, and
# nothing when they are all there already. With "windows": those that
# cross-building for Windows and testing under wine need.
set -euo pipefail

packages=(
    build-essential cmake clang-format
    shellcheck              # the shell scripts' lint
    pyflakes3               # the Python scripts' lint
    qt6-base-dev            # Qt 6 Core, Widgets and Test
    qt6-translations-l10n   # Qt's own texts in Russian
    xvfb xauth xdotool      # real windows for the end-to-end test
    xclip openbox icewm     # the clipboard, and window managers to run it under too
    x11-utils procps        # xprop (the frames' hints), xwininfo, pkill
    libfuse3-dev fuse3      # a volume that hangs, for the drive list
    libcanberra-dev         # desktop sounds (the header; the library loads at run time)
    libtag1-dev pkg-config  # TagLib: the sources' ID3 tags
    id3v2                   # a second reader of the tags a run writes
    libxcb1-dev             # the window manager's hints on X11
    imagemagick             # screenshots (import, convert)
    strace                  # fault injection in the reliability tests
    fonts-dejavu-core       # Cyrillic glyphs under Xvfb
    util-linux              # setpriv, mount, losetup
    mount                   # losetup, mount
    exfatprogs exfat-fuse   # an exFAT card image, mounted through FUSE
    dosfstools fusefat      # a FAT32 card image, mounted through FUSE
    mtools                  # the FAT32 image's directory order, read from the image
    fatsort                 # a second reader of a card image's directory order
    e2fsprogs               # an ext4 image with reserved blocks
    python3                 # the exFAT image's directory order
    dpkg-dev lintian        # the Debian package: its dependencies and its check
    debhelper               # building the packages from debian/
    xz-utils                # the release tarball
    debootstrap             # a fresh system to install the package on
    desktop-file-utils appstream  # validating the menu entry and the metainfo
    groff-base              # rendering the manual pages, to see they have no warnings
    locales                 # a KOI8-R locale, made by the CLI test with localedef
    time libxcb-damage0-dev # bench.py: each program's peak memory, the window's first frame
)

if [[ ${1:-} == windows ]]; then
    packages=(
        mingw-w64 g++-mingw-w64-x86-64-posix  # the cross compilers (posix threads, as Qt needs)
        ninja-build cmake dpkg-dev            # building Qt from Debian's source
        pkg-config                            # finding the cross-built TagLib
        libutfcpp-dev                         # the headers Debian's taglib source builds with
        qt6-base-dev qt6-base-dev-tools       # Qt's host tools (moc, rcc, uic)
        qt6-translations-l10n                 # Qt's own texts in Russian, for the zip
        wine wine64                           # running the Windows programs and tests
        xvfb xauth xdotool imagemagick        # the main window under wine, and its screenshot
        fonts-dejavu-core                     # the face wine's dialog font maps to
        zip unzip                             # the portable zip
        nsis                                  # the installer
        icoutils                              # wrestool: the programs' resources
        mount util-linux                      # tmpfs drives for wine
        locales                               # a Russian locale for wine's code pages
    )
fi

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
