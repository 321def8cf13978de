# Sourced by the release scripts (package.sh, package-windows.sh): sets and
# exports SOURCE_DATE_EPOCH, the one time that every time in a release is.
# Unless the caller sets it, it is the time of the last commit, or, in a
# tree without git (an export, a release tarball), the date of
# debian/changelog (dpkg-parsechangelog, of dpkg-dev, reads it).
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    if [ -e .git ]; then
        SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
    else
        SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l debian/changelog -STimestamp)
    fi
fi
export SOURCE_DATE_EPOCH
