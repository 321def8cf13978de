# Installs the built tree into a scratch prefix and checks that the program,
# the desktop entry, the metainfo, the three icons and the manual page
# arrived, and that the program carries no library search path.
#   -DBUILD_DIR=<top build directory>   -DCONFIG=<build configuration or empty>
#   -DPREFIX=<scratch prefix>           -DICON_DIR=<packaging/icons in the source>
#   -DBINDIR=<CMAKE_INSTALL_BINDIR>     -DDATADIR=<CMAKE_INSTALL_DATADIR>

foreach(dir BINDIR DATADIR)
    if(IS_ABSOLUTE "${${dir}}")
        message("SKIPPED: CMAKE_INSTALL_${dir} is absolute (${${dir}}), so the install cannot be moved into a scratch prefix")
        return()
    endif()
endforeach()

file(REMOVE_RECURSE "${PREFIX}")
# DESTDIR from the calling environment would send the files elsewhere.
unset(ENV{DESTDIR})
set(config_args)
if(NOT CONFIG STREQUAL "")
    set(config_args --config "${CONFIG}")
endif()
execute_process(
    COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" ${config_args}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (exit ${rc}); was the tree built?")
endif()

set(program "${PREFIX}/${BINDIR}/holelayout")
set(share "${PREFIX}/${DATADIR}")
set(desktop "${share}/applications/holelayout.desktop")
set(metainfo "${share}/metainfo/io.github.holelayout.metainfo.xml")
set(icon16 "${share}/icons/hicolor/16x16/apps/holelayout.png")
set(icon32 "${share}/icons/hicolor/32x32/apps/holelayout.png")
set(iconsvg "${share}/icons/hicolor/scalable/apps/holelayout.svg")
set(manual "${share}/man/man1/holelayout.1.gz")

set(missing)
foreach(path "${program}" "${desktop}" "${metainfo}" "${icon16}" "${icon32}" "${iconsvg}"
        "${manual}")
    if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
        list(APPEND missing "${path}")
    endif()
endforeach()
if(missing)
    list(JOIN missing "\n  " missing_text)
    message(FATAL_ERROR "not installed:\n  ${missing_text}")
endif()

# find_program only accepts files that may be executed.
find_program(installed_program holelayout
    PATHS "${PREFIX}/${BINDIR}" NO_DEFAULT_PATH NO_CACHE)
if(NOT installed_program)
    message(FATAL_ERROR "${program} is not executable")
endif()

# Installed, the program finds its libraries by the system's own search: a
# build-tree or $ORIGIN path would outlive the build or point nowhere.
find_program(READELF readelf)
if(READELF)
    execute_process(COMMAND "${READELF}" --dynamic "${program}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE dynamic ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "readelf could not read ${program}: ${err}")
    endif()
    if(dynamic MATCHES "\\((RPATH|RUNPATH)\\)[^\n]*")
        message(FATAL_ERROR "${program} carries a library search path: ${CMAKE_MATCH_0}")
    endif()
else()
    message("readelf is not installed (Debian package binutils); the library search path was not checked")
endif()

# Each PNG must sit in the directory of its own size: width and height are
# the big-endian words at bytes 16 and 20 of the IHDR chunk.
function(check_png path size)
    file(READ "${path}" header LIMIT 24 HEX)
    if(NOT header MATCHES "^89504e470d0a1a0a........49484452")
        message(FATAL_ERROR "${path} is not a PNG image")
    endif()
    string(SUBSTRING "${header}" 32 8 width_hex)
    string(SUBSTRING "${header}" 40 8 height_hex)
    math(EXPR width "0x${width_hex}")
    math(EXPR height "0x${height_hex}")
    if(NOT width EQUAL size OR NOT height EQUAL size)
        message(FATAL_ERROR "${path} is ${width}x${height}, expected ${size}x${size}")
    endif()
endfunction()
check_png("${icon16}" 16)
check_png("${icon32}" 32)

# The installed files are the ones in the source tree, unchanged.
foreach(pair "${icon16}|holelayout-16.png" "${icon32}|holelayout-32.png"
             "${iconsvg}|holelayout.svg")
    string(REPLACE "|" ";" pair_list "${pair}")
    list(GET pair_list 0 installed)
    list(GET pair_list 1 source)
    file(SHA256 "${installed}" installed_hash)
    file(SHA256 "${ICON_DIR}/${source}" source_hash)
    if(NOT installed_hash STREQUAL source_hash)
        message(FATAL_ERROR "${installed} differs from ${ICON_DIR}/${source}")
    endif()
endforeach()

# With both files in place, the metainfo's launchable must resolve to the
# installed desktop entry; validate-tree checks the pair together.
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
    include(${CMAKE_CURRENT_LIST_DIR}/appstream_overrides.cmake)
    appstream_overrides("${APPSTREAMCLI}" overrides)
    # AppStream 1.0 makes a cache folder in the home even to validate: it
    # gets one in the build tree, and the home stays as it was.
    set(ENV{XDG_CACHE_HOME} "${APPSTREAM_CACHE}")
    execute_process(
        COMMAND "${APPSTREAMCLI}" validate-tree --no-net ${overrides} "${PREFIX}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    message("${out}${err}")
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "appstreamcli validate-tree rejected ${PREFIX} (exit ${rc})")
    endif()
else()
    message("appstreamcli is not installed; the installed tree was not validated as a whole")
endif()
