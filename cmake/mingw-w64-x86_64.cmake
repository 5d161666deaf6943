# CMake toolchain for the Windows build: Debian's MinGW-w64 cross compiler
# for x86-64 with POSIX threads (std::thread and std::mutex need them).
#
# TAVELIO_MINGW_PREFIX names the prefix that scripts/build_windows_deps.sh
# filled with the libraries Debian does not ship for MinGW (it prints the
# path). Give it with -DTAVELIO_MINGW_PREFIX=... or in the environment.
# find_package, find_library and pkg-config then look only there and in the
# MinGW system root, never in the build machine's /usr.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAVELIO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAVELIO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVELIO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVELIO_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${TAVELIO_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${TAVELIO_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

if(NOT TAVELIO_MINGW_PREFIX AND DEFINED ENV{TAVELIO_MINGW_PREFIX})
  set(TAVELIO_MINGW_PREFIX "$ENV{TAVELIO_MINGW_PREFIX}")
endif()
if(NOT TAVELIO_MINGW_PREFIX)
  message(FATAL_ERROR "Set TAVELIO_MINGW_PREFIX to the prefix that scripts/build_windows_deps.sh prints")
endif()
# The toolchain file is read again for every try_compile project.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAVELIO_MINGW_PREFIX)

set(CMAKE_FIND_ROOT_PATH ${TAVELIO_MINGW_PREFIX} /usr/${TAVELIO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config: the prefix's .pc files only. The libraries there are static
# (Tcl and Tk aside), so their private dependencies (ws2_32, crypt32, ...)
# and static-use flags (CURL_STATICLIB, PCRE2_STATIC) are wanted too.
set(ENV{PKG_CONFIG_LIBDIR} "${TAVELIO_MINGW_PREFIX}/lib/pkgconfig:${TAVELIO_MINGW_PREFIX}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(PKG_CONFIG_ARGN --static)

# The GCC runtime, libstdc++ and winpthreads go into each program, so that
# only Tcl's and Tk's DLLs travel beside tavelio.exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
