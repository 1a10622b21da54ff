#!/usr/bin/env bash
# Installs every Debian package Quorlex needs to build, run and test.
# Safe to re-run: packages already present are skipped.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libglfw3-dev libglew-dev libglu1-mesa-dev libgl1-mesa-dri mesa-utils
  libfreetype-dev libfreeimage-dev libpng-dev libdeflate-dev zlib1g-dev
  clang libclang-rt-14-dev libpoco-dev libboost-filesystem-dev libacl1-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg
  libgtk-3-dev libx11-dev
  xvfb xauth xdotool xdg-utils python3-gi gir1.2-gtk-3.0
  fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
