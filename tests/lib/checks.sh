# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Counted checks for the shell tests: check WHAT COMMAND… runs the command,
# counts it as passed or failed (naming WHAT), and summary prints the closing
# line and fails when any check did; skip says why a test cannot run here
# and ends it as skipped (ctest's SKIP_RETURN_CODE 77).
passed=0
failed=0

check() {
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $what" >&2
    fi
}

summary() {
    echo "$passed passed, $failed failed"
    ((failed == 0))
}

skip() {
    echo "SKIP: $*"
    exit 77
}
