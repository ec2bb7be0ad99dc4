# Where an installation keeps the library: KESTRUNE_PRIVATE_LIBDIR, relative
# to the prefix (GNUInstallDirs must be included first).
#
# The library is no public library (the program loads it by file name, no
# other package links it, its soname carries no version), so it lives in a
# private folder, not on the loader's default path. Debian keeps a program's
# private, architecture-dependent files in /usr/lib/<multiarch triplet>/<package>.
# GNUInstallDirs adds the triplet only for the prefix /usr; the private folder
# takes it for every prefix, so the package's layout does not depend on the
# prefix the build was configured for (and no ldconfig run is added for a
# library the loader never indexes).
set(private_libdir "${CMAKE_INSTALL_LIBDIR}")
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT private_libdir MATCHES "(^|/)${CMAKE_LIBRARY_ARCHITECTURE}$")
    string(APPEND private_libdir "/${CMAKE_LIBRARY_ARCHITECTURE}")
endif()
set(KESTRUNE_PRIVATE_LIBDIR "${private_libdir}/kestrune")
unset(private_libdir)
