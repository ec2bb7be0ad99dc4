# What `cmake --install` puts into a prefix for developers who build against
# tqVelmora, in two install components (the Debian packages libtqvelmora1 and
# libtqvelmora-dev, see packaging/):
#   library      <libdir>/libtqVelmora.so.1.0.0 and its SONAME link
#                libtqVelmora.so.1 (Windows: bin/tqVelmora.dll)
#   development  <includedir>/tqVelmora.h, tqVelmoraOperations.h
#                <libdir>/libtqVelmora.so (Windows: lib/libtqVelmora.dll.a,
#                lib/tqVelmora.def)
#                <libdir>/pkgconfig/tqvelmora.pc
#                <libdir>/cmake/tqVelmora/  find_package(tqVelmora 1 CONFIG)
#                <mandir>/man3/  tqVelmora.3 and one page per operation
# Every path is relative to the prefix, so the installed tree may be moved.
include(CMakePackageConfigHelpers)

set(TQVELMORA_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/tqVelmora")

# A shared object is not executable on Debian.
install(TARGETS tqVelmora EXPORT tqVelmoraTargets
        RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT library
        LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT library
                PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
                NAMELINK_COMPONENT development
        ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT development)
install(FILES include/tqVelmora.h include/tqVelmoraOperations.h
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}" COMPONENT development)
if(WIN32)
    install(FILES "${CMAKE_CURRENT_BINARY_DIR}/tqVelmora.def"
            DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT development)
endif()

# The CMake package: targets, config and version (a program built for 1.x
# takes any 1.y).
install(EXPORT tqVelmoraTargets NAMESPACE tqVelmora:: DESTINATION "${TQVELMORA_CMAKE_DIR}"
        COMPONENT development)
set(config_dir "${CMAKE_CURRENT_BINARY_DIR}/package")
configure_file(cmake/tqVelmoraConfig.cmake.in "${config_dir}/tqVelmoraConfig.cmake" COPYONLY)
write_basic_package_version_file("${config_dir}/tqVelmoraConfigVersion.cmake"
                                 VERSION ${TQVELMORA_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES "${config_dir}/tqVelmoraConfig.cmake" "${config_dir}/tqVelmoraConfigVersion.cmake"
        DESTINATION "${TQVELMORA_CMAKE_DIR}" COMPONENT development)

# The pkg-config file finds the prefix from its own folder (${pcfiledir}).
function(tqvelmora_pc_path relative variable)
    if(IS_ABSOLUTE "${relative}")
        set(${variable} "${relative}" PARENT_SCOPE)
    else()
        set(${variable} "\${prefix}/${relative}" PARENT_SCOPE)
    endif()
endfunction()
file(RELATIVE_PATH pc_to_prefix "/root/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/root")
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
tqvelmora_pc_path("${CMAKE_INSTALL_LIBDIR}" pc_libdir)
tqvelmora_pc_path("${CMAKE_INSTALL_INCLUDEDIR}" pc_includedir)
configure_file(cmake/tqvelmora.pc.in "${config_dir}/tqvelmora.pc" @ONLY)
install(FILES "${config_dir}/tqvelmora.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig"
        COMPONENT development)

# The manual pages, written from the header's comments at build time (see
# man/render_man_pages.cmake). Their date is that of the release's changelog
# entry, so that a build does not depend on the day it runs.
file(STRINGS "${PROJECT_SOURCE_DIR}/packaging/debian/changelog" release_line
     REGEX "^ -- .*  [A-Z][a-z][a-z], [0-9]+ [A-Z][a-z][a-z] [0-9]+ " LIMIT_COUNT 1)
if(NOT release_line MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
    message(FATAL_ERROR "no release date in packaging/debian/changelog")
endif()
math(EXPR day "${CMAKE_MATCH_1}")
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_2}" month)
math(EXPR month "${month} + 1")
if(month LESS 10)
    set(month "0${month}")
endif()
if(day LESS 10)
    set(day "0${day}")
endif()
set(TQVELMORA_MANUAL_DATE "${year}-${month}-${day}")

set(man_sources "${CMAKE_CURRENT_SOURCE_DIR}/man")
set(man_output "${CMAKE_CURRENT_BINARY_DIR}/man/man3")
file(GLOB man_templates CONFIGURE_DEPENDS "${man_sources}/*.3.in")
set(man_pages)
foreach(template IN LISTS man_templates)
    get_filename_component(page "${template}" NAME_WLE)
    list(APPEND man_pages "${man_output}/${page}")
endforeach()
add_custom_command(
    OUTPUT ${man_pages}
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${man_output}"
    COMMAND "${CMAKE_COMMAND}" "-DHEADER=${CMAKE_CURRENT_SOURCE_DIR}/include/tqVelmora.h"
            "-DTEMPLATES=${man_sources}" "-DOUTPUT=${man_output}" "-DVERSION=${TQVELMORA_VERSION}"
            "-DDATE=${TQVELMORA_MANUAL_DATE}" -P "${man_sources}/render_man_pages.cmake"
    DEPENDS include/tqVelmora.h ${man_templates} "${man_sources}/render_man_pages.cmake"
    COMMENT "Writing the tqVelmora manual pages"
    VERBATIM)
set(TQVELMORA_MAN_PAGES ${man_pages} CACHE INTERNAL "The section 3 pages, uncompressed")

# Debian keeps manual pages compressed (gzip -9, no name or time stamp); the
# Windows SDK renders the uncompressed ones as text.
find_program(TQVELMORA_GZIP gzip)
if(UNIX AND TQVELMORA_GZIP)
    set(installed_pages)
    foreach(page IN LISTS man_pages)
        add_custom_command(
            OUTPUT "${page}.gz"
            COMMAND "${TQVELMORA_GZIP}" -9nkf "${page}"
            DEPENDS "${page}"
            VERBATIM)
        list(APPEND installed_pages "${page}.gz")
    endforeach()
else()
    set(installed_pages ${man_pages})
endif()
add_custom_target(tqVelmora_man_pages ALL DEPENDS ${installed_pages})
install(FILES ${installed_pages} DESTINATION "${CMAKE_INSTALL_MANDIR}/man3" COMPONENT development)
