#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the unit,
# golden-file, interpreter, GRBL-expansion, window, print-spooler and
# end-to-end tests, the core tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzzer for a bounded time.
#
# Usage: scripts/test.sh [--main-suite]
#   --main-suite  the build and every test of the main suite only, without
#                 the sanitizer and fuzzer builds: CI's Debian 13 round, whose
#                 machine has run those in its own round already
set -euo pipefail
cd "$(dirname "$0")/.."
main_suite_only=false
case "${1:-}" in
"") ;;
--main-suite) main_suite_only=true ;;
*) echo "usage: $0 [--main-suite]" >&2; exit 2 ;;
esac
source scripts/packages.sh
install_missing "${TEST_PACKAGES[@]}"
install_missing --no-install-recommends "${TEST_PACKAGES_WITHOUT_RECOMMENDS[@]}"

root=$PWD/build
jobs=$(nproc)

# The G-code interpreter that reads our drilling programs, unpacked, not installed.
bash tools/test/fetch-rs274.sh "$root/rs274"
# The GRBL sender that expands the drilling cycles into plain moves, unpacked,
# not installed (on a release without it the expansion test reports a skip).
bash tools/test/fetch-bcnc.sh "$root/bcnc"

# A comma-decimal locale for the tests that check the decimal separator,
# built into the build folder rather than into the system.
mkdir -p "$root/locales"
localedef -i de_DE -f UTF-8 "$root/locales/de_DE.UTF-8" || true
export LOCPATH="$root/locales"

if ! $main_suite_only; then
    echo "== Core tests under AddressSanitizer and UndefinedBehaviorSanitizer"
    bash tools/test/run-sanitized-core-tests.sh "$root/sanitized" -DHOLELAYOUT_RS274_DIR="$root/rs274" \
        -DHOLELAYOUT_BCNC_DIR="$root/bcnc"

    echo "== Fuzzers"
    bash tools/test/run-fuzzers.sh "$root/fuzz" 30
fi

echo "== Build and every test"
cmake -C cmake/test-build.cmake -S . -B "$root/test" -G Ninja \
    -DHOLELAYOUT_RS274_DIR="$root/rs274" -DHOLELAYOUT_BCNC_DIR="$root/bcnc"
cmake --build "$root/test" -j "$jobs"
ctest --test-dir "$root/test" --output-on-failure -j "$jobs"
