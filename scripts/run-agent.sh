#!/usr/bin/env bash
# Builds the agent (Release, in build/, without tests) and runs it in the
# foreground with the built-in default configuration; arguments go to the
# agent (kestrelward-agent --help lists them). Ctrl-C stops it cleanly.
#   scripts/run-agent.sh [options]
set -euo pipefail
cd "$(dirname "$0")/.."
# A fresh machine gets the packages the build needs first.
if [ -x scripts/install-deps.sh ]; then scripts/install-deps.sh; fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKW_BUILD_TESTS=OFF >/dev/null
cmake --build build -j2 --target kestrelward-agent
exec build/kestrelward-agent "$@"
