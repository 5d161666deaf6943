#!/bin/sh
# Runs every test of the build in $1 (default: build). GUI tests need a
# display: without one, the whole run goes under xvfb-run.
set -eu
BUILD=${1:-build}
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$BUILD" --output-on-failure --timeout 600 -j 2
fi
exec ctest --test-dir "$BUILD" --output-on-failure --timeout 600 -j 2
