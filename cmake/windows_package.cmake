# The Windows package: what tavelio.exe needs beside it in dist/, and the
# zip file of that folder.
#
#   dist/tavelio.exe, icon.ico, LICENSE
#   dist/tcl86.dll, tk86.dll        Tcl and Tk (the rest is linked in)
#   dist/lib/tcl8.6, lib/tk8.6      their script libraries (app/tk_library.cpp
#   dist/lib/tcl8                   names them to Tcl), and Tcl's modules
#                                   (msgcat, which Tk loads)
#   dist/kakasi/kanwadict, itaijidict   KAKASI's dictionaries
#                                   (platform/kakasi_dictionaries.h)
#
# tavelio-windows-x64.zip holds the same files in one top folder, tavelio,
# and nothing that running the program in dist/ leaves there.

set(TAVELIO_MINGW_BIN ${TAVELIO_MINGW_PREFIX}/bin)
set(TAVELIO_MINGW_LIB ${TAVELIO_MINGW_PREFIX}/lib)
foreach(dll tcl86 tk86)
  find_file(TAVELIO_${dll}_DLL NAMES ${dll}t.dll ${dll}.dll PATHS ${TAVELIO_MINGW_BIN} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
endforeach()
set(TAVELIO_PACKAGE_DLLS ${TAVELIO_tcl86_DLL} ${TAVELIO_tk86_DLL})
# Debian's kakasi-dic: the dictionaries are data, the same on every platform.
set(TAVELIO_KAKASI_DICTS /usr/share/kakasi/kanwadict /usr/share/kakasi/itaijidict)

add_custom_command(TARGET tavelio POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TAVELIO_PACKAGE_DLLS} ${PROJECT_SOURCE_DIR}/LICENSE ${TAVELIO_DIST_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${TAVELIO_MINGW_LIB}/tcl8.6 ${TAVELIO_DIST_DIR}/lib/tcl8.6
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${TAVELIO_MINGW_LIB}/tk8.6 ${TAVELIO_DIST_DIR}/lib/tk8.6
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${TAVELIO_MINGW_LIB}/tcl8 ${TAVELIO_DIST_DIR}/lib/tcl8
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TAVELIO_DIST_DIR}/kakasi
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TAVELIO_KAKASI_DICTS} ${TAVELIO_DIST_DIR}/kakasi
  VERBATIM)

set(TAVELIO_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/tavelio-windows-x64.zip)
add_custom_command(OUTPUT ${TAVELIO_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -DDIST=${TAVELIO_DIST_DIR} -DSTAGE=${CMAKE_BINARY_DIR}/package -DZIP=${TAVELIO_WINDOWS_ZIP}
          -P ${CMAKE_CURRENT_LIST_DIR}/windows_zip.cmake
  DEPENDS tavelio ${CMAKE_CURRENT_LIST_DIR}/windows_zip.cmake
  COMMENT "Packing tavelio-windows-x64.zip"
  VERBATIM)
add_custom_target(windows_package ALL DEPENDS ${TAVELIO_WINDOWS_ZIP})
