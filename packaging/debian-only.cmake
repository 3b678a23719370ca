# Run by CPack in its own install step only: the files that belong to the
# Debian package and mean nothing in a prefix of `cmake --install`.
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/doc/vireta" TYPE FILE
  FILES "${CPACK_VIRETA_CHANGELOG}" RENAME changelog.Debian.gz)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/lintian/overrides" TYPE FILE
  FILES "${CPACK_VIRETA_LINTIAN_OVERRIDES}" RENAME vireta)
