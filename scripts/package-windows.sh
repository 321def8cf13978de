#!/usr/bin/env bash
# Installs what is missing and writes the Windows (x64) release into
# build/package/:
#   holelayout-<version>-windows-x64.zip    a folder that runs where it is unpacked
#   holelayout-<version>-setup-x64.exe      an installer of the same files (NSIS)
# cross-built with Debian's mingw-w64 against a Qt built from Debian's own
# qt6-base source (tools/windows/build-qt.sh, kept in a cache after its
# first build; its DLLs are checked against the hashes recorded for its
# recipe, tools/windows/check-qt.sh). The same commit gives the same zip,
# byte for byte, whichever cache built it.
#
# All or nothing: the release is made in build/package-windows/ and moved
# into build/package/ only once both files are complete. Each step writes
# its log into build/package-windows-logs/; a failed step is named with its
# log, and leaves nothing in build/package/.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
source scripts/packages.sh
install_missing "${WINDOWS_RELEASE_PACKAGES[@]}"

source scripts/source-date-epoch.sh
# Nothing of the caller's umask, time zone or language gets in. LANGUAGE
# too goes: it outranks LC_ALL for the tools' messages, and objdump's are
# read below (translated, they name no DLL, and the release lacks them all).
umask 0022
export TZ=UTC LC_ALL=C.UTF-8
unset LANGUAGE
echo "== SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH ($(date -u -R -d "@$SOURCE_DATE_EPOCH"))"

work=$source_dir/build/package-windows
logs=$source_dir/build/package-windows-logs
out=$source_dir/build/package
rm -rf "$work" "$logs"
mkdir -p "$work" "$logs"
# An earlier release must not pass for this one if this one fails.
rm -f "$out"/holelayout-*-windows-x64.zip "$out"/holelayout-*-setup-x64.exe

mingw=x86_64-w64-mingw32
objdump=$mingw-objdump
strip=$mingw-strip

# Runs one step with its output in its own log; on failure says which step
# and where the log is, shows its end, and stops.
step() {
    local name=$1
    shift
    local log=$logs/$name.log
    echo "== $name"
    # In a subshell of its own, so that every failing command in it ends
    # the step (bash ignores set -e inside a condition).
    local status=0
    set +e
    (
        set -e
        "$@"
    ) >"$log" 2>&1
    status=$?
    set -e
    if [ $status -ne 0 ]; then
        echo "package-windows: the step \"$name\" failed; its log is $log" >&2
        echo "-- the end of $log:" >&2
        tail -n 40 "$log" >&2
        exit 1
    fi
}

build_qt() {
    bash tools/windows/build-qt.sh >"$work/qt-prefix"
}

configure() {
    # GNU ld orders a program's import tables by the paths under which the
    # link names the import libraries, and Qt's cache may be anywhere: Qt is
    # reached through a link inside the build folder, which the build names
    # by a relative path, so that the program is the same bytes wherever the
    # cache is.
    mkdir -p "$work/build"
    ln -s "$qt" "$work/build/qt"
    # From a clean folder, as for the Debian package: nothing built at
    # another time or from other sources gets in.
    cmake -S . -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/windows-x64-toolchain.cmake" \
        -DCMAKE_PREFIX_PATH="$work/build/qt" -DCMAKE_FIND_ROOT_PATH="$work/build/qt" \
        -DBUILD_TESTING=OFF -DHOLELAYOUT_BENCHMARKS=OFF
}

compile() {
    cmake --build "$work/build"
    # The program where its install rule puts it (the rest is for Linux).
    cmake --install "$work/build" --prefix "$work/install"
}

# The DLLs a PE file imports, as its import table names them.
imports() {
    "$objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'
}

# Where the DLLs come from: Qt, the compiler's runtime, and Windows itself
# (Wine's copies stand for those, since the check runs under Wine).
runtime_dirs=()
windows_dlls=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/wine/x86_64-windows

find_dll() {
    local name=$1 dir found
    for dir in "$qt/bin" "${runtime_dirs[@]}"; do
        found=$(find "$dir" -maxdepth 1 -iname "$name" -print -quit)
        [ -n "$found" ] && { echo "$found"; return 0; }
    done
    return 1
}

# Copies the program, the plugins it needs and every DLL they import, found
# by reading the import tables one file after another, and strips them.
stage_program() {
    local file dll source queue=() seen=" " system_dlls=()
    mkdir -p "$folder"
    cp "$work/install/bin/holelayout.exe" "$folder/"
    # Qt loads the window system's plugin when it starts; without it the
    # program cannot open a window. The style makes it look like Windows:
    # Qt 6.4's windowsvista plugin, which Qt 6.7 merged into modernwindows
    # (windowsvista and windows11).
    mkdir -p "$folder/platforms"
    cp "$qt/plugins/platforms/qwindows.dll" "$folder/platforms/"
    local candidate style=
    for candidate in qmodernwindowsstyle.dll qwindowsvistastyle.dll; do
        if [ -f "$qt/plugins/styles/$candidate" ]; then
            style=$candidate
            break
        fi
    done
    if [ -z "$style" ]; then
        echo "Qt has no Windows style plugin in $qt/plugins/styles"
        return 1
    fi
    mkdir -p "$folder/styles"
    cp "$qt/plugins/styles/$style" "$folder/styles/"
    # The plugins' own folder is this one: no path of the machine that built
    # Qt is looked at on the user's.
    printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\n' >"$folder/qt.conf"

    mapfile -t queue < <(find "$folder" -name '*.exe' -o -name '*.dll' | sort)
    while [ ${#queue[@]} -gt 0 ]; do
        file=${queue[0]}
        queue=("${queue[@]:1}")
        echo "$(realpath --relative-to="$folder" "$file") imports:"
        while read -r dll; do
            case $seen in *" ${dll,,} "*) echo "  $dll (seen)"; continue ;; esac
            seen+="${dll,,} "
            if source=$(find_dll "$dll"); then
                echo "  $dll from $source"
                cp "$source" "$folder/"
                queue+=("$folder/$(basename "$source")")
            elif [[ ${dll,,} == api-ms-win-* || ${dll,,} == ext-ms-win-* ]]; then
                # An API set: Windows' loader maps it to its own DLLs.
                echo "  $dll from Windows (an API set)"
                system_dlls+=("$dll")
            elif [ -n "$(find "$windows_dlls" -maxdepth 1 -iname "$dll" -print -quit)" ]; then
                echo "  $dll from Windows"
                system_dlls+=("$dll")
            else
                echo "$file needs $dll, which neither Qt, the compiler's runtime nor Windows has"
                return 1
            fi
        done < <(imports "$file")
    done
    echo "From Windows: ${system_dlls[*]}"
    # strip stamps each PE header with SOURCE_DATE_EPOCH.
    find "$folder" \( -name '*.exe' -o -name '*.dll' \) -exec "$strip" --strip-all {} +

    # The program file carries its icon (four sizes) and its version.
    local resources
    resources=$("$mingw-windres" -i "$folder/holelayout.exe" -O rc)
    if [ "$(grep -c 'RT_ICON' <<<"$resources")" -ne 4 ] || ! grep -q 'RT_GROUP_ICON' <<<"$resources"; then
        echo "holelayout.exe lacks its icon"
        return 1
    fi
    grep -q "VALUE \"ProductVersion\", \"$version\"" <<<"$resources" ||
        { echo "holelayout.exe lacks its version information"; return 1; }
}

# The licences a binary release needs: the program's, Qt's (with which Qt
# source built the DLLs, and that they may be replaced), the runtime's.
stage_licences() {
    local licences=$folder/licenses recipe=$qt/holelayout-qt-recipe.txt
    mkdir -p "$licences/Qt" "$licences/MinGW-w64"
    cp LICENSE "$licences/holelayout-LICENSE.txt"

    # The Qt source, as the recipe of the cached Qt names it, was kept
    # beside the builds: Qt's licence texts and Debian's copyright file
    # (which covers the libraries bundled in Qt: zlib, libpng, libjpeg,
    # FreeType, HarfBuzz, PCRE2, ...) come from it.
    local qt_source qt_source_version sources orig debian
    # (Its line "source PACKAGE VERSION": three words, whatever other lines say.)
    read -r _ qt_source qt_source_version < <(awk '$1 == "source" && NF == 3' "$recipe")
    sources=$(dirname "$qt")/sources/$qt_source-$qt_source_version
    orig=$(ls "$sources"/*.orig.tar.*)
    debian=$(ls "$sources"/*.debian.tar.*)
    tar -xf "$orig" -C "$licences/Qt" --strip-components=1 --wildcards '*/LICENSES/*'
    tar -xf "$debian" -C "$work" debian/copyright
    cp "$work/debian/copyright" "$licences/Qt/debian-copyright.txt"
    local options
    options=$(sed -n 's/^configure //p' "$recipe")
    {
        echo "The Qt libraries and plugins in this folder (Qt6*.dll, platforms\\,"
        echo "styles\\) are Qt $qt_version, used under the GNU Lesser General Public"
        echo "License version 3: LICENSES\\LGPL-3.0-only.txt, which adds permissions"
        echo "to the GNU General Public License version 3, LICENSES\\GPL-3.0-only.txt."
        echo
        echo "They are built from Debian's source package $qt_source, version"
        echo "$qt_source_version (Qt's source with Debian's patches; nothing of ours is"
        echo "changed or added), as Debian's archive keeps it:"
        echo "    apt-get source $qt_source=$qt_source_version"
        echo "or from the snapshot archive of Debian's past packages;"
        echo "cross-compiled for 64-bit Windows with Debian's MinGW-w64 GCC"
        echo "($gcc_package), configured with"
        echo
        fold -s -w 72 <<<"$options" | sed 's/ *$//; s/^/    /'
        echo
        echo "You may replace these DLLs with your own build of Qt $qt_version for"
        echo "MinGW-w64 (64-bit, the same GCC version): holelayout.exe loads the"
        echo "Qt6*.dll files that lie beside it, and the plugins in platforms\\ and"
        echo "styles\\."
        echo
        echo "debian-copyright.txt names the authors and licences of every part of that"
        echo "source, the libraries bundled in Qt among them (zlib, libpng, libjpeg,"
        echo "FreeType, HarfBuzz, PCRE2, ...); LICENSES\\ holds the licence texts that"
        echo "Qt's source carries."
    } | sed 's/$/\r/' >"$licences/Qt/README.txt"

    # libgcc and libstdc++: GPL 3 with the GCC Runtime Library Exception,
    # which Debian's copyright file of GCC quotes in full. winpthreads and
    # the start-up code linked into the program: mingw-w64's copyright file.
    cp /usr/share/doc/gcc-mingw-w64-base/copyright "$licences/MinGW-w64/gcc-copyright.txt"
    cp /usr/share/common-licenses/GPL-3 "$licences/MinGW-w64/GPL-3.txt"
    cp /usr/share/doc/mingw-w64-common/copyright "$licences/MinGW-w64/mingw-w64-copyright.txt"
    {
        echo "libgcc_s_seh-1.dll and libstdc++-6.dll are GCC's runtime"
        echo "($gcc_package), under the GNU General"
        echo "Public License version 3 (GPL-3.txt) with the GCC Runtime Library"
        echo "Exception, which gcc-copyright.txt quotes in full."
        echo
        echo "libwinpthread-1.dll, and the start-up code linked into holelayout.exe,"
        echo "are MinGW-w64's ($mingw_w64_package), under the licences"
        echo "that mingw-w64-copyright.txt names: winpthreads under the MIT (Expat)"
        echo "licence and the BSD licences listed for its files."
    } | sed 's/$/\r/' >"$licences/MinGW-w64/README.txt"

    sed -e "s/@VERSION@/$version/g" -e "s/@QT_VERSION@/$qt_version/g" \
        packaging/windows/README.txt.in | sed 's/$/\r/' >"$folder/README.txt"
}

# Every file bears the release's time, and the one mode, whatever the
# checkout and the umask were.
settle_times() {
    find "$folder" -type d -exec chmod 0755 {} + -o -type f -exec chmod 0644 {} +
    find "$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

write_zip() {
    (cd "$work/release" && python3 "$source_dir/packaging/windows/write_zip.py" \
        "$(basename "$folder")" "$work/result/$zip_name")
}

# The installer's lists of files, from the staged folder: what goes where,
# and what the uninstaller deletes, folder by folder, deepest folder last.
write_installer_lists() {
    local lists=$work/nsis dir file windows_dir
    mkdir -p "$lists"
    : >"$lists/install-files.nsh"
    : >"$lists/uninstall-files.nsh"
    while read -r dir; do
        dir=${dir#.}
        dir=${dir#/}
        windows_dir=${dir:+\\${dir//\//\\}}
        echo "SetOutPath \"\$INSTDIR$windows_dir\"" >>"$lists/install-files.nsh"
        while read -r file; do
            echo "File \"$folder${dir:+/$dir}/$file\"" >>"$lists/install-files.nsh"
            echo "Delete \"\$INSTDIR$windows_dir\\$file\"" >>"$lists/uninstall-files.nsh"
        done < <(find "$folder${dir:+/$dir}" -maxdepth 1 -type f -printf '%f\n' | sort)
    done < <(cd "$folder" && find . -type d | sort)
    # Folders: the deepest first, each only if it is empty then.
    (cd "$folder" && find . -mindepth 1 -type d | sort -r) | while read -r dir; do
        dir=${dir#./}
        echo "RMDir \"\$INSTDIR\\${dir//\//\\}\"" >>"$lists/uninstall-files.nsh"
    done
    echo "SetOutPath \"\$INSTDIR\"" >>"$lists/install-files.nsh"
}

write_installer() {
    local size_kb copyright
    # The installed files' size, in whole KiB, as Windows' list of programs shows it.
    size_kb=$(find "$folder" -type f -printf '%s\n' | awk '{ total += $1 } END { print int((total + 1023) / 1024) }')
    copyright=$(sed -n 's/^Copyright (c) /Copyright (c) /p' LICENSE | head -n 1)
    makensis -V3 -INPUTCHARSET UTF8 \
        -DVERSION="$version" -DSTAGE="$folder" -DFILES="$work/nsis" -DSIZE_KB="$size_kb" \
        -DICON="$source_dir/packaging/windows/holelayout.ico" -DCOPYRIGHT="$copyright" \
        -DOUTFILE="$work/result/$setup_name" packaging/windows/holelayout.nsi
}

step qt build_qt
qt=$(cat "$work/qt-prefix")
echo "   Qt: $qt"
# A release from a Qt other than the recorded one must not pass; what the
# check says shows here, not in a step's log.
bash tools/windows/check-qt.sh "$qt"
step configure configure
step build compile

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$work/build/CMakeCache.txt")
qt_version=$(sed -n 's/^#define QT_VERSION_STR "\(.*\)"$/\1/p' "$qt/include/QtCore/qconfig.h")
gcc_package=$(dpkg-query -W -f='gcc-mingw-w64-x86-64-posix-runtime ${Version}' gcc-mingw-w64-x86-64-posix-runtime)
mingw_w64_package=$(dpkg-query -W -f='mingw-w64-x86-64-dev ${Version}' mingw-w64-x86-64-dev)
for runtime in libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll; do
    runtime_dirs+=("$(dirname "$(realpath "$($mingw-g++-posix -print-file-name=$runtime)")")")
done
folder=$work/release/holelayout-$version
zip_name=holelayout-$version-windows-x64.zip
setup_name=holelayout-$version-setup-x64.exe
mkdir -p "$work/result"

step stage stage_program
step licences stage_licences
settle_times
step zip write_zip
step installer-lists write_installer_lists
step installer write_installer

# Only now, both complete: into build/package, each by a rename.
mkdir -p "$out"
mv -f "$work/result/$zip_name" "$work/result/$setup_name" "$out/"
ls -l "$out/$zip_name" "$out/$setup_name"
sha256sum "$out/$zip_name" "$out/$setup_name"
echo "Wrote $out/$zip_name and $out/$setup_name"
