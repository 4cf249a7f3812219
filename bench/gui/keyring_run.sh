#!/usr/bin/env bash
# The widget's slide-in end beside a Secret Service that never answers:
# builds slide_in_end like run.sh builds the other widget benchmarks, then
# runs it in a private D-Bus session where the silent service owns
# org.freedesktop.secrets.
#   bench/gui/keyring_run.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$root/build-bench-gui"
cmake -S "$here" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j2 --target slide_in_end 2>&1 | grep -E 'error|warning' || true

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen
dbus-run-session -- bash -c '
  set -euo pipefail
  /usr/bin/python3 "$1" "$2/silent.log" & service=$!
  for _ in $(seq 100); do grep -q owned "$2/silent.log" 2>/dev/null && break; sleep 0.05; done
  "$3/slide_in_end"
  echo "slide-in end: calls the silent keyring received: $(grep -vc owned "$2/silent.log" || true)"
  kill $service
' _ "$root/tests/gui/keyring/silent_secret_service.py" "$work" "$out" 2> >(grep -v -e "transient service" -e "fd limit" -e "This plugin does not support" >&2)
