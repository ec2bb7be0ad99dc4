# Run by cpack once the packages are made. CPack gives a package with a
# shared library in /usr/lib maintainer scripts that call ldconfig; Debian
# wants the ldconfig trigger instead, which the library's package activates
# (its control file "triggers"). So that package is made again without
# those two scripts; its files, control fields and time stamps stay as they
# are (dpkg-deb honours SOURCE_DATE_EPOCH).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(name "${package}" NAME)
    if(NOT name MATCHES "^libtqvelmora1_.*\\.deb$")
        continue()
    endif()
    set(tree "${CPACK_TOPLEVEL_DIRECTORY}/repack-${name}")
    file(REMOVE_RECURSE "${tree}")
    execute_process(COMMAND "${CPACK_KESTRUNE_DPKG_DEB}" -R "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
    foreach(script postinst postrm)
        file(READ "${tree}/DEBIAN/${script}" text)
        string(REGEX REPLACE "#[^\n]*\n" "" code "${text}")
        string(REGEX REPLACE "set -e|if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then|ldconfig|fi|[ \t\n]" "" code "${code}")
        if(NOT code STREQUAL "")
            message(FATAL_ERROR "${name}: ${script} does more than call ldconfig:\n${text}")
        endif()
        file(REMOVE "${tree}/DEBIAN/${script}")
    endforeach()
    execute_process(COMMAND "${CPACK_KESTRUNE_DPKG_DEB}" --root-owner-group -Zxz -b "${tree}" "${package}"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${tree}")
endforeach()
