#!/usr/bin/env bash
# Installs what is missing, makes a Release build and writes the Debian
# package build/package/holelayout_<version>-<revision>_<arch>.deb with
# CPack, for the Debian release this machine runs; then lintian checks it
# and must report no error.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing "${PACKAGE_PACKAGES[@]}"

build=build/package-build
out=build/package
# Debian's hardening flags (stack protector, fortified functions, read-only
# relocations, immediate binding) on top of the project's own.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DHOLELAYOUT_BENCHMARKS=OFF -DHOLELAYOUT_DEBIAN_PACKAGE=ON -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build "$build"

rm -rf "$build/cpack" "$out"
(cd "$build" && cpack -B cpack)
mkdir -p "$out"
mv "$build"/cpack/*.deb "$out"/
deb=$(ls "$out"/*.deb)
echo "== $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

# The installed program must find every library by the system's own search.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb --extract "$deb" "$unpacked"
dynamic=$(readelf --dynamic "$unpacked/usr/bin/holelayout")
if grep -E 'R(UN)?PATH' <<<"$dynamic"; then
    echo "usr/bin/holelayout carries a library search path" >&2
    exit 1
fi

echo "== lintian"
lintian --fail-on error --display-info "$deb"
echo "Wrote $deb"
