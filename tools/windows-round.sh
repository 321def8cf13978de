#!/bin/bash
# Proves the Windows release on this machine, as CI does: the Windows build's
# tests under Wine (tools/test-windows.sh), the zip and the installer written
# twice and compared byte for byte (tools/check-reproducible-windows.sh), the
# installer installed, started and removed under Wine
# (tools/check-windows-installer.sh), and the program of the zip driven with
# keys and the mouse under Wine beside the native one
# (tools/test-windows-e2e.sh). Qt for Windows comes from its cache, built
# first when the cache lacks it (tools/build-windows-qt.sh), and its DLLs
# must be those recorded for its recipe (tools/check-windows-qt.sh).
#
# Usage: tools/windows-round.sh
set -euo pipefail
cd "$(dirname "$0")/.."

started=$SECONDS
step() { echo "== Windows: $1 ($((SECONDS - started)) s)"; }

step "Qt for Windows"
qt=$(bash tools/build-windows-qt.sh)
# Its DLLs, whoever built the cache, against the hashes recorded for its key.
bash tools/check-windows-qt.sh "$qt"
step "tests under Wine"
bash tools/test-windows.sh
step "the release, twice"
bash tools/check-reproducible-windows.sh
step "the installer under Wine"
bash tools/check-windows-installer.sh
step "the program of the zip under Wine, end to end"
bash tools/test-windows-e2e.sh "$(ls build/package/holelayout-*-windows-x64.zip)"
step "passed"
