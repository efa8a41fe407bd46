#!/usr/bin/env bash
# Installs every build, run and test dependency from Debian's packages.
# Idempotent and silent when nothing is missing.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config
  # libraries
  libsdl2-dev libopenal-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
  libfreetype-dev libfontconfig-dev liblua5.1-0-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  # OpenGL: the Khronos headers, and Mesa's GLX driver (llvmpipe where there is no GPU, as
  # under Xvfb)
  libgl-dev libgl1-mesa-dri libglx-mesa0
  # fonts
  fonts-ipafont-gothic fonts-ipafont-mincho
  # tests, benchmarks and fixtures
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xfonts-base x11-utils xdotool
  imagemagick ffmpeg sox vorbis-tools python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then sudo=(sudo); else
    echo "install-deps: missing packages (${missing[*]}) and no root rights to install them" >&2
    exit 1
  fi
fi

echo "install-deps: installing ${missing[*]}"
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! "${apt[@]}" update >"$log" 2>&1; then cat "$log" >&2; exit 1; fi
if ! "${apt[@]}" install -y --no-install-recommends "${missing[@]}" >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
