#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing (sudo when not root).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libbullet-dev libsdl2-dev libsdl2-mixer-dev libepoxy-dev libgl1-mesa-dev libegl-dev
  libgl1-mesa-dri libegl-mesa0 xvfb xauth
  nlohmann-json3-dev libstb-dev fonts-dejavu-core libcli11-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
