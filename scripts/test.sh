#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (Debug, warnings,
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/check-format.sh
cmake --preset test
cmake --build --preset test -j"$(nproc)"
ctest --preset test
