# Install components (GNUInstallDirs must be included first).
#
# The tqVelmora library installs its files as the components `library` and
# `development` (tqvelmora/TqVelmoraInstall.cmake); everything else, the
# program and its desktop files, is the component `program`. The Debian
# packages are made one per component (packaging/DebianPackage.cmake).
#
# The library goes to ${CMAKE_INSTALL_LIBDIR}: for the prefix /usr that is
# lib/<multiarch triplet>, as Debian wants, where the loader and other
# programs find it.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME program)
