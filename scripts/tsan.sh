#!/usr/bin/env bash
# Runs the threaded tests again under ThreadSanitizer, in a build without the
# GUI (which also shows the core needs no Qt): the conversion's worker, the
# keyring worker, and the SMTP sender's threads against a real server.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-tsan -DAMBRELO_GUI=OFF -DAMBRELO_SANITIZE=thread \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
cmake --build build-tsan -j"$(nproc)" --target test_convert test_mail test_mail_smtp >/dev/null
cd build-tsan
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
ctest --output-on-failure -L convert -R "${AMBRELO_TSAN_TESTS:-Worker|MTConnector|Batch}"
ctest --output-on-failure -L mail -R "KeyringWorker|SmtpSend|SmtpStall"
