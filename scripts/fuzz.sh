#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (build-fuzz/) and runs
# them, each for SECONDS (default 60), starting from the seeds that the
# library's writers make (fuzz_seeds) and the corpus kept from earlier runs.
#   scripts/fuzz.sh                      every target, 60 seconds each
#   scripts/fuzz.sh decoder_fuzzer 600   one target, ten minutes
#   scripts/fuzz.sh all 600              every target, ten minutes each
# A finding stops the run and leaves its input in build-fuzz/artifacts/;
# replay it with build-fuzz/fuzz/<target> <file>.
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:-all}"
seconds="${2:-60}"
dir=build-fuzz

CC="${CC:-clang}" CXX="${CXX:-clang++}" cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKW_BUILD_FUZZ=ON -DKW_BUILD_TESTS=OFF -DKW_SANITIZE=address,undefined >/dev/null

# Every fuzz/<Name>Fuzzer.cpp is a target name_fuzzer.
mapfile -t all < <(for source in fuzz/*Fuzzer.cpp; do
  basename "$source" .cpp | sed -E 's/([a-z])([A-Z])/\1_\2/g' | tr '[:upper:]' '[:lower:]'
done)
if [ "$target" = all ]; then targets=("${all[@]}"); else targets=("$target"); fi

cmake --build "$dir" -j2 --target fuzz_seeds "${targets[@]}"
rm -rf "$dir/seeds"
"$dir/fuzz/fuzz_seeds" "$dir/seeds"
mkdir -p "$dir/artifacts"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
for name in "${targets[@]}"; do
  echo "== $name, $seconds s"
  mkdir -p "$dir/corpus/$name" "$dir/seeds/$name"
  "$dir/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/artifacts/$name-" \
    "$dir/corpus/$name" "$dir/seeds/$name"
done
