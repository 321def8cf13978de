# Sourced by the sanitized core tests and the fuzzers: sets detect_leaks,
# LeakSanitizer's setting for ASAN_OPTIONS. Under qemu's user-mode emulator
# (HOLELAYOUT_EMULATED=qemu-user, which the release matrix's roots of
# another architecture set) LeakSanitizer cannot start its tracer thread and
# every run would fail, GoogleTest's test discovery during the build too:
# there it is off, and says so. A real machine of that architecture runs it.
detect_leaks=1
if [ "${HOLELAYOUT_EMULATED:-}" = qemu-user ]; then
    detect_leaks=0
    echo "== LeakSanitizer is off: under qemu-user it cannot start its tracer thread"
fi
