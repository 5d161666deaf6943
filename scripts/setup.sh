#!/bin/sh
# Installs every Debian package that building, running and testing Tavelio needs.
# As root it runs apt-get itself; otherwise it prints the exact line to run and stops.
set -eu

PACKAGES="build-essential cmake pkg-config \
 tcl8.6-dev tk8.6-dev tk8.6 \
 libkakasi2-dev kakasi \
 libcurl4-openssl-dev ca-certificates \
 libzip-dev libpugixml-dev libpcre2-dev \
 libgtest-dev libgmock-dev libbenchmark-dev \
 python3 python3-docx openssl \
 xvfb xauth x11-utils imagemagick xdg-utils \
 libx11-dev libxtst-dev x11-xkb-utils xkb-data \
 fonts-noto-cjk"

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
  echo "Tavelio needs these Debian packages. Run as root:" >&2
  echo "  apt-get update && apt-get install -y --no-install-recommends$missing" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends $missing
