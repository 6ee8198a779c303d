#!/usr/bin/env bash
# Checks that every include follows the order of the layers (see
# docs/ARCHITECTURE.md): a file of one layer includes only its own layer and
# the layers below it, and only platform/ includes the system's own headers.
# Prints file:line for each include that breaks a rule; exits 1 if any does.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(platform foundation serialization concurrency net host learning monitoring exports agent)
# POSIX and Linux interfaces: only platform/ may call the system.
system_headers='sys/|unistd\.h|fcntl\.h|dirent\.h|pthread\.h|poll\.h|signal\.h|dlfcn\.h|netdb\.h|arpa/|netinet/|net/if|linux/|utmpx?\.h|pwd\.h|grp\.h|spawn\.h|termios\.h|syslog\.h|security/|ifaddrs\.h|sched\.h|semaphore\.h|mqueue\.h|wordexp\.h|glob\.h'

declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

failures=0
check_file() {  # file layer
  local file=$1 layer=$2 number line target
  number=0
  while IFS= read -r line; do
    number=$((number + 1))
    if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([a-z]+)/ ]]; then
      target=${BASH_REMATCH[1]}
      [ -n "${rank[$target]+set}" ] || continue
      if [ "${rank[$target]}" -gt "${rank[$layer]}" ]; then
        echo "$file:$number: $layer includes $target, a higher layer: ${line#"${line%%[![:space:]]*}"}"
        failures=$((failures + 1))
      fi
    elif [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<($system_headers) ]] &&
         [ "$layer" != platform ]; then
      echo "$file:$number: a system header outside platform/: ${line#"${line%%[![:space:]]*}"}"
      failures=$((failures + 1))
    fi
  done < "$file"
}

for layer in "${layers[@]}"; do
  [ -d "$layer" ] || continue
  while IFS= read -r -d '' file; do
    check_file "$file" "$layer"
  done < <(find "$layer" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
done

if [ "$failures" -gt 0 ]; then
  echo "check-layers: $failures include(s) against the order ${layers[*]}" >&2
  exit 1
fi
echo "check-layers: every include follows the order ${layers[*]}"
