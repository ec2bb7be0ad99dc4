# Read by cpack before it makes the packages. Every time stamp in them is
# SOURCE_DATE_EPOCH; unless the caller sets it, it is the date of the
# changelog's latest entry, so that two builds of one commit give the same
# bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_KESTRUNE_DPKG_PARSECHANGELOG)
    execute_process(COMMAND "${CPACK_KESTRUNE_DPKG_PARSECHANGELOG}" -l "${CPACK_KESTRUNE_CHANGELOG}"
                            -S Timestamp
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is not set (dpkg-parsechangelog is missing) or no number")
endif()

# Each component's description begins with its own summary line; CPack would
# put the project's description in front of it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
