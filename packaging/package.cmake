# The Debian package, made by CPack from the same install rules as
# `cmake --install`: `cmake --build BUILD --target package` (`make deb`)
# writes BUILD/deb/vireta_<version>-<release>_<arch>.deb. Included by the
# root CMakeLists.txt after the install rules.

set(VIRETA_DEB_RELEASE 1)
set(VIRETA_MAINTAINER "Vireta developers <maintainers@vireta.org>")

# What a Debian package carries beside the program, for any install: the
# manual page, the copyright file and the package's changelog, compressed the
# way Debian wants them (the highest level, no name or time in the header,
# so that the same sources give the same package).
set(VIRETA_PACKAGING_OUT ${CMAKE_CURRENT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${VIRETA_PACKAGING_OUT})
foreach(doc vireta.1 changelog)
  execute_process(COMMAND gzip -9 -n -c ${CMAKE_CURRENT_LIST_DIR}/${doc}
    OUTPUT_FILE ${VIRETA_PACKAGING_OUT}/${doc}.gz COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${doc})
endforeach()
install(FILES ${VIRETA_PACKAGING_OUT}/vireta.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vireta)
# The package's own changelog and its note to lintian only go into the
# package, by a script that CPack runs in its install step (CPack hands a
# script its own variables only, hence their names).
set(CPACK_INSTALL_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian-only.cmake)
set(CPACK_VIRETA_CHANGELOG ${VIRETA_PACKAGING_OUT}/changelog.gz)
set(CPACK_VIRETA_LINTIAN_OVERRIDES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides)

execute_process(COMMAND dpkg --print-architecture
  OUTPUT_VARIABLE VIRETA_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE arch_result)
if(NOT arch_result EQUAL 0)
  set(VIRETA_DEB_ARCH "")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vireta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vireta developers")
set(CPACK_PACKAGE_CONTACT "${VIRETA_MAINTAINER}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/deb)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "draw rosette patterns from four keys")
set(CPACK_PACKAGE_DESCRIPTION "\
Vireta is a small desktop toy that draws rosettes. The user types four small
whole numbers, the keys, and presses Start: two angles turn by the first two
keys at every tick, and each tick draws a line from a circle around the centre
of the canvas. The lines add up to a rosette.

A drawing can be stopped, cleared, cut or copied as a picture, and the four
keys can be copied as one line of text to pass a pattern on. The nine colours
of the window can be edited, or loaded from a design file dropped on the
window's icon. The captions are in Japanese.")
# The program is packed stripped; the build tree keeps its debugging data.
set(CPACK_STRIP_FILES ON)
# Installed for /usr under DESTDIR, so that the desktop entry, written at
# install time, names /usr/bin/vireta and not the folder the package is
# staged in.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VIRETA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VIRETA_DEB_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(VIRETA_DEB_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VIRETA_DEB_ARCH})
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the binary (dpkg-shlibdeps); the font is one the
# program asks for by name, which no library check can find.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-ipafont-gothic)

# The package's file, for the checks that take it.
set(VIRETA_DEB_FILE
  ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_NAME}_${PROJECT_VERSION}-${VIRETA_DEB_RELEASE}_${VIRETA_DEB_ARCH}.deb)

include(CPack)
