#!/bin/bash
# Proves the Windows release on this machine, as CI does: the Windows build's
# tests under Wine (tools/windows/test.sh), the zip and the installer written
# twice and compared byte for byte (tools/windows/check-reproducible.sh), the
# installer installed, started and removed under Wine
# (tools/windows/check-installer.sh), and the program of the zip driven with
# keys and the mouse under Wine beside the native one
# (tools/windows/test-e2e.sh). Qt for Windows comes from its cache, built
# first when the cache lacks it (tools/windows/build-qt.sh), and its DLLs
# must be those recorded for its recipe (tools/windows/check-qt.sh).
#
# Usage: tools/windows/round.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

started=$SECONDS
step() { echo "== Windows: $1 ($((SECONDS - started)) s)"; }

step "Qt for Windows"
qt=$(bash tools/windows/build-qt.sh)
# Its DLLs, whoever built the cache, against the hashes recorded for its key.
bash tools/windows/check-qt.sh "$qt"
step "tests under Wine"
bash tools/windows/test.sh
step "the release, twice"
bash tools/windows/check-reproducible.sh
step "the installer under Wine"
bash tools/windows/check-installer.sh
step "the program of the zip under Wine, end to end"
bash tools/windows/test-e2e.sh "$(ls build/package/holelayout-*-windows-x64.zip)"
step "passed"
