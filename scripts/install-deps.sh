#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: does nothing when all are present.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libbullet-dev libcpp-httplib-dev libcurl4-openssl-dev nlohmann-json3-dev libssl-dev
  libboost-dev libsqlite3-dev libpq-dev postgresql redis-server libhiredis-dev nginx
  libglfw3-dev libimgui-dev libstb-dev libsdl2-dev libasound2-dev libgl-dev xvfb libgl1-mesa-dri mesa-utils fonts-dejavu-core
  fonts-comfortaa fonts-font-awesome
  libspdlog-dev libfmt-dev libcli11-dev libglm-dev libgtest-dev libbenchmark-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
