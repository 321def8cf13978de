# Cross-builds for 64-bit ARM Linux (Debian arm64: a Raspberry Pi 3, 4 or 5
# with a 64-bit system) with Debian's cross compilers and the arm64
# libraries of a machine or root that has the arm64 architecture added to
# dpkg (crossbuild-essential-arm64, qt6-base-dev:arm64 and so on; see
# tools/arm64/in-cross-root.sh):
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/debian-arm64-toolchain.cmake ...
# The libraries and CMake packages are found in Debian's multiarch folders
# (/usr/lib/aarch64-linux-gnu); Qt's build tools (moc, rcc, uic) are this
# machine's own. The arm64 programs made during the build (GoogleTest's
# test discovery) and by ctest run under qemu's user-mode emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(debian_triplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${debian_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${debian_triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${debian_triplet})
set(PKG_CONFIG_EXECUTABLE ${debian_triplet}-pkg-config CACHE FILEPATH "pkg-config of the target")

find_program(HOLELAYOUT_QEMU_AARCH64 qemu-aarch64-static qemu-aarch64)
if(HOLELAYOUT_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${HOLELAYOUT_QEMU_AARCH64})
endif()
