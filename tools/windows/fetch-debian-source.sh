#!/bin/bash
# Downloads one version of a Debian source package (its .dsc and tarballs)
# from the mirror that this machine's apt sources already name, without
# changing the machine's apt configuration: the deb-src entries go into a
# private apt folder, with its own package lists.
#
# Usage: tools/windows/fetch-debian-source.sh PACKAGE VERSION FOLDER
#
# Afterwards FOLDER holds PACKAGE_VERSION.dsc and the files it names, checked
# by apt against the mirror's signed index; unpack them with
#   dpkg-source -x FOLDER/PACKAGE_VERSION.dsc TARGET
# Works as root or as a normal user, with one-line .list files and deb822
# .sources files alike. Needs dpkg-dev (apt-get source).
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 PACKAGE VERSION FOLDER" >&2
    exit 2
fi
package=$1
version=$2
mkdir -p "$3"
folder=$(cd "$3" && pwd)

# shellcheck disable=SC1091
. /etc/os-release
codename=${VERSION_CODENAME:?/etc/os-release names no release codename}

apt_dir=$(mktemp -d)
trap 'rm -rf "$apt_dir"' EXIT
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
: >"$apt_dir/sources.list"

# The release's own suites (codename, -updates, -security): the source of
# the installed packages is in one of them.
release_suite() {
    case $1 in "$codename" | "$codename-updates" | "$codename-security") return 0 ;; esac
    return 1
}

# One-line entries: "deb [options] URI SUITE COMPONENT..." becomes the same
# line with deb-src, for the release's suites only.
one_line_sources() {
    local file line options uri suite components
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        while read -r line; do
            line=${line%%#*}
            [[ $line =~ ^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([^[:space:]]+)[[:space:]]+([^[:space:]]+)[[:space:]]+(.+)$ ]] ||
                continue
            options=${BASH_REMATCH[1]}
            uri=${BASH_REMATCH[2]}
            suite=${BASH_REMATCH[3]}
            components=${BASH_REMATCH[4]}
            release_suite "$suite" || continue
            echo "deb-src ${options}${uri} ${suite} ${components}"
        done <"$file"
    done
}

# deb822 stanzas whose Types include deb: the same URIs, components and key,
# with Types deb-src and only the release's suites.
deb822_sources() {
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk -v codename="$codename" '
            function flush(   n, i, s, kept) {
                if (types ~ /(^|[ \t])deb([ \t]|$)/ && enabled != "no" && uris != "") {
                    n = split(suites, s, /[ \t]+/)
                    kept = ""
                    for (i = 1; i <= n; i++)
                        if (s[i] == codename || s[i] == codename "-updates" || s[i] == codename "-security")
                            kept = kept " " s[i]
                    if (kept != "") {
                        print "Types: deb-src"
                        print "URIs: " uris
                        print "Suites:" kept
                        print "Components: " components
                        if (signed != "") print "Signed-By: " signed
                        print ""
                    }
                }
                types = uris = suites = components = signed = enabled = ""
            }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); next }
            # A field continued on indented lines: only a key written
            # into Signed-By spans lines.
            /^[ \t]/ { if (field == "signed-by") signed = signed "\n" $0; next }
            {
                field = tolower($1); sub(/:.*$/, "", field)
                value = $0; sub(/^[^:]*:[ \t]*/, "", value)
                if (field == "types") types = value
                else if (field == "uris") uris = value
                else if (field == "suites") suites = value
                else if (field == "components") components = value
                else if (field == "signed-by") signed = value
                else if (field == "enabled") enabled = tolower(value)
            }
            END { flush() }
        ' "$file"
    done
}

one_line_sources >"$apt_dir/sources.list.d/release-src.list"
deb822_sources >"$apt_dir/sources.list.d/release-src.sources"
if [ ! -s "$apt_dir/sources.list.d/release-src.list" ] && [ ! -s "$apt_dir/sources.list.d/release-src.sources" ]; then
    echo "No apt source of this machine names the $codename suites." >&2
    exit 1
fi

apt_options=(
    -o Dir::Etc::SourceList="$apt_dir/sources.list"
    -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
    -o Dir::State::Lists="$apt_dir/lists"
    -o Dir::Cache="$apt_dir/cache"
    -o Acquire::Languages=none
)
# Root's private folder may be closed to apt's download user.
[ "$(id -u)" -eq 0 ] && apt_options+=(-o APT::Sandbox::User=root)

apt-get "${apt_options[@]}" -q update
# Download into a fresh folder and move the files only once all arrived, so
# that FOLDER never holds a partial set.
download=$(mktemp -d -p "$folder")
(cd "$download" && apt-get "${apt_options[@]}" -q --download-only source "$package=$version")
mv "$download"/* "$folder"/
rmdir "$download"
