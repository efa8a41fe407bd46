#!/usr/bin/env bash
# Installs every build, run and test dependency from Debian's packages.
# Idempotent and silent when nothing is missing. Extra sets on request: "fuzz" adds clang and its
# fuzzer runtime for scripts/fuzz.sh (the normal build and ./test.sh do not need them).
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config ccache mold
  # libraries
  libsdl2-dev libopenal-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
  libfreetype-dev libfontconfig-dev liblua5.1-0-dev nettle-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev libssl-dev
  # OpenGL: the Khronos headers, and Mesa's GLX driver (llvmpipe where there is no GPU, as
  # under Xvfb)
  libgl-dev libgl1-mesa-dri libglx-mesa0
  # fonts
  fonts-ipafont-gothic fonts-ipafont-mincho
  # tests, benchmarks and fixtures
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xfonts-base x11-utils xdotool
  imagemagick ffmpeg sox vorbis-tools espeak-ng python3 openssl
)
for set in "$@"; do
  case "$set" in
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    *) echo "install-deps: unknown set \"$set\" (known: fuzz)" >&2; exit 2 ;;
  esac
done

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
