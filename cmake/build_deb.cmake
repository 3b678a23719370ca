# Builds the Debian package from debian/ with dpkg-buildpackage, the one way
# the package is made (`make deb` and the package tests both come here):
#
#   cmake -DSOURCE=<source tree> -DOUT=<folder> [-DJOBS=<n>] [-DEXCLUDE=<folders>]
#         -P cmake/build_deb.cmake
#
# The sources git knows (committed or not, minus what .gitignore leaves out,
# and minus OUT and the EXCLUDE folders, build folders inside the tree) are
# copied into OUT/vireta-<version>/, and dpkg-buildpackage leaves the .deb,
# its -dbgsym and the .buildinfo/.changes in OUT.
#
# Every time stamp in the package comes from SOURCE_DATE_EPOCH: the caller's
# when set, otherwise the time of the last commit, so that two builds of
# one commit, in two folders or two clones, give the same bytes.

foreach(var SOURCE OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "build_deb.cmake needs -D${var}=...")
  endif()
endforeach()
get_filename_component(SOURCE "${SOURCE}" ABSOLUTE)
get_filename_component(OUT "${OUT}" ABSOLUTE)
if(NOT JOBS)
  cmake_host_system_information(RESULT JOBS QUERY NUMBER_OF_LOGICAL_CORES)
endif()

file(STRINGS "${SOURCE}/debian/changelog" top LIMIT_COUNT 1)
if(NOT top MATCHES "^vireta \\(([^-)]+)-[^)]+\\)")
  message(FATAL_ERROR "debian/changelog does not start with an entry of vireta: ${top}")
endif()
set(tree "${OUT}/vireta-${CMAKE_MATCH_1}")

execute_process(COMMAND git -C "${SOURCE}" -c core.quotePath=off ls-files --cached --others --exclude-standard
  OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git -C "${SOURCE}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()

# A fresh tree each time: what an earlier build left (obj-*, debian/vireta)
# would otherwise be built on.
file(REMOVE_RECURSE "${tree}")
file(MAKE_DIRECTORY "${tree}")
file(GLOB old "${OUT}/vireta_*" "${OUT}/vireta-dbgsym_*")
if(old)
  file(REMOVE ${old})
endif()
# One name a line; a ";" in a name is kept from splitting it.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" files "${listing}")
set(skipped)
foreach(folder "${OUT}" ${EXCLUDE})
  get_filename_component(folder "${folder}" ABSOLUTE)
  list(APPEND skipped "${folder}/")
endforeach()
foreach(file IN LISTS files)
  set(keep ON)
  foreach(folder IN LISTS skipped)
    string(FIND "${SOURCE}/${file}" "${folder}" at)
    if(at EQUAL 0)
      set(keep OFF)
    endif()
  endforeach()
  # A file deleted but not yet committed is listed and gone.
  if(keep AND file AND EXISTS "${SOURCE}/${file}" AND NOT IS_DIRECTORY "${SOURCE}/${file}")
    get_filename_component(dir "${tree}/${file}" DIRECTORY)
    file(COPY "${SOURCE}/${file}" DESTINATION "${dir}")
  endif()
endforeach()

# A file's time goes into the package as it is when older than
# SOURCE_DATE_EPOCH (only later ones are clamped), and a checkout's times
# are those of the checkout: every source is given the epoch's.
execute_process(COMMAND find "${tree}" -exec touch --no-dereference --date=@${epoch} {} +
  COMMAND_ERROR_IS_FATAL ANY)

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch} DEB_BUILD_OPTIONS=parallel=${JOBS}
    dpkg-buildpackage -b -us -uc
  WORKING_DIRECTORY "${tree}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg-buildpackage failed (${result})")
endif()
