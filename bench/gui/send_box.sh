#!/usr/bin/env bash
# The send box's first painted frame after a batch's end (goal: under
# 150 ms), beside a bare Qt main window with a text editor, under a real X
# server with a compositor. Each run is a fresh process, as a user's first
# send box of the day is.
#   bench/gui/send_box.sh [runs]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$root/build-bench-gui"
runs="${1:-20}"
cmake -S "$here" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j2 --target send_box_paint 2>&1 | grep -E 'error|warning' || true

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p "$work/web"
for i in 1 2 3 4 5 6 7; do head -c 900000 /dev/urandom > "$work/web/IMG_000${i}_web.jpg"; done

xvfb-run -a -s "-screen 0 1280x800x24 +extension Composite" bash -c '
  set -euo pipefail
  xcompmgr -a >/dev/null 2>&1 & comp=$!
  sleep 0.3
  for i in $(seq "$1"); do "$3/send_box_paint" --bare >> "$2/bare.txt"; done
  for i in $(seq "$1"); do "$3/send_box_paint" "$2"/web/*.jpg >> "$2/box.txt"; done
  kill $comp
' _ "$runs" "$work" "$out"
python3 - "$work/box.txt" "$work/bare.txt" <<'PY'
import statistics, sys
box = [float(x) for x in open(sys.argv[1])]
bare = [float(x) for x in open(sys.argv[2])]
mb, mbare = statistics.median(box), statistics.median(bare)
print(f"first frame after the hand-off: send box median {mb:.1f} ms (max {max(box):.1f}), "
      f"bare window median {mbare:.1f} ms, ratio {mb / mbare:.2f}; goal under 150 ms: "
      + ("met" if mb < 150 else "NOT met"))
PY
