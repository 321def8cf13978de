#!/usr/bin/env bash
# Installs what is missing, makes a Release build in a clean folder and
# writes the Debian package build/package/holelayout_<version>-<revision>_<arch>.deb
# with CPack, for the Debian release this machine runs; then lintian checks
# it and must report no error. The same sources give the same package, byte
# for byte, wherever and whenever it is built.
#
# Usage: scripts/package.sh [--arch ARCH]
#   --arch ARCH  the package of another architecture, cross-built here: arm64
#                (a Raspberry Pi with a 64-bit Debian) on an amd64 machine.
#                The build runs in a root of this release of our own that has
#                ARCH added (tools/in-cross-root.sh; root, or sudo, needed);
#                this machine's dpkg is left as it is. Without it, the
#                package of this machine's own architecture.
set -euo pipefail
cd "$(dirname "$0")/.."
host_arch=$(dpkg --print-architecture)
arch=$host_arch
while [ $# -gt 0 ]; do
    case "$1" in
    --arch) [ $# -ge 2 ] || { echo "usage: $0 [--arch ARCH]" >&2; exit 2; }; arch=$2; shift ;;
    *) echo "usage: $0 [--arch ARCH]" >&2; exit 2 ;;
    esac
    shift
done
source scripts/packages.sh

cross=false
if [ "$arch" != "$host_arch" ]; then
    cross=true
    if [ "${HOLELAYOUT_CROSS_ARCH:-}" != "$arch" ]; then
        if [ ! -e "cmake/debian-$arch-toolchain.cmake" ]; then
            echo "no toolchain file for $arch: cmake/debian-$arch-toolchain.cmake" >&2
            exit 2
        fi
        # SOURCE_DATE_EPOCH is set here (see below), out of the root, which
        # cannot reach the git folder of a worktree.
        install_missing git
        source scripts/source-date-epoch.sh
        echo "== cross-building the $arch package in a root of our own"
        exec bash tools/in-cross-root.sh "$arch" bash scripts/package.sh --arch "$arch"
    fi
    # In the cross root, whose packages are installed already. dpkg-buildflags
    # gives the target's flags, and dpkg-shlibdeps (through CPack) reads the
    # program with the target's tools and looks its libraries up in the
    # target's folders.
    export DEB_HOST_ARCH=$arch
else
    install_missing "${PACKAGE_PACKAGES[@]}"
fi

# The same source gives the same package, byte for byte: every time in it
# (the members' times, the times Qt's resource compiler writes, the
# changelog's date) is SOURCE_DATE_EPOCH.
source scripts/source-date-epoch.sh

# CPack gives the .deb's members the modes of its files on disk: as
# dpkg-buildpackage does, the caller's umask is not let in.
umask 0022
echo "== SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH ($(date -u -R -d "@$SOURCE_DATE_EPOCH"))"

build=build/package-build
$cross && build=build/package-build-$arch
out=build/package
cross_options=()
$cross && cross_options=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/debian-$arch-toolchain.cmake")
# Debian's hardening flags (stack protector, fortified functions, read-only
# relocations, immediate binding) on top of the project's own.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# From a clean folder: an output made at another time, or of other sources,
# must not get in.
rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DHOLELAYOUT_BENCHMARKS=OFF -DHOLELAYOUT_DEBIAN_PACKAGE=ON -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" "${cross_options[@]}"
cmake --build "$build"

# build/package holds the Windows release and the packages of other
# architectures too: only an earlier .deb of this one goes.
rm -rf "$build/cpack"
rm -f "$out"/*_"$arch".deb
(cd "$build" && cpack -B cpack)
mkdir -p "$out"
mv "$build"/cpack/*.deb "$out"/
deb=$(ls "$out"/*_"$arch".deb)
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
