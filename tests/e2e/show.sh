#!/usr/bin/env bash
# End-to-end runs of the real paperlantern binary on a private Xvfb screen (1024 x 768 x 24) with
# SDL's dummy audio driver. The binary is copied into a bundle folder of its own, beside the module
# under test as Contents/Resources/TUNDRAS.XM.
#
#   show.sh CASE PAPERLANTERN X11PROBE MODULES-FOLDER SHOW-MODULE
#
# Cases: ends, wide, two-orders, escape, mouse, close, terminate, interrupt, missing, garbage, no-audio, no-gl,
# no-display.
set -u
case_name=$1 binary=$2 probe=$3 modules=$4 show_module=$5

work=$(mktemp -d)
xvfb_pid="" show_pid=""
cleanup() {
  [ -n "$show_pid" ] && kill -9 "$show_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL ($case_name): $*" >&2
  [ -n "$xvfb_pid" ] && { kill -0 "$xvfb_pid" 2>/dev/null && echo "(Xvfb on $DISPLAY is running)" >&2 || echo "(Xvfb on $DISPLAY has ended)" >&2; }
  for f in out err; do
    [ -s "$work/$f" ] && { echo "--- standard $f:" >&2; head -c 2000 "$work/$f" >&2; echo >&2; }
  done
  exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"

bundle() {  # bundle MODULE-FILE-OR-EMPTY
  mkdir -p "$work/bundle/Contents/Resources"
  cp "$binary" "$work/bundle/paperlantern"
  [ -n "$1" ] && cp "$1" "$work/bundle/Contents/Resources/TUNDRAS.XM"
  return 0
}

launch() {  # runs from an unrelated working directory: the bundle is found from the executable
  # Two rasteriser threads each: several shows may run at once beside other GL tests.
  (cd / && exec env SDL_AUDIODRIVER="${audio_driver:-dummy}" LP_NUM_THREADS=2 "$work/bundle/paperlantern") \
    >"$work/out" 2>"$work/err" &
  show_pid=$!
}

# Waits up to $1 seconds for the show to end; sets status.
await_exit() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$show_pid" 2>/dev/null; do
    [ $SECONDS -ge $deadline ] && fail "still running after $1 s"
    sleep 0.1
  done
  wait "$show_pid"
  status=$?
  show_pid=""
}

# Waits until the show's window is mapped.
await_window() {
  for _ in $(seq 900); do
    "$probe" window "paper lantern" >/dev/null 2>&1 && return 0
    kill -0 "$show_pid" 2>/dev/null || fail "the show ended before its window appeared"
    sleep 0.1
  done
  fail "no window appeared"
}

expect_output() {  # expect_output PRINTF-FORMAT
  printf "$1" >"$work/expected"
  cmp -s "$work/expected" "$work/out" || fail "standard output is not exactly '$1'"
}

expect_status() {
  [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"
}

# The background grey 0.7 of a running frame covers most of the screen, since nothing covers it all.
# The first frames may be slow to come on a loaded machine: look again for up to 90 s.
expect_grey() {
  local share=0
  for _ in $(seq 900); do
    share=$("$probe" share 179 179 179 1) || fail "cannot read the screen"
    awk -v s="$share" 'BEGIN { exit !(s >= 0.10) }' && return 0
    kill -0 "$show_pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "only $share of the screen is the 0.7 grey"
}

signal_show() { kill -"$1" "$show_pid"; }

# A request to end (key, button, close, signal) while the long show module plays.
run_until() {
  start_xvfb
  bundle "$show_module"
  launch
  await_window
  expect_grey
  "$@"
  await_exit 90
  expect_status 0
  expect_output 'jojojo!'
}

case "$case_name" in
  ends)  # the grey of a running frame is checked where the long module plays (run_until, wide)
    start_xvfb
    bundle "$modules/fast.xm"
    launch
    await_window
    await_exit 180
    expect_status 0
    expect_output 'jojojo!'
    ;;
  wide)  # a 16:9 desktop keeps its mode: the picture is 1440 x 1080 in the middle, black bars beside it
    screen=1920x1080x24 start_xvfb
    bundle "$show_module"
    launch
    await_window
    expect_grey
    black=$("$probe" share 0 0 0 0)
    awk -v s="$black" 'BEGIN { exit !(s >= 0.25) }' || fail "only $black of the screen is black: no bars"
    for x in 0 239 1680 1919; do
      [ "$("$probe" column-share $x 0 0 0 0)" = "1.0000" ] || fail "column $x is not all black"
    done
    [ "$("$probe" column-share 960 0 0 0 0)" != "1.0000" ] || fail "the middle column is black: no picture"
    signal_show TERM
    await_exit 90
    expect_status 0
    ;;
  two-orders)
    start_xvfb
    bundle "$modules/two-orders.xm"
    launch
    await_exit 180
    expect_status 0
    expect_output 'jojojo!'
    ;;
  escape) run_until xdotool key Escape ;;
  mouse) run_until xdotool click 1 ;;
  close) run_until "$probe" close "paper lantern" ;;
  terminate) run_until signal_show TERM ;;
  interrupt) run_until signal_show INT ;;
  missing)
    start_xvfb
    bundle ""
    launch
    await_exit 90
    expect_status 1
    expect_output 'jojojo!::File not found\n'
    ;;
  garbage)
    start_xvfb
    bundle ""
    head -c 4096 /dev/zero | tr '\0' 'Z' >"$work/bundle/Contents/Resources/TUNDRAS.XM"
    launch
    await_exit 90
    expect_status 1
    expect_output 'jojojo!::Unknown file format\n'
    ;;
  no-audio)
    start_xvfb
    bundle "$show_module"
    audio_driver=no-such-driver launch
    await_exit 90
    expect_status 1
    expect_output 'jojojo!Error initializing output device.\n'
    ;;
  no-gl)
    start_xvfb -extension GLX
    bundle "$show_module"
    launch
    await_exit 90
    expect_status 1
    expect_output ''
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^paperlantern: no OpenGL window: ' "$work/err" ||
      fail "standard error is not one line naming the missing OpenGL"
    ;;
  no-display)
    unset DISPLAY WAYLAND_DISPLAY
    bundle "$show_module"
    launch
    await_exit 90
    expect_status 1
    expect_output ''
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^paperlantern: no display: ' "$work/err" ||
      fail "standard error is not one line naming the missing display"
    ;;
  *) fail "unknown case" ;;
esac
echo "ok ($case_name)"
