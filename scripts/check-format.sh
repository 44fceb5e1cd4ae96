#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a C or C++ file does not follow .clang-format, a shell script
# draws a word from shellcheck, a Python script one from pyflakes, or an
# include goes against the layers.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files '*.h' '*.cpp' '*.c')
clang-format --dry-run --Werror "${files[@]}"
bash scripts/lint-shell.sh
mapfile -t python < <(git ls-files '*.py')
pyflakes3 "${python[@]}"
bash scripts/check-layers.sh
