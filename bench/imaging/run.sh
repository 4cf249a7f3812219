#!/usr/bin/env bash
# PNG decoding: the program's own reader (with zlib, and with its own
# inflater) against libpng and libspng, side by side, on a 500 x 700 8-bit
# RGBA picture (the size of the widget's skins) and on the whole PNG test
# suite; then the own inflater against zlib's inflate on the same data.
#   bench/imaging/run.sh [repetitions]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$root/build-bench-imaging"
cmake -S "$here" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j2 --target bench_png 2>&1 | grep -E 'error|warning' || true
exec "$out/bench_png" "$root/tests/data/imaging/skin_500x700.png" "$root/tests/data/pngsuite" "${1:-7}"
