#!/usr/bin/env bash
# The sync rig's short stretch (scripts/sync-rig --short): the rig calibrated on its reference, then
# orders 4 and 5 of the show's module played live through a private PulseAudio server and measured.
# Loose bounds: the rig's own spread at most 20 ms (5 ms on an idle machine; a loaded one delays the
# screen grabs unevenly), a quarter of the beat-grid cues measured at least, and their median picture
# minus sound within 250 ms. A latency model that is broken outright still fails that (the picture a
# second ahead while a null sink starts, or seconds behind after a stall); a model off by tens of
# milliseconds does not, on a machine loaded enough to draw the show at 15 to 30 frames a second,
# where single cues scatter by a hundred. The full measurement (scripts/sync-rig) is for those.
#
#   syncrig.sh SOURCE-FOLDER BUILD-FOLDER
set -u
source_dir=$1 build=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$out"/*.txt; do [ -s "$f" ] && { echo "--- $(basename "$f"):" >&2; cat "$f" >&2; }; done
  exit 1
}
"$source_dir/scripts/sync-rig" --short --build "$build" --out "$out" || fail "the rig did not run"
value() { sed -nE "s/^$1.* $2 ([-+0-9.]+) ms.*/\\1/p" "$out/$3" | head -n 1; }
spread=$(value summary '\(sd\)' calibration.txt)
median=$(value summary median show.txt)
interval=$(value 'frame interval' median stats.txt)
read -r measured tried < <(sed -nE 's/^summary: ([0-9]+) of ([0-9]+) measured.*/\1 \2/p' "$out/show.txt")
[ -n "$spread" ] && [ -n "$median" ] && [ -n "$interval" ] && [ -n "$measured" ] || fail "a figure is missing"
awk -v s="$spread" 'BEGIN { exit !(s <= 20) }' || fail "the rig's own spread is $spread ms"
[ $((4 * measured)) -ge "$tried" ] || fail "only $measured of $tried cues measured"
awk -v m="$median" 'BEGIN { exit !(m <= 250 && m >= -250) }' ||
  fail "picture minus sound: median $median ms, frames every $interval ms"
echo "ok: rig spread $spread ms; $measured of $tried cues, median $median ms; frames every $interval ms"
