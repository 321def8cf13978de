# The Debian package, written by CPack's DEB generator (scripts/package.sh).
# It is built for the Debian release it is built on: the revision names that
# release, and the packages that the program needs at run time but does not
# link against are looked up on this machine, so that their names are the
# ones this release gives them.

# In a block of its own: none of its variables reaches the rest of the
# project.
block()
    # The project has no mail address yet; .invalid says so plainly.
    set(HOLELAYOUT_DEB_MAINTAINER "The holelayout developers <developers@holelayout.invalid>")

    # The release: 12 gives the revision 1~deb12, and so on.
    set(deb_release "")
    if(EXISTS /etc/os-release)
        file(STRINGS /etc/os-release os_release REGEX "^(ID|VERSION_ID|VERSION_CODENAME)=")
        foreach(line IN LISTS os_release)
            if(line MATCHES "^([A-Z_]+)=\"?([^\"]*)\"?$")
                set(os_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
            endif()
        endforeach()
        if(os_ID STREQUAL "debian" AND os_VERSION_ID MATCHES "^[0-9]+$")
            set(deb_release "~deb${os_VERSION_ID}")
        endif()
    endif()
    set(HOLELAYOUT_DEB_REVISION "1${deb_release}")
    set(HOLELAYOUT_DEB_VERSION "${PROJECT_VERSION}-${HOLELAYOUT_DEB_REVISION}")
    if(os_VERSION_CODENAME)
        set(HOLELAYOUT_DEB_DISTRIBUTION "${os_VERSION_CODENAME}")
    else()
        set(HOLELAYOUT_DEB_DISTRIBUTION unstable)
    endif()

    # The package that holds a file on this machine, as dpkg knows it.
    function(owning_package path out_var)
        execute_process(COMMAND dpkg-query --search "${path}"
            RESULT_VARIABLE rc OUTPUT_VARIABLE owner ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT rc EQUAL 0 OR NOT owner MATCHES "^([^:,]+)")
            message(FATAL_ERROR "no installed package holds ${path}")
        endif()
        set(${out_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    endfunction()

    # libcups is opened when printing (platform/printer_spooler_cups.cpp), so
    # dpkg-shlibdeps cannot see it: libcups2 on Debian 12, libcups2t64 on 13.
    find_library(HOLELAYOUT_LIBCUPS NAMES libcups.so.2 REQUIRED)
    owning_package("${HOLELAYOUT_LIBCUPS}" cups_package)

    # Qt loads its platform plugins at start: without the X11 or the Wayland
    # one the window cannot open at all. The Wayland one is
    # libqwayland-generic.so in the Qt of Debian 12 and 13, libqwayland.so in
    # newer ones (Qt 6.11 of Debian forky).
    set(qt_platform_plugins ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}/platforms)
    find_file(HOLELAYOUT_XCB_PLUGIN libqxcb.so PATHS "${qt_platform_plugins}" NO_DEFAULT_PATH)
    find_file(HOLELAYOUT_WAYLAND_PLUGIN NAMES libqwayland-generic.so libqwayland.so
        PATHS "${qt_platform_plugins}" NO_DEFAULT_PATH)
    if(NOT HOLELAYOUT_XCB_PLUGIN OR NOT HOLELAYOUT_WAYLAND_PLUGIN)
        message(FATAL_ERROR "Qt's X11 or Wayland platform plugin is not in ${qt_platform_plugins} "
                            "(Debian packages qt6-qpa-plugins and qt6-wayland)")
    endif()
    owning_package("${HOLELAYOUT_XCB_PLUGIN}" xcb_package)
    owning_package("${HOLELAYOUT_WAYLAND_PLUGIN}" wayland_package)

    # What only the package holds: the Debian changelog, and the copyright
    # file in Debian's machine-readable form around the text of LICENSE
    # (a continuation line for each of its lines, "." for an empty one).
    # The changelog's date is the time SOURCE_DATE_EPOCH gives, when it is
    # set (scripts/package.sh sets it), else the one written in changelog.in.
    set(deb_dir ${CMAKE_BINARY_DIR}/deb)
    set(changelog_in ${CMAKE_CURRENT_LIST_DIR}/changelog.in)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog_in})
    file(READ ${changelog_in} changelog)
    if(NOT changelog MATCHES "\n -- [^\n]+  [^\n]+\n")
        message(FATAL_ERROR "changelog.in has no trailer line with a maintainer and a date")
    endif()
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        # string(TIMESTAMP) reads SOURCE_DATE_EPOCH itself.
        string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
        string(REGEX REPLACE "(\n -- [^\n]+  )[^\n]+" "\\1${date}" changelog "${changelog}")
    endif()
    file(CONFIGURE OUTPUT ${deb_dir}/changelog.Debian CONTENT "${changelog}" @ONLY)
    holelayout_install_gzipped(${deb_dir}/changelog.Debian ${CMAKE_INSTALL_DOCDIR})

    file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
    if(NOT licence MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
        message(FATAL_ERROR "LICENSE does not start with the MIT title and a copyright line")
    endif()
    set(HOLELAYOUT_COPYRIGHT "${CMAKE_MATCH_1}")
    string(STRIP "${CMAKE_MATCH_2}" licence_text)
    string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
    string(REPLACE "\n" "\n " HOLELAYOUT_LICENCE_TEXT " ${licence_text}")
    configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${deb_dir}/copyright @ONLY)
    install(FILES ${deb_dir}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGE_NAME holelayout)
    set(CPACK_PACKAGE_VENDOR "The holelayout developers")
    set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
    set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
    set(CPACK_STRIP_FILES ON)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_RELEASE ${HOLELAYOUT_DEB_REVISION})
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HOLELAYOUT_DEB_MAINTAINER}")
    set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lay out the holes of round perforated parts")
    # The long description is the README's first paragraph, as plain text.
    file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
    if(NOT readme MATCHES "^# [^\n]*\n\n(([^\n]+\n)+)\n")
        message(FATAL_ERROR "README.md does not start with a title and a paragraph")
    endif()
    string(REPLACE "`" "" description "${CMAKE_MATCH_1}")
    string(STRIP "${description}" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
    # The architecture is the target's: CPack would take this machine's
    # (dpkg --print-architecture), which a cross build is not for.
    if(CMAKE_CROSSCOMPILING)
        execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
            RESULT_VARIABLE rc OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
            ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT rc EQUAL 0 OR NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
            message(FATAL_ERROR "dpkg-architecture knows no Debian architecture of the "
                                "multiarch triplet ${CMAKE_LIBRARY_ARCHITECTURE}")
        endif()
    endif()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # dpkg-shlibdeps names the packages of the libraries the program links
    # against; an extra that is one of them (Debian 12 keeps the X11 plugin in
    # libqt6gui6) is left to it.
    set(linked_packages)
    foreach(qt_library Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport)
        get_target_property(location ${qt_library} LOCATION)
        owning_package("${location}" linked)
        list(APPEND linked_packages ${linked})
    endforeach()
    set(extra_depends ${cups_package} ${xcb_package} ${wayland_package})
    list(REMOVE_DUPLICATES extra_depends)
    list(REMOVE_ITEM extra_depends ${linked_packages})
    list(JOIN extra_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
        OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    include(CPack)
endblock()
