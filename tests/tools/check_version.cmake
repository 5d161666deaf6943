# The version is written once, in project(VERSION) of the top
# CMakeLists.txt; program/version.h, the Windows resources and the
# installer are made from it. What cannot be made from it is checked
# against it here: the manual page's title line, the newest release of the
# AppStream file, and the top entry of debian/changelog (a real file, which
# dpkg reads as it is).
#
#   cmake -DSOURCE_DIR=<the project's source> -DVERSION=<PROJECT_VERSION> -P check_version.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT VERSION)
  message(FATAL_ERROR "check_version: give -DSOURCE_DIR=<the project's source> and -DVERSION=<the project's version>")
endif()

set(failures "")

# The first line of `file` that matches `regex`, its first group in `out`
# ("" when none matches).
function(first_match file regex out)
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "${regex}" LIMIT_COUNT 1)
  set(found "")
  if(lines)
    string(REGEX REPLACE ".*${regex}.*" "\\1" found "${lines}")
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(expect file what regex)
  first_match(${file} "${regex}" found)
  if(NOT found STREQUAL VERSION)
    if(found STREQUAL "")
      set(found "nothing")
    endif()
    list(APPEND failures "${file}: ${what} names ${found}, the project is at ${VERSION}")
    set(failures "${failures}" PARENT_SCOPE)
  endif()
endfunction()

expect(linux/tavelio.1 "the title line (.TH)" "^\\.TH TAVELIO 1 [^ ]+ \"Tavelio ([^\"]+)\"")
# AppStream lists the releases newest first.
expect(linux/io.github.tavelio.Tavelio.metainfo.xml "the newest <release>" "<release version=\"([^\"]+)\"")
expect(debian/changelog "the top entry" "^tavelio \\(([^)]+)\\)")

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Not the project's version (CMakeLists.txt's project(VERSION)):\n  ${text}")
endif()
message(STATUS "The manual page, the AppStream file and debian/changelog name version ${VERSION}")
