# Sourced by the scripts that build libraries from Debian 12's source
# packages. Needs $SOURCES (where the source packages are kept), $CACHE (a
# folder of the caller's cache) and a log function.

# The .dsc that `apt-get source $1` would fetch (the newest version in the
# source index, or the one $1 names as PKG/release). apt-get leaves out what
# the current folder already holds, so it is asked from an empty one.
dsc_of() {
  mkdir -p "$CACHE/empty"
  (cd "$CACHE/empty" && apt-get source --print-uris -qq "$1" 2>/dev/null) |
    sed -n "s/^'[^']*' \(.*\.dsc\) .*/\1/p"
}

# Downloads the source package $1 into $SOURCES once and prints the name of
# its .dsc. The newest version is tried first; when the mirror lacks its
# files (it happens for a security update whose sources have not arrived),
# the version of the bookworm release is taken instead. Which one was taken
# is remembered, so that a later run needs no network.
fetch_source() {
  pkg=$1
  want=$(dsc_of "$pkg")
  [ -n "$want" ] || { log "no source package $pkg: is the deb-src line there? Run scripts/setup.sh"; exit 1; }
  record=$SOURCES/$want.fetched
  if [ ! -f "$record" ]; then
    mkdir -p "$SOURCES"
    if (cd "$SOURCES" && apt-get source -qq --download-only "$pkg" >/dev/null 2>&1); then
      echo "$want" >"$record"
    else
      log "$want could not be fetched; taking $pkg from the bookworm release"
      (cd "$SOURCES" && apt-get source -qq --download-only "$pkg/bookworm" >/dev/null 2>&1) ||
        { log "apt-get source $pkg failed"; exit 1; }
      dsc_of "$pkg/bookworm" >"$record"
    fi
  fi
  cat "$record"
}

# Copies the source package whose .dsc is $SOURCES/$1 (the .dsc and every
# file it lists) into the folder $2, which it makes.
copy_source() {
  mkdir -p "$2"
  cp "$SOURCES/$1" "$2/"
  for file in $(sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ [0-9a-f]\{64\} [0-9]* //p' "$SOURCES/$1"); do
    cp "$SOURCES/$file" "$2/"
  done
}
