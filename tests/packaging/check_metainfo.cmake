# Validates the AppStream metainfo and checks that it matches the desktop
# entry and the project version.
#   -DMETAINFO_FILE=<path to io.github.holelayout.metainfo.xml>
#   -DPROJECT_VERSION=<version from project()>

if(NOT EXISTS "${METAINFO_FILE}")
    message(FATAL_ERROR "metainfo not found: ${METAINFO_FILE}")
endif()
file(READ "${METAINFO_FILE}" xml)

foreach(needle
        "<id>io.github.holelayout</id>"
        "<launchable type=\"desktop-id\">holelayout.desktop</launchable>"
        "<project_license>MIT</project_license>"
        "<binary>holelayout</binary>"
        "<release version=\"${PROJECT_VERSION}\"")
    string(FIND "${xml}" "${needle}" pos)
    if(pos EQUAL -1)
        message(FATAL_ERROR "${METAINFO_FILE}: does not contain ${needle}")
    endif()
endforeach()

# The newest release comes first; it must be the version being built.
string(REGEX MATCH "<release version=\"([^\"]*)\"" first_release "${xml}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR
        "${METAINFO_FILE}: newest release is ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}")
endif()

find_program(APPSTREAMCLI appstreamcli)
if(NOT APPSTREAMCLI)
    message("SKIPPED: appstreamcli is not installed (Debian package appstream); the contents were checked but the file was not validated")
    return()
endif()
# Any warning or error fails the test, but the one the overrides name.
include(${CMAKE_CURRENT_LIST_DIR}/appstream_overrides.cmake)
appstream_overrides("${APPSTREAMCLI}" overrides)
# AppStream 1.0 makes a cache folder in the home even to validate: it
# gets one in the build tree, and the home stays as it was.
set(ENV{XDG_CACHE_HOME} "${APPSTREAM_CACHE}")
execute_process(
    COMMAND "${APPSTREAMCLI}" validate --no-net ${overrides} "${METAINFO_FILE}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "appstreamcli rejected ${METAINFO_FILE} (exit ${rc})")
endif()
