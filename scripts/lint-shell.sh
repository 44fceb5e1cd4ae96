#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a shell script of ours draws a word from shellcheck: the
# scripts, CI's entry, the autopkgtests and the bash completion files the
# package installs.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t scripts < <(git ls-files '*.sh' .ci/run 'debian/tests/*' ':!debian/tests/control' \
    'packaging/bash-completion/*')
((${#scripts[@]} == 0)) && exit 0
shellcheck --external-sources --source-path=SCRIPTDIR "${scripts[@]}"
