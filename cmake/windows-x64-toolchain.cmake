# Cross-builds for 64-bit Windows with Debian's mingw-w64 compilers, in the
# posix threading variant (std::thread and std::mutex of the C++ library
# need it). Used for Qt (tools/windows/build-qt.sh) and for the program
# (scripts/package-windows.sh, tools/windows/test.sh):
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/windows-x64-toolchain.cmake ...
# To find a Qt built for Windows, name its prefix in both CMAKE_PREFIX_PATH
# and CMAKE_FIND_ROOT_PATH.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

# Libraries, headers and CMake packages come from the Windows side only;
# programs run during the build (moc, rcc, ninja) are this machine's.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No link time in the PE headers: the same sources give the same bytes.
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-Wl,--no-insert-timestamp")
endforeach()
