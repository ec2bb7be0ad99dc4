# A Windows build made on Linux runs its programs under Wine: every test (and
# the gtest discovery at build time) goes through one launcher script,
# <build>/wine/kestrune-wine, which CMake uses as the cross-compiling
# emulator. The launcher keeps one Wine prefix inside the build folder, made
# once on first use.
#
#   kestrune-wine <program.exe> [arguments]   run a program in the prefix
#   kestrune-wine --stop                      end the prefix's wineserver and
#                                             every Windows process in it
#
# KESTRUNE_WINE_PREFIX in the environment names another prefix (made the same
# way on first use), for tests that must not share the wineserver of others.
if(NOT (WIN32 AND CMAKE_CROSSCOMPILING AND CMAKE_HOST_SYSTEM_NAME STREQUAL "Linux"))
    return()
endif()

# Debian installs the 64-bit loader and server outside PATH.
find_program(KESTRUNE_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine REQUIRED)
find_program(KESTRUNE_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine /usr/lib64/wine REQUIRED)
find_program(KESTRUNE_FLOCK NAMES flock REQUIRED)

set(KESTRUNE_WINE_DEFAULT_PREFIX "${CMAKE_BINARY_DIR}/wine/prefix")
set(KESTRUNE_WINE_LAUNCHER "${CMAKE_BINARY_DIR}/wine/kestrune-wine")
configure_file("${CMAKE_CURRENT_LIST_DIR}/wine/kestrune-wine.in" "${KESTRUNE_WINE_LAUNCHER}"
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                      WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${KESTRUNE_WINE_LAUNCHER}")

# Wine maps the whole Linux file system to drive Z:. Paths of the build and
# source trees that are compiled into tests are written with it, so that a
# Windows program sees them as absolute paths.
set(KESTRUNE_HOST_DRIVE "Z:")
