# The Windows package: what tavelio.exe needs beside it in dist/, and the
# zip file of that folder.
#
#   dist/tavelio.exe                stripped; its debug information stays in
#                                   the build (tavelio.exe.debug)
#   dist/tavelio.com                the console's launcher of tavelio.exe
#                                   (startup/console_main_windows.cpp)
#   dist/icon.ico, LICENSE
#   dist/tcl86.dll, tk86.dll        Tcl and Tk (the rest is linked in),
#                                   without debug sections
#   dist/lib/tcl8.6, lib/tk8.6      the script files of theirs the program
#   dist/lib/tcl8                   uses (app/tk_library_windows.cpp names
#                                   the folders to Tcl), Tcl's encodings, and
#                                   msgcat, which Tk loads
#   dist/kakasi/kanwadict, itaijidict   KAKASI's dictionaries
#                                   (platform/kakasi_dictionaries.h)
#   dist/libespeak-ng.dll           espeak-ng, without debug sections, which
#                                   the voice on the device opens
#   dist/espeak-ng-data/            the Korean voice's data, beside the DLL
#                                   (speech/device_voice.h)
#   dist/licenses/                  every carried or linked library's licence
#                                   notice and where the source is
#   dist/はじめにお読みください.txt
#                                   the read-me, in Japanese
#                                   (windows_readme_ja.txt, for Notepad)
#
# tavelio-windows-x64.zip holds the same files in one top folder, tavelio,
# and nothing that running the program in dist/ leaves there.
# tavelio-setup-x64.exe installs the zip's files for one user
# (tavelio_installer.nsi).
# tavelio-windows-x64-source.zip holds the corresponding source: this
# program's and the Debian source packages the build used, espeak-ng's and
# LAME's aside, which Debian's archive keeps (windows_source_zip.cmake).

set(TAVELIO_MINGW_BIN ${TAVELIO_MINGW_PREFIX}/bin)
set(TAVELIO_MINGW_LIB ${TAVELIO_MINGW_PREFIX}/lib)
foreach(dll tcl86 tk86)
  find_file(TAVELIO_${dll}_DLL NAMES ${dll}t.dll ${dll}.dll PATHS ${TAVELIO_MINGW_BIN} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
endforeach()
# espeak-ng and the Korean voice's data (only what that voice reads), as
# scripts/build_windows_deps.sh builds and trims them.
find_file(TAVELIO_ESPEAK_NG_DLL NAMES libespeak-ng.dll PATHS ${TAVELIO_MINGW_BIN} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(TAVELIO_ESPEAK_NG_DATA ${TAVELIO_MINGW_PREFIX}/share/espeak-ng-data)
if(NOT EXISTS ${TAVELIO_ESPEAK_NG_DATA}/phondata)
  message(FATAL_ERROR "${TAVELIO_ESPEAK_NG_DATA} holds no voice data: run scripts/build_windows_deps.sh")
endif()
set(TAVELIO_PACKAGE_DLLS ${TAVELIO_tcl86_DLL} ${TAVELIO_tk86_DLL} ${TAVELIO_ESPEAK_NG_DLL})
# Debian's kakasi-dic: the dictionaries are data, the same on every platform.
set(TAVELIO_KAKASI_DICTS /usr/share/kakasi/kanwadict /usr/share/kakasi/itaijidict)

# The debug information goes to the build folder, where a crash report's
# addresses can be read against it (gdb finds it by the debug link).
set(TAVELIO_DEBUG_FILE ${CMAKE_BINARY_DIR}/tavelio.exe.debug)
add_custom_command(TARGET tavelio POST_BUILD
  COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:tavelio> ${TAVELIO_DEBUG_FILE}
  COMMAND ${CMAKE_STRIP} --strip-all $<TARGET_FILE:tavelio>
  COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${TAVELIO_DEBUG_FILE} $<TARGET_FILE:tavelio>
  VERBATIM)

# Of Tcl's and Tk's script libraries, what the window loads: Tcl's start-up
# scripts and word.tcl (the text widget's word bindings); Tk's start-up
# (tk.tcl sources the widgets' bindings and ttk/) and what it loads on
# demand for a program with one toplevel, the system's file dialog and
# message boxes: focus, background error and dialog scripts, and the
# dialogs' translations (msgs/, through msgcat). Tcl's encodings only for
# the ANSI code pages Windows may have (the system encoding); with the
# manifest's UTF-8 code page Tcl needs none. Left out: Tk's demos and
# images, the X11 file and colour dialogs, console, clock and its time
# zones, http, tcltest and the rest the program never calls.
set(TAVELIO_TCL_FILES auto.tcl init.tcl package.tcl tclIndex tm.tcl word.tcl)
set(TAVELIO_TCL_ENCODINGS cp874 cp932 cp936 cp949 cp950 cp1250 cp1251 cp1252 cp1253 cp1254 cp1255 cp1256 cp1257 cp1258)
set(TAVELIO_TK_FILES bgerror.tcl button.tcl comdlg.tcl dialog.tcl entry.tcl focus.tcl icons.tcl listbox.tcl megawidget.tcl menu.tcl
    msgbox.tcl panedwindow.tcl pkgIndex.tcl scale.tcl scrlbar.tcl spinbox.tcl tclIndex tearoff.tcl text.tcl tk.tcl)
set(tcl_library ${TAVELIO_MINGW_LIB}/tcl8.6)
set(tk_library ${TAVELIO_MINGW_LIB}/tk8.6)
list(TRANSFORM TAVELIO_TCL_FILES PREPEND ${tcl_library}/)
list(TRANSFORM TAVELIO_TCL_ENCODINGS PREPEND ${tcl_library}/encoding/)
list(TRANSFORM TAVELIO_TCL_ENCODINGS APPEND .enc)
list(TRANSFORM TAVELIO_TK_FILES PREPEND ${tk_library}/)
file(GLOB TAVELIO_TTK_FILES ${tk_library}/ttk/*.tcl)
list(FILTER TAVELIO_TTK_FILES EXCLUDE REGEX "aquaTheme")
file(GLOB TAVELIO_MSGCAT ${TAVELIO_MINGW_LIB}/tcl8/8.5/msgcat-*.tm)

# The DLLs' copies lose the debug sections their build left in them (some
# 340 KB together); the exports stay.
set(TAVELIO_DIST_DLLS)
foreach(dll ${TAVELIO_PACKAGE_DLLS})
  get_filename_component(name ${dll} NAME)
  list(APPEND TAVELIO_DIST_DLLS ${TAVELIO_DIST_DIR}/${name})
endforeach()
add_custom_command(TARGET tavelio POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TAVELIO_PACKAGE_DLLS} ${PROJECT_SOURCE_DIR}/LICENSE ${TAVELIO_DIST_DIR}
  COMMAND ${CMAKE_STRIP} --strip-debug ${TAVELIO_DIST_DLLS}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TAVELIO_DIST_DIR}/lib
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TAVELIO_DIST_DIR}/lib/tcl8.6/encoding ${TAVELIO_DIST_DIR}/lib/tk8.6/ttk
          ${TAVELIO_DIST_DIR}/lib/tcl8/8.5
  COMMAND ${CMAKE_COMMAND} -E copy ${TAVELIO_TCL_FILES} ${TAVELIO_DIST_DIR}/lib/tcl8.6
  COMMAND ${CMAKE_COMMAND} -E copy ${TAVELIO_TCL_ENCODINGS} ${TAVELIO_DIST_DIR}/lib/tcl8.6/encoding
  COMMAND ${CMAKE_COMMAND} -E copy ${TAVELIO_TK_FILES} ${TAVELIO_DIST_DIR}/lib/tk8.6
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${tk_library}/msgs ${TAVELIO_DIST_DIR}/lib/tk8.6/msgs
  COMMAND ${CMAKE_COMMAND} -E copy ${TAVELIO_TTK_FILES} ${TAVELIO_DIST_DIR}/lib/tk8.6/ttk
  COMMAND ${CMAKE_COMMAND} -E copy ${TAVELIO_MSGCAT} ${TAVELIO_DIST_DIR}/lib/tcl8/8.5
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TAVELIO_DIST_DIR}/kakasi
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TAVELIO_KAKASI_DICTS} ${TAVELIO_DIST_DIR}/kakasi
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TAVELIO_DIST_DIR}/espeak-ng-data
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${TAVELIO_ESPEAK_NG_DATA} ${TAVELIO_DIST_DIR}/espeak-ng-data
  VERBATIM)

# The read-me, kept in the source as plain UTF-8 text, written as Notepad
# reads it.
set(TAVELIO_README ${TAVELIO_DIST_DIR}/はじめにお読みください.txt)
add_custom_command(OUTPUT ${TAVELIO_README}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_CURRENT_LIST_DIR}/windows_readme_ja.txt -DOUT=${TAVELIO_README}
          -P ${CMAKE_CURRENT_LIST_DIR}/windows_text_file.cmake
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/windows_readme_ja.txt ${CMAKE_CURRENT_LIST_DIR}/windows_text_file.cmake
  COMMENT "Writing the read-me"
  VERBATIM)

set(TAVELIO_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/tavelio-windows-x64.zip)
add_custom_command(OUTPUT ${TAVELIO_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -DDIST=${TAVELIO_DIST_DIR} -DSTAGE=${CMAKE_BINARY_DIR}/package -DZIP=${TAVELIO_WINDOWS_ZIP}
          -P ${CMAKE_CURRENT_LIST_DIR}/windows_zip.cmake
  DEPENDS tavelio tavelio_console ${TAVELIO_README} ${CMAKE_CURRENT_LIST_DIR}/windows_zip.cmake
  COMMENT "Packing tavelio-windows-x64.zip"
  VERBATIM)
add_custom_target(windows_package ALL DEPENDS ${TAVELIO_WINDOWS_ZIP})

# The installer, from the files the zip packs (windows_zip.cmake leaves
# them staged): a new zip means a new installer.
find_program(TAVELIO_MAKENSIS makensis)
if(NOT TAVELIO_MAKENSIS)
  message(FATAL_ERROR "makensis is missing: install nsis (scripts/setup_windows.sh)")
endif()
set(TAVELIO_INSTALLER ${CMAKE_BINARY_DIR}/tavelio-setup-x64.exe)
add_custom_command(OUTPUT ${TAVELIO_INSTALLER}
  COMMAND ${CMAKE_COMMAND} -DSTAGE=${CMAKE_BINARY_DIR}/package/tavelio -DNSI=${CMAKE_CURRENT_LIST_DIR}/tavelio_installer.nsi
          -DMAKENSIS=${TAVELIO_MAKENSIS} -DVERSION=${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}
          -DWORK=${CMAKE_BINARY_DIR}/installer -DOUT=${TAVELIO_INSTALLER}
          -P ${CMAKE_CURRENT_LIST_DIR}/windows_installer.cmake
  DEPENDS ${TAVELIO_WINDOWS_ZIP} ${CMAKE_CURRENT_LIST_DIR}/tavelio_installer.nsi ${CMAKE_CURRENT_LIST_DIR}/windows_installer.cmake
  COMMENT "Building tavelio-setup-x64.exe"
  VERBATIM)
add_custom_target(windows_installer ALL DEPENDS ${TAVELIO_INSTALLER})
# The zip's rule runs in its own target alone, never in two at once.
add_dependencies(windows_installer windows_package)

# Licence notices: Debian's copyright file of each library the program links
# or carries, as the build took it (the same Debian versions), under the
# library's name; the common licence texts those files refer to; and
# SOURCE.txt, which says where the corresponding source is.
set(TAVELIO_LICENSE_NOTICES
  "zlib:libz-mingw-w64-dev"
  "winpthreads-and-mingw-w64-runtime:mingw-w64-x86-64-dev"
  "gcc-runtime-and-libstdc++:gcc-mingw-w64-base"
  "curl:libcurl4"
  "libzip:libzip4"
  "pugixml:libpugixml1v5"
  "pcre2:libpcre2-8-0"
  "tcl:libtcl8.6"
  "tk:libtk8.6"
  # KAKASI is built from its Debian source; the kakasi package, which the
  # set-up installs for the reading comparison, carries the same source
  # package's copyright file as libkakasi2.
  "kakasi:kakasi"
  "kakasi-dictionaries:kakasi-dic")
# espeak-ng and LAME are built from their Debian source packages, whose
# copyright files the build puts into the prefix: espeak-ng's is Debian 13's,
# which no package of this Debian 12 machine carries.
set(TAVELIO_BUILT_LICENSE_NOTICES espeak-ng lame)
set(TAVELIO_LICENSES_DIR ${TAVELIO_DIST_DIR}/licenses)
set(license_commands COMMAND ${CMAKE_COMMAND} -E make_directory ${TAVELIO_LICENSES_DIR})
foreach(notice ${TAVELIO_LICENSE_NOTICES})
  string(REPLACE ":" ";" notice ${notice})
  list(GET notice 0 name)
  list(GET notice 1 debian_package)
  set(copyright /usr/share/doc/${debian_package}/copyright)
  if(NOT EXISTS ${copyright})
    message(FATAL_ERROR "${copyright} is missing: install ${debian_package} (scripts/setup_windows.sh)")
  endif()
  list(APPEND license_commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${copyright} ${TAVELIO_LICENSES_DIR}/${name}.txt)
endforeach()
foreach(name ${TAVELIO_BUILT_LICENSE_NOTICES})
  set(copyright ${TAVELIO_MINGW_PREFIX}/share/doc/${name}/copyright)
  if(NOT EXISTS ${copyright})
    message(FATAL_ERROR "${copyright} is missing: run scripts/build_windows_deps.sh")
  endif()
  list(APPEND license_commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${copyright} ${TAVELIO_LICENSES_DIR}/${name}.txt)
endforeach()
foreach(text GPL-1 GPL-2 GPL-3 LGPL-2 LGPL-2.1)
  list(APPEND license_commands
    COMMAND ${CMAKE_COMMAND} -E copy_if_different /usr/share/common-licenses/${text} ${TAVELIO_LICENSES_DIR}/${text}.txt)
endforeach()
list(APPEND license_commands
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_LIST_DIR}/windows_licenses_readme.txt ${TAVELIO_LICENSES_DIR}/README.txt)
add_custom_command(TARGET tavelio POST_BUILD ${license_commands} VERBATIM)

# The corresponding source, beside the package: this program's files (as
# git lists them, with their present contents), the patches to KAKASI among
# them, and the Debian source packages of KAKASI and of every library
# (build_windows_deps.sh's VERSIONS file names them) but espeak-ng and LAME.
get_filename_component(TAVELIO_KAKASI_SOURCES ${KAKASI_PREFIX}/../sources ABSOLUTE)
get_filename_component(TAVELIO_DEPS_SOURCES ${TAVELIO_MINGW_PREFIX}/../sources ABSOLUTE)
set(TAVELIO_SOURCE_ZIP ${CMAKE_BINARY_DIR}/tavelio-windows-x64-source.zip)
add_custom_command(OUTPUT ${TAVELIO_SOURCE_ZIP}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DKAKASI_SOURCES=${TAVELIO_KAKASI_SOURCES}
          -DDEPS_SOURCES=${TAVELIO_DEPS_SOURCES} -DDEPS_VERSIONS=${TAVELIO_MINGW_PREFIX}/VERSIONS
          -DSTAGE=${CMAKE_BINARY_DIR}/source-package -DZIP=${TAVELIO_SOURCE_ZIP}
          -P ${CMAKE_CURRENT_LIST_DIR}/windows_source_zip.cmake
  DEPENDS tavelio ${CMAKE_CURRENT_LIST_DIR}/windows_source_zip.cmake
  COMMENT "Packing tavelio-windows-x64-source.zip"
  VERBATIM)
add_custom_target(windows_source_package ALL DEPENDS ${TAVELIO_SOURCE_ZIP})
