# The platform tests that build on every system, with the test support they
# need: the Linux suite platform_tests and the Windows test program
# (tests/windows, run under Wine) both take them, so each Windows side of
# platform/ is tested as a unit. Paths relative to tests/.
set(TAVELIO_PORTABLE_PLATFORM_TESTS
  utf8_test.cpp
  find_bytes_test.cpp
  path_text_test.cpp
  narrow_file_name_test.cpp
  windows_argument_test.cpp
  text_file_test.cpp
  directory_lock_test.cpp
  file_watcher_test.cpp
)
set(TAVELIO_PORTABLE_TEST_SUPPORT support/temp_dir.cpp)
if(WIN32)
  list(APPEND TAVELIO_PORTABLE_TEST_SUPPORT support/native_files_windows.cpp)
else()
  list(APPEND TAVELIO_PORTABLE_TEST_SUPPORT support/native_files_posix.cpp)
endif()
