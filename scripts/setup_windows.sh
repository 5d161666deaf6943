#!/bin/sh
# Installs the Debian packages that the Windows cross build and its tests
# under Wine need, after setup.sh's (which also adds the deb-src lines that
# `apt-get source` needs). Kept apart from setup.sh so that the Linux build
# does not grow by any of this.
# As root it runs apt-get itself; otherwise it prints what to run and stops.
set -eu
"$(dirname "$0")/setup.sh"

# The MinGW-w64 toolchain for x86-64 with POSIX threads (std::thread needs
# winpthreads), zlib built for MinGW, the tools that cross-building the
# dependencies from their Debian sources needs, Wine to run the results,
# tclsh8.6 (installing Tcl and Tk runs it), GoogleTest's sources (the tests build
# them with the cross compiler), zip for the distribution archive and nsis
# (makensis) for the installer, tavelio-setup-x64.exe.
PACKAGES="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
 binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev mingw-w64-tools \
 libz-mingw-w64-dev \
 dpkg-dev build-essential cmake pkg-config make autoconf automake libtool \
 wine wine64 \
 tcl8.6 kakasi googletest zip nsis"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing="$missing $p"
  fi
done

if [ -z "$missing" ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "The Windows build needs Debian packages. Run as root:" >&2
  echo "  $0" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
if [ -n "$missing" ]; then
  apt-get install -y --no-install-recommends $missing
fi
