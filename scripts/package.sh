#!/usr/bin/env bash
# Installs what is missing, makes a Release build in a clean folder and
# writes the Debian package build/package/holelayout_<version>-<revision>_<arch>.deb
# with CPack, for the Debian release this machine runs; then lintian checks
# it and must report no error. The same sources give the same package, byte
# for byte, wherever and whenever it is built.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing "${PACKAGE_PACKAGES[@]}"

# The same source gives the same package, byte for byte: every time in it
# (the members' times, the times Qt's resource compiler writes, the
# changelog's date) is SOURCE_DATE_EPOCH.
source scripts/source-date-epoch.sh
# CPack gives the .deb's members the modes of its files on disk: as
# dpkg-buildpackage does, the caller's umask is not let in.
umask 0022
echo "== SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH ($(date -u -R -d "@$SOURCE_DATE_EPOCH"))"

build=build/package-build
out=build/package
# Debian's hardening flags (stack protector, fortified functions, read-only
# relocations, immediate binding) on top of the project's own.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# From a clean folder: an output made at another time, or of other sources,
# must not get in.
rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DHOLELAYOUT_BENCHMARKS=OFF -DHOLELAYOUT_DEBIAN_PACKAGE=ON -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build "$build"

# build/package holds the Windows release too: only an earlier .deb goes.
rm -rf "$build/cpack"
rm -f "$out"/*.deb
(cd "$build" && cpack -B cpack)
mkdir -p "$out"
mv "$build"/cpack/*.deb "$out"/
deb=$(ls "$out"/*.deb)
echo "== $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

# The installed program must find every library by the system's own search.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unpacked=$scratch/unpacked
dpkg-deb --extract "$deb" "$unpacked"
dynamic=$(readelf --dynamic "$unpacked/usr/bin/holelayout")
if grep -E 'R(UN)?PATH' <<<"$dynamic"; then
    echo "usr/bin/holelayout carries a library search path" >&2
    exit 1
fi

echo "== lintian"
# Its scratch files go in ours: it leaves some behind in /tmp.
mkdir "$scratch/lintian"
TMPDIR=$scratch/lintian lintian --fail-on error --display-info "$deb"
echo "Wrote $deb"
