#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package build/package/tallyfold_VERSION_ARCH.deb and checks
# it with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# The changelog the package carries is NEWS's, release by release.
python3 tests/package/news.py >/dev/null
# Debian's build flags: hardening (stack protector, fortify, immediate
# binding), and file names mapped to "." so that the programs do not depend on
# the folder they were built in.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# The changelog's date stamps every file of the package, so that two builds of
# one source are the same bytes.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l packaging/changelog -STimestamp)
export SOURCE_DATE_EPOCH
# rcc stamps each resource with its file's time, which a checkout sets anew.
export QT_RCC_SOURCE_DATE_OVERRIDE=$SOURCE_DATE_EPOCH
cmake --preset package -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build --preset package -j"$(nproc)"
(cd build/package && cpack -G DEB >/dev/null)
deb=$(ls build/package/tallyfold_*.deb)
echo "$deb"
# Errors fail the build; warnings are shown.
lintian --fail-on error --pedantic -I -E --suppress-tags no-manual-page "$deb"
