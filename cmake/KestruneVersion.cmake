# KESTRUNE_VERSION_COMMAS: the project version as the four numbers of a
# Windows version record ("1.00" becomes 1,0,0,0).
set(KESTRUNE_VERSION_COMMAS)
foreach(part MAJOR MINOR PATCH TWEAK)
    set(number "${PROJECT_VERSION_${part}}")
    if(number STREQUAL "")
        set(number 0)
    endif()
    math(EXPR number "${number}")
    list(APPEND KESTRUNE_VERSION_COMMAS ${number})
endforeach()
list(JOIN KESTRUNE_VERSION_COMMAS "," KESTRUNE_VERSION_COMMAS)
