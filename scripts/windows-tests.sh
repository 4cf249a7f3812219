#!/usr/bin/env bash
# Cross-builds the portable core and its tests for Windows (mingw-w64) in
# build-win/ and runs them under Wine, headless, in a Wine prefix made for
# this run under build-win/. Extra arguments go to ctest (-L registry...);
# with --if-installed first, it does nothing when mingw-w64 or Wine is missing
# (scripts/deps.sh windows installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --if-installed ]; then
  shift
  if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
     ! { command -v wine64 || command -v wine || test -x /usr/lib/wine/wine64; } >/dev/null; then
    echo "Windows : mingw-w64 ou Wine absent, tests Windows non lancés (scripts/deps.sh windows)"
    exit 0
  fi
fi
root="$PWD"
build="$root/build-win"

werror=OFF
[ "${CI:-}" = true ] && werror=ON
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S tests/windows -B "$build" --toolchain "$root/cmake/mingw-w64-x86_64.cmake" \
  -DAMBRELO_WERROR=$werror "${launcher[@]}" >/dev/null
# Under pipefail a failed build fails the script; the filter's own status
# (nothing left to print) must not count.
cmake --build "$build" -j"$(nproc)" 2>&1 | { grep -vE '^\[ *[0-9]+%\]|^-- ' || true; }

export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wine=$(grep -m1 '^exec ' "$build/wine-run.sh" | sed 's/^exec "\([^"]*\)".*/\1/')
wineserver="$(dirname "$wine")/wineserver"

# A fresh prefix each run: the registry and the Credential Manager start empty.
rm -rf "$WINEPREFIX"
start=$(date +%s)
"$wine" wineboot -i >/dev/null 2>&1
"$wineserver" -w
made=$(( $(date +%s) - start ))

# One server for the whole run, instead of one per test program, and Wine's
# own services started now with no terminal: started by a test, they would
# hold its output open and ctest would wait for them.
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wine" cmd.exe /c exit </dev/null >/dev/null 2>&1

programs=$(find "$build" -maxdepth 1 -name 'test_*.exe' | wc -l)
start=$(date +%s)
status=0
# Wine now and then fails to start a program at all (no output, a few
# milliseconds): such a test gets one more start. A test that fails twice
# fails the run.
(cd "$build" && ctest --output-on-failure -j"$(nproc)" --timeout 300 --repeat until-pass:2 "$@") || status=$?
ran=$(( $(date +%s) - start ))

echo "Windows : $programs programmes de test sous Wine ; préfixe créé en ${made} s, tests en ${ran} s"
exit $status
