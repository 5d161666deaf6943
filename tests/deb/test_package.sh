#!/bin/sh
# Tries out the Debian package that scripts/build_deb.sh made in DIR
# (default build/deb), without installing it on this machine:
#
#   - lintian finds no error and no warning in the binary package nor in
#     the source package, which carries KAKASI's Debian source package;
#   - the package holds the program, its icon where the program looks for
#     it, the desktop entry, the icon in the hicolor theme at every size of
#     icon.ico and at the sizes launchers and software centres ask for (and
#     no other), the AppStream metadata and the manual page, and the
#     validators of each (desktop-file-validate, appstreamcli, man) pass;
#   - the binary package names the KAKASI it links in Built-Using;
#   - it depends on the packages of the libraries the program opens with
#     dlopen(), of espeak-ng's voice data and of KAKASI's dictionaries, which
#     ${shlibs:Depends} cannot see;
#   - unpacked with dpkg-deb -x into a temporary root, read-only as /usr is,
#     the program converts a file with a temporary HOME: everything it
#     writes lands in $XDG_DATA_HOME/tavelio (by default
#     ~/.local/share/tavelio) and nothing beside it.
#
#   tests/deb/test_package.sh [DIR]
#
# Prints one line per check; exit status 1 when any failed.
set -u

# Debian's Python, which has python3-docx (another python3 may come first
# on PATH).
PYTHON=/usr/bin/python3

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
DIR=${1:-$ROOT/build/deb}
version=$(cd "$ROOT" && dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
deb=$DIR/tavelio_${version}_${arch}.deb
changes=$DIR/tavelio_${version}_${arch}.changes

failures=0
pass() { echo "ok: $*"; }
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# check WHAT COMMAND...: runs COMMAND, passes when it succeeds.
check() {
  what=$1
  shift
  if out=$("$@" 2>&1); then pass "$what"; else fail "$what"; printf '%s\n' "$out" | sed 's/^/    /' >&2; fi
}
# equal ACTUAL EXPECTED, for check.
equal() {
  [ "$1" = "$2" ] || { printf 'got:      %s\nexpected: %s\n' "$1" "$2"; return 1; }
}

[ -f "$deb" ] || { echo "test_package: no $deb: run make deb" >&2; exit 1; }

TMP=$(mktemp -d)
cleanup() {
  chmod -R u+w "$TMP"
  rm -rf "$TMP"
}
trap cleanup EXIT INT TERM

# The version: one number in the changelog and the CMake project, from
# which the title and --version are made (program/version.h.in; the
# unpacked program's --version is tried below), and which the manual page
# and the AppStream file name.
check "version $version in CMakeLists.txt" grep -q "^project(tavelio VERSION $version " "$ROOT/CMakeLists.txt"
check "version $version in the manual page" grep -q "^\.TH TAVELIO 1 [^ ]* \"Tavelio $version\"" "$ROOT/linux/tavelio.1"
check "version $version in the AppStream file" grep -q "<release version=\"$version\"" "$ROOT/linux/io.github.tavelio.Tavelio.metainfo.xml"

# The .changes lists the source package too: lintian checks both.
dsc=$DIR/tavelio_${version}.dsc
check "the source package $dsc was built" test -f "$dsc"
check "lintian on the binary and source packages: no error, no warning" \
  lintian --fail-on error,warning --no-tag-display-limit "$changes"
# What a build daemon needs besides the Build-Depends: KAKASI's source
# package, inside ours.
carried() {
  listed=$(tar -tf "$DIR/tavelio_${version}.tar.xz") || return 1
  for f in $(sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ [0-9a-f]\{64\} [0-9]* //p' "$DIR/tavelio-$version/third_party/kakasi/"*.dsc) \
    "$(cd "$DIR/tavelio-$version/third_party/kakasi" && ls -- *.dsc)" README.txt; do
    printf '%s\n' "$listed" | grep -qx "\(\./\)\?tavelio-$version/third_party/kakasi/$f" || { echo "no third_party/kakasi/$f"; return 1; }
  done
}
check "the source package carries KAKASI's source package in third_party/kakasi/" carried

PKG=$TMP/root
dpkg-deb -x "$deb" "$PKG" || { echo "test_package: dpkg-deb -x $deb failed" >&2; exit 1; }

# What the package holds.
for f in usr/bin/tavelio usr/share/tavelio/icon.ico usr/share/applications/tavelio.desktop \
  usr/share/metainfo/io.github.tavelio.Tavelio.metainfo.xml usr/share/man/man1/tavelio.1.gz \
  usr/share/doc/tavelio/copyright; do
  check "the package holds /$f" test -f "$PKG/$f"
done
check "/usr/bin/tavelio is executable" test -x "$PKG/usr/bin/tavelio"
check "/usr/share/tavelio/icon.ico is the project's icon" cmp "$ROOT/icon.ico" "$PKG/usr/share/tavelio/icon.ico"
# Every picture of icon.ico, as a PNG of its size in the hicolor theme, and
# the sizes the desktop asks for that icon.ico lacks, scaled down from its
# largest picture: 128 and 64 for AppStream (software centres), 96 for
# GNOME Shell's application grid, 24 for menus and panels. Nothing larger
# than icon.ico's largest picture: it is never scaled up.
sizes=$("$PYTHON" - "$ROOT/icon.ico" 24 64 96 128 <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
count = struct.unpack_from("<H", data, 4)[0]
own = {data[6 + 16 * i] or 256 for i in range(count)}
wanted = {int(n) for n in sys.argv[2:] if int(n) <= max(own)}
print(" ".join(str(n) for n in sorted(own | wanted)))
PY
)
check "hicolor holds the icon at the sizes $sizes, and no other" \
  equal "$(cd "$PKG/usr/share/icons/hicolor" && ls -d -- */apps/tavelio.png | sed 's/x.*//' | sort -n | tr '\n' ' ')" "$sizes "
for n in $sizes; do
  png=$PKG/usr/share/icons/hicolor/${n}x${n}/apps/tavelio.png
  check "hicolor icon ${n}x${n} is an RGBA PNG of that size" "$PYTHON" - "$png" "$n" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
width, height, depth, colour = struct.unpack_from(">IIBB", data, 16)
assert width == height == int(sys.argv[2]), f"{width}x{height}"
assert colour == 6, f"colour type {colour}, not RGBA: the icon's transparent corners would be lost"
PY
done

check "desktop-file-validate tavelio.desktop" desktop-file-validate "$PKG/usr/share/applications/tavelio.desktop"
for key in 'Name\[ja\]' 'Comment\[ja\]'; do
  check "the desktop entry has $key" grep -q "^$key=" "$PKG/usr/share/applications/tavelio.desktop"
done
# The window never completes a startup notification (Tk has no call for
# it): an entry that promised one would leave the launcher's busy cursor
# spinning until its time-out.
no_startup_notify() { ! grep -q '^StartupNotify=true' "$1"; }
check "the desktop entry promises no startup notification" no_startup_notify "$PKG/usr/share/applications/tavelio.desktop"
check "appstreamcli validate the metadata" appstreamcli validate --no-net "$PKG/usr/share/metainfo/io.github.tavelio.Tavelio.metainfo.xml"
man_warnings() {
  w=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$1" 2>&1 >/dev/null)
  [ -z "$w" ] || { printf '%s\n' "$w"; return 1; }
}
check "man finds nothing wrong in tavelio.1" man_warnings "$PKG/usr/share/man/man1/tavelio.1.gz"

# The dependencies that shlibs cannot see: the libraries the program opens
# itself (as the sources name them), and KAKASI's dictionaries.
depends=$(dpkg-deb -f "$deb" Depends)
has_depend() {
  printf '%s\n' "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$1"
}
opened=$(grep -ho 'lib[a-z0-9.]*\.so[.0-9]*"' "$ROOT/app/tk_library_posix.cpp" "$ROOT/platform/curl_library_posix.cpp" | tr -d '"' | sort -u)
[ -n "$opened" ] || fail "no library names found in app/tk_library_posix.cpp and platform/curl_library_posix.cpp"
# espeak-ng's name is set in the build files, its Korean voice read from
# the data folder beside it.
espeak=$(sed -n 's/^ *set(TAVELIO_ESPEAK_NG_LIBRARY \(lib[a-z0-9.-]*\.so[.0-9]*\))$/\1/p' "$ROOT/speech/CMakeLists.txt")
[ -n "$espeak" ] || fail "no espeak-ng library name found in speech/CMakeLists.txt"
for lib in $opened $espeak espeak-ng-data/ko_dict /usr/share/kakasi/kanwadict /usr/share/kakasi/itaijidict; do
  case $lib in /*) path=$lib ;; *) path=/usr/lib/$multiarch/$lib ;; esac
  owner=$(dpkg -S "$path" 2>/dev/null | sed 's/:.*//' | head -n 1)
  if [ -z "$owner" ]; then
    fail "no installed package holds $path"
  elif has_depend "$owner"; then
    pass "Depends names $owner for $path"
  else
    fail "Depends lacks $owner (for $path): $depends"
  fi
done
for p in xdg-utils fonts-noto-cjk; do
  if has_depend "$p"; then pass "Depends names $p"; else fail "Depends lacks $p: $depends"; fi
done
# KAKASI is linked in: Built-Using names the source package it came from, the
# one the source package carries.
kakasi_version=$(sed -n 's/^Version: //p' "$DIR/tavelio-$version/third_party/kakasi/"*.dsc 2>/dev/null)
check "Built-Using names kakasi (= $kakasi_version), the source carried in third_party/kakasi" \
  equal "$(dpkg-deb -f "$deb" Built-Using)" "kakasi (= $kakasi_version)"

# The unpacked program, in a root as read-only as /usr (root may still
# write there, which is why the program goes by its icon's place as well).
chmod -R a-w "$PKG/usr"
HOME_DIR=$TMP/home
mkdir "$HOME_DIR"
printf 'わたしは\nがっこうへ' >"$TMP/input.txt"
run_tavelio() {
  env -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_CONFIG_HOME HOME="$HOME_DIR" TAVELIO_SPEECH_CACHE=off "$@"
}

check "tavelio --version" equal "$("$PKG/usr/bin/tavelio" --version)" "Tavelio v$version"

if run_tavelio "$PKG/usr/bin/tavelio" convert --voice none "$TMP/input.txt" >"$TMP/out.txt" 2>"$TMP/err.txt"; then
  pass "tavelio convert --voice none with a temporary HOME"
else
  fail "tavelio convert --voice none with a temporary HOME (exit $?)"
  sed 's/^/    /' "$TMP/err.txt" >&2
fi
DATA=$HOME_DIR/.local/share/tavelio
for f in save/hiragana.docx save/hangul.docx replace.txt replace2.txt; do
  check "~/.local/share/tavelio/$f written" test -f "$DATA/$f"
done
# python-docx reads each paragraph followed by U+001E, the file's end as U+001D.
check "~/.local/share/tavelio/save/hangul.docx holds the Hangul" \
  equal "$("$PYTHON" "$ROOT/tests/tools/docx_tool.py" read "$DATA/save/hangul.docx" 2>&1)" \
  "$(printf '와타시와\343\200\200\343\200\200갓코우에\343\200\200\036\035')"
check "~/.local/share/tavelio is private to its user" equal "$(stat -c %a "$DATA")" 700
check "nothing written beside the program" equal "$(ls -A "$PKG/usr/bin")" tavelio
check "nothing written into the unpacked root but in usr/" equal "$(ls -A "$PKG")" usr

# With the XDG variables set, the files and the cache go where they say.
XDG_DATA=$TMP/xdg-data
XDG_CACHE=$TMP/xdg-cache
if env HOME="$HOME_DIR" XDG_DATA_HOME="$XDG_DATA" XDG_CACHE_HOME="$XDG_CACHE" TAVELIO_SPEECH_CACHE=off \
  "$PKG/usr/bin/tavelio" convert --voice none "$TMP/input.txt" >/dev/null 2>"$TMP/err.txt"; then
  pass "tavelio convert with XDG_DATA_HOME and XDG_CACHE_HOME set"
else
  fail "tavelio convert with XDG_DATA_HOME and XDG_CACHE_HOME set"
  sed 's/^/    /' "$TMP/err.txt" >&2
fi
check "\$XDG_DATA_HOME/tavelio/save/hangul.docx written" test -f "$XDG_DATA/tavelio/save/hangul.docx"
check "tavelio cache names \$XDG_CACHE_HOME/tavelio/speech" \
  equal "$(env HOME="$HOME_DIR" XDG_CACHE_HOME="$XDG_CACHE" "$PKG/usr/bin/tavelio" cache | head -n 1)" "$XDG_CACHE/tavelio/speech"

if [ "$failures" -ne 0 ]; then
  echo "test_package: $failures check(s) failed" >&2
  exit 1
fi
echo "test_package: every check passed"
