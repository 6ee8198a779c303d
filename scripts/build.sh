#!/usr/bin/env bash
# Installs what the build needs (scripts/install-deps.sh) and builds the
# library optimised: build/libKestrelwardFundamentalTypes.so.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKW_BUILD_TESTS=OFF >/dev/null
cmake --build build -j2
echo "Built $(pwd)/build/libKestrelwardFundamentalTypes.so"
