#!/usr/bin/env bash
# Installs what is missing and writes the Debian package
# build/package/holelayout_<version>-<revision>_<arch>.deb for the Debian
# release this machine runs: dpkg-buildpackage builds the source package in
# debian/ in a copy of the project, so that the project's own folder stays
# as it is; then lintian checks the package and must report no error. The
# same sources give the same package, byte for byte, wherever and whenever
# it is built.
#
# Usage: scripts/package.sh [--arch ARCH]
#   --arch ARCH  the package of another architecture, cross-built here: arm64
#                (a Raspberry Pi with a 64-bit Debian) on an amd64 machine.
#                The build runs in a root of this release of our own that has
#                ARCH added (tools/arm64/in-cross-root.sh; root, or sudo, needed);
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
        # SOURCE_DATE_EPOCH is set here (see below), out of the root, which
        # cannot reach the git folder of a worktree.
        install_missing git dpkg-dev
        source scripts/source-date-epoch.sh
        echo "== cross-building the $arch package in a root of our own"
        exec bash tools/arm64/in-cross-root.sh "$arch" bash scripts/package.sh --arch "$arch"
    fi
    # In the cross root, which holds every build dependency already
    # (scripts/packages.sh, cross_packages); dpkg-buildpackage says so if
    # one is missing.
else
    install_missing "${PACKAGE_PACKAGES[@]}"
    install_build_depends .
fi

# The same source gives the same package, byte for byte: every time in it
# (the members' times, the times Qt's resource compiler writes, the
# changelog's date) is SOURCE_DATE_EPOCH, which dpkg-buildpackage keeps.
source scripts/source-date-epoch.sh
umask 0022
echo "== SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH ($(date -u -R -d "@$SOURCE_DATE_EPOCH"))"

# The version: debian/changelog's, whose upstream part is the project's.
version=$(dpkg-parsechangelog -l debian/changelog -SVersion)
project_version=$(sed -n 's/^project(holelayout VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
if [ "${version%-*}" != "$project_version" ]; then
    echo "debian/changelog is of version $version, CMakeLists.txt of $project_version" >&2
    exit 1
fi
# The package is built for the release it is built on: its revision names
# that release (1~deb12 on Debian 12, 1~deb13 on 13; testing has no number
# yet and keeps 1), and its distribution is the release's code name.
release_suffix=$(. /etc/os-release
    if [ "${ID:-}" = debian ] && [[ "${VERSION_ID:-}" =~ ^[0-9]+$ ]]; then echo "~deb$VERSION_ID"; fi)
distribution=$(. /etc/os-release && echo "${VERSION_CODENAME:-unstable}")
version=$version$release_suffix

build=build/package-build
$cross && build=build/package-build-$arch
out=build/package
deb_name=holelayout_${version}_$arch.deb

# A copy of the project, from a clean folder: an output made at another
# time, or of other sources, must not get in, and the build's files do not
# land in the project. dpkg-buildpackage writes the packages beside it.
rm -rf "$build"
source_copy=$build/holelayout-$project_version
mkdir -p "$source_copy"
tar -c --exclude='./build*' --exclude=./.git . | tar -x -C "$source_copy"
# The copy's changelog gets the release's version and distribution, and
# SOURCE_DATE_EPOCH as its date: one debian/changelog serves every release,
# and the date is the commit's. (sed, not dch: dch adds an entry or asks
# about the distribution, and the first entry is to be rewritten as it is.)
sed -i -e "1s/^holelayout ([^)]*) [^;]*;/holelayout ($version) $distribution;/" \
    -e "0,/^ -- /s/^\( -- .*  \).*\$/\1$(date -u -R -d "@$SOURCE_DATE_EPOCH")/" \
    "$source_copy/debian/changelog"
dpkg-parsechangelog -l "$source_copy/debian/changelog" -SVersion | grep -qxF "$version" ||
    { echo "the copy's debian/changelog did not get the version $version" >&2; exit 1; }

# Debian's build: dpkg-buildflags' flags (debian/rules asks for every
# hardening), and, when cross-building, the target's compilers and tools
# with the cross and nocheck profiles (the target's tests cannot run here).
# The log is kept for blhc.
build_options=(-b -us -uc -J"${HOLELAYOUT_JOBS:-auto}")
$cross && build_options+=(-a"$arch" -Pcross,nocheck)
echo "== dpkg-buildpackage ${build_options[*]} in $source_copy"
(cd "$source_copy" && dpkg-buildpackage "${build_options[@]}") 2>&1 | tee "$build/build.log"

# build/package holds the Windows release and the packages of other
# architectures too: only an earlier .deb of this one goes.
rm -f "$out"/*_"$arch".deb
mkdir -p "$out"
cp "$build/$deb_name" "$out/"
deb=$out/$deb_name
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
# Its scratch files go in ours: it leaves some behind in /tmp, and the
# appstreamcli it runs (AppStream 1.0, Debian 13) makes a cache folder in
# the home.
mkdir "$scratch/lintian"
TMPDIR=$scratch/lintian XDG_CACHE_HOME=$scratch/lintian/cache \
    lintian --fail-on error --pedantic --display-info "$deb"
echo "Wrote $deb"
