# Run by cpack once the packages are made, to mend what CPack's DEB generator
# gets wrong; each package is unpacked, mended and made again with dpkg-deb,
# which keeps every time stamp (and honours SOURCE_DATE_EPOCH):
# - a package with a shared library in /usr/lib gets maintainer scripts that
#   call ldconfig. Debian wants the ldconfig trigger instead, which the
#   library's package activates (its control file "triggers"), so the two
#   scripts go.
# - a -dbgsym package lists its files in md5sums by their paths in CPack's
#   staging folder, its debugging files are executable, and it has no
#   documents. Its md5sums are written again, its files made 0644, and its
#   document folder becomes a link to that of the package it belongs to, as
#   Debian's own -dbgsym packages have it.
function(repack package mend)
    get_filename_component(name "${package}" NAME)
    set(tree "${CPACK_TOPLEVEL_DIRECTORY}/repack-${name}")
    file(REMOVE_RECURSE "${tree}")
    execute_process(COMMAND "${CPACK_KESTRUNE_DPKG_DEB}" -R "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
    cmake_language(CALL ${mend} "${tree}" "${name}")
    execute_process(COMMAND "${CPACK_KESTRUNE_DPKG_DEB}" --root-owner-group -Zxz -b "${tree}" "${package}"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${tree}")
endfunction()

function(drop_ldconfig_scripts tree name)
    foreach(script postinst postrm)
        file(READ "${tree}/DEBIAN/${script}" text)
        string(REGEX REPLACE "#[^\n]*\n" "" code "${text}")
        string(REGEX REPLACE "set -e|if \\[ \"\\$1\" = \"(configure|remove)\" \\]|then|ldconfig|fi|[ \t\n;]" ""
               code "${code}")
        if(NOT code STREQUAL "")
            message(FATAL_ERROR "${name}: ${script} does more than call ldconfig:\n${text}")
        endif()
        file(REMOVE "${tree}/DEBIAN/${script}")
    endforeach()
endfunction()

function(mend_debug_symbols tree name)
    string(REGEX REPLACE "-dbgsym_.*$" "" owner "${name}")
    file(GLOB_RECURSE files LIST_DIRECTORIES FALSE RELATIVE "${tree}" "${tree}/usr/*")
    list(SORT files)
    set(sums "")
    foreach(file IN LISTS files)
        file(CHMOD "${tree}/${file}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        file(MD5 "${tree}/${file}" sum)
        string(APPEND sums "${sum}  ${file}\n")
    endforeach()
    file(WRITE "${tree}/DEBIAN/md5sums" "${sums}")
    file(MAKE_DIRECTORY "${tree}/usr/share/doc")
    file(CREATE_LINK "${owner}" "${tree}/usr/share/doc/${owner}-dbgsym" SYMBOLIC)
    # The new folders and the link take the time stamp of the files.
    execute_process(COMMAND touch -h "--date=@$ENV{SOURCE_DATE_EPOCH}" "${tree}/usr/share" "${tree}/usr/share/doc"
                            "${tree}/usr/share/doc/${owner}-dbgsym" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(name "${package}" NAME)
    if(name MATCHES "^libtqvelmora1_.*\\.deb$")
        repack("${package}" drop_ldconfig_scripts)
    elseif(name MATCHES "-dbgsym_.*\\.ddeb$")
        repack("${package}" mend_debug_symbols)
    endif()
endforeach()
