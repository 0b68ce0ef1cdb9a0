#!/usr/bin/env bash
# The real paperlantern binary fed bad and odd modules, and without its devices, on a private Xvfb
# screen with SDL's dummy audio driver (unless a case says otherwise). Every case has one clear
# outcome: it plays to its end with status 0 and "jojojo!" alone on standard output, or it prints
# "jojojo!" and the load line, ends with status 1 and leaves the screen as it found it.
#
#   badmodules.sh CASE PAPERLANTERN X11PROBE FIXTURES-FOLDER TEST-MODULES-FOLDER
#   badmodules.sh repeat N PAPERLANTERN X11PROBE FIXTURES-FOLDER TEST-MODULES-FOLDER
set -u
case_name=$1
runs=1
if [ "$case_name" = repeat ]; then runs=$2; shift; fi
binary=$2 probe=$3 fixtures=$4 modules=$5

work=$(mktemp -d)
chmod 755 "$work"  # the unreadable case runs the show as another user
xvfb_pid="" show_pid=""
cleanup() {
  [ -n "$show_pid" ] && kill -9 "$show_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  chmod -R u+rwX "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL ($case_name${run:+, run $run}): $*" >&2
  for f in out err; do
    [ -s "$work/$f" ] && { echo "--- standard $f:" >&2; head -c 2000 "$work/$f" >&2; echo >&2; }
  done
  exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"

# The bundle: the binary, and as Contents/Resources/TUNDRAS.XM whatever the case puts there.
bundle() {
  rm -rf "$work/bundle"
  mkdir -p "$work/bundle/Contents/Resources"
  cp "$binary" "$work/bundle/paperlantern"
}
module() { cp "$1" "$work/bundle/Contents/Resources/TUNDRAS.XM"; }

launch() {  # launch [COMMAND-PREFIX...]: from an unrelated working directory
  (cd / && exec env SDL_AUDIODRIVER="${audio_driver:-dummy}" "$@" "$work/bundle/paperlantern") \
    >"$work/out" 2>"$work/err" &
  show_pid=$!
}

await_exit() {  # generous: the machine may be loaded; the fast module plays about 10 s
  local deadline=$((SECONDS + $1))
  while kill -0 "$show_pid" 2>/dev/null; do
    [ $SECONDS -ge $deadline ] && fail "still running after $1 s"
    sleep 0.1
  done
  wait "$show_pid"
  status=$?
  show_pid=""
}

expect() {  # expect STATUS STDOUT-PRINTF-FORMAT
  [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"
  printf "$2" >"$work/expected"
  cmp -s "$work/expected" "$work/out" || fail "standard output is not exactly '$2'"
}

# The screen before the show, to compare with after it: the share of each of two colours and no
# window of the show left.
screen_state() { echo "$("$probe" share 0 0 0 0) $("$probe" share 255 255 255 0)"; }
take_screen() {
  before=$(screen_state)
  [[ $before =~ ^[0-9.]+\ [0-9.]+$ ]] || fail "cannot read the screen: '$before'"
}
expect_desktop_as_found() {
  [ "$(screen_state)" = "$before" ] || fail "the screen is not as it was: $before then $(screen_state)"
  "$probe" window "paper lantern" >/dev/null 2>&1 && fail "the show's window is still there"
  return 0
}

# A module the show cannot play: "jojojo!", the load line, status 1, the screen as found.
refused() {  # refused LOAD-LINE [LAUNCH-PREFIX...]
  local line=$1
  shift
  start_xvfb
  take_screen
  launch "$@"
  await_exit 60
  expect 1 "jojojo!$line\n"
  expect_desktop_as_found
}

# A module the show plays to the module's end: status 0, "jojojo!" alone.
plays() {
  start_xvfb
  take_screen
  launch
  await_exit 120
  expect 0 'jojojo!'
  expect_desktop_as_found
}

bundle
case "$case_name" in
  missing) refused '::File not found' ;;
  empty) module "$fixtures/empty.xm"; refused '::Unknown file format' ;;
  cut-in-id) module "$fixtures/cut-in-id.xm"; refused '::Unknown file format' ;;
  cut-in-header) module "$fixtures/cut-in-header.xm"; refused '::Unknown file format' ;;
  # The player keeps what it could read: the patterns after the cut are empty, the samples silent.
  cut-in-pattern) module "$fixtures/cut-in-pattern.xm"; plays ;;
  cut-in-samples) module "$fixtures/cut-in-samples.xm"; plays ;;
  random) module "$fixtures/random.xm"; refused '::Unknown file format' ;;
  other-format) module "$fixtures/protracker.xm"; plays ;;
  short-patterns) module "$modules/rows32.xm"; plays ;;
  directory) mkdir "$work/bundle/Contents/Resources/TUNDRAS.XM"; refused '::Error loading file' ;;
  unreadable)
    module "$modules/fast.xm"
    chmod 000 "$work/bundle/Contents/Resources/TUNDRAS.XM"
    if [ "$(id -u)" -eq 0 ]; then
      # root reads any file: run the show as nobody, for whom the file is closed
      refused '::Error loading file' setpriv --reuid=nobody --regid=nogroup --clear-groups
    else
      refused '::Error loading file'
    fi
    ;;
  no-audio-card)  # SDL's ALSA driver on a machine without a sound card
    module "$modules/fast.xm"
    audio_driver=alsa refused 'Error initializing output device.'
    ;;
  dead-x | dead-wayland)  # a display named but no server behind it: one line on standard error
    module "$modules/fast.xm"
    unset DISPLAY WAYLAND_DISPLAY
    n=4242
    while [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    if [ "$case_name" = dead-x ]; then
      export DISPLAY=":$n" named="the X display :$n"
    else  # a session's runtime folder, as a Wayland desktop has it, without the server's socket
      mkdir -m 700 "$work/runtime"
      export XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY="no-such-wayland-$n" named="not available"
    fi
    launch
    await_exit 60
    expect 1 ''
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "^paperlantern: no display: .*$named" "$work/err" ||
      fail "standard error is not one line: no display, $named"
    ;;
  repeat)  # one screen, the fast module again and again: each run ends by itself
    module "$modules/fast.xm"
    start_xvfb
    for run in $(seq "$runs"); do
      launch
      await_exit 120
      expect 0 'jojojo!'
    done
    run=""
    ;;
  *) fail "unknown case" ;;
esac
echo "ok ($case_name)"
