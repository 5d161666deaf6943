#!/bin/sh
# Runs the benchmarks of the build in $1 (default: build): the Google
# Benchmark programs (seven interleaved repetitions; read the medians), the
# whole-process comparison of the job with KAKASI, the window start-up script,
# the event-loop pause script, the edit-save-listen loops and the device
# voice's speed.
set -eu
BUILD=${1:-build}
for bench in "$BUILD"/bench/*_bench; do
  "$bench" --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
done
"$(dirname "$0")/../bench/job_vs_kakasi.py" "$BUILD"
"$(dirname "$0")/../bench/window_startup.sh" "$BUILD"
"$(dirname "$0")/../bench/window_stall.sh" "$BUILD"
"$(dirname "$0")/../bench/edit_save_listen.sh" "$BUILD"
"$BUILD/bench/device_voice_speed"
