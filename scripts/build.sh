#!/usr/bin/env bash
# Configures and builds the project in build/ (warnings are errors under CI).
# A failed configuration or build fails this script, and so ./run and ./test:
# neither may go on with programs left over from an earlier build.
set -euo pipefail
cd "$(dirname "$0")/.."
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B build -DAMBRELO_WERROR=$werror "$@" >/dev/null
# Under pipefail the pipeline fails when the build does; the filter's own
# status (grep finds nothing left to print) must not count.
cmake --build build -j"$(nproc)" 2>&1 | { grep -vE '^\[ *[0-9]+%\]|^Consolidate|^-- ' || true; }
