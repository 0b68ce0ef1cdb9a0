#!/usr/bin/env bash
# The live show on a private 1920 x 1080 Xvfb screen (Mesa's software renderer), SDL's dummy audio:
# the 4:3 picture in the middle with bars of 240 black columns either side, drawn
#   software  by paperlantern at scale 1 and scaled up to fit, which it says on standard error, or
#   fill      by paperlantern-play --scale fill at scale 1.40625, 1440 x 1080 pixel for pixel, silently.
# The black band of the frame world ends 96 picture rows down: row 135 at scale 1.40625, a sharp
# step there; scaled up from scale 1, a ramp of blended rows.
#   smooth    by paperlantern-play --scale 2 --from 4 on a 2048 x 1536 screen: multisampled, so the
#             slanted edges of the lantern night pass through in-between shades (tests/support/edges.h).
#
#   native.sh CASE PAPERLANTERN PAPERLANTERN-PLAY X11PROBE SHOW-MODULE
set -u
case_name=$1 binary=$2 play=$3 probe=$4 module=$5

source "$(dirname "${BASH_SOURCE[0]}")/../support/harness.sh"

if [ "$case_name" = smooth ]; then screen=2048x1536x24 start_xvfb; else screen=1920x1080x24 start_xvfb; fi
bundle "$module"
cp "$play" "$work/bundle/"  # beside the show, as in the build's bundle
case "$case_name" in
  software) launch "$work/bundle/paperlantern" ;;
  fill) launch "$work/bundle/paperlantern-play" --scale fill ;;
  smooth) launch "$work/bundle/paperlantern-play" --scale 2 --from 4 ;;
  *) fail "unknown case" ;;
esac
await_window "paper lantern"

if [ "$case_name" = smooth ]; then
  # The world's edges, once it is on the screen: look ten times a second, for 90 s at most.
  smooth=""
  for _ in $(seq 900); do
    read -r share steps < <("$probe" smooth-edges) || fail "cannot read the screen"
    [ "$steps" -ge 5000 ] && { smooth=$share; break; }
    kill -0 "$program_pid" 2>/dev/null || fail "the show ended before a world was seen"
    sleep 0.1
  done
  [ -n "$smooth" ] || fail "no world on the screen"
  awk -v s="$smooth" 'BEGIN { exit !(s >= 0.4) }' ||
    fail "only $smooth of the steps between flat colours are smooth: the edges are stair-stepped"
  kill -TERM "$program_pid"
  await_exit 90
  expect_status 0
  echo "ok (smooth: $smooth of $steps steps)"
  exit 0
fi

# The title's grey ground, once the first frames are there. X tells no one when a GL frame reaches
# the screen: look ten times a second, for 90 s at most (a loaded machine may be slow to draw).
seen=""
for _ in $(seq 900); do
  share=$("$probe" share 169 169 169 12) || fail "cannot read the screen"
  awk -v s="$share" 'BEGIN { exit !(s >= 0.10) }' && { seen=1; break; }
  kill -0 "$program_pid" 2>/dev/null || fail "the show ended before a frame was seen"
  sleep 0.1
done
[ -n "$seen" ] || fail "no title on the screen"

for x in 0 239 1680 1919; do
  [ "$("$probe" column-share $x 0 0 0 0)" = "1.0000" ] || fail "column $x is not all black"
done
for x in 240 1679; do
  [ "$("$probe" column-share $x 0 0 0 0)" != "1.0000" ] || fail "column $x is all black: the bars are too wide"
done

# Down the picture from the top, each row the median of the picture's width less its rounded
# corners (screen columns 260 to 1659): the frame's black band, then the picture. One column would
# not do: the title's beat effects cross the band's edge in the middle of the picture (the hatched
# column at 0.48 and 0.58 s), and a frame of theirs in column 960 reads as a step of 30 or 70 grey
# levels just below the edge, when a loaded machine shows it as the first frame looked at.
mapfile -t column < <("$probe" column 260 0 200 1400)
[ "${#column[@]}" -eq 200 ] || fail "cannot read the rows of the picture"
edge=-1
for y in $(seq 100 190); do
  [ "${column[$y]}" -gt 8 ] && { edge=$y; break; }
done
[ $edge -ge 0 ] || fail "no end of the black band"
step=$((column[edge + 2] - column[edge]))
case "$case_name" in
  software)
    grep -q '^paperlantern: drawing at scale 1 (1024 x 768), not 1.40625: .* is a software renderer$' "$work/err" ||
      fail "standard error does not say that the show draws at scale 1"
    [ ${step#-} -gt 12 ] || fail "the band's edge at row $edge is sharp: the picture was not scaled up"
    ;;
  fill)
    [ ! -s "$work/err" ] || fail "standard error is not empty"
    [ $edge -ge 134 ] && [ $edge -le 136 ] || fail "the black band ends at row $edge, not 135"
    [ ${step#-} -le 4 ] || fail "the band's edge at row $edge is a ramp of ${column[edge]} to ${column[edge + 2]}"
    ;;
esac

kill -TERM "$program_pid"
await_exit 90
expect_status 0
expect_output 'jojojo!'
echo "ok ($case_name)"
