#!/usr/bin/env bash
# A build that fails must stop ./run and ./test before they start anything
# built earlier. Runs the project's own build.sh, run and test on a tiny
# project in a temporary folder: first sound (it builds and runs), then with a
# source that does not compile, beside a stale program that must not start.
#   build_failure_test.sh <source dir>
set -euo pipefail
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/scripts"
cp "$src/run" "$src/test" "$work/"
cp "$src/scripts/build.sh" "$work/scripts/"
# Every other script stays out of it (dependencies are already there; the
# sanitizer and Windows runs are tests of their own).
for script in "$src"/scripts/*; do
  name="$(basename "$script")"
  [ "$name" = build.sh ] || printf '#!/bin/sh\nexit 0\n' >"$work/scripts/$name"
done
chmod +x "$work/scripts/"*
cat >"$work/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(Tiny LANGUAGES CXX)
option(AMBRELO_WERROR "" OFF)
add_executable(ambrelo main.cpp)
enable_testing()
add_test(NAME tiny COMMAND ambrelo)
CMAKE
echo 'int main() { return 0; }' >"$work/main.cpp"

fail() { echo "FAIL: $*" >&2; exit 1; }

"$work/run" >/dev/null 2>&1 || fail "a sound build does not run"
"$work/test" >/dev/null 2>&1 || fail "a sound build does not test"

# The program from that build stays: it is what a broken build must not start.
cat >"$work/build/ambrelo" <<SH
#!/bin/sh
touch "$work/stale-started"
SH
chmod +x "$work/build/ambrelo"
echo 'int main() { return undeclared; }' >"$work/main.cpp"

if "$work/scripts/build.sh" >/dev/null 2>&1; then fail "build.sh exits 0 on a failed build"; fi
if "$work/run" >/dev/null 2>&1; then fail "./run exits 0 on a failed build"; fi
if "$work/test" >/dev/null 2>&1; then fail "./test exits 0 on a failed build"; fi
[ ! -e "$work/stale-started" ] || fail "./run or ./test started the stale program"
echo "ok: a failed build stops build.sh, ./run and ./test"
