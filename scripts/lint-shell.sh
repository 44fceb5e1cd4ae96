#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a shell script of ours draws a word from shellcheck.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t scripts < <(git ls-files '*.sh' .ci/run)
((${#scripts[@]} == 0)) && exit 0
shellcheck --external-sources --source-path=SCRIPTDIR "${scripts[@]}"
