#!/bin/bash
# Proves the project on a pristine Debian release: unpacks a fresh minbase
# root of that release from mmdebstrap's tarball, puts a clean export of
# HEAD into it and runs the README's test command there, as root or (with
# --user) as a normal user who has sudo, as a new user of the project
# would. Then it builds the Debian package there twice, which reprotest
# requires to give the same bytes (tools/debian/check-reproducible.sh), and
# checks the installed package in testbeds of the release that have no
# build tools: autopkgtest and piuparts (tools/debian/check-installed.sh).
#
# Usage: sudo tools/debian/release-matrix.sh [--user] [--quick] [--keep] [--windows]
#                                     [--arch ARCH] [--package DEB] [--prepare] RELEASE
#   RELEASE   a Debian code name (bookworm, trixie, forky) or number (12, 13,
#             14)
#   --user    run as the normal user "maker" with password-less sudo
#   --quick   what CI runs for Debian 13 beside its own machine's round,
#             which has run the rest: the test command's main suite only
#             (scripts/test.sh --main-suite: no sanitizer and fuzzer
#             builds), and the package built once rather than twice
#   --keep    keep the roots afterwards (their paths are printed): the one
#             of the test command and the one the package was installed in
#   --arch ARCH   all of it in roots of another architecture, arm64 (the
#             Raspberry Pi's), on this amd64 machine: made by mmdebstrap
#             and run throughout under qemu's user-mode emulator (qemu-user-static, registered
#             with the kernel's binfmt_misc, which is mounted when nothing
#             mounted it). Slow: everything, compilers included, is
#             emulated. The run tells its commands HOLELAYOUT_EMULATED=qemu-user:
#             the sanitizer and fuzzer steps then run without LeakSanitizer,
#             which cannot start its tracer thread under qemu-user.
#   --prepare only make the pristine root of the release (and architecture)
#             when it is not cached yet, and stop: CI makes it while other
#             work keeps the processors busy
#   --package DEB  only the installed-package check, of the given package
#             (e.g. the arm64 one that scripts/package.sh --arch arm64
#             cross-built), in a fresh root of its architecture
#
# The pristine root of each release is made once by mmdebstrap and cached as
# a tarball in $HOLELAYOUT_MATRIX_CACHE (default
# /var/cache/holelayout-release-matrix), together with the packages that apt
# downloads into the roots; every run starts from a fresh root unpacked from
# it. The root is entered in private mount and process namespaces (util-linux's
# unshare, tools/lib/debian-roots.sh), so that every mount and every process
# of the run ends with it, and so that the tests inside may make namespaces
# of their own as they would on a real machine. The whole output goes to a log whose
# path is printed first; the end of it is printed when the run fails.
#
# Debian 12 and 13 are the releases the project supports, and CI (.ci/run)
# proves 13 on every landing. forky, the testing release that becomes Debian
# 14, is run by hand, to learn early what the next release changes (its
# root's apt accepts a Release file past its Valid-Until date: see
# tools/lib/debian-roots.sh).
set -euo pipefail

usage() {
    echo "usage: $0 [--user] [--quick] [--keep] [--windows] [--arch ARCH] [--package DEB] [--prepare] RELEASE" >&2
    exit 2
}

as_user=false
quick=false
arch=$(dpkg --print-architecture)
package=
prepare=false
keep=false
windows=false
release=
while [ $# -gt 0 ]; do
    case "$1" in
    --user) as_user=true ;;
    --quick) quick=true ;;
    --keep) keep=true ;;
    --windows) windows=true ;;
    --arch) [ $# -ge 2 ] || usage; arch=$2; shift ;;
    --package) [ $# -ge 2 ] || usage; package=$(realpath "$2"); shift ;;
    --prepare) prepare=true ;;
    -*) usage ;;
    *) [ -z "$release" ] || usage; release=$1 ;;
    esac
    shift
done
[ -n "$release" ] || usage
case "$release" in
12) release=bookworm ;;
13) release=trixie ;;
14) release=forky ;;
esac
if [ "$(id -u)" -ne 0 ]; then
    echo "$0 makes and enters a root file system and must run as root" >&2
    exit 2
fi

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
cache=${HOLELAYOUT_MATRIX_CACHE:-/var/cache/holelayout-release-matrix}
work=${HOLELAYOUT_MATRIX_WORK:-/var/tmp/holelayout-release-matrix}
mode=root
$as_user && mode=user
$windows && mode=$mode-windows
# In roots of another architecture, everything runs under the emulator, and
# the commands are told so (see the header).
emulated=
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
    mode=$mode-$arch
    emulated=HOLELAYOUT_EMULATED=qemu-user
fi
if [ -n "$package" ]; then
    mode=$mode-package
    package_arch=$(dpkg-deb --field "$package" Architecture)
    if [ "$package_arch" != all ] && [ "$package_arch" != "$arch" ]; then
        echo "$package is for $package_arch, the roots are $arch: add --arch $package_arch" >&2
        exit 2
    fi
fi
stamp=$(date +%Y%m%d-%H%M%S)
log="$work/logs/$release-$mode-$stamp.log"
root="$work/roots/$release-$mode-$stamp-$$"
mkdir -p "$cache" "$work/logs" "$work/roots"
echo "== Debian $release as $mode: log in $log"

source "$source_dir/tools/lib/debian-roots.sh"

# Runs a shell script inside the run's first root.
in_root() {
    in_root_at "$root" "$1"
}

# Runs a command (one without single quotes) in the exported project as the
# run's user, $user and $home of run(), with that user's HOME, USER, LOGNAME
# and SHELL, and the Qt build's HOLELAYOUT_QT_JOBS when it is set here.
in_project() {
    local jobs=
    [ -n "${HOLELAYOUT_QT_JOBS:-}" ] && jobs="HOLELAYOUT_QT_JOBS=$(printf %q "$HOLELAYOUT_QT_JOBS")"
    in_root "exec setpriv --reuid=$user --regid=$user --init-groups \
        env HOME=$home USER=$user LOGNAME=$user SHELL=/bin/bash $jobs $emulated \
        bash -c 'cd ~/holelayout && $1'"
}

# Fails when the home or /tmp holds more than $before of run(). Installing
# systemd (a dependency of the test packages) makes /root/.ssh through its
# tmpfiles rules: that is the system's, not the suite's. So is the empty
# /root/.cache that Debian 13's AppStream makes whenever apt-get update runs
# as root once it is installed (its apt hook, 50appstream, runs appstreamcli
# refresh). /tmp/.X11-unix is
# the folder that the first X server makes for all; the interpreter test's
# lock, /tmp/holelayout-rs274.lock, is shared by every build and stays.
# Neither are the folders in /tmp that the root's tmpfiles rules make each
# time they are applied, as installing systemd does, rather than at boot
# only: on forky, whose x11.conf makes /tmp/.ICE-unix, /tmp/.XIM-unix and
# /tmp/.font-unix so. The Windows rounds keep their Qt for Windows in the
# home's cache (~/.cache/holelayout, not listed), as they should.
nothing_left() {
    local after left=() system_folders kept='/root/\.ssh|/root/\.cache|/tmp/\.X11-unix|/tmp/holelayout-rs274\.lock'
    if $windows; then
        kept+="|$home/\.cache|$home/\.cache/holelayout"
    fi
    after=$(in_root "$listing")
    system_folders=$(cat "$root"/usr/lib/tmpfiles.d/*.conf 2>/dev/null |
        awk '($1 == "d" || $1 == "D") && $2 ~ "^/tmp/" { print $2 }')
    mapfile -t left < <(comm -13 <(echo "$before") <(echo "$after") |
        grep -vxE "$kept" |
        grep -vxF -f <(echo "$system_folders") || true)
    if [ ${#left[@]} -gt 0 ]; then
        echo "-- $1 left this behind:"
        in_root "ls -ld --time-style=full-iso $(printf '%q ' "${left[@]}")"
        return 1
    fi
    echo "-- $1 left nothing in $home or /tmp"
}

run() {
    local tarball
    find_root_tarball "$arch"
    if $prepare; then
        echo "-- the pristine root is ready: $tarball"
        return
    fi
    if [ -n "$package" ]; then
        installed_package_check "$package"
        return
    fi
    echo "-- unpacking the pristine root $tarball in $root"
    fresh_root "$root"

    local home=/root user=root
    if $as_user; then
        home=/home/maker user=maker
        echo "-- adding the user maker with password-less sudo"
        in_root '
            apt-get update -q
            DEBIAN_FRONTEND=noninteractive apt-get install -y -q sudo
            useradd --create-home --shell /bin/bash maker
            echo "maker ALL=(ALL) NOPASSWD: ALL" >/etc/sudoers.d/maker
            chmod 0440 /etc/sudoers.d/maker'
    fi

    echo "-- exporting HEAD ($(git -C "$source_dir" rev-parse --short HEAD)) to $home/holelayout"
    mkdir -p "$root$home/holelayout"
    git -C "$source_dir" archive --format=tar HEAD | tar -x -C "$root$home/holelayout"
    in_root "chown -R $user: $home/holelayout"

    # What the home holds besides the project, and what /tmp holds, before
    # and after: the test command and the package build must leave nothing
    # behind in either.
    local listing="{ find $home -mindepth 1 \( -path $home/holelayout -o -path $home/.cache/holelayout \) -prune -o -print; \
        find /tmp -mindepth 1; } | sort"
    local before
    before=$(in_root "$listing")

    if $windows; then
        windows_release
        return
    fi

    local test_command="bash scripts/test.sh"
    $quick && test_command+=" --main-suite"
    echo "-- $test_command as $user"
    local started=$SECONDS
    in_project "$test_command"
    echo "-- the test command passed in $((SECONDS - started)) s"
    nothing_left "the test command"

    if $quick; then
        echo "-- the package built as $user"
        in_project "bash scripts/package.sh"
    else
        echo "-- the package built twice as $user, which must give the same bytes"
        in_project "bash tools/debian/check-reproducible.sh"
    fi
    nothing_left "the package build"
    installed_package_check "$(ls "$root$home/holelayout/build/package/"*.deb)"
}

# Installs, runs and purges the given package in a fresh testbed of the
# release, one without build tools: autopkgtest's unshare testbed and
# piuparts, from the release's tarball (tools/debian/check-installed.sh).
installed_package_check() {
    echo "-- the installed-package check of $(basename "$1")"
    bash "$source_dir/tools/debian/check-installed.sh" --release "$release" "$1"
}

# The Windows rounds of run(), in the root of the test command.
windows_release() {
    echo "-- bash tools/windows/test.sh as $user, Qt for Windows built first"
    local started=$SECONDS
    in_project "bash tools/windows/test.sh"
    echo "-- the Windows tests passed in $((SECONDS - started)) s"
    nothing_left "the Windows tests"

    echo "-- bash scripts/package-windows.sh as $user"
    in_project "bash scripts/package-windows.sh"
    nothing_left "the Windows release"

    echo "-- bash tools/windows/check-installer.sh as $user"
    in_project "bash tools/windows/check-installer.sh"
    nothing_left "the installer check"

    echo "-- the Windows release written twice as $user, which must give the same bytes"
    in_project "bash tools/windows/check-reproducible.sh"
    nothing_left "the second Windows release"
}

# Runs the steps and reports. A function, so that bash has read all of it
# before it starts: an edit of this file during a run cannot change the run.
main() {
    # In a subshell of its own, so that the first failing step ends the run
    # (errexit does not work inside a function called from a condition).
    set +e
    (
        set -e
        run
    ) >"$log" 2>&1
    status=$?
    set -e
    if [ $status -ne 0 ]; then
        echo "== Debian $release as $mode FAILED ($status); the end of $log:"
        tail -n 150 "$log"
    fi
    if $keep; then
        echo "== the root is kept:" $(ls -d "$root" 2>/dev/null)
    else
        rm -rf "$root"
    fi
    [ $status -eq 0 ] && grep -E '^-- (the test command passed|the Windows tests passed|.* left nothing|the package installed)|tests passed|windows/build-qt: (building|installing|done)|^ok: .*files in|^== the (installer|two zips)|^rs274 is unavailable|^Wrote |^[0-9a-f]{64}  |^== the two packages|^== LeakSanitizer is off|^== skipped under qemu-user|^-- the pristine root is ready|^   skipped: ' "$log" | sed 's/^/   /'
    [ $status -eq 0 ] && echo "== Debian $release as $mode passed; log in $log"
    return $status
}

main; exit
