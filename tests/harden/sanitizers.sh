#!/usr/bin/env bash
# The sanitizer builds and short fuzz runs of CI, each in a build folder of its own beside the
# source (ROOT-build-asan, -tsan, -fuzz, with ROOT from the first argument, default "build"):
#   1. AddressSanitizer + UndefinedBehaviorSanitizer: the whole show on the offscreen and offline
#      backends (every frame drawn, every position rendered), the failed starts, short patterns.
#   2. ThreadSanitizer: the live music's audio thread on SDL's dummy driver publishing the heard
#      position while the main thread reads it.
#   3. libFuzzer, SECONDS each (default 45): the module start-up path, the tool's timeline and the
#      bake tool's parsers.
# Any sanitizer report fails the test that shows it, and so this script.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=${1:-build} seconds=${2:-45}
jobs=$(nproc)

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer: the whole show, headless" >&2
cmake -S . -B "$root-asan" -DLANTERN_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root-asan" -j"$jobs" --target music run_tests show_wholeshow_tests \
  offline_music_tests heard_tests harden_rows_tests harden_bake_tests >/dev/null
# Mesa's software rasteriser keeps 240 bytes to the end in the driver that eglTerminate unloads; their
# stacks end in the unloaded module, which no suppression can name. The runs that open the offscreen
# display therefore check memory errors and undefined behaviour but not leaks; the rest check leaks too.
(cd "$root-asan" && ASAN_OPTIONS=detect_leaks=0 ctest -j"$jobs" --output-on-failure -R '^(run|rates/wholeShow|shortPatterns)\.')
(cd "$root-asan" && ctest -j"$jobs" --output-on-failure -R '^(offline|heard|bakeSources)\.')

echo "== ThreadSanitizer: the heard position between the audio thread and the main thread" >&2
cmake -S . -B "$root-tsan" -DLANTERN_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root-tsan" -j"$jobs" --target music live_music_tests heard_tests >/dev/null
(cd "$root-tsan" && TSAN_OPTIONS="halt_on_error=1:exitcode=66" ctest --output-on-failure -R '^(live|heard)\.')

echo "== libFuzzer: module start-up, the tool's timeline and bake sources, $seconds s each" >&2
CXX=clang++ cmake -S . -B "$root-fuzz" -DLANTERN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root-fuzz" -j"$jobs" --target fuzz >/dev/null
tests/fuzz/run.sh "$root-fuzz" "$seconds"
