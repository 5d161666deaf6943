#!/bin/sh
# Builds the Debian package tavelio_<version>_<arch>.deb the Debian way:
# dpkg-buildpackage over debian/ (dh with the cmake build system), on a copy
# of the source in DIR/tavelio-<version>. dpkg-buildpackage writes the
# package, its .buildinfo and .changes into the parent of the tree it
# builds, which is then DIR, inside the build folder, rather than the
# folder above the project.
#
# The source package (tavelio_<version>.dsc and .tar.xz, 3.0 (native)) is
# built beside it. It carries KAKASI's Debian source package in
# third_party/kakasi/, from which the build takes KAKASI: a build daemon
# (no network, no usable HOME) can then build it from the .dsc alone.
#
#   scripts/build_deb.sh [DIR]      (default: build/deb)
#
# The version is debian/changelog's, which must be the CMake project's.
# Prints the path of the .changes as the only line on standard output; the
# build's own messages go to standard error. JOBS (default 2) builds in
# parallel.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
DIR=${1:-$ROOT/build/deb}

log() { echo "build_deb: $*" >&2; }
# KAKASI's source package comes from the same cache as scripts/build_kakasi.sh's.
CACHE=${TAVELIO_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tavelio}/kakasi
SOURCES=$CACHE/sources
# shellcheck source=scripts/debian_source.sh
. "$ROOT/scripts/debian_source.sh"

version=$(cd "$ROOT" && dpkg-parsechangelog -S Version)
project=$(sed -n 's/^project(tavelio VERSION \([0-9.]*\) .*/\1/p' "$ROOT/CMakeLists.txt")
if [ "$version" != "$project" ]; then
  log "debian/changelog is at version $version, CMakeLists.txt at $project: add a changelog entry (dch -v $project)"
  exit 1
fi
arch=$(dpkg-architecture -qDEB_HOST_ARCH)

# KAKASI's source package as apt-get fetched it (into the cache, once), with
# a note for whoever unpacks the source package.
carry_kakasi() {
  dsc=$(fetch_source kakasi)
  rm -rf "$1"
  copy_source "$dsc" "$1"
  cat >"$1/README.txt" <<README
KAKASI's Debian 12 source package ($dsc and the files it lists), exactly as
Debian publishes it. Tavelio links KAKASI statically: the build unpacks this
package with dpkg-source -x, applies our patches from patches/kakasi/ and
builds the library inside the build tree (scripts/build_kakasi.sh), without
network. The binary package names this version in Built-Using.

scripts/build_deb.sh puts this folder into the source package; a git
checkout has none, and its builds fetch the same package with apt-get
source into ~/.cache/tavelio/kakasi/ instead.
README
}

mkdir -p "$DIR"
DIR=$(cd "$DIR" && pwd)
SRC=$DIR/tavelio-$version
rm -rf "$SRC"
rm -f "$DIR"/tavelio_"$version"_* "$DIR"/tavelio-dbgsym_"$version"_* "$DIR"/tavelio_"$version".*
mkdir "$SRC"
# The source as it stands (uncommitted changes too), without build folders
# (DIR's among them, wherever it is) and git's own files.
inside=${DIR#"$ROOT"/}
[ "$inside" = "$DIR" ] && inside=build
(cd "$ROOT" && tar --exclude=./.git --exclude=./build --exclude='./build-*' --exclude='./obj-*' \
  --exclude="./${inside%%/*}" -cf - .) | tar -xf - -C "$SRC"
carry_kakasi "$SRC/third_party/kakasi"
log "building tavelio $version in $SRC"
(cd "$SRC" && dpkg-buildpackage -us -uc -J"${JOBS:-2}") >&2
changes=$DIR/tavelio_${version}_${arch}.changes
[ -f "$changes" ] || { log "dpkg-buildpackage made no $changes"; exit 1; }
echo "$changes"
