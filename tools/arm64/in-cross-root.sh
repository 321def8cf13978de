#!/bin/bash
# Runs a command in the project inside a root of this machine's Debian
# release that is prepared for cross-building to another architecture: the
# architecture added to the root's dpkg (never to this machine's), its
# cross compiler, the target's Qt, CUPS and GoogleTest, and this machine's
# test and package tools (scripts/packages.sh, cross_packages). The
# prepared root is made by mmdebstrap and cached (tools/lib/debian-roots.sh,
# find_cross_root), and every run works in an overlay of it, which goes
# when the run ends. The project folder appears inside at its own path;
# the command runs there as the caller (the one who called sudo, when
# through sudo), with a fresh home, and with
#   HOLELAYOUT_CROSS_ARCH  the target architecture (e.g. arm64)
#   HOLELAYOUT_EMULATED    "qemu-user": the target's programs run here under
#                          qemu's user-mode emulator, not on a real machine
# and SOURCE_DATE_EPOCH, TZ, LC_ALL, LANG and HOLELAYOUT_* of the caller.
#
# Usage: tools/arm64/in-cross-root.sh [--refresh-lists] ARCH COMMAND [ARGUMENT...]
#   --refresh-lists  fetch apt's package lists anew first (for the scripts
#                    that download packages, tools/test/fetch-rs274.sh)
# It must run as root; otherwise it calls itself through sudo.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
project=$(pwd)
refresh=false
if [ "${1:-}" = --refresh-lists ]; then
    refresh=true
    shift
fi
if [ $# -lt 2 ]; then
    echo "usage: $0 [--refresh-lists] ARCH COMMAND [ARGUMENT...]" >&2
    exit 2
fi
arch=$1
shift

if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=SOURCE_DATE_EPOCH,TZ,LC_ALL,LANG,HOLELAYOUT_MATRIX_CACHE,HOLELAYOUT_MATRIX_WORK \
        bash "$0" $($refresh && echo --refresh-lists) "$arch" "$@"
fi

source "$source_dir/scripts/packages.sh"
source "$source_dir/tools/lib/debian-roots.sh"
release=$(. /etc/os-release && echo "$VERSION_CODENAME")
cache=${HOLELAYOUT_MATRIX_CACHE:-/var/cache/holelayout-release-matrix}
work=${HOLELAYOUT_MATRIX_WORK:-/var/tmp/holelayout-release-matrix}
mkdir -p "$cache" "$work/roots"

mapfile -t packages < <(cross_packages "$arch")
find_cross_root "$arch" "${packages[@]}"

root="$work/roots/$release-cross-$arch-$(date +%Y%m%d-%H%M%S)-$$"
trap 'rm -rf "$root" "$root.changes"' EXIT
uid=${SUDO_UID:-0}
gid=${SUDO_GID:-0}

# What the command sees of the caller's environment, quoted for the shell
# inside.
environment=(HOLELAYOUT_CROSS_ARCH="$arch" HOLELAYOUT_EMULATED=qemu-user)
while IFS='=' read -r name _; do
    case "$name" in
    SOURCE_DATE_EPOCH | TZ | LC_ALL | LANG | HOLELAYOUT_*) environment+=("$name=${!name}") ;;
    esac
done < <(env)
command_line=$(printf '%q ' env "${environment[@]}" HOME=/home/builder USER=builder LOGNAME=builder "$@")

refresh_step=:
$refresh && refresh_step='apt-get -o DPkg::Lock::Timeout=900 update -q'
in_root_at --overlay "$cross_root" --bind "$project" "$root" "
    $refresh_step
    mkdir -p /home/builder
    chown $uid:$gid /home/builder
    cd $(printf %q "$project")
    umask $(umask)
    exec setpriv --reuid=$uid --regid=$gid --clear-groups $command_line"
