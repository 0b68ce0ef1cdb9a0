#!/usr/bin/env bash
# End-to-end runs of the real paperlantern binary on a private Xvfb screen (1024 x 768 x 24) with
# SDL's dummy audio driver. The binary is copied into a bundle folder of its own, beside the module
# under test as Contents/Resources/TUNDRAS.XM.
#
#   show.sh CASE PAPERLANTERN X11PROBE MODULES-FOLDER SHOW-MODULE
#
# Cases: ends, wide, two-orders, escape, mouse, close, terminate, interrupt, missing, garbage, no-audio, no-gl,
# no-display; window and window-sized play in a window (--window); pulse-ends, pulse-starved and pulse-unreachable play through a private PulseAudio
# server instead (SDL's pulseaudio driver, a null sink).
set -u
case_name=$1 binary=$2 probe=$3 modules=$4 show_module=$5

source "$(dirname "${BASH_SOURCE[0]}")/../support/harness.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/pulse.sh"
pulse_pid=""
trap '[ "$BASHPID" = "$harness_pid" ] && stop_pulse; cleanup' EXIT
show() { launch "$work/bundle/paperlantern" "$@"; }

# The background grey 0.7 of a running frame covers most of the screen, since nothing covers it all.
# X tells no one when a GL frame reaches the screen: the screen is looked at ten times a second
# until the grey shows, the show ends or 90 s have passed (the first frames may be slow to come on
# a loaded machine).
expect_grey() {
  local share=0
  for _ in $(seq 900); do
    share=$("$probe" share 179 179 179 1) || fail "cannot read the screen"
    awk -v s="$share" 'BEGIN { exit !(s >= 0.10) }' && return 0
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "only $share of the screen is the 0.7 grey"
}

signal_show() { kill -"$1" "$program_pid"; }

# A request to end (key, button, close, signal) while the long show module plays.
run_until() {
  start_xvfb
  bundle "$show_module"
  show
  await_window "paper lantern"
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
    show
    await_window "paper lantern"
    await_exit 180
    expect_status 0
    expect_output 'jojojo!'
    ;;
  wide)  # a 16:9 desktop keeps its mode: the picture is 1440 x 1080 in the middle, black bars beside it
    screen=1920x1080x24 start_xvfb
    bundle "$show_module"
    show
    await_window "paper lantern"
    expect_grey
    # The window covers the screen and tells a window manager it is fullscreen.
    geometry=$("$probe" geometry "paper lantern") || fail "cannot read the window's geometry"
    [ "$geometry" = "1920 1080 fixed" ] || fail "the window is '$geometry', expected '1920 1080 fixed'"
    "$probe" state "paper lantern" | grep -qx _NET_WM_STATE_FULLSCREEN || fail "the window is not in the fullscreen state"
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
    show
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
    show
    await_exit 90
    expect_status 1
    expect_output 'jojojo!::File not found\n'
    ;;
  garbage)
    start_xvfb
    bundle ""
    head -c 4096 /dev/zero | tr '\0' 'Z' >"$work/bundle/Contents/Resources/TUNDRAS.XM"
    show
    await_exit 90
    expect_status 1
    expect_output 'jojojo!::Unknown file format\n'
    ;;
  no-audio)
    start_xvfb
    bundle "$show_module"
    audio_driver=no-such-driver show
    await_exit 90
    expect_status 1
    expect_output 'jojojo!Error initializing output device.\n'
    ;;
  no-gl)
    start_xvfb -extension GLX
    bundle "$show_module"
    show
    await_exit 90
    expect_status 1
    expect_output ''
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^paperlantern: no OpenGL window: ' "$work/err" ||
      fail "standard error is not one line naming the missing OpenGL"
    ;;
  no-display)
    unset DISPLAY WAYLAND_DISPLAY
    bundle "$show_module"
    show
    await_exit 90
    expect_status 1
    expect_output ''
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^paperlantern: no display: ' "$work/err" ||
      fail "standard error is not one line naming the missing display"
    ;;
  window | window-sized)  # a resizable window of 1024 x 768 (or the size asked for) on a larger screen
    screen=1280x1024x24 start_xvfb
    bundle "$show_module"
    if [ "$case_name" = window ]; then show --window; want="1024 768 resizable"; else show --window 640x480; want="640 480 resizable"; fi
    await_window "paper lantern"
    expect_grey
    geometry=$("$probe" geometry "paper lantern") || fail "cannot read the window's geometry"
    [ "$geometry" = "$want" ] || fail "the window is '$geometry', expected '$want'"
    xdotool key Escape
    await_exit 90
    expect_status 0
    expect_output 'jojojo!'
    ;;
  pulse-ends)  # through a real sound server: plays to its end, reports its frames and the music heard
    start_xvfb
    start_pulse
    bundle "$modules/fast.xm"
    audio_driver=pulseaudio LANTERN_STATS=1 show
    await_window "paper lantern"
    await_exit 180
    expect_status 0
    expect_output 'jojojo!'
    grep -q '^frames presented: ' "$work/err" && grep -q '^music heard minus picture: ' "$work/err" ||
      fail "no report of the frames and the music heard"
    ;;
  pulse-starved)  # the sink suspended for 2 s in the title: the device starves, the picture waits for it
    start_xvfb
    start_pulse
    bundle "$modules/fast.xm"
    audio_driver=pulseaudio LANTERN_STATS=1 show
    await_window "paper lantern"
    sleep 1
    HOME=$work/pulse/home pactl suspend-sink lantern 1 || fail "cannot suspend the sink"
    sleep 2
    HOME=$work/pulse/home pactl suspend-sink lantern 0 || fail "cannot resume the sink"
    await_exit 180
    expect_status 0
    line=$(grep '^music heard minus picture: ' "$work/err") || fail "no report of the music against the picture"
    read -r median p5 < <(sed -E 's/.*median ([-+0-9.]+) ms, p5 ([-+0-9.]+) ms.*/\1 \2/' <<<"$line")
    # Following the wall clock, the picture would run 2 s ahead of the music after the starving.
    awk -v m="$median" -v p="$p5" 'BEGIN { exit !(m > -300 && m < 300 && p > -1000) }' ||
      fail "the picture does not wait for the starved device: $line"
    ;;
  pulse-unreachable)  # SDL's pulseaudio driver with no server behind the socket it is given
    start_xvfb
    bundle "$modules/fast.xm"
    PULSE_SERVER="unix:$work/no-such-server" audio_driver=pulseaudio show
    await_exit 90
    expect_status 1
    expect_output 'jojojo!Error initializing output device.\n'
    ;;
  *) fail "unknown case" ;;
esac
echo "ok ($case_name)"
