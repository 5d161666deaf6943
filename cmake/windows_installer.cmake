# Builds the Windows installer, tavelio-setup-x64.exe, from the package's
# folder as windows_zip.cmake stages it, so that the installer installs
# what the zip holds. Run with cmake -P and:
#   STAGE     the staged package folder (the zip's tavelio/)
#   NSI       tavelio_installer.nsi
#   MAKENSIS  the makensis program
#   VERSION   the project's version (major.minor)
#   WORK      a folder for the list of files
#   OUT       the installer to write
#
# The uninstaller removes the files by name, never the folder with all in
# it: the list is written here, one File line and one Delete line a file.

if(NOT EXISTS ${STAGE}/tavelio.exe)
  message(FATAL_ERROR "no package to install in ${STAGE}: windows_zip.cmake stages it")
endif()

# Sorted, so that the same files give the same installer.
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${STAGE} ${STAGE}/*)
list(SORT entries)

set(install_lines "")
set(uninstall_lines "")
set(folders "")
set(bytes 0)
set(out_path "")
foreach(entry ${entries})
  # $ is NSIS's escape character; a double quote is in no Windows file name.
  string(REPLACE "$" "$$" name "${entry}")
  string(REPLACE "/" "\\" windows_name "${name}")
  if(IS_DIRECTORY ${STAGE}/${entry})
    list(APPEND folders "${windows_name}")
    continue()
  endif()
  get_filename_component(dir "${name}" DIRECTORY)
  string(REPLACE "/" "\\" dir "${dir}")
  if(NOT dir STREQUAL out_path OR install_lines STREQUAL "")
    set(out_path "${dir}")
    if(dir STREQUAL "")
      string(APPEND install_lines "  SetOutPath \"$INSTDIR\"\n")
    else()
      string(APPEND install_lines "  SetOutPath \"$INSTDIR\\${dir}\"\n")
    endif()
  endif()
  string(APPEND install_lines "  File \"${STAGE}/${name}\"\n")
  string(APPEND uninstall_lines "  Delete \"$INSTDIR\\${windows_name}\"\n")
  file(SIZE ${STAGE}/${entry} size)
  math(EXPR bytes "${bytes} + ${size}")
endforeach()
# The deepest folder first (a sub-folder sorts after its parent); each only
# when empty.
list(REVERSE folders)
foreach(folder ${folders})
  string(APPEND uninstall_lines "  RMDir \"$INSTDIR\\${folder}\"\n")
endforeach()

file(MAKE_DIRECTORY ${WORK})
set(files ${WORK}/tavelio_installer_files.nsh)
file(WRITE ${files}
  "; The package's files, as windows_installer.cmake found them in its stage.\n"
  "!macro TAVELIO_INSTALL_FILES\n${install_lines}!macroend\n"
  "!macro TAVELIO_UNINSTALL_FILES\n${uninstall_lines}!macroend\n")

file(REMOVE ${OUT})
# A UTF-8 locale, so that makensis reads the Japanese file names as they are.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
          ${MAKENSIS} -V2 -WX -INPUTCHARSET UTF8 -DVERSION=${VERSION} -DSTAGE=${STAGE} -DFILES=${files}
          -DOUTFILE=${OUT} ${NSI}
  RESULT_VARIABLE failed)
if(failed OR NOT EXISTS ${OUT})
  message(FATAL_ERROR "makensis could not build ${OUT} from ${NSI}")
endif()

# The installer's figures, printed by the build that changes them.
file(SIZE ${OUT} installer_bytes)
get_filename_component(installer_name ${OUT} NAME)
message(STATUS "${installer_name}: ${installer_bytes} bytes, installs ${bytes} bytes")
