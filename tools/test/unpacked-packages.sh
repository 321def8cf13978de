# Sourced by the scripts that unpack Debian packages into a folder of their
# own without installing them (tools/test/fetch-rs274.sh, tools/test/fetch-bcnc.sh).
# The caller sets $debs, where the downloaded packages and the list of each
# one's files are kept, and $root, where they are unpacked.

# The names in a package's Depends field, first alternatives, without
# versions or architecture qualifiers.
depends_of() {
    apt-cache show --no-all-versions "$1" 2>/dev/null |
        sed -n 's/^Depends: //p' | tr ',' '\n' |
        sed -e 's/|.*//' -e 's/(.*)//' -e 's/:any//' -e 's/[[:space:]]//g' | sed '/^$/d' | sort -u
}

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# A real package apt can download (not a virtual name).
downloadable() {
    local candidate
    candidate=$(apt-cache policy "$1" 2>/dev/null | awk '$1 == "Candidate:" { print $2 }')
    [ -n "$candidate" ] && [ "$candidate" != "(none)" ]
}

deb_of() {
    ls "$debs/${1}"_*.deb | head -n 1
}

# Downloads the named packages (those not downloaded before) and keeps the
# list of each one's files; nothing is unpacked yet.
download() {
    local wanted=()
    local package
    for package in "$@"; do
        if [ ! -e "$debs/$package.files" ]; then wanted+=("$package"); fi
    done
    [ ${#wanted[@]} -eq 0 ] && return 0
    echo "fetching ${wanted[*]}" >&2
    (cd "$debs" && apt-get download -q -o APT::Sandbox::User=root "${wanted[@]}" >&2)
    for package in "${wanted[@]}"; do
        dpkg-deb -c "$(deb_of "$package")" | awk '{ print $6 }' | sed 's|^\./|/|' >"$debs/$package.files"
    done
}

# Downloads and unpacks the named packages (those not unpacked before).
fetch() {
    download "$@"
    local package
    for package in "$@"; do
        if [ ! -e "$debs/$package.unpacked" ]; then
            dpkg -x "$(deb_of "$package")" "$root"
            : >"$debs/$package.unpacked"
        fi
    done
}
