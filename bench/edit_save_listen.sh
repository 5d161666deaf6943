#!/bin/sh
# The edit-save-listen loop of auto mode against its floor (see
# edit_save_listen.cpp), with the online voice and with the voice on the
# device. Needs a display; without one it runs itself under xvfb-run.
set -eu
BUILD=${1:-build}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
"$BUILD/bench/edit_save_listen"
"$BUILD/bench/edit_save_listen" --voice device
