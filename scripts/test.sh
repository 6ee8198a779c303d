#!/usr/bin/env bash
# Installs what the build needs (scripts/install-deps.sh), builds the library
# and its tests with sanitizers and runs every test.
#   scripts/test.sh           address and undefined-behaviour sanitizers (build-asan/)
#   scripts/test.sh thread    ThreadSanitizer (build-tsan/)
# Extra CMake settings come through KW_CMAKE_OPTIONS (.ci/run sets -DKW_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-asan}"
case "$mode" in
  asan) sanitize="address,undefined"; dir=build-asan ;;
  thread|tsan) sanitize="thread"; dir=build-tsan ;;
  *) echo "usage: $0 [asan|thread]" >&2; exit 2 ;;
esac
./scripts/install-deps.sh
# shellcheck disable=SC2086  # KW_CMAKE_OPTIONS is a list of words
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DKW_SANITIZE="$sanitize" ${KW_CMAKE_OPTIONS:-} >/dev/null
cmake --build "$dir" -j2
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}"
ctest --test-dir "$dir" --output-on-failure -j2
