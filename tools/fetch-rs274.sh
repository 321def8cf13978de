#!/bin/bash
# Fetches the standalone RS-274 G-code interpreter (rs274, from Debian's
# linuxcnc-uspace) into a folder without installing anything: the packages
# are downloaded with apt-get download and unpacked with dpkg -x. Shared
# libraries that this machine lacks are fetched the same way, and so is the
# Python runtime that the interpreter embeds, so that it never depends on
# whichever Python happens to be first on PATH.
#
# Usage: tools/fetch-rs274.sh FOLDER
#
# Afterwards FOLDER/rs274 is a wrapper that sets LD_LIBRARY_PATH and
# PYTHONHOME and runs the interpreter; configure with
#   -DHOLELAYOUT_RS274_DIR=FOLDER
# to let the G-code tests use it. Running the script again reuses what it
# fetched before.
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

libpath="$root/usr/lib:$root/usr/lib/x86_64-linux-gnu:$root/lib/x86_64-linux-gnu"
python_home="$root/usr"

# The packages whose libraries rs274 loads beyond those of linuxcnc-uspace,
# by library file name; only the ones this machine lacks are fetched.
declare -A package_of=(
    [libboost_python311.so.1.74.0]=libboost-python1.74.0
    [libpython3.11.so.1.0]=libpython3.11
    [libedit.so.2]=libedit2
    [libtirpc.so.3]=libtirpc3
    [libbsd.so.0]=libbsd0
    [libmd.so.0]=libmd0
    [libgssapi_krb5.so.2]=libgssapi-krb5-2
    [libkrb5.so.3]=libkrb5-3
    [libk5crypto.so.3]=libk5crypto3
    [libkrb5support.so.0]=libkrb5support0
    [libkeyutils.so.1]=libkeyutils1
    [libcom_err.so.2]=libcom-err2
    [libexpat.so.1]=libexpat1
    [libz.so.1]=zlib1g
    [libtinfo.so.6]=libtinfo6
    [libstdc++.so.6]=libstdc++6
    [libgcc_s.so.1]=libgcc-s1
)

# Downloads and unpacks the named packages (those not fetched before).
fetch() {
    local wanted=()
    local package
    for package in "$@"; do
        if [ ! -e "$debs/$package.unpacked" ]; then wanted+=("$package"); fi
    done
    [ ${#wanted[@]} -eq 0 ] && return 0
    echo "fetching ${wanted[*]}" >&2
    # A fresh machine may have no package lists yet.
    if ! (cd "$debs" && apt-get download -q -o APT::Sandbox::User=root "${wanted[@]}" >&2); then
        apt-get update -q >&2
        (cd "$debs" && apt-get download -q -o APT::Sandbox::User=root "${wanted[@]}" >&2)
    fi
    for package in "${wanted[@]}"; do
        local deb
        deb=$(ls "$debs/${package}"_*.deb | head -n 1)
        dpkg -x "$deb" "$root"
        touch "$debs/$package.unpacked"
    done
}

# The interpreter, boost.python and the Python runtime with its standard
# library, all of one Debian release.
fetch linuxcnc-uspace libboost-python1.74.0 libpython3.11 libpython3.11-minimal \
    libpython3.11-stdlib

# Whatever the loader still cannot find, until nothing is missing (a library
# fetched here may need another one in turn).
for attempt in 1 2 3 4 5; do
    missing=$(LD_LIBRARY_PATH="$libpath" ldd "$root/usr/bin/rs274" | awk '/not found/ {print $1}')
    [ -z "$missing" ] && break
    packages=()
    for lib in $missing; do
        if [ -z "${package_of[$lib]:-}" ]; then
            echo "rs274 needs $lib, which this script does not know how to fetch" >&2
            exit 1
        fi
        packages+=("${package_of[$lib]}")
    done
    fetch "${packages[@]}"
done
if LD_LIBRARY_PATH="$libpath" ldd "$root/usr/bin/rs274" | grep -q 'not found'; then
    echo "rs274 still misses libraries:" >&2
    LD_LIBRARY_PATH="$libpath" ldd "$root/usr/bin/rs274" | grep 'not found' >&2
    exit 1
fi

cat >"$dir/rs274" <<WRAPPER
#!/bin/sh
# Runs the fetched rs274 with its own libraries and Python runtime.
LD_LIBRARY_PATH="$libpath\${LD_LIBRARY_PATH:+:\$LD_LIBRARY_PATH}"
PYTHONHOME="$python_home"
PYTHONNOUSERSITE=1
export LD_LIBRARY_PATH PYTHONHOME PYTHONNOUSERSITE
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
