#!/usr/bin/env bash
# Runs the agent's service unit under a real systemd: a Debian root (made
# once with debootstrap and kept in CACHE) is copied, the agent installed into
# the copy, the copy booted with systemd-nspawn; then the unit is started,
# shown a few changes, reloaded, looked at and stopped.
# Needs root, debootstrap and systemd-nspawn (Debian: systemd-container).
# Not run by CI.
#   scripts/systemd-live-check.sh CACHE [SECONDS]
# KW_LIVE_BUILD names the Release build folder (default CACHE/build).
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 CACHE [SECONDS]" >&2; exit 2; }
cd "$(dirname "$0")/.."
repo=$(pwd)
mkdir -p "$1"
cache=$(cd "$1" && pwd)
settle=${2:-45}
base="$cache/base" root="$cache/root" build=${KW_LIVE_BUILD:-$cache/build}
unit=kestrelward-agent home=/var/lib/kestrelward

if [ ! -x "$base/lib/systemd/systemd" ]; then
  echo "== debootstrap into $base"
  rm -rf "$base"
  debootstrap --variant=minbase \
    --include=systemd,systemd-sysv,dbus,libssl3,libpam0g,procps,iproute2 \
    bookworm "$base" http://deb.debian.org/debian >/dev/null
  echo kestrelward-live >"$base/etc/hostname"
fi

echo "== build, install into a fresh copy of the root"
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKW_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j2 >/dev/null
rm -rf "$root"
cp -a "$base" "$root"
DESTDIR="$root" cmake --install "$build" >/dev/null

echo "== boot"
# No systemd runs on this host: no machine registration, no scope of our own.
systemd-nspawn -D "$root" --boot --register=no --keep-unit --private-network \
  --console=passive >"$cache/nspawn.log" 2>&1 &
nspawn=$!
trap 'kill "$nspawn" 2>/dev/null || true' EXIT
init=""
for _ in $(seq 60); do
  init=$(pgrep -P "$nspawn" || true)
  [ -n "$init" ] && [ -S "/proc/$init/root/run/dbus/system_bus_socket" ] && break
  sleep 1
done
[ -n "$init" ] || { cat "$cache/nspawn.log" >&2; exit 1; }
inside() { nsenter -t "$init" -a "$@"; }
inside systemctl is-system-running --wait || true

echo "== start, wait ${settle}s, make four changes, reload"
inside systemctl daemon-reload
inside systemctl start "$unit"
sleep "$settle"
inside touch /dev/shm/kestrelward-demo
inside cp /bin/sleep /usr/local/bin/kestrelward-demo
# Started by the container's systemd, so that its shutdown ends them.
inside systemd-run -q --uid=nobody /usr/local/bin/kestrelward-demo 120
inside systemd-run -q perl -MIO::Socket::INET -e 'my $s = IO::Socket::INET->new(
  LocalAddr => "127.0.0.1", LocalPort => 47123, Listen => 1) or die $!; sleep 120'
inside mkdir -p /etc/xdg/autostart
inside sh -c 'echo "[Desktop Entry]" >/etc/xdg/autostart/kestrelward-demo.desktop'
sleep 30
inside systemctl reload "$unit"
sleep 2

echo "== status"
inside systemctl status --no-pager --lines=0 "$unit" || true
inside kestrelward-agent status --home "$home" || true
echo "== event log"
inside cat "$home/KestrelwardEventLog.kwl"
echo "== monitoring log: added rows and ratings"
inside grep -e '|0.99|' -e '^[^,]*,[^,]*,[^,]*,Aggregation|' "$home/KestrelwardMonitoring.kwl" |
  cut -c1-200
echo "== live security"
inside systemd-analyze security --no-pager "$unit" | tail -n 1
echo "== stop"
inside systemctl stop "$unit"
inside systemctl show -p Result -p ExecMainStatus "$unit"
inside grep -e 'Agent stopping' -e 'Population' -e 'Agent stopped' "$home/KestrelwardEventLog.kwl"
inside journalctl --no-pager -u "$unit"
inside systemctl poweroff
wait "$nspawn" 2>/dev/null || true
trap - EXIT
