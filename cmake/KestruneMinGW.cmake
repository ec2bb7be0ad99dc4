# What every MinGW-w64 build of Kestrune needs, native or cross.
if(NOT MINGW)
    return()
endif()

# The folder with kestrune.exe and tqVelmora.dll must run on a Windows that
# has no MinGW runtime: libgcc, libstdc++ and winpthread are linked in, and
# only system DLLs are imported (tests/windows checks the import tables).
add_link_options(-static)

# GCC does not realign the stack on Win64 for 32- and 64-byte vectors, so an
# AVX2 or AVX-512 register that it spills with an aligned move (vmovdqa,
# vmovaps) faults on a stack slot that is only 16-byte aligned. Debian's GCC
# already writes such moves unaligned; the assembler switch makes sure of it
# for any GCC and for inline assembly too (an unaligned move costs nothing on
# an aligned address). Binutils 2.38 or later. tests/windows checks the DLL.
add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-Wa,-muse-unaligned-vector-move>)
