#!/bin/sh
# Builds the source package that scripts/build_deb.sh made in DIR (default
# build/deb) as Debian's build daemons do, and compares the result with the
# package `make deb` made:
#
#   - in a fresh copy of the clean Debian 12 root that scripts/clean_root.sh
#     keeps (build-essential and the Build-Depends alone, no deb-src lines),
#     with no network (a network namespace of its own: loopback only),
#     HOME=/nonexistent and a bare environment, as a user other than root:
#     dpkg-source -x, then dpkg-buildpackage -b -us -uc;
#   - every binary package it made (tavelio, tavelio-dbgsym) holds the same
#     files as DIR's, with the same control fields (Installed-Size aside,
#     which follows from the files' sizes), and no file of either names the
#     folder it was built in: the build maps it away (dpkg-buildflags'
#     -ffile-prefix-map, and scripts/build_kakasi.sh's for KAKASI);
#   - so the files' contents are the same, byte for byte, when both builds
#     had the same packages (the .buildinfo's Installed-Build-Depends).
#     When they did not (this machine's packages older than the mirror's,
#     which the clean root takes), the files that differ are reported with
#     the packages whose versions differ: a newer libc6-dev alone changes
#     the debug information, and with it the program's build-id.
#
#   tests/deb/test_clean_build.sh [DIR]
#
# Needs root (chroot, namespaces) and the root's tarball (run
# scripts/clean_root.sh DIR first: it needs the network, this does not).
# Prints one line per check and how long each step took; exit status 1 when
# any check failed. JOBS (default 2) builds in parallel.
set -u

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
DIR=${1:-$ROOT/build/deb}
# The user scripts/clean_root.sh made in the root.
BUILD_UID=2000

failures=0
pass() { echo "ok: $*"; }
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
stop() {
  echo "test_clean_build: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || stop "building in a clean root needs root (chroot, namespaces): run  make deb-test  as root"
version=$(cd "$ROOT" && dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
dsc=$DIR/tavelio_$version.dsc
[ -f "$dsc" ] || stop "no $dsc: run make deb"
DIR=$(cd "$DIR" && pwd)
tarball=$("$ROOT/scripts/clean_root.sh" --print-path "$DIR") || exit 1
[ -f "$tarball" ] || stop "no clean root $tarball: run  scripts/clean_root.sh $DIR  first (it needs the network; make deb-test runs it)"

WORK=$(mktemp -d "${TMPDIR:-/var/tmp}/tavelio-clean-build.XXXXXX")
# The mounts inside the root live in the build's own mount namespace and
# end with it: nothing of this machine's is mounted there when it goes.
trap 'umount "$WORK/root/proc" 2>/dev/null || true; rm -rf --one-file-system "$WORK"' EXIT INT TERM
root=$WORK/root
mkdir "$root"

since() { echo "$(($(date +%s) - $1)) s"; }

start=$(date +%s)
tar -C "$root" -xf "$tarball" || stop "cannot unpack $tarball"
pass "a fresh clean root unpacked ($(since "$start"))"
if grep -rqs '^ *deb-src\|^Types:.*deb-src' "$root/etc/apt/sources.list" "$root/etc/apt/sources.list.d"; then
  fail "the clean root's apt sources name source packages"
fi

# The source package: the .dsc and the files it lists.
for f in "$(basename "$dsc")" $(sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ [0-9a-f]\{64\} [0-9]* //p' "$dsc"); do
  cp "$DIR/$f" "$root/build/" || stop "cannot copy $DIR/$f into the root"
done
chown -R "$BUILD_UID:$BUILD_UID" "$root/build"

# A mount and PID namespace of the build's own, where the machine allows
# it: where it is itself a chroot (/ no mount point), unshare cannot make
# a mount namespace, and /proc is mounted into the root for the build's
# time instead (the trap above takes it away). The network namespace
# needs no mounts.
if unshare --mount true 2>/dev/null; then
  isolated() { unshare --net --mount --pid --fork --mount-proc="$root/proc" "$@"; }
else
  mount -t proc proc "$root/proc" || stop "cannot mount /proc in the clean root"
  isolated() { unshare --net "$@"; }
fi

start=$(date +%s)
if isolated \
  chroot --userspec="$BUILD_UID:$BUILD_UID" "$root" \
  /usr/bin/env -i HOME=/nonexistent PATH=/usr/local/bin:/usr/bin:/bin LC_ALL=C.UTF-8 \
  DEB_BUILD_OPTIONS="parallel=${JOBS:-2}" \
  /bin/sh -c "cd /build && dpkg-source -x tavelio_$version.dsc && cd tavelio-$version && dpkg-buildpackage -b -us -uc" \
  >"$DIR/clean-root-build.log" 2>&1; then
  pass "dpkg-buildpackage in the clean root: no network, HOME=/nonexistent, as uid $BUILD_UID ($(since "$start"))"
else
  # The first error says what the clean root lacks (a Build-Depends, the
  # network); the tail is only the build's way out.
  fail "dpkg-buildpackage in the clean root ($(since "$start")); its first error, then its last lines (the whole log: $DIR/clean-root-build.log):"
  grep -m 1 -B 3 -A 10 'CMake Error\|[Ee]rror:\|\*\*\*' "$DIR/clean-root-build.log" | sed 's/^/    /' >&2
  echo "    ..." >&2
  tail -n 8 "$DIR/clean-root-build.log" | sed 's/^/    /' >&2
  echo "test_clean_build: 1 check(s) failed" >&2
  exit 1
fi

# The listing of a package's files: mode, owner, size, time and name (a
# link's target too). The times come from the changelog (SOURCE_DATE_EPOCH).
listing() { dpkg-deb --fsys-tarfile "$1" | tar -tvf - --numeric-owner | sed 's/  */ /g'; }
# The debug symbols' files are named by the build-id of their program, a hash
# of the whole linked file: the names and fields are compared with the ids
# left out, the ids themselves with the files' contents.
without_ids() { sed 's|\.build-id/[0-9a-f]\{2\}/[0-9a-f]*|.build-id/ID|; /^Build-Ids:/s/[0-9a-f]\{40\}/ID/g'; }
names() { dpkg-deb --fsys-tarfile "$1" | tar -tf - | without_ids | sort -u; }
# The control fields but Installed-Size.
fields() { dpkg-deb -f "$1" | grep -v '^Installed-Size:' | without_ids; }
# The unpacked debug files of $1 renamed by their order rather than their
# build-id, so that those of two builds meet (the package has one program).
rename_debug_files() {
  i=0
  find "$1" -path '*/.build-id/*.debug' | sort | while read -r f; do
    i=$((i + 1))
    mv "$f" "$1/usr/lib/debug/.build-id/program-$i.debug"
  done
  find "$1/usr/lib/debug/.build-id" -mindepth 1 -type d -empty -delete 2>/dev/null || true
}
# equal WHAT ACTUAL EXPECTED: a check that shows the difference.
equal() {
  if [ "$2" = "$3" ]; then
    pass "$1"
  else
    fail "$1:"
    printf '%s\n' "$3" >"$WORK/expected"
    printf '%s\n' "$2" >"$WORK/actual"
    diff -u "$WORK/expected" "$WORK/actual" | sed 's/^/    /' >&2
  fi
}
# The packages and versions a build had, from its .buildinfo.
build_packages() {
  awk '/^Installed-Build-Depends:/ { on = 1; next } on && /^ / { sub(/^ /, ""); sub(/,$/, ""); print; next } { on = 0 }' "$1"
}
# The packages both builds had in other versions, as NAME OURS -> CLEAN.
changed_packages() {
  build_packages "$1" | sed 's/ (= / /; s/)$//' | sort -k1,1 >"$WORK/packages.ours"
  build_packages "$2" | sed 's/ (= / /; s/)$//' | sort -k1,1 >"$WORK/packages.clean"
  join "$WORK/packages.ours" "$WORK/packages.clean" | awk '$2 != $3 { print $1, $2, "->", $3 }' >"$WORK/changed"
  # The headers, compilers and tools first: they are what shapes the files.
  grep -e '-dev ' -e '^gcc' -e '^g++' -e '^cpp' -e '^binutils' -e '^dpkg' -e '^debhelper' "$WORK/changed"
  grep -v -e '-dev ' -e '^gcc' -e '^g++' -e '^cpp' -e '^binutils' -e '^dpkg' -e '^debhelper' "$WORK/changed"
}
# No file of the unpacked package $1 names the folder $2 the build ran in;
# debug sections are read uncompressed.
names_no_folder() {
  find "$1" -type f | while read -r f; do
    if [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = 177ELF ]; then
      objcopy --decompress-debug-sections "$f" "$WORK/plain" 2>/dev/null || cp "$f" "$WORK/plain"
    else
      cp "$f" "$WORK/plain"
    fi
    if grep -qaF "$2" "$WORK/plain"; then echo "${f#"$1"} names $2"; fi
  done
}
build_id() { readelf -n "$1" 2>/dev/null | sed -n 's/.*Build ID: //p'; }
# none WHAT FOUND: a check that passes when FOUND is empty, else lists it.
none() {
  if [ -z "$2" ]; then
    pass "$1"
  else
    fail "$1:"
    printf '%s\n' "$2" | sed 's/^/    /' >&2
  fi
}
# The files whose contents differ between two unpacked packages, with the
# build-ids of differing programs (a build-id is a hash of the whole linked
# file, debug information included).
differing() {
  (cd "$1" && find . -type f | sort) | while read -r f; do
    cmp -s "$1/$f" "$2/$f" && continue
    echo "$f"
    if [ "$(head -c 4 "$1/$f" | od -An -c | tr -d ' ')" = 177ELF ]; then
      printf '  build-id %s, clean root %s\n' "$(build_id "$1/$f")" "$(build_id "$2/$f")"
    fi
  done
}

changed=$(changed_packages "$DIR/tavelio_${version}_$arch.buildinfo" "$root/build/tavelio_${version}_$arch.buildinfo")
made=$(cd "$root/build" && ls -- *.deb 2>/dev/null)
equal "the clean root made the same packages as make deb" "$made" "$(cd "$DIR" && ls -- *_"$version"_"$arch".deb)"
for deb in $made; do
  ours=$DIR/$deb
  clean=$root/build/$deb
  [ -f "$ours" ] || continue
  equal "$deb: the same files" "$(names "$clean")" "$(names "$ours")"
  equal "$deb: the same control fields" "$(fields "$clean")" "$(fields "$ours")"
  mkdir "$WORK/ours" "$WORK/clean"
  dpkg-deb -x "$ours" "$WORK/ours"
  dpkg-deb -x "$clean" "$WORK/clean"
  none "$deb: no file names the folder make deb built in" "$(names_no_folder "$WORK/ours" "$DIR/tavelio-$version")"
  none "$deb: no file names the folder the clean root built in" "$(names_no_folder "$WORK/clean" "/build/tavelio-$version")"
  if cmp -s "$ours" "$clean"; then
    pass "$deb: the same bytes"
  elif [ -z "$changed" ]; then
    # Same packages, same source: any difference is the build's own doing.
    equal "$deb: the same modes, sizes and times" "$(listing "$clean")" "$(listing "$ours")"
    none "$deb: the same file contents (both builds had the same packages)" "$(differing "$WORK/ours" "$WORK/clean")"
  else
    rename_debug_files "$WORK/ours"
    rename_debug_files "$WORK/clean"
    pass "$deb: built with other versions of $(echo "$changed" | wc -l) packages, these files differ:"
    differing "$WORK/ours" "$WORK/clean" | sed 's/^/    /'
  fi
  rm -rf "$WORK/ours" "$WORK/clean"
done
if [ -n "$changed" ]; then
  echo "note: this machine's packages (make deb) and the clean root's differ; apt-get upgrade makes them alike:"
  echo "$changed" | head -n 12 | sed 's/^/    /'
  [ "$(echo "$changed" | wc -l)" -le 12 ] || echo "    ... and $(($(echo "$changed" | wc -l) - 12)) more"
fi

if [ "$failures" -ne 0 ]; then
  echo "test_clean_build: $failures check(s) failed" >&2
  exit 1
fi
echo "test_clean_build: every check passed"
