#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the unit,
# golden-file, interpreter, window, print-spooler and end-to-end tests, the
# core tests under AddressSanitizer and UndefinedBehaviorSanitizer, and each
# fuzzer for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing "${TEST_PACKAGES[@]}"

root=$PWD/build
jobs=$(nproc)

# The G-code interpreter that reads our drilling programs, unpacked, not installed.
bash tools/fetch-rs274.sh "$root/rs274"

# A comma-decimal locale for the tests that check the decimal separator,
# built into the build folder rather than into the system.
mkdir -p "$root/locales"
localedef -i de_DE -f UTF-8 "$root/locales/de_DE.UTF-8" || true
export LOCPATH="$root/locales"

echo "== Core tests under AddressSanitizer and UndefinedBehaviorSanitizer"
bash tools/run-sanitized-core-tests.sh "$root/sanitized" -DHOLELAYOUT_RS274_DIR="$root/rs274"

echo "== Fuzzers"
bash tools/run-fuzzers.sh "$root/fuzz" 30

echo "== Build and every test"
cmake -S . -B "$root/test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOLELAYOUT_WERROR=ON \
    -DHOLELAYOUT_RS274_DIR="$root/rs274"
cmake --build "$root/test" -j "$jobs"
ctest --test-dir "$root/test" --output-on-failure -j "$jobs"
