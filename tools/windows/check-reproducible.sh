#!/bin/bash
# Checks that the Windows release is reproducible: Debian's reprotest writes
# it twice with scripts/package-windows.sh, each time in a fresh copy of the
# project, the second time in another folder, as another user, later, with
# another host name, environment, time zone, locale, umask, home, PATH,
# kernel name, number of processors, address layout and order of the files
# in a folder (tools/lib/reprotest.sh), and the two zips, and the two
# installers, must be the same byte for byte. When they differ, diffoscope
# shows how. The second build's Qt is a copy of the first's in another
# folder, so that the release cannot depend on where the cache of
# tools/windows/build-qt.sh is; that another cache gives the same Qt DLLs
# is checked against their recorded hashes (tools/windows/check-qt.sh,
# which package-windows.sh runs).
#
# Usage: tools/windows/check-reproducible.sh
# The first build's zip and installer are put in build/package, where
# scripts/package-windows.sh puts them. When the two builds differ,
# build/reprotest-windows keeps both and diffoscope's whole report.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/packages.sh
# shellcheck source=SCRIPTDIR/../lib/reprotest.sh
source tools/lib/reprotest.sh
install_missing "${WINDOWS_RELEASE_PACKAGES[@]}"
# The commit's time, for both builds.
source scripts/source-date-epoch.sh

# The Qt of the cache, built first if the cache lacks it; the first build
# uses that cache, named, since reprotest gives each build another home.
qt=$(bash tools/windows/build-qt.sh)
export HOLELAYOUT_WINDOWS_QT_CACHE
HOLELAYOUT_WINDOWS_QT_CACHE=$(dirname "$qt")
# The second build's: a copy, with the Qt's source, whose licence texts the
# release carries, in a folder that the second build's user can read, and
# whose lock it can take.
qt_copy=$(mktemp -d -t holelayout-windows-qt-XXXXXX)
trap 'rm -rf "$qt_copy"' EXIT
case $qt_copy in
*[,\;]*) echo "$0: the Qt copy's path $qt_copy holds a comma or a semicolon, which reprotest's options separate" >&2; exit 1 ;;
esac
chmod 0755 "$qt_copy"
cp -a "$qt" "$HOLELAYOUT_WINDOWS_QT_CACHE/sources" "$qt_copy/"
: >"$qt_copy/.lock"
chmod 0666 "$qt_copy/.lock"

work=build/reprotest-windows
zip_pattern='build/package/holelayout-*-windows-x64.zip'
setup_pattern='build/package/holelayout-*-setup-x64.exe'
status=0
run_reprotest "$work" "$zip_pattern $setup_pattern" "bash scripts/package-windows.sh" \
    "environment.variables+=HOLELAYOUT_WINDOWS_QT_CACHE=$(regex_literal "$qt_copy")" || status=$?

reprotest_outcome "$work" "$status" "the two zips and the two installers" "$zip_pattern" "$setup_pattern"
