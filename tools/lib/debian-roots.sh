# Sourced by the scripts that work in Debian roots of their own
# (tools/debian/release-matrix.sh, tools/debian/check-installed.sh,
# tools/arm64/in-cross-root.sh). Roots are made by Debian's mmdebstrap and
# cached: the pristine minbase root of a release as a tarball (which
# autopkgtest's unshare testbed and piuparts take as they are), and the
# root prepared for cross-building as a folder, keyed by what it holds.
# A command runs in a root through util-linux's unshare, in private mount
# and process namespaces. All of it runs as root. The caller sets:
#   cache    where the roots and apt's downloads are kept
#            (e.g. /var/cache/holelayout-release-matrix)
#   release  the Debian code name (bookworm, trixie, forky)
# Nothing here changes this machine's own dpkg architectures: a foreign
# architecture is added inside a root only.

# The Debian mirror that this machine's apt sources name, or Debian's own.
debian_mirror() {
    local uri
    uri=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) { print $i; break } }' |
        grep -E '/debian/?$' | head -n 1 || true)
    if [ -z "$uri" ]; then
        uri=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
            awk '$1 == "URIs:" { for (i = 2; i <= NF; i++) print $i }' |
            grep -E '/debian/?$' | head -n 1 || true)
    fi
    echo "${uri:-http://deb.debian.org/debian}"
}

# install_missing: the packages this machine needs for the roots
# (mmdebstrap, the emulator), taking turns with the other rounds' installs.
# shellcheck source=SCRIPTDIR/../../scripts/packages.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/packages.sh"

# The CPU name that qemu and the kernel's binfmt entries give an architecture.
qemu_cpu() {
    case "$1" in
    arm64) echo aarch64 ;;
    armhf | armel) echo arm ;;
    ppc64el) echo ppc64le ;;
    *) echo "$1" ;;
    esac
}

# Makes this machine run programs of the given foreign architecture through
# qemu's user-mode emulator: qemu-user-static registers itself with the
# kernel's binfmt_misc (mounted first where nothing mounted it: a container
# may start without it), with the flag F, so that the emulator serves inside
# roots that do not hold it.
enable_emulation() {
    local arch=$1 cpu
    cpu=$(qemu_cpu "$arch")
    install_missing qemu-user-static binfmt-support
    if [ ! -e /proc/sys/fs/binfmt_misc/register ]; then
        mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
    fi
    if [ ! -e "/proc/sys/fs/binfmt_misc/qemu-$cpu" ]; then
        update-binfmts --enable "qemu-$cpu"
    fi
    if ! grep -qx enabled "/proc/sys/fs/binfmt_misc/qemu-$cpu" ||
        ! grep -q '^flags: .*F' "/proc/sys/fs/binfmt_misc/qemu-$cpu"; then
        echo "the kernel does not run $arch programs through qemu-$cpu-static with the flag F" >&2
        return 1
    fi
}

# mmdebstrap's options for the release. A testing Release file is valid for
# a week only, so a root made from a snapshot of the mirror would refuse it
# as expired: its apt accepts it (mmdebstrap writes the option into the
# root too), as the apt of a machine that installs from such a snapshot must.
mmdebstrap_options() {
    local options=(--variant=minbase --mode=root --quiet)
    if [ "$release" = forky ]; then
        options+=(--aptopt='Acquire::Check-Valid-Until "false"')
    fi
    printf '%s\n' "${options[@]}"
}

# Sets tarball to the cached tarball of the pristine minbase root of the
# release, made by mmdebstrap when missing; with an architecture other than
# this machine's (e.g. arm64), a root of that architecture, which mmdebstrap
# makes under the emulator. (Not a command substitution: errexit must stop
# a failing mmdebstrap before its half-made tarball is taken for complete.)
find_root_tarball() {
    local arch=${1:-$(dpkg --print-architecture)}
    tarball="$cache/$release-$arch.tar"
    [ -e "$tarball" ] && return
    # One run makes it, another one waits for it (CI prepares roots side by
    # side).
    local lock
    exec {lock}>"$tarball.lock"
    flock "$lock"
    if [ -e "$tarball" ]; then
        exec {lock}>&-
        return
    fi
    install_missing mmdebstrap
    [ "$arch" != "$(dpkg --print-architecture)" ] && enable_emulation "$arch"
    local mirror options
    mirror=$(debian_mirror)
    mapfile -t options < <(mmdebstrap_options)
    echo "-- mmdebstrap ${options[*]} --architectures=$arch $release from $mirror"
    rm -f "$tarball.partial"
    mmdebstrap "${options[@]}" --architectures="$arch" --format=tar \
        "$release" "$tarball.partial" "$mirror"
    mv "$tarball.partial" "$tarball"
    exec {lock}>&-
}

# Makes a fresh root at the given path from a tarball (by default the one
# of find_root_tarball), with this machine's name servers.
fresh_root() {
    local copy=$1 from=${2:-$tarball}
    mkdir -p "$copy"
    tar -x -p --numeric-owner -C "$copy" -f "$from"
    cp /etc/resolv.conf "$copy/etc/resolv.conf"
}

# Runs a shell script inside the given root, in private mount and process
# namespaces (util-linux's unshare: the script's processes end with it, and
# its mounts are seen by nobody else), with its own /proc, the machine's
# /dev and a fresh /run and /dev/shm. apt finds the packages that earlier
# roots of the release downloaded: its cache folder is a folder of the
# root's own that holds hard links to the shared cache's packages, and what
# it downloads joins the shared cache when the script ends. (A folder of
# its own, not the shared one itself: apt does not wait for the lock of its
# cache folder, and roots of a release run side by side in CI.)
# Options before the root:
#   --bind DIR       DIR appears at the same path inside (made there if missing)
#   --overlay LOWER  the root, an empty folder, becomes LOWER with every
#                    change written to ROOT.changes instead, so that LOWER
#                    (a cached root) stays as it was
in_root_at() {
    local binds=() lower=
    while [ $# -gt 2 ]; do
        case "$1" in
        --bind) binds+=("$2"); shift 2 ;;
        --overlay) lower=$2; shift 2 ;;
        *) break ;;
        esac
    done
    local root=$1 script=$2 status=0
    local shared="$cache/$release-debs" debs
    mkdir -p "$shared"
    debs=$(mktemp -d "$cache/.$release-debs-XXXXXX")
    chmod 0755 "$debs"
    mkdir "$debs/partial"
    find "$shared" -maxdepth 1 -name '*.deb' -type f -exec ln -t "$debs" {} +
    if [ -n "$lower" ]; then
        mkdir -p "$root" "$root.changes/upper" "$root.changes/work"
    fi
    unshare --mount --propagation private -- /bin/bash -euc '
        root=$1 debs=$2 script=$3 lower=$4
        shift 4
        if [ -n "$lower" ]; then
            mount -t overlay overlay \
                -o "lowerdir=$lower,upperdir=$root.changes/upper,workdir=$root.changes/work" "$root"
        fi
        mount -t sysfs sysfs "$root/sys"
        mount --rbind /dev "$root/dev"
        mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
        mount -t tmpfs -o mode=0755 tmpfs "$root/run"
        mount --bind "$debs" "$root/var/cache/apt/archives"
        for dir in "$@"; do
            mkdir -p "$root$dir"
            mount --bind "$dir" "$root$dir"
        done
        exec unshare --pid --fork --kill-child --mount-proc --root="$root" --wd=/ \
            /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            HOME=/root TERM=dumb /bin/bash -euc "$script"
    ' in-root "$root" "$debs" "$script" "$lower" "${binds[@]}" || status=$?
    find "$debs" -maxdepth 1 -name '*.deb' -type f -links 1 -exec mv -n -t "$shared" {} +
    rm -rf "$debs"
    return "$status"
}

# Sets cross_root to the cached root of the release prepared for
# cross-building to the given architecture: made by mmdebstrap with both
# architectures and the packages, those named NAME:ARCH of that
# architecture, the others of this machine's. It is made when missing and
# kept under a name that holds a digest of the release, the architecture,
# the package list and this recipe, so that a change of any of them makes a
# new one rather than using a stale one; older ones of the release and
# architecture are removed then. A lock lets only one run make it at a time.
find_cross_root() {
    local arch=$1
    shift
    local packages host_arch
    packages=$(printf '%s\n' "$@" | LC_ALL=C sort -u)
    host_arch=$(dpkg --print-architecture)
    local key
    key=$(printf '%s\n' "$release" "$arch" "$packages" \
        "$(declare -f find_cross_root mmdebstrap_options)" | sha256sum | cut -c 1-16)
    cross_root="$cache/$release-cross-$arch-$key"
    local lock
    exec {lock}>"$cache/.$release-cross-$arch.lock"
    flock "$lock"
    if [ -e "$cross_root/.complete" ]; then
        exec {lock}>&-
        return
    fi
    install_missing mmdebstrap
    enable_emulation "$arch"
    local partial="$cross_root.partial" mirror options
    mirror=$(debian_mirror)
    mapfile -t options < <(mmdebstrap_options)
    echo "-- mmdebstrap: the $arch cross root of $release, $cross_root"
    rm -rf "$partial"
    # The emulator goes in too, for CMake's CROSSCOMPILING_EMULATOR.
    mmdebstrap "${options[@]}" --architectures="$host_arch,$arch" \
        --include="qemu-user-static,$(paste -s -d , <<<"$packages")" \
        "$release" "$partial" "$mirror"
    printf '%s\n' "$packages" >"$partial/.packages"
    touch "$partial/.complete"
    local old
    for old in "$cache/$release-cross-$arch"-*; do
        [ "$old" = "$partial" ] || [ ! -d "$old" ] || rm -rf "$old"
    done
    mv "$partial" "$cross_root"
    exec {lock}>&-
}
