#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing.
# The one list of them: add a package here and every script that builds
# (test.sh, build.sh, .ci/run) gets it.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libssl-dev libpam0g-dev
  googletest libgtest-dev libbenchmark-dev nlohmann-json3-dev
  python3 python3-aiosmtpd
  openssl ca-certificates curl
  procps iproute2
  chromium systemd
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "These packages are missing and installing them needs root (no sudo here):" >&2
  echo "  ${missing[*]}" >&2
  echo "Run as root: apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
if ! "${as_root[@]}" apt-get update -q ||
   ! DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q "${missing[@]}"; then
  echo "Could not install these packages:" >&2
  echo "  ${missing[*]}" >&2
  echo "Install them with your package manager (Debian 12: apt-get install -y ${missing[*]})." >&2
  exit 1
fi
