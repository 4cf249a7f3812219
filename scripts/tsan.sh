#!/usr/bin/env bash
# Runs the worker-thread tests again under ThreadSanitizer, in a build without
# the GUI (which also shows the core needs no Qt).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d tests/core/convert ] || exit 0
cmake -S . -B build-tsan -DAMBRELO_GUI=OFF -DAMBRELO_SANITIZE=thread \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-tsan -j"$(nproc)" --target test_convert test_mail >/dev/null
cd build-tsan
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --output-on-failure -L convert -R "${AMBRELO_TSAN_TESTS:-Worker|MTConnector|Batch}"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --output-on-failure -L mail -R "KeyringWorker"
