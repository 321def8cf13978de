#!/usr/bin/env bash
# Installs what is missing, builds the program and opens its window.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing "${RUN_PACKAGES[@]}"

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DHOLELAYOUT_BENCHMARKS=OFF
cmake --build "$build" --target holelayout

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Built $build/app/holelayout, but this machine has no display to open it on."
    echo "Run it on a desktop, or under a virtual display:"
    echo "    xvfb-run -a $build/app/holelayout"
    exit 0
fi
exec "$build/app/holelayout"
