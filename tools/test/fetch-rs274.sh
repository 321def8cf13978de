#!/bin/bash
# Fetches the standalone RS-274 G-code interpreter (rs274, from Debian's
# linuxcnc-uspace) into a folder without installing anything: the packages
# are downloaded with apt-get download and unpacked with dpkg -x. Shared
# libraries that this machine lacks are fetched the same way, and so is the
# Python runtime that the interpreter embeds, so that it never depends on
# whichever Python happens to be first on PATH. It works on any Debian
# release that has linuxcnc-uspace.
#
# Usage: tools/test/fetch-rs274.sh FOLDER
#
# Afterwards FOLDER/rs274 is a wrapper that sets LD_LIBRARY_PATH and
# PYTHONHOME and runs the interpreter; configure with
#   -DHOLELAYOUT_RS274_DIR=FOLDER
# to let the G-code tests use it. Running the script again reuses what it
# fetched before. On a release without linuxcnc-uspace (Debian's testing
# release may lack it for a while) there is no interpreter to fetch: the
# script says so, writes the reason into FOLDER/unavailable instead and
# succeeds, and the interpreter tests skip with that reason.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 FOLDER" >&2
    exit 2
fi
mkdir -p "$1"
dir=$(cd "$1" && pwd)
debs="$dir/debs"
root="$dir/root"
mkdir -p "$debs" "$root"

# The packages are of dpkg's own architecture (apt-get download's default),
# so their libraries are in its multiarch folders: x86_64-linux-gnu on a PC,
# aarch64-linux-gnu on a Raspberry Pi; asked of dpkg, not of a compiler or
# of DEB_HOST_ARCH, which a cross build sets to its target.
triplet=$(dpkg-architecture -a "$(dpkg --print-architecture)" -qDEB_HOST_MULTIARCH 2>/dev/null)
libpath="$root/usr/lib:$root/usr/lib/$triplet:$root/lib/$triplet"
python_home="$root/usr"

# No package is named here but linuxcnc-uspace: every other name comes from
# what apt says about the packages that need it, so that the script follows
# each release's own library names (libtirpc3 on one, libtirpc3t64 on the
# next).

source "$(dirname "$0")/unpacked-packages.sh"

# The loader's lines for the libraries of rs274 that it cannot find. (grep
# reads all of ldd's output: an early exit, as with -q, would make ldd die
# of SIGPIPE now and then, and pipefail would take that for "none missing".)
missing_libraries() {
    LD_LIBRARY_PATH="$libpath" ldd "$root/usr/bin/rs274" | grep 'not found' || true
}

# The fetched packages that hold a library the loader takes for rs274.
packages_in_use() {
    LD_LIBRARY_PATH="$libpath" ldd "$root/usr/bin/rs274" |
        awk -v root="$root" 'index($3, root) == 1 { print substr($3, length(root) + 1) }' |
        while read -r file; do
            grep -lxF "$file" "$debs"/*.files
        done | xargs -r -n 1 basename | sed 's/\.files$//' | sort -u
}

# A fresh machine may have no package lists yet: they are fetched as root,
# or through sudo.
rm -f "$dir/unavailable"
if ! downloadable linuxcnc-uspace; then
    as_root=()
    [ "$(id -u)" -ne 0 ] && as_root=(sudo)
    "${as_root[@]}" apt-get update -q >&2
fi
if ! downloadable linuxcnc-uspace; then
    release=$(. /etc/os-release && echo "${VERSION_CODENAME:-${PRETTY_NAME:-this release}}")
    rm -f "$dir/rs274"
    echo "Debian $release has no package linuxcnc-uspace, which holds rs274:" \
        "the G-code interpreter tests skip" >"$dir/unavailable"
    echo "rs274 is unavailable: $(cat "$dir/unavailable")"
    exit 0
fi
fetch linuxcnc-uspace

# The Python runtime that rs274 embeds, always with its standard library, so
# that the interpreter never depends on whichever Python this machine has.
python=$(depends_of linuxcnc-uspace | grep -E '^libpython3\.[0-9]+$' | head -n 1)
if [ -z "$python" ]; then
    echo "linuxcnc-uspace names no libpython3.N among its dependencies" >&2
    exit 1
fi
runtime=("$python")
for package in "$python" $(depends_of "$python"); do
    for dependency in $(depends_of "$package"); do
        case "$dependency" in "$python"-*) runtime+=("$dependency") ;; esac
    done
    case "$package" in "$python"-*) runtime+=("$package") ;; esac
done
fetch $(printf '%s\n' "${runtime[@]}" | sort -u)

# Whatever the loader still cannot find comes from the library packages that
# the packages in use depend on and this machine lacks; a library fetched
# that way may need another one in turn.
for attempt in 1 2 3 4 5 6; do
    [ -n "$(missing_libraries)" ] || break
    candidates=()
    for user in linuxcnc-uspace $(packages_in_use); do
        for package in $(depends_of "$user"); do
            case "$package" in lib*-dev | lib*-dbg) continue ;; lib*) ;; *) continue ;; esac
            [ -e "$debs/$package.files" ] && continue
            installed "$package" && continue
            downloadable "$package" && candidates+=("$package")
        done
    done
    [ ${#candidates[@]} -eq 0 ] && break
    fetch $(printf '%s\n' "${candidates[@]}" | sort -u)
done
missing=$(missing_libraries)
if [ -n "$missing" ]; then
    echo "rs274 still misses libraries that no dependency of its packages provides:" >&2
    echo "$missing" >&2
    exit 1
fi

cat >"$dir/rs274" <<WRAPPER
#!/bin/sh
# Runs the fetched rs274 with its own libraries and Python runtime. It maps
# its tool table to \$HOME/.tool.mmap: that goes in the working folder, not
# in the home of whoever runs it.
LD_LIBRARY_PATH="$libpath\${LD_LIBRARY_PATH:+:\$LD_LIBRARY_PATH}"
PYTHONHOME="$python_home"
PYTHONNOUSERSITE=1
HOME=\$PWD
export LD_LIBRARY_PATH PYTHONHOME PYTHONNOUSERSITE HOME
unset PYTHONPATH
exec "$root/usr/bin/rs274" "\$@"
WRAPPER
chmod +x "$dir/rs274"

# A smoke run: the interpreter must accept a trivial program.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'G20\nG00 X1 Y1\nM30\n' >"$probe/probe.ngc"
: >"$probe/empty.var"
echo 'T1 P1 Z0 D0.125' >"$probe/tool.tbl"
if ! (cd "$probe" && "$dir/rs274" -g -v empty.var -t tool.tbl probe.ngc) >"$probe/out" 2>&1 ||
    ! grep -q 'PROGRAM_END' "$probe/out"; then
    echo "the fetched rs274 does not run:" >&2
    cat "$probe/out" >&2
    exit 1
fi

echo "rs274 is ready: $dir/rs274"
echo "LD_LIBRARY_PATH=$libpath"
echo "PYTHONHOME=$python_home"
