# Packs the Windows package's own files from DIST into ZIP under one top
# folder, tavelio, through a fresh copy in STAGE. Run with cmake -P.
set(items tavelio.exe tavelio.com icon.ico LICENSE tcl86.dll tk86.dll tcl86t.dll tk86t.dll libespeak-ng.dll lib kakasi
    espeak-ng-data licenses はじめにお読みください.txt)
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/tavelio)
foreach(item ${items})
  if(EXISTS ${DIST}/${item})
    file(COPY ${DIST}/${item} DESTINATION ${STAGE}/tavelio)
  endif()
endforeach()
file(REMOVE ${ZIP})
# In a UTF-8 locale the archive stores the Japanese file name as UTF-8 and
# says so (the entry's UTF-8 flag, which Windows' Explorer reads); in the C
# locale it cannot pack the file at all.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip tavelio
                WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot pack ${ZIP}")
endif()

# The package's figures, printed by the build that changes them.
file(SIZE ${ZIP} zip_bytes)
file(GLOB_RECURSE packed_files LIST_DIRECTORIES false ${STAGE}/tavelio/*)
list(LENGTH packed_files packed_count)
file(SIZE ${STAGE}/tavelio/tavelio.exe exe_bytes)
file(SIZE ${STAGE}/tavelio/tavelio.com com_bytes)
message(STATUS "tavelio-windows-x64.zip: ${zip_bytes} bytes, ${packed_count} files, tavelio.exe ${exe_bytes} bytes and tavelio.com ${com_bytes} bytes unpacked")
