# GoogleTest for a cross build: compiled for the target from Debian's sources (package
# googletest), with the same target names that find_package(GTest) gives a native build.
set(TAVREL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")
if(NOT EXISTS ${TAVREL_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ${TAVREL_GTEST_SOURCE_DIR}: "
                        "install Debian's googletest package or set TAVREL_GTEST_SOURCE_DIR.")
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
# On MinGW GoogleTest uses the Win32 primitives for its locks; keep it off pthreads explicitly.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)

# SYSTEM: the project's warning flags (and -Werror) must not apply to GoogleTest's headers.
add_subdirectory(${TAVREL_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# GoogleTest's own build names them GTest::<name> too; older sources do not.
foreach(library gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${library})
        add_library(GTest::${library} ALIAS ${library})
    endif()
endforeach()
