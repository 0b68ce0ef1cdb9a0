#!/usr/bin/env bash
# Runs the libFuzzer targets of a build configured with -DLANTERN_FUZZ=ON, each for SECONDS,
# from seeds it writes into BUILD/fuzz-corpus (the corpus grows there and is kept between runs).
# Fails, with the crashing input saved in BUILD/fuzz-crashes, when a target finds a fault.
#
#   CXX=clang++ cmake -S . -B build-fuzz -DLANTERN_FUZZ=ON && cmake --build build-fuzz --target fuzz -j8
#   tests/fuzz/run.sh build-fuzz 45        # the short run of CI
#   tests/fuzz/run.sh build-fuzz 3600 4    # a long run: an hour per target, 4 worker processes each
set -euo pipefail
build=$(cd "$1" && pwd) seconds=${2:-45} workers=${3:-1}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
corpus=$build/fuzz-corpus crashes=$build/fuzz-crashes
mkdir -p "$corpus/module" "$corpus/timeline" "$corpus/bake" "$crashes"

# Module seeds: a small XM that the player decodes in full, a module of another format, cut files.
"$build/tests/fuzz/fuzz-seed-module" "$corpus/module/seed.xm"
fixtures=$build/fuzz-fixtures
mkdir -p "$fixtures"
"$build/tests/harden/harden-fixtures" "$fixtures" "$corpus/module/seed.xm" >/dev/null
for f in protracker cut-in-header cut-in-pattern song-length-65535 speed-65535; do
  cp "$fixtures/$f.xm" "$corpus/module/$f.xm"
done
# The timeline walks the same modules.
cp "$corpus/module/"*.xm "$corpus/timeline/"
# Bake seeds: the first byte picks the parser (0 a world, 1 the camera table).
for f in "$source_dir"/world/content/*.world; do
  { printf '\0'; cat "$f"; } >"$corpus/bake/$(basename "$f")"
done
{ printf '\1'; cat "$source_dir/world/content/cameras.cams"; } >"$corpus/bake/cameras.cams"

run() {  # run TARGET CORPUS MAX-LEN
  echo "fuzzing $1 for $seconds s" >&2
  local log=$build/fuzz-$1.log
  local options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len="$3"
                 -artifact_prefix="$crashes/$1-" -print_final_stats=1)
  if [ "$workers" -gt 1 ]; then options+=(-fork="$workers" -ignore_crashes=0); fi
  if ! "$build/tests/fuzz/$1" "${options[@]}" "$2" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "FAIL: $1 found a fault; the input is in $crashes" >&2
    return 1
  fi
  grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$log" | tail -n 2 >&2 || true
}
run fuzz_module "$corpus/module" 65536
run fuzz_timeline "$corpus/timeline" 65536
run fuzz_bake "$corpus/bake" 32768
