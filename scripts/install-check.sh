#!/usr/bin/env bash
# Installs the project into a temporary prefix and checks what a user of the
# installed files gets: a consumer built through the CMake package and
# through pkg-config, the plain exports of the library, the installed agent,
# and the systemd unit's validity and hardening.
#   scripts/install-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

# The plain exported functions the library must list in its dynamic symbols.
KW_PLAIN_EXPORTS="${KW_PLAIN_EXPORTS:-FromUTC ToUTC TrainExport QuarantineExport UnquarantineExport}"

work=$(mktemp -d /tmp/kw-install-check.XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

echo "== build and install to $prefix"
cmake -S . -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DKW_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build "$work/build" -j2 >/dev/null
cmake --install "$work/build" >/dev/null

lib=$(ls "$prefix"/lib*/libKestrelwardFundamentalTypes.so.1)
test -f "$prefix/include/kestrelward/foundation/String.h"
test -f "$prefix/include/kestrelward/exports/TimeExports.h"
unit="$prefix/lib/systemd/system/kestrelward-agent.service"
test -f "$unit"
test -f "$prefix/etc/kestrelward/agent.conf"
test -f "$prefix/etc/logrotate.d/kestrelward-agent"

echo "== consumer through find_package"
cmake -S tests/install -B "$work/consumer-cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/consumer-cmake" >/dev/null
"$work/consumer-cmake/consumer"

echo "== consumer through pkg-config"
PKG_CONFIG_PATH="$(dirname "$lib")/pkgconfig" \
  cmake -S tests/install -B "$work/consumer-pc" -DKW_USE_PKG_CONFIG=ON >/dev/null
cmake --build "$work/consumer-pc" >/dev/null
"$work/consumer-pc/consumer"

echo "== plain exports of $(basename "$lib")"
exported=$(nm -D --defined-only "$lib" | awk '{print $3}')
for name in $KW_PLAIN_EXPORTS; do
  if ! grep -qx "$name" <<<"$exported"; then
    echo "missing export: $name" >&2
    exit 1
  fi
  echo "$name"
done

echo "== installed agent"
agent="$prefix/bin/kestrelward-agent"
"$agent" --version
"$agent" --check --config "$prefix/etc/kestrelward/agent.conf" >/dev/null
echo "--check: ok"

echo "== systemd unit"
if ! command -v systemd-analyze >/dev/null; then
  if [ "$(id -u)" = 0 ]; then apt-get install -y systemd >/dev/null; else sudo apt-get install -y systemd >/dev/null; fi
fi
systemd-analyze verify "$unit"
systemd-analyze security --offline=true --threshold=40 "$unit" | tail -n 1
echo "install check: ok"
