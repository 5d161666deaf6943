#!/bin/sh
# Builds the KAKASI library that Tavelio links, on Linux and for Windows
# alike: Debian 12's source package (`apt-get source kakasi`) with our
# patches from patches/kakasi/ applied, as a static library. Debian's own
# libkakasi2 reads every verb with a small tsu after its kanji wrongly
# (patches/kakasi/01-*), and both builds doubled the small tsu of some
# (02-*); building one patched KAKASI gives both platforms the same readings.
# J2H's dictionary index (03-*) reads the same, several times faster.
#
#   scripts/build_kakasi.sh [--host x86_64-w64-mingw32] [--build-dir DIR] [--through NN]
#
# installs lib/libkakasi.a and include/libkakasi.h into
#
#   ${XDG_CACHE_HOME:-$HOME/.cache}/tavelio/kakasi/<key>
#
# where <key> is made from the source's Debian version, the patches, the
# compiler and this recipe, and prints that prefix as the only line on
# standard output (progress and errors go to standard error). An unchanged
# key reuses the prefix.
#
# --through NN applies only the patches up to NN-*.patch: the test build
# links an earlier patch level beside the one Tavelio links, to show that a
# patch meant to change no reading changes none.
#
# A Debian source package of Tavelio carries KAKASI's source package in
# third_party/kakasi/ (scripts/build_deb.sh puts it there), since a build
# daemon has no network and no HOME to fetch it into. When that folder holds
# a .dsc, it is built from there into DIR/<key> (CMake names its build tree's
# kakasi/) and neither apt-get nor the cache is asked.
#
# The Linux library looks for its dictionaries where Debian's kakasi-dic
# puts them (/usr/share/kakasi); the Windows program always names them
# itself, so its library is built with the package's own folder for them
# (kakasi\) in place of a Linux path that would mean nothing there.
# TAVELIO_DEPS_CACHE overrides the cache folder.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
CARRIED=$ROOT/third_party/kakasi
RECIPE=1

log() { echo "build_kakasi: $*" >&2; }

HOST=
BUILD_DIR=
THROUGH=
while [ $# -gt 0 ]; do
  case $1 in
    --host) HOST=$2 ;;
    --build-dir) BUILD_DIR=$2 ;;
    --through) THROUGH=$2 ;;
    *) log "unknown argument $1 (usage: build_kakasi.sh [--host TRIPLE] [--build-dir DIR] [--through NN])"; exit 2 ;;
  esac
  shift 2
done

# The patches to apply, in order, as the positional parameters.
set --
reached=
for patch in "$ROOT"/patches/kakasi/*.patch; do
  set -- "$@" "$patch"
  if [ -n "$THROUGH" ]; then
    case ${patch##*/} in "$THROUGH"-*) reached=1; break ;; esac
  fi
done
if [ -n "$THROUGH" ] && [ -z "$reached" ]; then
  log "no patch $THROUGH-*.patch in $ROOT/patches/kakasi"
  exit 2
fi

carried_dsc=$(cd "$CARRIED" 2>/dev/null && ls -- *.dsc 2>/dev/null || true)
if [ -n "$carried_dsc" ]; then
  case $carried_dsc in
    *"
"*) log "$CARRIED holds more than one .dsc: $(echo "$carried_dsc" | tr '\n' ' ')"; exit 1 ;;
  esac
  [ -n "$BUILD_DIR" ] || { log "the KAKASI source carried in $CARRIED is built inside the build tree: pass --build-dir"; exit 2; }
  SOURCES=$CARRIED
  CACHE=$BUILD_DIR
else
  CACHE=${TAVELIO_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tavelio}/kakasi
  SOURCES=$CACHE/sources
  # shellcheck source=scripts/debian_source.sh
  . "$ROOT/scripts/debian_source.sh"
fi
DICTDIR=
if [ -n "$HOST" ]; then
  CC=$HOST-gcc-posix
  CFLAGS="-O2"
  DICTDIR=kakasi
else
  CC=gcc
  # Debian's own flags for its packages (optimisation, hardening), less the
  # map of the current folder, which would give every build folder a key of
  # its own.
  CFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS | sed 's/-ffile-prefix-map=[^ ]*//')"
fi
command -v "$CC" >/dev/null || { log "no C compiler $CC: run scripts/setup.sh (or setup_windows.sh)"; exit 1; }

if [ -n "$carried_dsc" ]; then
  dsc=$carried_dsc
else
  dsc=$(fetch_source kakasi)
fi
KEY=$( {
  echo "$dsc host=$HOST recipe=$RECIPE cflags=$CFLAGS${DICTDIR:+ dictdir=$DICTDIR}"
  "$CC" --version | head -n 1
  cat "$@"
} | sha256sum | cut -c1-16)
PREFIX=$CACHE/${HOST:-native}-$KEY

if [ -f "$PREFIX/lib/libkakasi.a" ] && [ -f "$PREFIX/include/libkakasi.h" ]; then
  echo "$PREFIX"
  exit 0
fi

mkdir -p "$CACHE"
WORK=$(mktemp -d "$CACHE/work.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
log "building $dsc with $(for patch in "$@"; do printf '%s ' "${patch##*/}"; done)into $PREFIX"
buildlog=$WORK/build.log
if [ -n "$carried_dsc" ]; then
  # The library goes into the Debian package, which is to come out the same
  # from any build folder: the temporary folder's name is kept out of its
  # debug information, as dpkg-buildflags keeps the package's own folder out.
  CFLAGS="$CFLAGS -ffile-prefix-map=$WORK/src=."
fi
# dpkg-source checks the files against the .dsc; apt-get checked the .dsc
# against the signed source index when it fetched it (scripts/build_deb.sh
# copies what apt-get fetched).
if ! (
  set -e
  dpkg-source -x "$SOURCES/$dsc" "$WORK/src"
  cd "$WORK/src"
  for patch in "$@"; do
    patch -p1 --forward --no-backup-if-mismatch <"$patch"
  done
  # The library's copies of the sources are links to src/, made again
  # from the patched files.
  # Only the library is built: its dictionaries come from kakasi-dic. The
  # program talks EUC-JP with KAKASI, so KAKASI's UTF-8 support (iconv,
  # which MinGW lacks) is left out.
  ./configure ${HOST:+--host=$HOST} --prefix=/usr --disable-shared --enable-static \
    --disable-utf8 CC="$CC" CFLAGS="$CFLAGS"
  make -C lib -j "${JOBS:-2}" ${DICTDIR:+dictdir=$DICTDIR}
) >"$buildlog" 2>&1; then
  log "the build failed; the last lines of its log:"
  tail -n 40 "$buildlog" >&2
  exit 1
fi
for patched in jj2 dict; do
  cmp -s "$WORK/src/src/$patched.c" "$WORK/src/lib/lib$patched.c" ||
    { log "lib/lib$patched.c was not made from the patched src/$patched.c"; exit 1; }
done

mkdir -p "$PREFIX.new/lib" "$PREFIX.new/include"
cp "$WORK/src/lib/.libs/libkakasi.a" "$PREFIX.new/lib/"
cp "$WORK/src/lib/libkakasi.h" "$PREFIX.new/include/"
rm -rf "$PREFIX"
mv "$PREFIX.new" "$PREFIX"
log "done"
echo "$PREFIX"
