#!/bin/bash
# Proves the Raspberry Pi's build (Debian arm64) on an amd64 machine, as CI
# does: in a root of this machine's release prepared for cross-building
# (tools/arm64/in-cross-root.sh; made once and cached), the program and every test
# cross-built for arm64 with warnings as errors and the whole CTest suite
# run under qemu's user-mode emulator (tools/arm64/test.sh), then the arm64
# package written twice, lintian-clean, and compared byte for byte
# (tools/debian/check-reproducible.sh --arch arm64). The sanitizer and
# fuzzer builds are left to the native rounds: under the emulator
# LeakSanitizer cannot start. Installing the package in a pristine arm64
# root is the release matrix's arm64 mode
# (tools/debian/release-matrix.sh --arch arm64 RELEASE), run by hand.
#
# Usage: tools/arm64/round.sh [--prepare]
#   --prepare  only make the cross root (when it is not cached yet) and stop
# As root, or through sudo. HOLELAYOUT_JOBS caps the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/../.."

started=$SECONDS
step() { echo "== arm64: $1 ($((SECONDS - started)) s)"; }

step "the cross root"
bash tools/arm64/in-cross-root.sh arm64 true
[ "${1:-}" = --prepare ] && { step "prepared"; exit 0; }
step "cross-built tests under qemu-user"
bash tools/arm64/in-cross-root.sh --refresh-lists arm64 bash tools/arm64/test.sh build/cross-arm64
step "the package, twice"
bash tools/debian/check-reproducible.sh --arch arm64
step "passed"
