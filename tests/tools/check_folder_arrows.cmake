# The folders' arrows run one way: each folder of the program includes
# headers only of the folders added before it in the top CMakeLists.txt
# (its add_subdirectory order is the layering), and its library links only
# their libraries. An include or a link up that order (a cycle between two
# folders is always one) fails, naming the file and the line.
#
#   cmake -DSOURCE_DIR=<the project's source> -P check_folder_arrows.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_folder_arrows: give -DSOURCE_DIR=<the project's source>")
endif()

# The layering: the folders in the order the top CMakeLists.txt adds them.
file(STRINGS ${SOURCE_DIR}/CMakeLists.txt added REGEX "^ *add_subdirectory\\([a-z_]+\\)")
set(order "")
foreach(line IN LISTS added)
  string(REGEX REPLACE "^ *add_subdirectory\\(([a-z_]+)\\).*" "\\1" folder "${line}")
  list(APPEND order ${folder})
endforeach()
list(LENGTH order count)
if(count LESS 2)
  message(FATAL_ERROR "check_folder_arrows: found no add_subdirectory order in ${SOURCE_DIR}/CMakeLists.txt")
endif()

set(failures "")

# The folders `folder` may use: itself and those added before it.
function(allowed_for folder out)
  list(FIND order ${folder} at)
  math(EXPR last "${at}")
  list(SUBLIST order 0 ${last} below)
  set(${out} ${below} PARENT_SCOPE)
endfunction()

# In the loop below: `failure` joins the failures when `folder` uses `used`,
# a folder of the program other than itself that is not below it.
macro(check_arrow used failure)
  if(NOT "${used}" STREQUAL folder AND "${used}" IN_LIST order AND NOT "${used}" IN_LIST below)
    list(APPEND failures "${failure}")
  endif()
endmacro()

foreach(folder IN LISTS order)
  allowed_for(${folder} below)
  string(REPLACE ";" "/, " below_text "${below}")
  if(below_text STREQUAL "")
    set(below_text "none")
  else()
    set(below_text "${below_text}/")
  endif()

  # Includes: #include "other/..." in every source and header.
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp
       ${SOURCE_DIR}/${folder}/*.in)
  foreach(source IN LISTS sources)
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^#include \"[a-z_]+/")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" used "${include}")
      check_arrow(${used} "${source}: ${include}: ${folder}/ may include only ${below_text}")
    endforeach()
  endforeach()

  # Links: tavelio_<folder> named in the folder's target_link_libraries.
  file(READ ${SOURCE_DIR}/${folder}/CMakeLists.txt cmake_text)
  string(REGEX MATCHALL "target_link_libraries\\([^)]*\\)" links "${cmake_text}")
  foreach(link IN LISTS links)
    string(REGEX MATCHALL "tavelio_[a-z_]+" names "${link}")
    foreach(name IN LISTS names)
      string(REGEX REPLACE "^tavelio_" "" used "${name}")
      check_arrow(${used} "${folder}/CMakeLists.txt: links ${name}: ${folder}/ may link only the libraries of ${below_text}")
    endforeach()
  endforeach()
endforeach()

string(REPLACE ";" " <- " chain "${order}")
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Arrows running up the folder order (${chain}):\n  ${text}")
endif()
message(STATUS "Folder arrows run one way: ${chain}")
