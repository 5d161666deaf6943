#!/bin/sh
# Runs the benchmarks of the build in $1 (default: build), three repetitions
# each, and prints the medians.
set -eu
BUILD=${1:-build}
for bench in "$BUILD"/bench/*_bench; do
  "$bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
done
