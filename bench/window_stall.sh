#!/bin/sh
# The longest pause of the window's event loop while it converts a 1 MB and a
# 5 MB Japanese text, and the time from closing the window to the program's
# end. Needs a display; without one it runs itself under xvfb-run.
set -eu
BUILD=${1:-build}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$BUILD/dist/." "$work/"

for mb in 1 5; do
  python3 - "$work/text$mb.txt" "$mb" <<'PY'
import sys
unit = ("今日は朝から雨が降っていたので、駅まで歩いて行くのをやめてバスに乗りました。\n"
        "会社に着くと、机の上に新しいパソコンが置いてありました。カタカナの説明書も付いています。\n")
size = int(sys.argv[2]) * 1000 * 1000
data = (unit * (size // len(unit.encode()) + 1)).encode()[:size].decode("utf-8", "ignore")
open(sys.argv[1], "w", encoding="utf-8").write(data)
PY
  # No speech service answers: the job ends with the speech stage's error.
  TAVELIO_GOOGLE_TTS_URL=https://127.0.0.1:9/translate_tts "$work/tavelio" > /dev/null 2>&1 &
  pid=$!
  printf '%s MB: ' "$mb"
  wish "$here/window_stall.tcl" "$pid" "$work/text$mb.txt"
  start=$(date +%s%N)
  while kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
  echo "  closed after $(( ($(date +%s%N) - start) / 1000000 )) ms"
done
