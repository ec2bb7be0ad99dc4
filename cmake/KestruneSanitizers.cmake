# With KESTRUNE_SANITIZE every target of the build, the library included, is
# compiled and linked with ASan and UBSan; UBSan findings abort the test.
if(KESTRUNE_SANITIZE)
    set(KESTRUNE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_compile_options(${KESTRUNE_SANITIZER_FLAGS})
    add_link_options(-fsanitize=address,undefined)
endif()
