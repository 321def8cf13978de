# The build in which the test commands run the tests (scripts/test.sh,
# tools/arm64/test.sh, tools/windows/test.sh), loaded with
#   cmake -C cmake/test-build.cmake -S . -B FOLDER ...
# Optimised, with assertions off, but without debug information: nothing in
# a test run reads it, and it costs about a third of the build's time. At
# -O2 rather than Release's -O3, at which GCC 12 warns falsely (-Wrestrict)
# about the standard library's string code inlined into tests. For a
# debugger, configure a build of your own with -DCMAKE_BUILD_TYPE=RelWithDebInfo.
set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
set(HOLELAYOUT_WERROR ON CACHE BOOL "" FORCE)
