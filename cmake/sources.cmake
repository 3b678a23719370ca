# The program's sources and how they become its two libraries, for every
# build of them: the main build (CMakeLists.txt) and the fuzz build
# (tests/fuzz/clang/), which compiles the same code again with clang.
#
#   vireta_forms  app/forms/: the forms runtime. Qt Widgets stays inside it;
#                 what it shows to the code above is QtCore alone.
#   vireta_app    everything above app/forms/. It sees no QtGui or QtWidgets
#                 header, so including one there fails to build.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH VIRETA_ROOT)

file(GLOB VIRETA_FORMS_SOURCES CONFIGURE_DEPENDS
  ${VIRETA_ROOT}/app/forms/*.cpp ${VIRETA_ROOT}/app/forms/*.h)
file(GLOB VIRETA_APP_SOURCES CONFIGURE_DEPENDS
  ${VIRETA_ROOT}/app/*.cpp ${VIRETA_ROOT}/app/*.h
  ${VIRETA_ROOT}/drawing/*.cpp ${VIRETA_ROOT}/drawing/*.h
  ${VIRETA_ROOT}/design/*.cpp ${VIRETA_ROOT}/design/*.h
  ${VIRETA_ROOT}/storage/*.cpp ${VIRETA_ROOT}/storage/*.h
  ${VIRETA_ROOT}/popup/*.cpp ${VIRETA_ROOT}/popup/*.h)
list(FILTER VIRETA_APP_SOURCES EXCLUDE REGEX "/app/main\\.cpp$")
set(VIRETA_MAIN_SOURCE ${VIRETA_ROOT}/app/main.cpp)
# The pictures are compiled into the runtime, which registers them when the
# toolkit starts.
file(GLOB VIRETA_RESOURCES CONFIGURE_DEPENDS ${VIRETA_ROOT}/resources/*.qrc)

# Makes vireta_forms and vireta_app. version: the program's version, as the
# main window's caption shows it.
function(vireta_add_libraries version)
  find_package(Qt6 REQUIRED COMPONENTS Core DBus Widgets LinguistTools)

  add_library(vireta_forms STATIC ${VIRETA_FORMS_SOURCES} ${VIRETA_RESOURCES})
  target_include_directories(vireta_forms PUBLIC ${VIRETA_ROOT})
  target_link_libraries(vireta_forms PUBLIC Qt6::Core PRIVATE Qt6::Widgets Qt6::DBus)
  target_compile_definitions(vireta_forms PUBLIC QT_NO_KEYWORDS)
  # What assistive technology reads beyond the captions, in Japanese: the
  # translation files (translations/*.ts, refreshed from every source by the
  # update_translations target) are compiled and built into the runtime,
  # which loads the one for the desktop's language.
  file(GLOB ts_files CONFIGURE_DEPENDS ${VIRETA_ROOT}/translations/*.ts)
  qt_add_translations(vireta_forms
    TS_FILES ${ts_files}
    SOURCES ${VIRETA_FORMS_SOURCES} ${VIRETA_APP_SOURCES}
    RESOURCE_PREFIX /i18n
    LUPDATE_OPTIONS -no-obsolete -locations none)

  add_library(vireta_app STATIC ${VIRETA_APP_SOURCES})
  target_link_libraries(vireta_app PUBLIC vireta_forms)
  target_compile_definitions(vireta_app PUBLIC VIRETA_VERSION="${version}")
  # Where `cmake --install` puts the program: a copy found there is an
  # installed one, whose settings go to the user's configuration folder.
  include(GNUInstallDirs)
  set_source_files_properties(${VIRETA_ROOT}/storage/settings_location.cpp TARGET_DIRECTORY vireta_app
    PROPERTIES COMPILE_DEFINITIONS "VIRETA_INSTALL_BINDIR=\"${CMAKE_INSTALL_FULL_BINDIR}\"")

  # The include path keeps <QWidget> out of vireta_app; this keeps out the
  # form that names the module, <QtWidgets/QWidget>.
  set(above ${VIRETA_APP_SOURCES} ${VIRETA_MAIN_SOURCE})
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/vireta_app_sources.txt)
  list(JOIN above "\n" lines)
  file(WRITE ${list_file} "${lines}\n")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/vireta_layers.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list_file} -DSTAMP=${stamp} -P ${VIRETA_ROOT}/cmake/check_layers.cmake
    DEPENDS ${above} ${VIRETA_ROOT}/cmake/check_layers.cmake
    COMMENT "Checking that nothing above app/forms/ includes a Qt GUI header")
  add_custom_target(vireta_layers DEPENDS ${stamp})
  add_dependencies(vireta_app vireta_layers)
endfunction()
