# GoogleTest and GoogleMock as GTest::gtest, GTest::gtest_main, GTest::gmock
# and GTest::gmock_main. A native build takes Debian's libgtest-dev and
# libgmock-dev; a cross build (Windows) compiles the same release from the
# sources of Debian's googletest package with the build's own compiler.
if(TARGET GTest::gtest)
    return()
endif()
if(NOT CMAKE_CROSSCOMPILING)
    find_package(GTest REQUIRED)
    return()
endif()

set(KESTRUNE_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources for cross builds (Debian package googletest)")
if(NOT EXISTS "${KESTRUNE_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "No GoogleTest sources in ${KESTRUNE_GOOGLETEST_SOURCE_DIR} (Debian package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory("${KESTRUNE_GOOGLETEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
foreach(library gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${library})
        message(FATAL_ERROR "GoogleTest in ${KESTRUNE_GOOGLETEST_SOURCE_DIR} defines no GTest::${library}")
    endif()
endforeach()
