#!/usr/bin/env bash
# Installs what is missing, builds, and plays the bundled demo game (or the game folder given as
# the first argument). Without a display the game runs headless and its frames are captured.
set -euo pipefail
cd "$(dirname "$0")"
export LANG=${LANG:-C.UTF-8}

./scripts/install-deps.sh

build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only the engine and the tools; ./test.sh builds the tests and benchmarks.
cmake --build "$build" --target sorbeth sorbeth-tools

game=${1:-games/demo}
shift || true
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/sorbeth" "$game" "$@"
fi
frames=out/frames
rm -rf "$frames"
mkdir -p "$frames"
echo "run.sh: no display; running $game headless, frames go to $frames/"
"$build/sorbeth" "$game" -headless -frames 600 -capture "$frames" -capture-every 60 "$@"
echo "run.sh: captured $(ls "$frames" | wc -l) frames in $frames/"
