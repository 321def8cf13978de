# Sourced by the release scripts (package.sh, package-windows.sh): sets and
# exports SOURCE_DATE_EPOCH, the one time that every time in a release is.
# Unless the caller sets it, it is the time of the last commit, or, in a
# tree without git (an export, a release tarball), the date of the Debian
# changelog.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    if [ -e .git ]; then
        SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
    else
        changelog_date=$(sed -n 's/^ -- .*  //p' packaging/deb/changelog.in)
        [ -n "$changelog_date" ] || { echo "changelog.in has no date" >&2; exit 1; }
        SOURCE_DATE_EPOCH=$(date -u +%s -d "$changelog_date")
    fi
fi
export SOURCE_DATE_EPOCH
