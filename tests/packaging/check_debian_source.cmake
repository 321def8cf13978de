# Checks that the Debian source package says what the project says: the
# copyright file carries LICENSE's copyright line and its text (as DEP-5
# continuation lines, "." for an empty line), and the changelog's upstream
# version is the project's.
#   -DSOURCE_DIR=<the project's source tree>
#   -DPROJECT_VERSION=<the project's version>

file(READ "${SOURCE_DIR}/LICENSE" licence)
if(NOT licence MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
    message(FATAL_ERROR "LICENSE does not start with the MIT title and a copyright line")
endif()
set(copyright_line "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" licence_text)
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " licence_text " ${licence_text}")

file(READ "${SOURCE_DIR}/debian/copyright" copyright)
set(expected_files_paragraph
    "Files: *\nCopyright: ${copyright_line}\nLicense: MIT\n${licence_text}\n")
string(FIND "${copyright}" "${expected_files_paragraph}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "debian/copyright does not hold LICENSE's copyright line and text "
                        "in its paragraph \"Files: *\"; expected:\n${expected_files_paragraph}")
endif()

file(STRINGS "${SOURCE_DIR}/debian/changelog" first_line LIMIT_COUNT 1)
if(NOT first_line MATCHES "^holelayout \\(([^)-]+)-[^)]+\\) ")
    message(FATAL_ERROR "debian/changelog does not start with a holelayout entry: ${first_line}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "debian/changelog is of version ${CMAKE_MATCH_1}, the project of ${PROJECT_VERSION}")
endif()
