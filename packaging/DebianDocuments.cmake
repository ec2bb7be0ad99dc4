# The manual page, the copyright file and the changelog, where Debian wants
# them: compressed with gzip -9 and without a time stamp, so that the package
# is reproducible. Each package has its own copy of the copyright file and the
# changelog; the development package has the example programs too.

find_program(KESTRUNE_GZIP gzip REQUIRED)

# The changelog's latest entry is the version being built.
file(STRINGS "${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog" changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^kestrune \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/debian/changelog must begin with an entry for "
                        "kestrune ${PROJECT_VERSION}, not: ${changelog_head}")
endif()

set(documents "${CMAKE_CURRENT_BINARY_DIR}/documents")
configure_file(kestrune.1.in "${documents}/source/kestrune.1" @ONLY)
configure_file(debian/changelog "${documents}/source/changelog" COPYONLY)

set(compressed)
foreach(name kestrune.1 changelog)
    add_custom_command(
        OUTPUT "${documents}/${name}.gz"
        COMMAND "${CMAKE_COMMAND}" -E copy "${documents}/source/${name}" "${documents}/${name}"
        COMMAND "${KESTRUNE_GZIP}" -9nf "${documents}/${name}"
        DEPENDS "${documents}/source/${name}"
        COMMENT "Compressing ${name}"
        VERBATIM)
    list(APPEND compressed "${documents}/${name}.gz")
endforeach()
add_custom_target(kestrune_documents ALL DEPENDS ${compressed})

set(KESTRUNE_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/kestrune")
install(FILES "${documents}/kestrune.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/debian/copyright" "${documents}/changelog.gz"
        DESTINATION "${KESTRUNE_DOCDIR}")
foreach(package_component libtqvelmora1:library libtqvelmora-dev:development)
    string(REPLACE ":" ";" package_component "${package_component}")
    list(GET package_component 0 package)
    list(GET package_component 1 component)
    install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/debian/copyright" "${documents}/changelog.gz"
            DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}" COMPONENT ${component})
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/examples/tqvelmora_example.c" "${PROJECT_SOURCE_DIR}/examples/CMakeLists.txt"
        "${PROJECT_SOURCE_DIR}/examples/README"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/libtqvelmora-dev/examples" COMPONENT development)
