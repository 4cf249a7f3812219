#!/usr/bin/env bash
# The converter reading the send box's editor (QTextEdit) against reading the
# core's document model, on the same generated messages of 10,000, 30,000 and
# 100,000 characters. Goals: the editor within 2x the core model at 30,000
# characters, and 100,000 characters costing at most 12x 10,000.
#   bench/html/editor.sh [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${BENCH_DIR:-$root/build-bench/html-editor}
runs=${1:-25}
mkdir -p "$out"

cmake -S "$here/editor" -B "$out/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out/build" -j2 --target editor_vs_core 2>&1 | grep -E 'error|warning' || true

for n in 10000 30000 100000; do
  python3 "$here/make_document.py" $n > "$out/message_$n.rtf"
done

QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$out/build/editor_vs_core" "$runs" \
  "$out/message_10000.rtf" "$out/message_30000.rtf" "$out/message_100000.rtf" | tee "$out/results.txt"

python3 - "$out/results.txt" <<'PY'
import re, sys
rows = {}
for line in open(sys.argv[1]):
    m = re.search(r"message_(\d+)\.rtf chars=(\d+) core_ms=([\d.]+) editor_ms=([\d.]+) "
                  r"snapshot_ms=([\d.]+) core_min_ms=([\d.]+) editor_min_ms=([\d.]+)", line)
    if m:
        rows[int(m.group(1))] = [int(m.group(2))] + [float(x) for x in m.groups()[2:]]
chars, core, editor, snap, core_min, editor_min = rows[30000]
ratio = editor / core
growth = rows[100000][2] / rows[10000][2]
print("30,000 characters (%d in the text), median (fastest): core model %.2f ms (%.2f), editor %.2f ms (%.2f)"
      " of which snapshot %.2f ms; ratio %.2f (goal <= 2)" % (chars, core, core_min, editor, editor_min, snap, ratio))
print("editor growth, median (fastest): 10,000 chars %.2f ms (%.2f), 100,000 chars %.2f ms (%.2f), ratio %.2f (%.2f)"
      " (goal <= 12); core model ratio %.2f"
      % (rows[10000][2], rows[10000][5], rows[100000][2], rows[100000][5], growth,
         rows[100000][5] / rows[10000][5], rows[100000][1] / rows[10000][1]))
print("goal met" if ratio <= 2 and growth <= 12 else "GOAL NOT MET")
PY
