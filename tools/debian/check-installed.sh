#!/bin/bash
# Checks the Debian package as a user gets it, in fresh testbeds of a Debian
# release made from the release's pristine minbase tarball
# (tools/lib/debian-roots.sh, find_root_tarball), which hold no build tools:
#   1. autopkgtest runs the package's tests (debian/tests) in its unshare
#      testbed: apt installs the package, which must resolve its Depends,
#      and the tools of the tests; the tests find its files, validate its
#      desktop entry and metainfo, find no build tool, and drive the
#      installed program under Xvfb over the accessibility bus until it
#      writes the default Run1 drilling program, byte for byte the golden
#      file.
#   2. piuparts installs, removes and purges the package, which must leave
#      nothing behind that was not there before.
# The package's architecture is the testbeds': a package of another one
# (arm64) is checked in testbeds of that architecture, whose programs run
# under qemu's user-mode emulator. Each tool's whole output goes to a log
# in $HOLELAYOUT_MATRIX_WORK/logs (default
# /var/tmp/holelayout-release-matrix/logs); when a tool fails, the end of
# its log and what it found are printed. The tarballs are cached in
# $HOLELAYOUT_MATRIX_CACHE (default /var/cache/holelayout-release-matrix).
#
# Usage: tools/debian/check-installed.sh [--release RELEASE] DEB
#   RELEASE  bookworm, trixie or forky, or 12, 13 or 14 (default: the
#            release this machine runs)
# The tests come from the project's HEAD, not from uncommitted changes.
# It must run as root; otherwise it calls itself through sudo.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

usage() {
    echo "usage: $0 [--release RELEASE] DEB" >&2
    exit 2
}

# Runs a command with its whole output in the given log; when it fails,
# says so with the end of the log and what the tool found (the given
# function prints that), and ends the check.
logged() {
    local what=$1 log=$2 findings=$3 started=$SECONDS status=0
    shift 3
    echo "-- $what: log in $log"
    # Appended to: autopkgtest opens its standard error anew for its own
    # messages, which would write over the rest at the start of the file.
    : >"$log"
    "$@" >>"$log" 2>&1 </dev/null || status=$?
    if [ $status -ne 0 ]; then
        echo "-- $what: FAILED ($status) after $((SECONDS - started)) s; the end of $log:"
        tail -n 60 "$log" | cut -c 1-300
        echo "-- what $what found:"
        "$findings" "$log" || true
        exit 1
    fi
    echo "-- $what: passed in $((SECONDS - started)) s"
}

# autopkgtest's findings: why it could not test, its summary (a line for
# each test), and the output of each test that did not pass, from its
# output folder.
autopkgtest_findings() {
    local out="$scratch/autopkgtest" test result stream _
    grep -E '^(badpkg|blame|erroneous package|testbed failure|autopkgtest \[.*\]: ERROR): ' "$1" || true
    [ -f "$out/summary" ] || return 0
    cat "$out/summary"
    while read -r test result _; do
        [ "$result" = PASS ] && continue
        for stream in stdout stderr; do
            if [ -s "$out/$test-$stream" ]; then
                echo "-- the $stream of $test:"
                tail -n 40 "$out/$test-$stream"
            fi
        done
    done <"$out/summary"
}

# piuparts's findings: its errors, each with the indented lines after it
# that list what it found.
piuparts_findings() {
    awk '/^[0-9]+m[0-9.]+s / { shown = / ERROR: / } shown' "$1"
}

# autopkgtest's unshare testbed maps the testbed's users onto subordinate
# ids of the one who runs it (util-linux's unshare --map-auto, through
# newuidmap and newgidmap), here root's. It fails at once ("no line
# matching user "root" in /etc/subuid") when /etc/subuid or /etc/subgid
# has no range for root, as on a fresh Debian machine, where useradd gives
# ranges to new normal users only. And the unshare of Debian 12 (util-linux
# 2.38) reads a user name in those files as the number 0, so for root it
# takes the first line that names any user: newuidmap then refuses that
# user's range ("uid range [1-65536) -> [100000-165535) not allowed") unless
# root's line comes before every named one. The testbed's system users and
# its user "unshare" need ids up to 65535.
# So where root's line is not the first of a file, the file is written
# anew with root's line first: root's range as it is, or where it has none
# a new one of 65536 ids past every range of both files, so that it
# overlaps no user's (and useradd gives later users ranges past it); every
# other line stays as it was, in its order. (useradd sorts the lines by
# their ranges when it adds a user, so a run after it may put root's line
# first again.) The file is locked as shadow's tools (useradd, usermod)
# lock it, and replaced as they replace it. (Copies of the files mounted
# over them in a namespace of the run's own would leave the machine as it
# was, but a user added meanwhile, whose useradd renames its new file into
# place, takes such a mount away.)
put_root_subids_first() {
    local first
    first=$(cat /etc/subuid /etc/subgid 2>/dev/null |
        awk -F: 'BEGIN { end = 100000 } NF == 3 && $2 + $3 > end { end = $2 + $3 } END { print end }')
    local name file lock tries
    for name in subuid subgid; do
        file=/etc/$name
        [ "$(head -n 1 "$file" 2>/dev/null | cut -d : -f 1)" = root ] && continue
        lock=$file.lock
        echo $$ >"$file.$$"
        tries=0
        until ln "$file.$$" "$lock" 2>/dev/null; do
            tries=$((tries + 1))
            if [ $tries -ge 60 ]; then
                rm -f "$file.$$"
                echo "$file stays locked ($lock): it needs root's range first for autopkgtest" >&2
                return 1
            fi
            sleep 1
        done
        rm -f "$file.$$"
        # (Another run may have done it meanwhile.)
        if [ "$(head -n 1 "$file" 2>/dev/null | cut -d : -f 1)" = root ]; then
            rm -f "$lock"
            continue
        fi
        touch "$file"
        {
            grep '^root:' "$file" || echo "root:$first:65536"
            grep -v '^root:' "$file" || true
        } >"$file.holelayout"
        chmod --reference="$file" "$file.holelayout"
        chown --reference="$file" "$file.holelayout"
        mv -f "$file.holelayout" "$file"
        rm -f "$lock"
        echo "-- $file: root's range first, for autopkgtest's unshare testbed: $(head -n 1 "$file")"
    done
}

# Runs a command in a mount namespace of its own: the mounts that the tools
# make there (piuparts mounts /proc and /dev/pts in its chroot) end with it
# however it ends.
in_namespace() {
    unshare --mount --propagation private -- "$@"
}

# A function, so that bash has read all of it before it starts: an edit of
# this file during a run cannot change the run.
main() {
    local release deb=
    release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    while [ $# -gt 0 ]; do
        case "$1" in
        --release) [ $# -ge 2 ] || usage; release=$2; shift ;;
        -*) usage ;;
        *) [ -z "$deb" ] || usage; deb=$1 ;;
        esac
        shift
    done
    [ -n "$deb" ] || usage
    case "$release" in
    12 | bookworm) release=bookworm ;;
    13 | trixie) release=trixie ;;
    14 | forky) release=forky ;;
    *) echo "unknown Debian release: '$release' (bookworm, trixie or forky; 12, 13 or 14)" >&2; exit 2 ;;
    esac
    [ -f "$deb" ] || { echo "no such package: $deb" >&2; exit 2; }
    deb=$(realpath "$deb")

    if [ "$(id -u)" -ne 0 ]; then
        exec sudo --preserve-env=HOLELAYOUT_MATRIX_CACHE,HOLELAYOUT_MATRIX_WORK \
            bash "$0" --release "$release" "$deb"
    fi

    # (cache and release, and tarball below, are debian-roots.sh's.)
    cache=${HOLELAYOUT_MATRIX_CACHE:-/var/cache/holelayout-release-matrix}
    local work=${HOLELAYOUT_MATRIX_WORK:-/var/tmp/holelayout-release-matrix}
    # shellcheck source=SCRIPTDIR/../lib/debian-roots.sh
    source "$source_dir/tools/lib/debian-roots.sh"
    # autopkgtest's unshare testbed needs newuidmap and newgidmap (uidmap).
    install_missing autopkgtest piuparts uidmap

    local arch version built_for
    arch=$(dpkg-deb --field "$deb" Architecture)
    if [ "$arch" = all ]; then arch=$(dpkg --print-architecture); fi
    version=$(dpkg-deb --field "$deb" Version)
    # scripts/package.sh gives a package of Debian N the version suffix ~debN.
    case "$version" in
    *~deb12*) built_for=bookworm ;;
    *~deb13*) built_for=trixie ;;
    *~deb14*) built_for=forky ;;
    *) built_for=$release ;;
    esac
    if [ "$built_for" != "$release" ]; then
        echo "-- note: $(basename "$deb") was built for $built_for and is checked on $release"
    fi

    mkdir -p "$cache" "$work/logs"
    if [ "$arch" != "$(dpkg --print-architecture)" ]; then
        enable_emulation "$arch"
    fi
    find_root_tarball "$arch"

    local stamp log_base
    stamp=$(date +%Y%m%d-%H%M%S)
    scratch=$(mktemp -d "$work/installed-$release-$arch-$stamp-XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
    log_base="$work/logs/installed-$release-$arch-$stamp-$$"
    put_root_subids_first

    # The tests run in a clean export of the project's HEAD: its end-to-end
    # test and golden files. autopkgtest takes a source tree that holds
    # debian/files (which dpkg-buildpackage writes) for a built one and runs
    # its tests as they are, with the given package for "@"; an unbuilt one
    # it would first prepare with dpkg-source, installing dpkg-dev, which
    # brings make and binutils into the testbed. (safe.directory: through
    # sudo, root reads a repository that the caller owns.)
    git -c safe.directory="$source_dir" -C "$source_dir" archive --format=tar --prefix=holelayout/ HEAD |
        tar -x -C "$scratch"
    : >"$scratch/holelayout/debian/files"

    # The tarball holds no package lists (mmdebstrap removes them), so apt
    # updates them first (--apt-upgrade, which upgrades what is outdated
    # too). The testbed's architecture is the tarball's; it is unpacked in
    # the scratch folder. The tests of an emulated testbed are told so, as
    # the release matrix tells its commands.
    local emulated=()
    if [ "$arch" != "$(dpkg --print-architecture)" ]; then
        emulated=(--env=HOLELAYOUT_EMULATED=qemu-user)
    fi
    logged "autopkgtest on $release ($arch)" "$log_base-autopkgtest.log" autopkgtest_findings \
        in_namespace autopkgtest --apt-upgrade "${emulated[@]}" --output-dir "$scratch/autopkgtest" \
        "$scratch/holelayout" "$deb" \
        -- unshare --tarball "$tarball" --unpack-dir "$scratch/testbed"

    # piuparts unpacks a --basetgz with gzip alone, so it gets the tarball
    # unpacked instead, which it copies. Its apt reads the mirror that the
    # tarball was made from. Debian 13's apt carries apt-extracttemplates
    # itself (Debian 12's has it in apt-utils, which minbase lacks), so
    # there debconf's dpkg-preconfigure runs whenever apt installs packages,
    # here the package's dependencies, and leaves its own working folder
    # /var/cache/debconf/tmp.ci behind, emptied: that folder is debconf's,
    # not the package's, and is the one thing allowed to stay.
    fresh_root "$scratch/piuparts-root"
    logged "piuparts on $release ($arch)" "$log_base-piuparts.log" piuparts_findings \
        in_namespace piuparts --distribution="$release" --mirror="$(debian_mirror)" \
        --existing-chroot="$scratch/piuparts-root" --tmpdir="$scratch" \
        --ignore=/var/cache/debconf/tmp.ci/ "$deb"

    echo "-- the package installed, ran and purged on $release ($arch): autopkgtest and piuparts passed"
}

main "$@"
