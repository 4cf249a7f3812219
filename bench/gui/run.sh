#!/usr/bin/env bash
# The widget's costs, side by side with a bare Qt window, under a real X
# server (Xvfb with a compositor):
#  - start-up to the first painted frame of the widget, against a bare
#    500 x 700 translucent Qt window shown by a tiny program (hyperfine);
#  - CPU time of 1,000 pointer moves across the widget's zones, each with
#    its repaint, against the same moves over the bare window.
#   bench/gui/run.sh [runs]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$root/build-bench-gui"
runs="${1:-30}"
cmake -S "$here" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j2 --target startup_widget startup_bare pointer_moves 2>&1 | grep -E 'error|warning' || true

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

xvfb-run -a -s "-screen 0 1280x800x24 +extension Composite" bash -c '
  set -euo pipefail
  xcompmgr -a >/dev/null 2>&1 & comp=$!
  sleep 0.3
  hyperfine -N --warmup 3 --runs "$1" --export-json "$2/startup.json" \
    -n "bare Qt window" "$3/startup_bare" -n "Ambrelo widget" "$3/startup_widget"
  python3 - "$2/startup.json" <<PY
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
w, b = r["Ambrelo widget"], r["bare Qt window"]
wm, bm = w["mean"] * 1e3, b["mean"] * 1e3
print(f"start-up to first frame: widget {wm:.1f} ms, bare window {bm:.1f} ms, ratio {wm / bm:.2f}")
PY
  "$3/pointer_moves"
  kill $comp
' _ "$runs" "$work" "$out"
