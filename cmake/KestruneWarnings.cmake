# kestrune_warnings(target): the project's warning set for a target of its own.
function(kestrune_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${KESTRUNE_WERROR}>:/WX>)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
                               $<$<BOOL:${KESTRUNE_WERROR}>:-Werror>)
    endif()
endfunction()
