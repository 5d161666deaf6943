#!/bin/sh
# The window against plain wish building the same widgets (window_twin.tcl):
# time from start to the main window being mapped, and resident memory after
# a second idle. The two start alternately, pinned to CPU 0, nine times each;
# medians and their ratios (targets: at most 1.15 for the time, 1.3 for the
# memory). Needs a display; without one it runs itself under xvfb-run.
set -eu
BUILD=${1:-build}
RUNS=${2:-9}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
timer=$BUILD/bench/window_start_timer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$BUILD/dist/." "$work/"
# The icon as the program shows it: icon.ico's largest picture, 256 pixels,
# as the build wrote it out for the desktop's icon theme (linux/icon_pngs.cpp).
cp "$BUILD/linux/hicolor/256x256/apps/tavelio.png" "$work/icon.png"

: >"$work/tavelio.txt"
: >"$work/wish.txt"
run=0
while [ "$run" -lt "$RUNS" ]; do
  "$timer" "Tavelio v2.1" taskset -c 0 "$work/tavelio" >>"$work/tavelio.txt"
  "$timer" "Tavelio v2.1" taskset -c 0 wish "$here/window_twin.tcl" "$work/icon.png" >>"$work/wish.txt"
  run=$((run + 1))
done

python3 - "$work/tavelio.txt" "$work/wish.txt" <<'PY'
import statistics, sys
def columns(path):
    rows = [line.split() for line in open(path)]
    return [float(r[0]) for r in rows], [int(r[1]) for r in rows]
(t_ms, t_kib), (w_ms, w_kib) = columns(sys.argv[1]), columns(sys.argv[2])
m = statistics.median
print(f"window mapped after: tavelio {m(t_ms):.1f} ms, wish {m(w_ms):.1f} ms, ratio {m(t_ms) / m(w_ms):.2f} (target at most 1.15)")
print(f"idle resident memory: tavelio {m(t_kib)} KiB, wish {m(w_kib)} KiB, ratio {m(t_kib) / m(w_kib):.2f} (target at most 1.3)")
PY
