#!/bin/bash
# Checks that the Debian package is reproducible: Debian's reprotest builds
# it twice with scripts/package.sh, each time in a fresh copy of the
# project, the second time in another folder, as another user, later, with
# another host name, environment, time zone, locale, umask, home, PATH,
# kernel name, number of processors, address layout and order of the files
# in a folder (tools/lib/reprotest.sh), and the two packages must be the
# same byte for byte. When they differ, diffoscope shows how.
#
# Usage: tools/debian/check-reproducible.sh [--arch ARCH]
#   --arch ARCH  the package of another architecture, cross-built both
#                times (scripts/package.sh --arch ARCH)
# The first build's package is put in build/package, where scripts/package.sh
# puts it. When the two differ, build/reprotest-ARCH keeps both and
# diffoscope's whole report.
set -euo pipefail
cd "$(dirname "$0")/../.."
arch=$(dpkg --print-architecture)
arch_option=
case "${1:-}" in
"") ;;
--arch) [ $# -eq 2 ] || { echo "usage: $0 [--arch ARCH]" >&2; exit 2; }; arch=$2; arch_option=" --arch $2" ;;
*) echo "usage: $0 [--arch ARCH]" >&2; exit 2 ;;
esac
source scripts/packages.sh
# shellcheck source=SCRIPTDIR/../lib/reprotest.sh
source tools/lib/reprotest.sh
# The commit's time, for both builds (git for it, dpkg-dev without .git).
install_missing git dpkg-dev
source scripts/source-date-epoch.sh

variations=()
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
    # The cross build runs in a root with an environment of its own
    # (tools/arm64/in-cross-root.sh): the experiment's home, PATH, extra
    # variable and faked clock stop at its door; its folder, umask, time
    # zone, host name, kernel name, processors and address layout go in.
    # Off: the cross build enters its root through sudo
    # (tools/arm64/in-cross-root.sh), which "nobody" may not use.
    variations+=(-user_group)
    if [ "$(id -u)" -ne 0 ]; then
        # Off: the root is entered as root, whom FUSE keeps out of the
        # user's disorderfs copy (no allow_other).
        variations+=(-fileordering)
    fi
fi

work=build/reprotest-$arch
status=0
run_reprotest "$work" "build/package/*_$arch.deb" "bash scripts/package.sh$arch_option" \
    "${variations[@]}" || status=$?

reprotest_outcome "$work" "$status" "the two packages" "build/package/*_$arch.deb"
