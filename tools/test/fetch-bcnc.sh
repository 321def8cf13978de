#!/bin/bash
# Fetches bCNC, the GRBL sender of Debian's bcnc package, into a folder
# without installing anything: the packages are downloaded with apt-get
# download and unpacked with dpkg -x. Its CNC module expands canned drilling
# cycles into plain moves, which is what a GRBL machine needs of our programs.
# The Python modules that CNC imports and this machine lacks are fetched the
# same way, from the packages that bcnc depends on, and so are the shared
# libraries that those modules load.
#
# Usage: tools/test/fetch-bcnc.sh FOLDER
#
# Afterwards FOLDER/python3 runs this machine's python3 with PYTHONPATH and
# LD_LIBRARY_PATH set so that "import CNC" works; configure with
#   -DHOLELAYOUT_BCNC_DIR=FOLDER
# to let the G-code tests use it. On a Debian release without bcnc the script
# says so, leaves the reason in FOLDER/unavailable and succeeds: the test then
# reports itself skipped with that reason. Running the script again reuses
# what it fetched before.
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
rm -f "$dir/unavailable" "$dir/python3"

# Debian's own interpreter: the modules fetched from Debian's packages are
# built for it, whichever python3 comes first on PATH. Nothing of another
# Python's settings may reach it.
python=/usr/bin/python3
unset PYTHONHOME PYTHONPATH
if [ ! -x "$python" ]; then
    echo "$python is missing: install Debian's python3 package" >&2
    exit 1
fi

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)

# No package is named here but bcnc: every other name comes from what apt
# says about the packages it depends on, so that the script follows each
# release's own names.

source "$(dirname "$0")/unpacked-packages.sh"

# bcnc's Python dependencies and theirs in turn (python3-NAME, and the
# interpreter's own python3.N-NAME): the packages that may ship a module
# that CNC imports. Worked out once, when first asked for.
python_closure() {
    if [ ! -e "$debs/python-closure" ]; then
        python_closure_uncached >"$debs/python-closure.part"
        mv "$debs/python-closure.part" "$debs/python-closure"
    fi
    cat "$debs/python-closure"
}

python_closure_uncached() {
    local seen=" " queue=(bcnc) package dependency
    while [ ${#queue[@]} -gt 0 ]; do
        package=${queue[0]}
        queue=("${queue[@]:1}")
        for dependency in $(depends_of "$package"); do
            # python3-tk of Debian 13 ships no module of its own: it
            # depends on python3.13-tk, which does.
            case "$dependency" in
            python3-*-dev | python3-*-dbg | python3.*-dev | python3.*-dbg) continue ;;
            python3-* | python3.[0-9]*-*) ;;
            *) continue ;;
            esac
            case "$seen" in *" $dependency "*) continue ;; esac
            seen+="$dependency "
            queue+=("$dependency")
            echo "$dependency"
        done
    done
}

# Whether a package's file list holds the top-level module $2, as a package
# folder, a source file or an extension, in the shared folder or in the
# interpreter's own.
ships_module() {
    grep -qE "^/usr/lib/python3[^/]*/(dist-packages/|lib-dynload/)?$2(/__init__\.py|\.py|\.cpython-[^/]*\.so|\.abi3\.so|\.so)\$" \
        "$debs/$1.files"
}

# The package of bcnc's dependencies that ships module $1: by Debian's
# naming rule it is python3-$1, so that one is looked at first; the others
# are downloaded one by one until one holds it.
package_of_module() {
    local conventional
    conventional="python3-$(echo "$1" | tr 'A-Z_' 'a-z-')"
    local closure package
    closure=$(python_closure)
    for package in "$conventional" $(echo "$closure" | grep -vxF "$conventional"); do
        echo "$closure" | grep -qxF "$package" || continue
        downloadable "$package" || continue
        download "$package"
        if ships_module "$package" "$1"; then
            echo "$package"
            return 0
        fi
    done
    return 1
}

# The library folders among what was unpacked (a library may sit in a
# folder of its own, as alternatives do, e.g. .../blas/).
library_path() {
    find "$root" -name 'lib*.so*' \( -type f -o -type l \) -printf '%h\n' 2>/dev/null | sort -u | paste -sd:
}

python_path() {
    local bcnc_dir version
    bcnc_dir=$(dirname "$(find "$root" -name CNC.py -print -quit)")
    version=$("$python" -c 'import sys; print("%d.%d" % sys.version_info[:2])')
    local entries=("$bcnc_dir")
    [ -d "$bcnc_dir/lib" ] && entries+=("$bcnc_dir/lib")
    entries+=("$root/usr/lib/python3/dist-packages" "$root/usr/lib/python$version"
        "$root/usr/lib/python$version/lib-dynload")
    (IFS=:; echo "${entries[*]}")
}

# The libraries that the unpacked libraries and extensions need and the
# loader cannot find, with what has been fetched so far. (grep reads all of
# ldd's output: an early exit would make ldd die of SIGPIPE now and then.)
missing_libraries() {
    local libpath
    libpath=$(library_path)
    find "$root" -name '*.so*' -type f 2>/dev/null | while read -r file; do
        LD_LIBRARY_PATH="$libpath" ldd "$file" 2>/dev/null | grep 'not found' || true
    done | awk '{ print $1 }' | sort -u
}

# The error of "import CNC" with what has been fetched so far; empty once it
# imports.
import_error() {
    (cd "$dir" && env PYTHONPATH="$(python_path)" LD_LIBRARY_PATH="$(library_path)" \
        PYTHONNOUSERSITE=1 PYTHONDONTWRITEBYTECODE=1 HOME="$dir" \
        "$python" -c 'import CNC' >/dev/null 2>"$dir/import-error") && return 0
    cat "$dir/import-error"
}

# A fresh machine may have no package lists yet.
if ! downloadable bcnc; then "${as_root[@]}" apt-get update -q >&2; fi
if ! downloadable bcnc; then
    release=$(. /etc/os-release && echo "${PRETTY_NAME:-this release}")
    echo "$release has no bcnc package" >"$dir/unavailable"
    echo "$(cat "$dir/unavailable"): the bCNC expansion test will be skipped" >&2
    exit 0
fi
fetch bcnc
if [ -z "$(find "$root" -name CNC.py -print -quit)" ]; then
    echo "the bcnc package holds no CNC.py" >&2
    exit 1
fi

# Each round fetches what the last import attempt missed: the package of a
# missing module, or the packages that hold the libraries which the loader
# cannot find (a library may need another one in turn).
for _ in $(seq 1 12); do
    error=$(import_error)
    [ -z "$error" ] && break
    module=$(echo "$error" | sed -n "s/^ModuleNotFoundError: No module named '\([^'.]*\).*/\1/p" | tail -n 1)
    if [ -n "$module" ]; then
        if ! package=$(package_of_module "$module"); then
            echo "no package that bcnc depends on ships the Python module $module" >&2
            break
        fi
        fetch "$package"
        continue
    fi
    sonames=$( (echo "$error" | sed -n 's/.*: \([^: ]*\): cannot open shared object file.*/\1/p'
        missing_libraries) | sort -u)
    [ -n "$sonames" ] || break
    # The packages that may hold them: what the unpacked packages depend on
    # and this machine lacks (Python packages aside: those come by module).
    candidates=()
    for user in $(ls "$debs" | sed -n 's/\.unpacked$//p'); do
        for package in $(depends_of "$user"); do
            case "$package" in *-dev | *-dbg | *-doc | python3*) continue ;; esac
            [ -e "$debs/$package.unpacked" ] && continue
            installed "$package" && continue
            downloadable "$package" && candidates+=("$package")
        done
    done
    [ ${#candidates[@]} -eq 0 ] && break
    mapfile -t candidates < <(printf '%s\n' "${candidates[@]}" | sort -u)
    download "${candidates[@]}"
    holders=()
    for package in "${candidates[@]}"; do
        for soname in $sonames; do
            if grep -q "/$soname\$" "$debs/$package.files"; then holders+=("$package"); fi
        done
    done
    if [ ${#holders[@]} -eq 0 ]; then
        echo "no dependency of the fetched packages holds" $sonames >&2
        break
    fi
    mapfile -t holders < <(printf '%s\n' "${holders[@]}" | sort -u)
    fetch "${holders[@]}"
done
error=$(import_error)
rm -f "$dir/import-error"
if [ -n "$error" ]; then
    echo "bCNC's CNC module still does not import:" >&2
    echo "$error" >&2
    exit 1
fi

pythonpath=$(python_path)
libpath=$(library_path)
cat >"$dir/python3" <<WRAPPER
#!/bin/sh
# Runs Debian's python3 with the fetched bCNC and the modules it needs.
PYTHONPATH="$pythonpath"
LD_LIBRARY_PATH="$libpath\${LD_LIBRARY_PATH:+:\$LD_LIBRARY_PATH}"
PYTHONNOUSERSITE=1
PYTHONDONTWRITEBYTECODE=1
export PYTHONPATH LD_LIBRARY_PATH PYTHONNOUSERSITE PYTHONDONTWRITEBYTECODE
unset PYTHONHOME
exec "$python" "\$@"
WRAPPER
chmod +x "$dir/python3"

echo "bCNC is ready: $dir/python3 -c 'import CNC'"
echo "PYTHONPATH=$pythonpath"
[ -z "$libpath" ] || echo "LD_LIBRARY_PATH=$libpath"
