# What `cmake --install` puts beside the program so that a desktop lists it:
# the icons in the hicolor theme, a desktop entry, the AppStream data that
# software centres read, and the manual page. The Debian package installs
# through this very list (dh's cmake install step). Included by the root CMakeLists.txt after
# GNUInstallDirs; the second half runs at install time.

# The application's id, in reverse-domain form: the desktop entry and the
# AppStream file are named after it, and the AppStream file names the entry.
set(VIRETA_APP_ID org.vireta.Vireta)

if(NOT VIRETA_WRITING_DESKTOP_ENTRY)
  set(VIRETA_ICON_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/icon.png DESTINATION ${VIRETA_ICON_DIR}/32x32/apps RENAME vireta.png)
  foreach(size 16 22 24 48 64 128 256)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/vireta-${size}.png
      DESTINATION ${VIRETA_ICON_DIR}/${size}x${size}/apps RENAME vireta.png)
  endforeach()
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/vireta.svg DESTINATION ${VIRETA_ICON_DIR}/scalable/apps)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/${VIRETA_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/vireta.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The design files' type, known by their first line; the desktop entry
  # names it, so that a file manager opens such a file with the program.
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/${VIRETA_APP_ID}.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

  # The entry names the program by its full path, so that a desktop starts
  # it from any prefix, on the PATH or not. The prefix is known only when the
  # install runs (`cmake --install build --prefix DIR` overrides the one
  # given at configure time), so the entry is written then, by this file.
  install(CODE "
    set(VIRETA_WRITING_DESKTOP_ENTRY ON)
    set(VIRETA_DESKTOP_TEMPLATE \"${CMAKE_CURRENT_LIST_DIR}/${VIRETA_APP_ID}.desktop.in\")
    set(VIRETA_DESKTOP_FOLDER \"${CMAKE_CURRENT_BINARY_DIR}/install\")
    set(VIRETA_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    set(VIRETA_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
    include(\"${CMAKE_CURRENT_LIST_FILE}\")
  ")
  return()
endif()

# Install time: CMAKE_INSTALL_PREFIX is the prefix being installed into.
foreach(dir VIRETA_BINDIR VIRETA_DATADIR)
  if(NOT IS_ABSOLUTE "${${dir}}")
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()
set(VIRETA_TRY_EXEC "${VIRETA_BINDIR}/vireta")

# The Exec key's rules: a path with a reserved character goes in double
# quotes, in which backslash, quote, backquote and dollar are escaped (and a
# backslash once more for the file's own string escapes); a percent sign is
# doubled everywhere, as it starts a field code.
set(VIRETA_EXEC "${VIRETA_TRY_EXEC}")
string(REPLACE "%" "%%" VIRETA_EXEC "${VIRETA_EXEC}")
if(VIRETA_EXEC MATCHES "[] \t\"'\\><~|&;$*?#()`[]")
  string(REPLACE "\\" "\\\\\\\\" VIRETA_EXEC "${VIRETA_EXEC}")
  string(REPLACE "\"" "\\\\\"" VIRETA_EXEC "${VIRETA_EXEC}")
  string(REPLACE "`" "\\\\`" VIRETA_EXEC "${VIRETA_EXEC}")
  string(REPLACE "$" "\\\\$" VIRETA_EXEC "${VIRETA_EXEC}")
  set(VIRETA_EXEC "\"${VIRETA_EXEC}\"")
endif()
string(REPLACE "\\" "\\\\" VIRETA_TRY_EXEC "${VIRETA_TRY_EXEC}")

# Installs may run side by side from one build tree (a package being made
# while a test installs into a prefix of its own), each with its own entry:
# one folder for each destination keeps them from writing over each other.
string(MD5 VIRETA_DESTINATION "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(VIRETA_DESKTOP_FILE "${VIRETA_DESKTOP_FOLDER}/${VIRETA_DESTINATION}/${VIRETA_APP_ID}.desktop")
configure_file("${VIRETA_DESKTOP_TEMPLATE}" "${VIRETA_DESKTOP_FILE}" @ONLY)
file(INSTALL DESTINATION "${VIRETA_DATADIR}/applications" TYPE FILE FILES "${VIRETA_DESKTOP_FILE}")
