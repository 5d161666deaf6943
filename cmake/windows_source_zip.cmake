# Packs the corresponding source of the Windows package into ZIP under one
# top folder, tavelio-source, through a fresh copy in STAGE. Run with
# cmake -P and:
#   SOURCE_DIR      the program's source tree (a git checkout)
#   KAKASI_SOURCES  scripts/build_kakasi.sh's folder of source packages
#   DEPS_SOURCES    scripts/build_windows_deps.sh's folder of source packages
#   DEPS_VERSIONS   the VERSIONS file of the prefix the build used
file(REMOVE_RECURSE ${STAGE})
set(top ${STAGE}/tavelio-source)

# The program: the files git knows, as they are in the tree now.
execute_process(COMMAND git -C ${SOURCE_DIR} -c core.quotepath=off ls-files OUTPUT_VARIABLE listed RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot list the source files of ${SOURCE_DIR} (git ls-files)")
endif()
string(REPLACE "\n" ";" listed "${listed}")
foreach(file ${listed})
  if(file STREQUAL "" OR NOT EXISTS ${SOURCE_DIR}/${file})
    continue()
  endif()
  get_filename_component(dir ${file} DIRECTORY)
  file(COPY ${SOURCE_DIR}/${file} DESTINATION ${top}/tavelio/${dir})
endforeach()

# A Debian source package: its .dsc and every file the .dsc names.
function(copy_debian_source folder dsc)
  if(NOT EXISTS ${folder}/${dsc})
    message(FATAL_ERROR "the source package ${folder}/${dsc} is missing")
  endif()
  file(COPY ${folder}/${dsc} DESTINATION ${top}/debian-sources)
  file(STRINGS ${folder}/${dsc} lines REGEX "^ [0-9a-f]+ [0-9]+ [^ ]+$")
  foreach(line ${lines})
    string(REGEX REPLACE "^ [0-9a-f]+ [0-9]+ " "" name "${line}")
    if(NOT EXISTS ${top}/debian-sources/${name})
      file(COPY ${folder}/${name} DESTINATION ${top}/debian-sources)
    endif()
  endforeach()
endfunction()

file(GLOB kakasi_records ${KAKASI_SOURCES}/*.dsc.fetched)
foreach(record ${kakasi_records})
  file(STRINGS ${record} dsc LIMIT_COUNT 1)
  copy_debian_source(${KAKASI_SOURCES} ${dsc})
endforeach()
file(STRINGS ${DEPS_VERSIONS} versions)
foreach(line ${versions})
  if(line MATCHES "^[^ ]+\\.dsc$")
    copy_debian_source(${DEPS_SOURCES} ${line})
  endif()
endforeach()

file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip tavelio-source
                WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot pack ${ZIP}")
endif()
