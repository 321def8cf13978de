# Validates the desktop entry and checks that it names the program, the icon
# and the window class that the application actually uses.
#   -DDESKTOP_FILE=<path to holelayout.desktop>

if(NOT EXISTS "${DESKTOP_FILE}")
    message(FATAL_ERROR "desktop entry not found: ${DESKTOP_FILE}")
endif()

file(STRINGS "${DESKTOP_FILE}" lines)
set(in_main_group FALSE)
foreach(line IN LISTS lines)
    if(line MATCHES "^\\[(.*)\\]$")
        if(CMAKE_MATCH_1 STREQUAL "Desktop Entry")
            set(in_main_group TRUE)
        else()
            set(in_main_group FALSE)
        endif()
    elseif(in_main_group AND line MATCHES "^([A-Za-z0-9-]+)=(.*)$")
        set("key_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
    endif()
endforeach()

# The executable target, the icon file names and the application name in
# main.cpp are all "holelayout".
foreach(pair "Type=Application" "Exec=holelayout" "Icon=holelayout"
             "StartupWMClass=holelayout" "Terminal=false")
    string(REPLACE "=" ";" pair_list "${pair}")
    list(GET pair_list 0 key)
    list(GET pair_list 1 expected)
    if(NOT DEFINED "key_${key}")
        message(FATAL_ERROR "${DESKTOP_FILE}: key ${key} is missing")
    endif()
    if(NOT "${key_${key}}" STREQUAL "${expected}")
        message(FATAL_ERROR
            "${DESKTOP_FILE}: ${key} is \"${key_${key}}\", expected \"${expected}\"")
    endif()
endforeach()
foreach(key Name GenericName Comment Categories Keywords)
    if("${key_${key}}" STREQUAL "")
        message(FATAL_ERROR "${DESKTOP_FILE}: key ${key} is missing or empty")
    endif()
endforeach()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(NOT DESKTOP_FILE_VALIDATE)
    message("SKIPPED: desktop-file-validate is not installed (Debian package desktop-file-utils); the keys were checked but the file was not validated")
    return()
endif()
execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${DESKTOP_FILE}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "desktop-file-validate rejected ${DESKTOP_FILE} (exit ${rc})")
endif()
# Warnings and hints leave the exit status at 0; the entry should draw none.
if(NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate has remarks on ${DESKTOP_FILE}")
endif()
