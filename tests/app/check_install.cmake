# Installs the build into a fresh folder and checks that the program, its
# desktop entry, its AppStream metainfo and its icons land where desktops look.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${status}):\n${out}\n${err}")
endif()
foreach(file
        "${BINDIR}/kestrune"
        "${DATADIR}/applications/${APP_ID}.desktop"
        "${DATADIR}/metainfo/${APP_ID}.metainfo.xml"
        "${DATADIR}/icons/hicolor/16x16/apps/${APP_ID}.png"
        "${DATADIR}/icons/hicolor/32x32/apps/${APP_ID}.png")
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
foreach(size 16 32)
    file(READ "${ICON_DIR}/kestrune-${size}.png" expected HEX)
    file(READ "${PREFIX}/${DATADIR}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png" actual HEX)
    if(NOT expected STREQUAL actual)
        message(FATAL_ERROR "the installed ${size}x${size} icon is not kestrune-${size}.png")
    endif()
endforeach()
file(READ "${PREFIX}/${DATADIR}/applications/${APP_ID}.desktop" desktop)
if(NOT desktop MATCHES "\nIcon=${APP_ID}\n" OR NOT desktop MATCHES "\nExec=kestrune\n")
    message(FATAL_ERROR "the desktop entry does not name the icon ${APP_ID} and the program kestrune:\n${desktop}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
