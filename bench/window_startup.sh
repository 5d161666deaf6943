#!/bin/sh
# Time from start to the main window being mapped, and the memory of the
# idle program, over five starts of build/dist/tavelio (median of each).
# Needs a display; without one it runs itself under xvfb-run.
set -eu
BUILD=${1:-build}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$BUILD/dist/." "$work/"

times=""
rss=""
for run in 1 2 3 4 5; do
  start=$(date +%s%N)
  "$work/tavelio" > /dev/null 2>&1 &
  pid=$!
  until xwininfo -name "Tavelio v2.1" 2>/dev/null | grep -q "IsViewable"; do sleep 0.005; done
  end=$(date +%s%N)
  sleep 1  # idle
  times="$times $(( (end - start) / 1000000 ))"
  rss="$rss $(awk '/VmRSS/ {print $2}' "/proc/$pid/status")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done

median() { printf '%s\n' $1 | sort -n | sed -n 3p; }
echo "window mapped after (ms):$times; median $(median "$times") ms"
echo "idle resident memory (KiB):$rss; median $(median "$rss") KiB"
