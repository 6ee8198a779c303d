#!/usr/bin/env bash
# Builds the benchmarks optimised and runs each of them (or the ones named).
#   scripts/bench.sh                 every benchmark in bench/
#   scripts/bench.sh StringBenchmark one of them
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKW_BUILD_TESTS=OFF -DKW_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j2
if [ $# -eq 0 ]; then
  set -- $(cd bench && ls *.cpp *.sh | sed 's/\.\(cpp\|sh\)$//')
fi
for name in "$@"; do
  echo "== $name"
  if [ -x bench/"$name".sh ]; then
    bench/"$name".sh build-bench/kestrelward-agent; continue
  fi
  if [ ! -x build-bench/bench/"$name" ]; then
    echo "not built (see the cmake warning above)"; continue
  fi
  ./build-bench/bench/"$name"
done
