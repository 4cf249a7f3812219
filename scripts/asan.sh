#!/usr/bin/env bash
# Runs the parsers' tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer (halting on the first report), in a build without
# the GUI: the PNG reader and inflater, the RTF reader and converter, the
# registry with Thunderbird's prefs.js, and the settings file's INI routines.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-asan -DAMBRELO_GUI=OFF -DAMBRELO_SANITIZE=address,undefined \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
cmake --build build-asan -j"$(nproc)" --target test_imaging test_html test_registry test_app >/dev/null
cd build-asan
# Straight through each test program: one process per test case, as ctest
# runs them, would cost more than the tests themselves.
export ASAN_OPTIONS="halt_on_error=1 detect_leaks=1" UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"
export AMBRELO_SOURCE_DIR="$PWD/.." AMBRELO_BINARY_DIR="$PWD"
tests/core/imaging/test_imaging --gtest_brief=1
tests/test_html --gtest_brief=1 --gtest_filter=-LibreOfficeRoundTrip.*
tests/test_registry --gtest_brief=1
tests/test_app --gtest_brief=1 --gtest_filter="IniFileTest.*:ReplaceText.*:OptionsTest.*:OptionsText.*"
