#!/bin/sh
# Makes, once, the clean Debian 12 root in which tests/deb/test_clean_build.sh
# builds Tavelio's source package the way Debian's build daemons (and
# sbuild) do: a minimal system (debootstrap --variant=minbase bookworm) with
# build-essential and the source package's Build-Depends alone installed, no
# deb-src lines in its apt sources. This is the part that needs the network
# (this machine's Debian mirror), so it runs before the check, which has
# none.
#
#   scripts/clean_root.sh [--print-path] [DIR]   (DIR default: build/deb)
#
# reads the Build-Depends of DIR/tavelio_<version>.dsc (scripts/build_deb.sh
# makes it) and keeps the root as a tarball in
#
#   ${XDG_CACHE_HOME:-$HOME/.cache}/tavelio/clean-root/bookworm-<key>.tar
#
# where <key> is made from those Build-Depends, the mirror and this recipe:
# a change to any makes the root again (and removes the older ones). Prints
# the tarball's path as the only line on standard output. --print-path
# prints the path alone, making nothing. Needs root (debootstrap, chroot).
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
RECIPE=1
CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/tavelio/clean-root
# The build runs as this user inside the root, as sbuild builds as one of
# its own: nothing needs root (Rules-Requires-Root: no).
BUILD_UID=2000

log() { echo "clean_root: $*" >&2; }

print_only=no
if [ "${1:-}" = --print-path ]; then
  print_only=yes
  shift
fi
DIR=${1:-$ROOT/build/deb}
version=$(cd "$ROOT" && dpkg-parsechangelog -S Version)
dsc=$DIR/tavelio_$version.dsc
[ -f "$dsc" ] || { log "no $dsc: build the source package first (make deb)"; exit 1; }

# The Build-Depends of the .dsc (with -Arch and -Indep, should they come),
# continuation lines joined: what apt-get satisfy takes.
build_depends=$(awk '
  /^Build-Depends(-Arch|-Indep)?:/ { on = 1; sub(/^[^:]*:/, ""); printf "%s%s", sep, $0; sep = ","; next }
  on && /^[ \t]/ { printf " %s", $0; next }
  { on = 0 }' "$dsc" | tr -s ' \t' '  ' | sed 's/^ //; s/ $//')
[ -n "$build_depends" ] || { log "$dsc has no Build-Depends"; exit 1; }

# The mirrors this machine's apt sources use (the main archive and the
# security one), so that the root gets the packages this machine gets.
source_uris() {
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && awk '/^Types:/ { deb = / deb( |$)/ } /^URIs:/ && deb { print $2 }' "$f"
  done
  [ -f /etc/apt/sources.list ] && awk '$1 == "deb" { print $2 }' /etc/apt/sources.list
  true
}
mirror=$(source_uris | grep -v security | grep '/debian/\?$' | head -n 1)
security=$(source_uris | grep 'debian-security/\?$' | head -n 1)
mirror=${mirror:-http://deb.debian.org/debian}
security=${security:-http://deb.debian.org/debian-security}

key=$(printf 'recipe=%s\nmirror=%s %s\nbuild-depends=%s\n' "$RECIPE" "$mirror" "$security" "$build_depends" |
  sha256sum | cut -c1-16)
tarball=$CACHE/bookworm-$key.tar
if [ "$print_only" = yes ] || [ -f "$tarball" ]; then
  echo "$tarball"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  log "making the clean root needs root (debootstrap, chroot): run as root  $0 $DIR  (make deb-test does)"
  exit 1
fi
command -v debootstrap >/dev/null || { log "no debootstrap: run scripts/setup.sh"; exit 1; }

mkdir -p "$CACHE"
WORK=$(mktemp -d "$CACHE/work.XXXXXX")
# Nothing is mounted inside the root but in the mount namespaces of the
# chroot calls below, which end with them: removing it never reaches into
# this machine's /proc.
trap 'umount "$WORK/root/proc" 2>/dev/null || true; rm -rf --one-file-system "$WORK"' EXIT
root=$WORK/root
start=$(date +%s)
log "making a clean Debian 12 root from $mirror into $tarball (a few minutes, once)"
if ! debootstrap --variant=minbase bookworm "$root" "$mirror" >"$WORK/debootstrap.log" 2>&1; then
  log "debootstrap failed; the last lines of its log:"
  tail -n 20 "$WORK/debootstrap.log" >&2
  exit 1
fi
# Only binary packages: a build that asked for a source package (apt-get
# source) fails in the root as on a build daemon.
cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
SOURCES
cp /etc/resolv.conf "$root/etc/resolv.conf"

# unshare makes a mount namespace's mounts private from /, which fails where
# / is no mount point: on a machine that is itself a chroot (a brand-new
# root being tried out). There /proc is mounted into the root for the
# set-up's time instead (the trap above takes it away).
if unshare --mount true 2>/dev/null; then
  in_root() {
    unshare --mount --pid --fork --mount-proc="$root/proc" \
      chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@"
  }
else
  mount -t proc proc "$root/proc"
  in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@"
  }
fi
if ! (
  set -e
  in_root apt-get update -q
  in_root apt-get dist-upgrade -y -q --no-install-recommends
  in_root apt-get install -y -q --no-install-recommends build-essential
  in_root apt-get satisfy -y -q --no-install-recommends "$build_depends"
  in_root apt-get clean
  in_root useradd --uid "$BUILD_UID" --user-group --home-dir /nonexistent --no-create-home --shell /bin/sh builder
) >"$WORK/setup.log" 2>&1; then
  log "installing the Build-Depends into the root failed; the last lines of its log:"
  tail -n 30 "$WORK/setup.log" >&2
  exit 1
fi
umount "$root/proc" 2>/dev/null || true
install -d -o "$BUILD_UID" -g "$BUILD_UID" "$root/build"
: >"$root/etc/resolv.conf"
if grep -rqs '^ *deb-src\|^Types:.*deb-src' "$root/etc/apt/sources.list" "$root/etc/apt/sources.list.d"; then
  log "the root's apt sources name source packages"
  exit 1
fi

# Packed beside the root and moved into place whole, so that a check never
# unpacks half a tarball, whoever else is making one.
tar -C "$root" -cf "$WORK/root.tar" .
rm -f "$CACHE"/bookworm-*.tar
mv "$WORK/root.tar" "$tarball"
log "made in $(($(date +%s) - start)) s: $(du -h "$tarball" | cut -f1)"
echo "$tarball"
