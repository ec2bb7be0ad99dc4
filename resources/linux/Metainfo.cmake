# kestrune_metainfo(<template> <output>): the AppStream metainfo from its
# template, with the web addresses that software centres show when they are
# known. AppStream wants a public http(s) address for each screenshot, so the
# README's pictures (docs/screenshot.png, docs/screenshot-decrypted.png) go in
# only when KESTRUNE_SCREENSHOTS_URL names the folder where they are
# published; KESTRUNE_HOMEPAGE_URL gives the homepage. Either left empty
# leaves its part out. Also for cmake -P, with the same variables.
function(kestrune_metainfo template output)
    foreach(name KESTRUNE_HOMEPAGE_URL KESTRUNE_SCREENSHOTS_URL)
        if(NOT "${${name}}" STREQUAL "" AND NOT "${${name}}" MATCHES "^https?://[^ <>&\"]+$")
            message(FATAL_ERROR "${name} must be an http or https address, not \"${${name}}\"")
        endif()
    endforeach()
    set(KESTRUNE_METAINFO_URLS "")
    if(KESTRUNE_HOMEPAGE_URL)
        set(KESTRUNE_METAINFO_URLS "\n  <url type=\"homepage\">${KESTRUNE_HOMEPAGE_URL}</url>")
    endif()
    set(KESTRUNE_METAINFO_SCREENSHOTS "")
    if(KESTRUNE_SCREENSHOTS_URL)
        string(REGEX REPLACE "/+$" "" base "${KESTRUNE_SCREENSHOTS_URL}")
        set(KESTRUNE_METAINFO_SCREENSHOTS "
  <screenshots>
    <screenshot type=\"default\">
      <caption>Form1 and the box “Encryption Output” with the ciphertext</caption>
      <image type=\"source\">${base}/screenshot.png</image>
    </screenshot>
    <screenshot>
      <caption>Form1 and the box “Decryption Output” with the decrypted text</caption>
      <image type=\"source\">${base}/screenshot-decrypted.png</image>
    </screenshot>
  </screenshots>")
    endif()
    configure_file("${template}" "${output}" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    # cmake -DTEMPLATE=... -DOUTPUT=... -DKESTRUNE_APP_ID=... -DKESTRUNE_APP_NAME=...
    #       -DPROJECT_VERSION=... [-DKESTRUNE_HOMEPAGE_URL=...] [-DKESTRUNE_SCREENSHOTS_URL=...] -P Metainfo.cmake
    kestrune_metainfo("${TEMPLATE}" "${OUTPUT}")
endif()
