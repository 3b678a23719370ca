# Run by the build (cmake/sources.cmake): stops it when a file above
# app/forms/ names a Qt GUI header by its module, as <QtWidgets/QWidget>.
# Plain <QWidget> fails to compile there already; the module form would be
# found, as all of Qt's headers share one root.
#   cmake -DLIST=<file of source paths, one a line> -DSTAMP=<file> -P check_layers.cmake
file(STRINGS "${LIST}" sources)
set(offending "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]Qt(Gui|Widgets|OpenGL|OpenGLWidgets)/")
  foreach(line IN LISTS lines)
    string(APPEND offending "\n  ${source}: ${line}")
  endforeach()
endforeach()
if(offending)
  message(FATAL_ERROR "Above app/forms/ nothing includes a Qt GUI header:${offending}")
endif()
file(TOUCH "${STAMP}")
