#!/bin/bash
# Cross-builds the program and its tests for 64-bit Windows, warnings as
# errors, and runs the tests under Wine: the core and golden-file tests, the
# window on Qt's offscreen platform and the print tests. The print tests of
# the Windows build print and hand their PDFs over; a Linux build of the
# same tests then reads and measures them (tests/print/pdf_handover.h).
# Installs what is missing and builds Qt for Windows first when its cache
# lacks it (tools/windows/build-qt.sh).
#
# Usage: tools/windows/test.sh [BUILD_FOLDER]     (default build/windows)
#
# Afterwards BUILD_FOLDER/cross holds the Windows build (its program is
# cross/holelayout.exe, beside the test programs), BUILD_FOLDER/wineprefix
# the Wine prefix, and BUILD_FOLDER/wine-run the command that runs a program
# of the build under Wine, e.g.  BUILD_FOLDER/wine-run cross/holelayout.exe
# (start the prefix's server first when running several at once; see
# tools/windows/wine-run.sh).
# Not built for Windows: the G-code interpreter test (rs274 is a Linux
# program), the real program driven over the accessibility bus and through
# a CUPS spooler, the desktop-file checks, the benchmarks and the fuzzers.
set -euo pipefail
cd "$(dirname "$0")/../.."
source_dir=$PWD
build=${1:-build/windows}
mkdir -p "$build"
build=$(cd "$build" && pwd)
jobs=$(nproc)

qt=$(bash tools/windows/build-qt.sh)

# The caches that the tests' Linux side writes (fontconfig's, for Wine and
# for the Linux build; a font folder newer than the system's font cache
# makes fontconfig write one per user) stay in the build folder, not in
# ~/.cache. (After the Qt build, whose cache is there by design.) Made
# here: tests that start at once would race to make it, and fontconfig,
# losing, writes into ~/.fontconfig instead.
export XDG_CACHE_HOME=$build/cache
mkdir -p "$XDG_CACHE_HOME/fontconfig"

# The mingw-w64 runtime DLLs the programs link: C++ library, unwinder,
# threads.
compiler=x86_64-w64-mingw32-g++-posix
runtime_dirs=()
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    found=$("$compiler" -print-file-name="$dll")
    [ -f "$found" ] || { echo "windows/test: $compiler has no $dll" >&2; exit 1; }
    runtime_dirs+=("$(cd "$(dirname "$found")" && pwd)")
done
dll_path=$(printf '%s\n' "$qt/bin" "${runtime_dirs[@]}" | awk '!seen[$0]++' | paste -sd:)

prefix=$build/wineprefix
run=("$source_dir/tools/windows/wine-run.sh" --prefix "$prefix" --dll-path "$dll_path")
# The emulator as CMake takes it, and the same as a command for people.
emulator=$(printf '%s;' "${run[@]}")--
printf '#!/bin/sh\nexec %q %q %q %q %q -- "$@"\n' "${run[@]}" >"$build/wine-run"
chmod +x "$build/wine-run"

# Nothing from a display reaches the tests: Qt's offscreen platform draws.
unset DISPLAY WAYLAND_DISPLAY

echo "== Wine prefix"
"${run[@]}" --start-server
trap '"${run[@]}" --stop-server' EXIT

echo "== Windows build"
cmake -C cmake/test-build.cmake -S . -B "$build/cross" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/windows-x64-toolchain.cmake" \
    -DCMAKE_PREFIX_PATH="$qt" -DCMAKE_FIND_ROOT_PATH="$qt" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" \
    -DHOLELAYOUT_BENCHMARKS=OFF \
    -DHOLELAYOUT_HAND_OVER_PDFS_TO="$build/handed-over-pdfs"
cmake --build "$build/cross" -j "$jobs"

echo "== Windows tests under Wine"
rm -rf "$build/handed-over-pdfs"
status=0
# Wine 8 of Debian 12 now and then ends a program with status 1 before the
# program starts, printing nothing: about one start in two thousand under
# load, in 10 to 60 ms where the quickest real test takes 120. So a test
# that fails runs once more; a test that fails twice fails the round, and
# those that passed only at their second run are named after it.
ctest --test-dir "$build/cross" --output-on-failure -j "$jobs" --repeat until-pass:2 2>&1 |
    tee "$build/ctest.log" || status=1
# CTest prints a second run's result without the count ("N/M") before it.
retried=$(sed -n 's/^ *Test *#[0-9]*: \(.*\) \.\{2,\} *Passed.*/\1/p' "$build/ctest.log")
if [ -n "$retried" ]; then
    echo "== passed only at their second run under Wine:"
    echo "$retried" | sed 's/^/   /'
fi
"${run[@]}" --stop-server
trap - EXIT

echo "== The Windows build's PDFs, read on Linux"
cmake -C cmake/test-build.cmake -S . -B "$build/pdf-reader" -G Ninja \
    -DHOLELAYOUT_BENCHMARKS=OFF \
    -DHOLELAYOUT_READ_HANDED_OVER_PDFS="$build/handed-over-pdfs"
cmake --build "$build/pdf-reader" -j "$jobs" --target holelayout_print_tests
ctest --test-dir "$build/pdf-reader" --output-on-failure -j "$jobs" -L '^print$' || status=1

exit "$status"
