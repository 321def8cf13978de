#!/bin/bash
# Builds Qt for 64-bit Windows from this Debian release's own qt6-base source
# package, cross-compiled with Debian's mingw-w64, and keeps it in a cache
# outside the checkout. Installs what is missing first (as root or through
# sudo). The moc, rcc and uic it uses are the installed qt6-base-dev-tools,
# so the source fetched is that package's version.
#
# Usage: tools/windows/build-qt.sh
#
# Prints the Qt prefix, and nothing else, on standard output; the progress,
# a line per stage, goes to standard error, the full log to a file whose path
# is printed if the build fails. Use it as
#   qt=$(tools/windows/build-qt.sh)
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/windows-x64-toolchain.cmake \
#         -DCMAKE_PREFIX_PATH="$qt" -DCMAKE_FIND_ROOT_PATH="$qt" ...
# The DLLs are in $qt/bin, the plugins in $qt/plugins.
#
# The cache is HOLELAYOUT_WINDOWS_QT_CACHE, by default
# ${XDG_CACHE_HOME:-$HOME/.cache}/holelayout/windows-qt, one folder per
# Qt source version, mingw-w64 version and configure options (their hash
# names it). A folder is complete or absent: the build happens in a
# temporary folder beside it that is renamed only at the end.
# HOLELAYOUT_QT_JOBS sets the build's parallel jobs (default: one per core,
# at most 10).
#
# The DLLs are a function of the recipe alone, whoever calls this and when:
# the build runs in an environment of its own (no variable of the caller's,
# UTC, C.UTF-8, umask 022), every time it writes (rcc's resource times, the
# MIME database's gzip header, the source files' times) is the date of the
# Qt source package's changelog, and the source files are named /qt/src.
# tools/windows/check-qt.sh compares them with the recorded hashes.
set -euo pipefail
umask 0022
cd "$(dirname "$0")/../.."
source_dir=$PWD

say() { echo "windows/build-qt: $*" >&2; }

# shellcheck source=SCRIPTDIR/../../scripts/packages.sh
source scripts/packages.sh
install_missing "${WINDOWS_PACKAGES[@]}" >&2

qt_package=$(dpkg-query -W -f='${source:Package}' qt6-base-dev-tools)
qt_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools)
qt_upstream=$(dpkg-query -W -f='${source:Upstream-Version}' qt6-base-dev-tools)
qt_upstream=${qt_upstream%%+*}

# Configure options, decided once: switching a module on later rebuilds
# nearly everything. The program needs Core, Gui, Widgets and PrintSupport,
# its window tests need Test, and the platform plugins windows and
# offscreen. Debian's tarball lacks wintab.h (tablet events) and sqlite.
# Plugins that nothing loads are not built: the Direct2D platform plugin (a
# second copy of most of the Windows one) and the GIF, ICO and JPEG image
# formats (with the bundled libjpeg). The features that drop them gate only
# those plugins, so the DLLs that ship stay the same, byte for byte.
configure_options=(
    -release -shared
    -xplatform win32-g++
    -qt-host-path /usr
    -nomake examples -nomake tests
    -no-opengl -no-feature-vulkan -no-dbus -no-icu -no-openssl
    -no-feature-network -no-feature-xml -no-feature-concurrent -no-feature-sql
    -no-feature-tabletevent
    -no-feature-direct2d1_1 -no-feature-gif -no-feature-ico -no-feature-jpeg
    -qt-zlib -qt-libpng -qt-freetype -qt-harfbuzz -qt-pcre
)

# Qt 6.4 is built in batches: CMake compiles the C++ sources of each library
# eight to a file (CMAKE_UNITY_BUILD), so that their shared headers are read
# and their common templates compiled once per batch rather than per source.
# It does two fifths less work, and the machines of CI have two cores. Qt 6.4
# has no such option of its own, nor a list of the sources that must stay
# apart; the lists below are ours, for qt6-base 6.4.2 alone (another Qt
# version is built one source at a time, as before). Each source of the
# batches was compiled once in its batch and once alone, at -O0 without
# inlining, and the code and data of every function and object it defines
# compared: the same, but for what the batch knows better (constants of the
# other sources, functions that throw nothing). Compiled alone:
# - sources that set up or take away what the headers define (_CRT_RAND_S,
#   WINVER, _WIN32_WINNT, QT_NO_CAST_FROM_ASCII, QT_NO_URL_CAST_FROM_STRING,
#   CBOR_NO_ENCODER_API, BUILDING_QSOCKETNOTIFIER, Q_TEST_QPIXMAPCACHE, the
#   removed API's QT_*_BUILD_REMOVED_API; qlogging.cpp and qglobal.cpp undefine
#   qWarning and qFatal), and those Qt compiles without its precompiled header
#   (qsimd.cpp, qdrawhelper.cpp, qwindowsprintersupport.cpp), with the one
#   that needs what qcborcommon.cpp hides (qcborstreamwriter.cpp);
# - sources whose own names, tables or macros clash with another's of their
#   batch (the batch does not compile);
# - sources that would compile otherwise in a batch: qitemdelegate.cpp's
#   DBL_DIG of 10 when no <float.h> came before (a batch has 15),
#   simplewidgets.cpp's extern childWidgets() (a batch binds it to
#   qaccessiblewidget.cpp's static one), qwindowsdrag.cpp's debug output of
#   an IDataObject (a batch finds another source's operator<<).
# The bundled C libraries (zlib, PCRE2, FreeType, libpng) are compiled a
# source at a time: zlib and PCRE2 do not compile in batches, and C sources
# are quick alone. The lists are carried out by a CMake script run once all
# targets exist; a name in them that no target compiles stops the configure.
unity_separate_targets=()
unity_separate_sources=()
if [ "$qt_upstream" = 6.4.2 ]; then
    unity_separate_targets=(BundledZLIB BundledPcre2 BundledFreetype BundledLibpng)
    unity_separate_sources=(
        corelib/compat/removed_api.cpp corelib/global/qglobal.cpp corelib/global/qlogging.cpp
        corelib/global/qrandom.cpp corelib/global/qsimd.cpp corelib/io/qurlrecode.cpp
        corelib/kernel/qmetaobjectbuilder.cpp corelib/kernel/qsocketnotifier.cpp
        corelib/mimetypes/qmimemagicrule.cpp corelib/mimetypes/qmimemagicrulematcher.cpp
        corelib/mimetypes/qmimetypeparser.cpp corelib/serialization/qcborcommon.cpp
        corelib/serialization/qcborstreamwriter.cpp corelib/text/qstring.cpp
        corelib/text/qunicodetools.cpp corelib/time/qjalalicalendar.cpp corelib/tools/qhash.cpp
        gui/image/qpixmapcache.cpp gui/kernel/qplatformintegrationfactory.cpp
        gui/kernel/qwindowsysteminterface.cpp gui/painting/qdrawhelper.cpp
        gui/text/qtextmarkdownwriter.cpp gui/text/windows/qwindowsfontengine.cpp
        gui/util/qpkmhandler.cpp
        plugins/platforms/windows/qwindowsdialoghelpers.cpp plugins/platforms/windows/qwindowsdrag.cpp
        plugins/platforms/windows/qwindowspointerhandler.cpp plugins/platforms/windows/qwindowsservices.cpp
        plugins/platforms/windows/qwindowssystemtrayicon.cpp plugins/platforms/windows/qwindowstheme.cpp
        plugins/platforms/windows/qwindowswindow.cpp plugins/styles/windowsvista/qwindowsxpstyle.cpp
        printsupport/platform/windows/qwindowsprintersupport.cpp testlib/qteamcitylogger.cpp
        widgets/accessible/qaccessiblewidgets.cpp widgets/accessible/simplewidgets.cpp
        widgets/compat/removed_api.cpp widgets/dialogs/qfiledialog.cpp
        widgets/itemviews/qitemdelegate.cpp widgets/widgets/qmdiarea.cpp
    )
fi
# The CMake script that sets those exceptions (CMAKE_PROJECT_INCLUDE runs it
# right after Qt's project(); it defers the work to the end of the top
# folder), after the two lists. Its text is part of the recipe.
# shellcheck disable=SC2016 # CMake's variables, expanded by CMake
unity_script='function(holelayout_targets dir out)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        holelayout_targets("${subdir}" more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()
function(holelayout_unity_exceptions)
    foreach(target IN LISTS holelayout_unity_separate_targets)
        set_property(TARGET ${target} PROPERTY UNITY_BUILD OFF)
    endforeach()
    holelayout_targets("${CMAKE_SOURCE_DIR}" targets)
    set(found "")
    foreach(target IN LISTS targets)
        get_property(dir TARGET ${target} PROPERTY SOURCE_DIR)
        get_property(sources TARGET ${target} PROPERTY SOURCES)
        foreach(source IN LISTS sources)
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${dir}" NORMALIZE OUTPUT_VARIABLE path)
            cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${CMAKE_SOURCE_DIR}/src" OUTPUT_VARIABLE name)
            if(name IN_LIST holelayout_unity_separate_sources)
                set_source_files_properties("${path}" TARGET_DIRECTORY ${target}
                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
                list(APPEND found "${name}")
            endif()
        endforeach()
    endforeach()
    foreach(name IN LISTS holelayout_unity_separate_sources)
        if(NOT name IN_LIST found)
            message(FATAL_ERROR "No target compiles src/${name}, which is to be compiled alone")
        endif()
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL holelayout_unity_exceptions)'
toolchain=$source_dir/cmake/windows-x64-toolchain.cmake
host_cmake_dir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake
jobs=${HOLELAYOUT_QT_JOBS:-$(($(nproc) < 10 ? $(nproc) : 10))}

# Everything the built Qt depends on; its hash names the cache folder.
recipe=$(
    echo "recipe 5"
    echo "source $qt_package $qt_version"
    dpkg-query -W -f='package ${Package} ${Version}\n' \
        g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
        binutils-mingw-w64-x86-64 qt6-base-dev-tools cmake ninja-build
    echo "configure ${configure_options[*]}"
    if [ ${#unity_separate_sources[@]} -gt 0 ]; then
        echo "unity build in batches of 8; targets compiled a source at a time: ${unity_separate_targets[*]}"
        echo "sources compiled alone: ${unity_separate_sources[*]}"
        echo "unity exceptions script:"
        printf '%s\n' "$unity_script"
    fi
    echo "file names of the sources as /qt/src"
    echo "times: the source changelog's date; environment: env -i, UTC, C.UTF-8, umask 022"
    echo "MIME database not minified"
    echo "host cmake dir $host_cmake_dir"
    # Its comments are left out: they change no byte of Qt.
    echo "toolchain without its comments:"
    grep -v '^#' "$toolchain"
)
key=$(printf '%s\n' "$recipe" | sha256sum | cut -c1-16)

cache=${HOLELAYOUT_WINDOWS_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/holelayout/windows-qt}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
prefix=$cache/qt-$qt_upstream-$key
log=$cache/qt-$qt_upstream-$key.log

# The files without which the folder is no Qt for the program.
complete() {
    [ -f "$prefix/holelayout-qt-recipe.txt" ] &&
        [ "$(cat "$prefix/holelayout-qt-recipe.txt")" = "$recipe" ] &&
        for file in bin/Qt6Core.dll bin/Qt6Gui.dll bin/Qt6Widgets.dll bin/Qt6PrintSupport.dll \
            bin/Qt6Test.dll plugins/platforms/qwindows.dll plugins/platforms/qoffscreen.dll \
            lib/cmake/Qt6/Qt6Config.cmake; do
            [ -f "$prefix/$file" ] || return 1
        done
}

# One build at a time per cache; a second caller waits and then finds it.
exec 9>"$cache/.lock"
flock 9

if complete; then
    say "cached: $prefix"
    echo "$prefix"
    exit 0
fi
rm -rf "$prefix"
# Left by a build that was killed: with the lock held, no build is running.
rm -rf "$cache"/.build-*

work=$(mktemp -d "$cache/.build-XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP
: >"$log"
started=$SECONDS
stage() { say "$1 ($((SECONDS - started)) s)"; }
failed() {
    say "failed: $1; the full log is $log"
    exit 1
}

# The source is downloaded once per version and kept beside the builds.
downloads=$cache/sources/$qt_package-$qt_version
dsc=$downloads/${qt_package}_${qt_version#*:}.dsc
if [ ! -f "$dsc" ]; then
    stage "downloading $qt_package $qt_version"
    rm -rf "$downloads"
    bash tools/windows/fetch-debian-source.sh "$qt_package" "$qt_version" "$work/download" >>"$log" 2>&1 ||
        failed "downloading the source"
    mkdir -p "$cache/sources"
    mv "$work/download" "$downloads"
fi

stage "unpacking $qt_package $qt_version"
dpkg-source --no-check -x "$dsc" "$work/src" >>"$log" 2>&1 || failed "unpacking the source"
# The one time of the build, as Debian takes it for its own packages: the
# source's changelog date, not the caller's SOURCE_DATE_EPOCH or clock.
source_date_epoch=$(dpkg-parsechangelog -l "$work/src/debian/changelog" -STimestamp)
[[ $source_date_epoch =~ ^[0-9]+$ ]] || failed "reading the date of debian/changelog"
# The unpacked files bear the tarball's times, the patched ones the time of
# unpacking: all get the one time.
find "$work/src" -exec touch -h -d "@$source_date_epoch" {} +

# Configure, build and install see only these variables. SOURCE_DATE_EPOCH
# sets the time rcc writes for each resource and makes CMake leave the time
# out of the MIME database's gzip header; the private HOME keeps CMake's
# user package registry out.
mkdir "$work/home"
clean_env=(env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$work/home" TMPDIR="$work"
    TZ=UTC LC_ALL=C.UTF-8 SOURCE_DATE_EPOCH="$source_date_epoch")

stage "configuring"
# Qt's own toolchain file (for qt-cmake) names the one it was built with:
# a copy in the cache, which outlives any checkout.
cached_toolchain=$cache/windows-x64-toolchain-$key.cmake
cp "$toolchain" "$cached_toolchain"
mkdir "$work/build"
# The source file names that Qt's messages carry are written as /qt/src/...
# rather than this build's temporary folder: the DLLs are then the same
# whoever builds them, wherever their cache is.
path_map="-ffile-prefix-map=$work=/qt"
# Since Qt 6.5 a CMake script run during the build looks for xmlstarlet
# itself, where no configure option reaches: on a machine that has it, that
# Qt would minify its MIME database and differ from its recorded hashes.
if [ -f "$work/src/src/corelib/QtCompressMimeDatabase.cmake" ] &&
    PATH=/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin command -v xmlstarlet xml >>"$log"; then
    say "this machine has xmlstarlet (or xml), which changes this Qt's DLLs; remove it (apt-get remove xmlstarlet) and run this again"
    exit 1
fi
# The batches and their exceptions (above).
unity_args=()
if [ ${#unity_separate_sources[@]} -gt 0 ]; then
    {
        echo "set(holelayout_unity_separate_targets ${unity_separate_targets[*]})"
        echo "set(holelayout_unity_separate_sources ${unity_separate_sources[*]})"
        printf '%s\n' "$unity_script"
    } >"$work/unity-exceptions.cmake"
    unity_args=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8
        -DCMAKE_PROJECT_INCLUDE="$work/unity-exceptions.cmake")
fi
# Qt minifies the MIME database with xmlstarlet when the machine has it:
# naming a program that fails makes it use the file as it is, everywhere.
(cd "$work/build" && "${clean_env[@]}" "$work/src/configure" -prefix "$prefix" "${configure_options[@]}" -- \
    -G Ninja -DCMAKE_TOOLCHAIN_FILE="$cached_toolchain" -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" \
    -DCMAKE_C_FLAGS="$path_map" -DCMAKE_CXX_FLAGS="$path_map" -Dxmlstarlet=/bin/false \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF "${unity_args[@]}") \
    >>"$log" 2>&1 || failed "configuring Qt"

# Ninja's progress, condensed to a line per tenth of the build.
condensed_progress() {
    awk -v started="$SECONDS" '
        match($0, /^\[[0-9]+\/[0-9]+\]/) {
            split(substr($0, 2, RLENGTH - 2), step, "/")
            tenth = int(10 * step[1] / step[2])
            if (tenth > shown) {
                shown = tenth
                printf "windows/build-qt:   %d%% (%d of %d steps)\n", 10 * tenth, step[1], step[2] > "/dev/stderr"
                fflush("/dev/stderr")
            }
        }'
}

stage "building with $jobs jobs"
set +e
"${clean_env[@]}" cmake --build "$work/build" --parallel "$jobs" 2>&1 | tee -a "$log" | condensed_progress
status=${PIPESTATUS[0]}
set -e
[ "$status" -eq 0 ] || failed "building Qt"

stage "installing"
"${clean_env[@]}" DESTDIR="$work/stage" cmake --install "$work/build" >>"$log" 2>&1 || failed "installing Qt"
printf '%s\n' "$recipe" >"$work/stage$prefix/holelayout-qt-recipe.txt"
mv -T "$work/stage$prefix" "$prefix"
complete || failed "the installed Qt lacks files the program needs"

stage "done: $prefix"
echo "$prefix"
