#!/bin/sh
# Cross-builds for Windows (x86-64, MinGW-w64) the libraries that Debian does
# not ship for MinGW (KAKASI aside: scripts/build_kakasi.sh builds it), from
# their Debian 12 source packages (`apt-get source`; espeak-ng from a pinned
# Debian 13 one, see ESPEAK_NG_DSC), and installs them into one prefix in a
# cache outside the build tree:
#
#   ${XDG_CACHE_HOME:-$HOME/.cache}/tavelio/mingw-deps/<key>
#
# where <key> is made from the Debian versions of every source and tool that
# goes in, so that a new Debian update gives a new prefix and an unchanged
# one is reused. A library already built there is skipped. The prefix's path
# is the only line on standard output; progress goes to standard error.
#
# Needs what scripts/setup_windows.sh installs (run that first, as root).
# TAVELIO_DEPS_CACHE overrides the cache folder; JOBS the make parallelism.
set -eu

TRIPLE=x86_64-w64-mingw32
JOBS=${JOBS:-2}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
TOOLCHAIN=$ROOT/cmake/mingw-w64-x86_64.cmake
CACHE=${TAVELIO_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tavelio/mingw-deps}
SOURCES=$CACHE/sources
MINGW_ROOT=/usr/$TRIPLE

# Bump when a build recipe below changes in a way that changes its output.
RECIPE=2

# The Debian source packages, in build order (pcre2 and pugixml need nothing,
# libzip and curl need zlib, Tk needs Tcl; LAME and espeak-ng need nothing).
# KAKASI, patched, comes from scripts/build_kakasi.sh, the same recipe as on
# Linux.
SOURCE_PACKAGES="pcre2 pugixml libzip curl tcl8.6 tk8.6 lame espeak-ng"

# espeak-ng is always Debian 13's 1.52.0+dfsg-5, pinned here by the SHA-256
# of each of its files, never what `apt-get source espeak-ng` gives: the
# mirror has lost the original tarball of Debian 12's 1.51 (its .dsc is
# still in the source index, so apt-get tries it and fails), and a fallback
# from one to the other would give the package whichever voice the mirror
# had that day. One version builds the same voice everywhere, and 1.52
# brings a CMake build that cross-builds the DLL as it is.
ESPEAK_NG_DSC="espeak-ng_1.52.0+dfsg-5.dsc"
ESPEAK_NG_FILES="8d79bd4d12db56461ff02f7e7a4ba78b6c37b3c4cdbceefcf75cd76029883680 espeak-ng_1.52.0+dfsg-5.dsc
d2a886bae3547a15c52801cb37e415230834a7ee7f9a57352b98d60454d97cea espeak-ng_1.52.0+dfsg.orig.tar.gz
d253d81d2815194e2c13c1af77b6761c43db48848ca423430b4a8c416359b813 espeak-ng_1.52.0+dfsg-5.debian.tar.xz"

log() { echo "build_windows_deps: $*" >&2; }

# shellcheck source=scripts/debian_source.sh
. "$ROOT/scripts/debian_source.sh"

installed_version() {
  dpkg-query -W -f='${Version}' "$1"
}

# The folder of Debian's pool that holds the source package $1, on the
# mirror apt is set up with: the folder of the .dsc that `apt-get source`
# would fetch (whatever version that is, the folder is the package's).
pool_folder_of() {
  mkdir -p "$CACHE/empty"
  (cd "$CACHE/empty" && apt-get source --print-uris -qq "$1" 2>/dev/null) |
    sed -n "s|^'\(.*\)/[^/]*\.dsc' .*|\1|p"
}

# Downloads the pinned espeak-ng source package (ESPEAK_NG_FILES) into
# $SOURCES once, checks each file against its SHA-256 and prints the name of
# its .dsc. A file that does not match is an error that names it, and is
# not kept.
fetch_pinned_espeak_ng() {
  mkdir -p "$SOURCES"
  pool=
  while read -r sum file; do
    if [ -f "$SOURCES/$file" ] && [ "$(sha256sum <"$SOURCES/$file" | cut -c1-64)" = "$sum" ]; then
      continue
    fi
    [ -n "$pool" ] || pool=$(pool_folder_of espeak-ng)
    [ -n "$pool" ] || { log "no source package espeak-ng in apt's source index: is the deb-src line there? Run scripts/setup.sh"; exit 1; }
    rm -f "$SOURCES/$file.part"
    # apt's own downloader: the mirror and proxy apt is set up with.
    /usr/lib/apt/apt-helper -qq download-file "$pool/$file" "$SOURCES/$file.part" >/dev/null 2>&1 ||
      { log "cannot download $pool/$file"; exit 1; }
    got=$(sha256sum <"$SOURCES/$file.part" | cut -c1-64)
    if [ "$got" != "$sum" ]; then
      rm -f "$SOURCES/$file.part"
      log "$file from $pool has the SHA-256 $got, not the pinned $sum: not used"
      exit 1
    fi
    mv "$SOURCES/$file.part" "$SOURCES/$file"
  done <<EOF
$ESPEAK_NG_FILES
EOF
  echo "$ESPEAK_NG_DSC"
}

# The .dsc of the source package $1 in $SOURCES, fetched when missing.
source_dsc() {
  case $1 in
    espeak-ng) fetch_pinned_espeak_ng ;;
    *) fetch_source "$1" ;;
  esac
}

# --- The key: every Debian version that goes into the prefix -------------
manifest=""
for pkg in $SOURCE_PACKAGES; do
  manifest="$manifest$(source_dsc "$pkg")
"
done
for pkg in g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev; do
  manifest="$manifest$pkg $(installed_version "$pkg")
"
done
manifest="${manifest}recipe $RECIPE
"
KEY=$(printf '%s' "$manifest" | sha256sum | cut -c1-16)
PREFIX=$CACHE/$KEY
WORK=$CACHE/work-$KEY
STAMPS=$PREFIX/.built
mkdir -p "$STAMPS"
# One build of a prefix at a time: a second run (another build folder's
# configure, a second make) waits for the first and then finds its
# libraries built, rather than removing the work folders the first is
# building in. flock is util-linux's, in every Debian system.
exec 9>"$PREFIX/.lock"
flock 9
printf '%s' "$manifest" >"$PREFIX/VERSIONS"

# Runs "build_$1" in a fresh copy of the unpacked source package $2 (none
# when $2 is "-"), unless the stamp of $1 says it is already in the prefix.
# Times each build. The trees stay until the end: Tk builds against Tcl's.
component() {
  name=$1 pkg=$2
  if [ -f "$STAMPS/$name" ]; then
    log "$name: already built"
    return
  fi
  rm -rf "$WORK/$name"
  mkdir -p "$WORK/$name/src"
  from="Debian's MinGW packages"
  if [ "$pkg" != - ]; then
    dsc=$(source_dsc "$pkg")
    rm -r "$WORK/$name/src"
    # apt-get checked the files against the signed source index, or
    # fetch_pinned_espeak_ng against the pinned SHA-256; dpkg-source checks
    # the archives against the .dsc.
    (cd "$WORK/$name" && dpkg-source -x "$SOURCES/$dsc" src) >"$WORK/$name.unpack.log" 2>&1
    from=$dsc
  fi
  log "$name: building from $from"
  start=$(date +%s)
  buildlog=$PREFIX/logs/$name.log
  mkdir -p "$PREFIX/logs"
  # Not `( ... ) || ...`: the shell would ignore set -e inside the recipe.
  set +e
  (set -e; cd "$WORK/$name/src"; "build_$name") >"$buildlog" 2>&1
  status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    log "$name failed; the last lines of $buildlog:"
    tail -n 40 "$buildlog" >&2
    exit 1
  fi
  seconds=$(( $(date +%s) - start ))
  log "$name: done in ${seconds}s"
  echo "$name ${seconds}s" >>"$PREFIX/build-times.txt"
  touch "$STAMPS/$name"
}

# The source folder's path is mapped away: curl writes __FILE__ into a
# message, and the program should not carry the build machine's paths.
cmake_build() {
  map="-ffile-prefix-map=$PWD=."
  cmake -S "${SRCDIR:-.}" -B _build -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DTAVELIO_MINGW_PREFIX="$PREFIX" -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DCMAKE_C_FLAGS="$map" -DCMAKE_CXX_FLAGS="$map" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build _build -j "$JOBS"
  cmake --install _build
}

# --- The recipes ------------------------------------------------------------

# zlib comes built from libz-mingw-w64-dev. Its static archive and headers
# are copied into the prefix, where a search for "z" finds the archive
# before the system root's import library: the libraries below link it in,
# so no zlib1.dll travels with the program.
build_zlib() {
  mkdir -p "$PREFIX/lib/pkgconfig" "$PREFIX/include"
  cp "$MINGW_ROOT/lib/libz.a" "$PREFIX/lib/"
  cp "$MINGW_ROOT/include/zlib.h" "$MINGW_ROOT/include/zconf.h" "$PREFIX/include/"
  cat >"$PREFIX/lib/pkgconfig/zlib.pc" <<EOF
prefix=$PREFIX
Name: zlib
Description: zlib from libz-mingw-w64-dev (static)
Version: $(installed_version libz-mingw-w64-dev | sed 's/[+-].*//')
Libs: -L\${prefix}/lib -lz
Cflags: -I\${prefix}/include
EOF
}

ZLIB_ARGS="-DZLIB_LIBRARY=$PREFIX/lib/libz.a -DZLIB_INCLUDE_DIR=$PREFIX/include"

build_pcre2() {
  cmake_build -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF \
    -DPCRE2_BUILD_PCRE2_32=OFF -DPCRE2_SUPPORT_JIT=ON -DPCRE2_SUPPORT_UNICODE=ON \
    -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF
  # pcre2.h marks its functions dllimport unless PCRE2_STATIC is defined.
  sed -i 's/^Cflags: \(.*\)$/Cflags: \1 -DPCRE2_STATIC/' "$PREFIX/lib/pkgconfig/libpcre2-8.pc"
}

build_pugixml() {
  cmake_build -DPUGIXML_BUILD_TESTS=OFF
}

build_libzip() {
  # Deflate through zlib is all a .docx needs: no other compression, no
  # encryption, no tools, tests or documentation.
  # shellcheck disable=SC2086
  cmake_build $ZLIB_ARGS -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  # zip.h marks its functions dllimport unless ZIP_STATIC is defined, and
  # this version's libzip.pc does not say so for the static library.
  sed -i 's/^Cflags: \(.*\)$/Cflags: \1 -DZIP_STATIC/' "$PREFIX/lib/pkgconfig/libzip.pc"
}

build_curl() {
  # Windows' own TLS (Schannel) and its certificate store; HTTP and HTTPS
  # only. No CA bundle path is built in (the build machine's would be
  # wrong on Windows): Schannel then verifies against the system store,
  # and a CURLOPT_CAINFO file replaces the store when a caller gives one.
  # shellcheck disable=SC2086
  cmake_build $ZLIB_ARGS -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF \
    -DCURL_USE_LIBSSH2=OFF -DCURL_USE_GSSAPI=OFF -DUSE_LIBIDN2=OFF \
    -DUSE_NGHTTP2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DENABLE_ARES=OFF \
    -DHTTP_ONLY=ON -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON \
    -DENABLE_UNICODE=ON -DENABLE_THREADED_RESOLVER=ON \
    -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none \
    -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF -DPICKY_COMPILER=OFF
  # curl.h marks its functions dllimport unless CURL_STATICLIB is defined.
  # zlib by name, not by path: CMake puts a path from pkg-config ahead of
  # libcurl.a on the link line, where it resolves nothing.
  sed -i -e 's/^Cflags: \(.*\)$/Cflags: \1 -DCURL_STATICLIB/' \
    -e "s|$PREFIX/lib/libz.a|-lz|g" "$PREFIX/lib/pkgconfig/libcurl.pc"
}

# Tcl and Tk build as DLLs (tcl86.dll, tk86.dll) with their win/ configure.
# Installing runs the build machine's tclsh to copy the script libraries:
# tclsh8.6, from the tcl8.6 package the set-up installs (the plain `tclsh`
# they would call comes only with the `tcl` package).
BUILD_TCLSH=tclsh8.6
build_tcl() {
  cd win
  CC=$TRIPLE-gcc-posix ./configure --host=$TRIPLE --prefix="$PREFIX" \
    --enable-threads --enable-64bit --enable-shared
  # Tcl's sources carry a prebuilt zlib1.dll to link against; link the
  # static zlib of libz-mingw-w64-dev into tcl86.dll instead.
  sed -i "s|\${ZLIB_DIR_NATIVE}/win64/libz.dll.a|$MINGW_ROOT/lib/libz.a|" Makefile
  # tcl86.dll answers ::tcl::pkgconfig with its install folders, which
  # would be this machine's cache: a placeholder prefix takes its place.
  # Absolute, so that Tcl, when it falls back on these folders (a
  # TCL_LIBRARY that does not hold Tcl), never looks in the current folder.
  sed -i -e '/-DCFG_/s/\$(LIB_INSTALL_DIR_NATIVE)\|\$(libdir_native)/\/tavelio-deps\/lib/' \
    -e '/-DCFG_/s/\$(BIN_INSTALL_DIR_NATIVE)\|\$(bindir_native)/\/tavelio-deps\/bin/' \
    -e '/-DCFG_/s/\$(SCRIPT_INSTALL_DIR_NATIVE)\|\$(TCL_LIBRARY_NATIVE)/\/tavelio-deps\/lib\/tcl8.6/' \
    -e '/-DCFG_/s/\$(INCLUDE_INSTALL_DIR_NATIVE)\|\$(includedir_native)/\/tavelio-deps\/include/' \
    -e '/-DCFG_/s/\$(MAN_INSTALL_DIR_NATIVE)\|\$(mandir_native)/\/tavelio-deps\/man/' Makefile
  make -j "$JOBS" ZLIB_DLL_FILE=
  make install ZLIB_DLL_FILE= TCL_EXE=$BUILD_TCLSH
}

build_tk() {
  cd win
  CC=$TRIPLE-gcc-posix ./configure --host=$TRIPLE --prefix="$PREFIX" \
    --enable-threads --enable-64bit --enable-shared --with-tcl="$PREFIX/lib"
  make -j "$JOBS" TCL_EXE=$BUILD_TCLSH
  make install TCL_EXE=$BUILD_TCLSH
}

# The source package's Debian copyright file, the licence notice the
# package carries, as share/doc/$1/copyright.
install_copyright() {
  mkdir -p "$PREFIX/share/doc/$1"
  cp debian/copyright "$PREFIX/share/doc/$1/copyright"
}

# LAME: the encoder library alone, static (linked into tavelio.exe, no DLL):
# no lame.exe, and no decoder, which only the frontend and its analyser
# use. Its own (GNU) configure, as Debian builds it.
build_lame() {
  map="-ffile-prefix-map=$PWD=."
  ./configure --host=$TRIPLE --prefix="$PREFIX" --disable-shared --enable-static \
    --disable-frontend --disable-decoder CC=$TRIPLE-gcc-posix CFLAGS="-O2 $map"
  make -j "$JOBS"
  make install
  install_copyright lame
}

# espeak-ng's options, for the DLL and for the build machine's program that
# compiles the voice data alike: synchronous speech only (no threads of its
# own, no sound device through pcaudio), none of sonic (only used beyond 450
# words a minute), speech-player (off in Debian's build too) or MBROLA. Its
# CMake build would download sonic when none is installed: the sonic
# variables name a library that is never used, and FetchContent may not go
# to the network whatever happens.
ESPEAK_NG_OPTIONS="-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DESPEAK_BUILD_MANPAGES=OFF \
  -DUSE_ASYNC=OFF -DUSE_LIBPCAUDIO=OFF -DUSE_LIBSONIC=OFF -DSONIC_LIB=unused -DSONIC_INC=unused \
  -DUSE_SPEECHPLAYER=OFF -DUSE_MBROLA=OFF -DUSE_KLATT=ON -DFETCHCONTENT_FULLY_DISCONNECTED=ON"

# What the Korean voice reads (strace of a synthesis that sets up the voice
# with espeak_ng_Initialize and SetVoiceByName("ko") and speaks every
# character the program hands it): the phoneme tables and intonations, the
# voice "ko" and its dictionary, and the English dictionary, which speaks
# the Latin letters and words in a Hangul text.
ESPEAK_NG_DATA_FILES="phontab phonindex phondata intonations lang/ko ko_dict en_dict"

# espeak-ng: libespeak-ng.dll, which tavelio.exe opens for every speech
# (speech/device_voice.h), with libgcc and winpthreads linked in (its CMake
# build links MinGW DLLs with -static), and its headers; and the Korean
# voice's data in share/espeak-ng-data, compiled by espeak-ng of the same
# source built for this machine: the cross-built program cannot run here.
build_espeak_ng() {
  map="-ffile-prefix-map=$PWD=."
  # The data folder it falls back on when none is given: a placeholder, not
  # this machine's prefix (the program always names the folder).
  sed -i 's|\${CMAKE_INSTALL_PREFIX}/share/espeak-ng-data|/tavelio-deps/share/espeak-ng-data|' src/libespeak-ng/CMakeLists.txt
  # shellcheck disable=SC2086
  cmake -S . -B _build -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DTAVELIO_MINGW_PREFIX="$PREFIX" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_C_FLAGS="$map" -DCMAKE_CXX_FLAGS="$map" \
    -DBUILD_SHARED_LIBS=ON $ESPEAK_NG_OPTIONS
  cmake --build _build -j "$JOBS" --target espeak-ng
  mkdir -p "$PREFIX/bin" "$PREFIX/include" "$PREFIX/lib/pkgconfig"
  cp _build/src/libespeak-ng.dll "$PREFIX/bin/"
  cp -r src/include/espeak src/include/espeak-ng "$PREFIX/include/"
  cp _build/espeak-ng.pc "$PREFIX/lib/pkgconfig/"
  install_copyright espeak-ng

  # The data, as its CMake build (cmake/data.cmake) compiles it.
  # shellcheck disable=SC2086
  cmake -S . -B _host $ESPEAK_NG_OPTIONS -DBUILD_SHARED_LIBS=OFF
  cmake --build _host -j "$JOBS" --target espeak-ng-bin
  host=$PWD/_host
  espeak="env ESPEAK_DATA_PATH=$host $host/src/espeak-ng"
  (cd phsource && $espeak --compile-intonations && $espeak --compile-phonemes)
  for language in ko en; do
    cp dictsource/"$language"_rules dictsource/"$language"_list "$host/dictsource/"
    if [ -f dictsource/"$language"_emoji ]; then cp dictsource/"$language"_emoji "$host/dictsource/"; fi
    (cd "$host/dictsource" && $espeak --compile="$language")
  done
  data=$PREFIX/share/espeak-ng-data
  rm -rf "$data"
  for file in $ESPEAK_NG_DATA_FILES; do
    mkdir -p "$(dirname "$data/$file")"
    cp "$host/espeak-ng-data/$file" "$data/$file"
  done
  # The voice speaks from these files alone: it says nothing on standard
  # error (a file it misses, it names there) and speaks at all.
  "$host/src/espeak-ng" --path="$PREFIX/share" -v ko -w _check.wav "한국어 English 123" 2>_check.err
  if [ -s _check.err ] || [ "$(wc -c <_check.wav)" -lt 10000 ]; then
    echo "the Korean voice does not speak from $data alone:" >&2
    cat _check.err >&2
    exit 1
  fi
}

# --- Build ----------------------------------------------------------------
log "prefix $PREFIX"
component zlib -
component pcre2 pcre2
component pugixml pugixml
component libzip libzip
component curl curl
component tcl tcl8.6
component tk tk8.6
component lame lame
component espeak_ng espeak-ng
rm -rf "$WORK"
log "all built in $PREFIX"
echo "$PREFIX"
