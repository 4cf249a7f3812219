#!/usr/bin/env bash
# Configures and builds the project in build/ (warnings are errors under CI).
set -euo pipefail
cd "$(dirname "$0")/.."
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B build -DAMBRELO_WERROR=$werror "$@" >/dev/null
cmake --build build -j"$(nproc)" 2>&1 | grep -vE '^\[ *[0-9]+%\]|^Consolidate|^-- ' || true
test "${PIPESTATUS[0]}" -eq 0
