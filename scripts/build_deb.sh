#!/bin/sh
# Builds the Debian package tavelio_<version>_<arch>.deb the Debian way:
# dpkg-buildpackage over debian/ (dh with the cmake build system), on a copy
# of the source in DIR/tavelio-<version>. dpkg-buildpackage writes the
# package, its .buildinfo and .changes into the parent of the tree it
# builds, which is then DIR, inside the build folder, rather than the
# folder above the project.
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

version=$(cd "$ROOT" && dpkg-parsechangelog -S Version)
project=$(sed -n 's/^project(tavelio VERSION \([0-9.]*\) .*/\1/p' "$ROOT/CMakeLists.txt")
if [ "$version" != "$project" ]; then
  log "debian/changelog is at version $version, CMakeLists.txt at $project: add a changelog entry (dch -v $project)"
  exit 1
fi
arch=$(dpkg-architecture -qDEB_HOST_ARCH)

mkdir -p "$DIR"
DIR=$(cd "$DIR" && pwd)
SRC=$DIR/tavelio-$version
rm -rf "$SRC"
rm -f "$DIR"/tavelio_"$version"_* "$DIR"/tavelio-dbgsym_"$version"_*
mkdir "$SRC"
# The source as it stands (uncommitted changes too), without build folders
# (DIR's among them, wherever it is) and git's own files.
inside=${DIR#"$ROOT"/}
[ "$inside" = "$DIR" ] && inside=build
(cd "$ROOT" && tar --exclude=./.git --exclude=./build --exclude='./build-*' --exclude='./obj-*' \
  --exclude="./${inside%%/*}" -cf - .) | tar -xf - -C "$SRC"
log "building tavelio $version in $SRC"
(cd "$SRC" && dpkg-buildpackage -b -us -uc -J"${JOBS:-2}") >&2
changes=$DIR/tavelio_${version}_${arch}.changes
[ -f "$changes" ] || { log "dpkg-buildpackage made no $changes"; exit 1; }
echo "$changes"
