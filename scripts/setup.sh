#!/bin/sh
# Installs every Debian package that building, running and testing Tavelio
# needs (its own Debian package's build and checks included), and the
# deb-src lines of Debian 12 from which KAKASI is built
# (scripts/build_kakasi.sh runs `apt-get source kakasi`).
# As root it runs apt-get itself; otherwise it prints the exact line to run and stops.
set -eu

# Grouped by what needs them:
#  - the build: compiler, CMake, the libraries' headers, and dpkg-dev and
#    patch for building KAKASI from its Debian source with our patches;
#  - kakasi and kakasi-dic: the dictionaries the program reads with, the
#    `kakasi` command the readings are compared with, and KAKASI's copyright
#    file for the Windows package's licence notices;
#  - the voice on the device ("端末"): libespeak-ng-dev (espeak-ng's
#    headers, and libespeak-ng1, which the program opens for each speech),
#    espeak-ng-data (its Korean voice, read at run time) and libmp3lame-dev
#    (LAME, which encodes the speech as MP3); the tests speak real text
#    with them;
#  - the tests: GoogleTest, Google Benchmark, python3-docx (the independent
#    .docx reader), openssl (the loopback server's certificate), Xvfb with
#    xauth (xvfb-run), x11-xserver-utils (xrdb, for Xft.dpi as desktops set
#    it), libxtst (key presses), the X keyboard data and a Japanese font;
#    x11-utils and ImageMagick to look at the window by hand (xwininfo,
#    `import -window root`);
#  - the Debian package: debhelper, fakeroot, lintian, the desktop-file and
#    AppStream validators, man-db and libpng-dev (the icon's PNG sizes);
#    debootstrap, for the clean Debian 12 root in which make deb-test builds
#    the source package as Debian's build daemons do (scripts/clean_root.sh).
PACKAGES="build-essential cmake pkg-config \
 tcl8.6-dev tk8.6-dev tk8.6 \
 kakasi kakasi-dic dpkg-dev patch \
 libespeak-ng-dev espeak-ng-data libmp3lame-dev \
 libcurl4-openssl-dev ca-certificates \
 libzip-dev libpugixml-dev libpcre2-dev \
 libgtest-dev libgmock-dev libbenchmark-dev \
 python3 python3-docx openssl \
 xvfb xauth x11-utils x11-xserver-utils imagemagick xdg-utils \
 libx11-dev libxtst-dev x11-xkb-utils xkb-data \
 fonts-noto-cjk \
 debhelper fakeroot lintian desktop-file-utils appstream man-db libpng-dev \
 debootstrap"

# The source index: Debian 12 from the same mirror as the binary lines.
SRC_LIST=/etc/apt/sources.list.d/tavelio-deb-src.sources
need_src=no
[ -f "$SRC_LIST" ] || need_src=yes

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing="$missing $p"
  fi
done

if [ -z "$missing" ] && [ "$need_src" = no ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Tavelio needs these Debian packages. Run as root:" >&2
  echo "  $0" >&2
  exit 1
fi

if [ "$need_src" = yes ]; then
  cat >"$SRC_LIST" <<'SOURCES'
# Added by Tavelio's scripts/setup.sh: the sources of Debian 12, from which
# KAKASI (and the Windows build's libraries) are built.
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
if [ -n "$missing" ]; then
  apt-get install -y --no-install-recommends $missing
fi
