# The Windows program's resources: its icon and version information, built
# into holelayout.exe by the resource compiler (windres with MinGW).
block()
    file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
    if(NOT licence MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n")
        message(FATAL_ERROR "LICENSE does not start with the MIT title and a copyright line")
    endif()
    set(HOLELAYOUT_COPYRIGHT "${CMAKE_MATCH_1}")
    set(HOLELAYOUT_ICON ${CMAKE_CURRENT_LIST_DIR}/holelayout.ico)
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/holelayout.rc)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/holelayout.rc.in ${rc} @ONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
    target_sources(holelayout PRIVATE ${rc})
    # The icon is read by the resource compiler, not by CMake.
    set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${HOLELAYOUT_ICON})
endblock()
