#!/usr/bin/env bash
# The agent's footprint: runs the Release agent with the default
# configuration on a temporary home, and after the first 60 s samples VmRSS,
# VmHWM and CPU time from /proc every 5 s. Prints idle RSS, peak RSS and the
# CPU share of one core, and their ratios to the targets (under 32 MiB RSS,
# under 1% of one core when idle).
#   bench/AgentFootprint.sh [AGENT] [SECONDS]     (default 300 s)
set -euo pipefail
agent="${1:-build-bench/kestrelward-agent}"
seconds="${2:-300}"
warmup=60
home=$(mktemp -d /tmp/kw-footprint.XXXXXX)
"$agent" --home "$home" --duration "$seconds" >/dev/null 2>"$home.err" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$home" "$home.err"' EXIT

kib() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$pid/status"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)

sleep "$warmup"
start_ticks=$(cpu_ticks); start_time=$(date +%s.%N)
rss_sum=0; samples=0
while [ -d "/proc/$pid" ] && [ "$(awk '{print $3}' "/proc/$pid/stat")" != Z ]; do
  rss=$(kib VmRSS); hwm=$(kib VmHWM); ticks=$(cpu_ticks); now=$(date +%s.%N)
  [ -n "$rss" ] || break
  rss_sum=$((rss_sum + rss)); samples=$((samples + 1))
  end_ticks=$ticks; end_time=$now; peak=$hwm
  elapsed=$(awk -v a="$start_time" -v b="$now" 'BEGIN { print b - a }')
  if awk -v e="$elapsed" -v limit="$((seconds - warmup - 5))" 'BEGIN { exit !(e >= limit) }'; then break; fi
  sleep 5
done
awk -v sum="$rss_sum" -v n="$samples" -v peak="$peak" -v t0="$start_ticks" -v t1="$end_ticks" \
    -v s0="$start_time" -v s1="$end_time" -v hz="$hz" 'BEGIN {
  idle = sum / n / 1024; high = peak / 1024
  cpu = (t1 - t0) / hz / (s1 - s0) * 100
  printf "idle RSS %.1f MiB (%.2fx of 32 MiB)\n", idle, idle / 32
  printf "peak RSS %.1f MiB\n", high
  printf "CPU %.3f%% of one core (%.2fx of 1%%)\n", cpu, cpu / 1
  printf "%d samples\n", n
}'
