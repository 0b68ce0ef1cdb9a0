#!/usr/bin/env bash
# The real paperlantern binary fed bad and odd modules, and without its devices, on a private Xvfb
# screen with SDL's dummy audio driver (unless a case says otherwise). Every case has one clear
# outcome: it plays to its end with status 0 and "jojojo!" alone on standard output, or it prints
# "jojojo!" and the load line, ends with status 1 and leaves the screen as it found it.
#
#   badmodules.sh CASE PAPERLANTERN X11PROBE FIXTURES-FOLDER TEST-MODULES-FOLDER [SIGNALAT]
#   badmodules.sh repeat N PAPERLANTERN X11PROBE FIXTURES-FOLDER TEST-MODULES-FOLDER
set -u
case_name=$1
runs=1
if [ "$case_name" = repeat ]; then runs=$2; shift; fi
binary=$2 probe=$3 fixtures=$4 modules=$5 signalat=${6:-}

source "$(dirname "${BASH_SOURCE[0]}")/../support/harness.sh"
show() { launch "$@" "$work/bundle/paperlantern"; }  # show [COMMAND-PREFIX...]

# A sound device whose open never returns: SDL's disk driver writing into a pipe nobody reads.
never_opening_device() {
  mkfifo "$work/fifo"
  export SDL_DISKAUDIOFILE="$work/fifo"
  audio_driver=disk
}

expect() {  # expect STATUS STDOUT-PRINTF-FORMAT
  expect_status "$1"
  expect_output "$2"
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
  show "$@"
  await_exit 60
  expect 1 "jojojo!$line\n"
  expect_desktop_as_found
}

# A module the show plays to the module's end: status 0, "jojojo!" alone.
plays() {
  start_xvfb
  take_screen
  show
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
  # Order 14 jumps to order 16: the show ends there, as the tools say, not 150 s later at the module's end.
  skips-order-15) module "$fixtures/skips-order-15.xm"; plays ;;
  directory) mkdir "$work/bundle/Contents/Resources/TUNDRAS.XM"; refused '::Error loading file' ;;
  fifo) mkfifo "$work/bundle/Contents/Resources/TUNDRAS.XM"; refused '::Error loading file' ;;  # nobody writes to it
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
    show
    await_exit 60
    expect 1 ''
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "^paperlantern: no display: .*$named" "$work/err" ||
      fail "standard error is not one line: no display, $named"
    ;;
  early-signal)  # every end signal 0, 1, 5, 20 and 60 ms after the exec; the module alone never ends
    module "$fixtures/speed-65535.xm"
    start_xvfb
    take_screen
    for sig in TERM INT HUP QUIT; do
      for ms in 0 1 5 20 60; do
        run="$sig at $ms ms"
        (ulimit -c 0; cd / && exec env SDL_AUDIODRIVER=dummy "$signalat" "$ms" "$(kill -l "$sig")" \
          "$work/bundle/paperlantern") >"$work/out" 2>"$work/err" &
        program_pid=$!
        await_exit 60
        # SIGQUIT ends the show by that signal once the desktop is back; the others with status 0.
        want=0
        [ "$sig" = QUIT ] && want=$((128 + $(kill -l QUIT)))
        [ "$status" -eq "$want" ] || fail "exit status $status, expected $want"
        out=$(cat "$work/out")
        [ "$out" = "" ] || [ "$out" = "jojojo!" ] || fail "standard output is '$out'"
        expect_desktop_as_found
      done
    done
    run=""
    ;;
  device-never-opens)  # the wait for the device is bounded: the output device's line, status 1
    module "$modules/fast.xm"
    never_opening_device
    refused 'Error initializing output device.'
    ;;
  signal-while-device-opens | close-while-device-opens)  # the wait for the device gives way at once
    module "$modules/fast.xm"
    never_opening_device
    start_xvfb
    take_screen
    show
    await_window "paper lantern"
    sleep 0.5
    if [ "$case_name" = signal-while-device-opens ]; then kill -TERM "$program_pid"; else "$probe" close "paper lantern"; fi
    # A wait that held on to the device until its deadline of 5 s would end with the device's line
    # and status 1: the outcome tells, not the time it took (the rest of the warm-up comes first, a
    # second and more on a loaded machine), so the cap only keeps a hang from lasting.
    await_exit 60
    expect 0 'jojojo!'
    expect_desktop_as_found
    ;;
  long-path)  # a bundle deeper than 4096 bytes, started from a folder with a decoy module of its own
    start_xvfb
    cd "$work" || fail "no work folder"
    for i in $(seq 22); do  # 22 folders of 201 bytes: the path is some 4450 bytes long
      name=$(printf 'd%.0s' $(seq 200))$((i % 10))
      mkdir "$name" && cd "$name" || fail "cannot make folder $i"
    done
    mkdir -p Contents/Resources bundle/Contents/Resources
    cp "$modules/two-orders.xm" Contents/Resources/TUNDRAS.XM  # the decoy, which plays
    cp "$binary" bundle/paperlantern
    [ "$(pwd | wc -c)" -gt 4096 ] || fail "the bundle's path is not longer than 4096 bytes"
    # The bundle's own module is garbage: the show must read it, not the decoy.
    head -c 4096 /dev/zero | tr '\0' 'Z' >bundle/Contents/Resources/TUNDRAS.XM
    SDL_AUDIODRIVER=dummy ./bundle/paperlantern >"$work/out" 2>"$work/err" &
    program_pid=$!
    await_exit 60
    expect 1 'jojojo!::Unknown file format\n'
    # And a good module there plays from there.
    cp "$modules/fast.xm" bundle/Contents/Resources/TUNDRAS.XM
    SDL_AUDIODRIVER=dummy ./bundle/paperlantern >"$work/out" 2>"$work/err" &
    program_pid=$!
    await_exit 120
    expect 0 'jojojo!'
    cd / || true
    ;;
  too-large)  # refused by its size before it is read: a sparse file 1 byte over 64 MiB, and 2 GiB
    for size in $((64 * 1024 * 1024 + 1)) $((2 * 1024 * 1024 * 1024)); do
      rm -f "$work/bundle/Contents/Resources/TUNDRAS.XM"
      truncate -s "$size" "$work/bundle/Contents/Resources/TUNDRAS.XM"
      run="$size bytes"
      [ -n "$xvfb_pid" ] || start_xvfb
      take_screen
      show
      await_exit 60
      expect 1 'jojojo!::File too large (over 64 MiB)\n'
      expect_desktop_as_found
    done
    run="64 MiB exactly"  # at the limit it is read, and refused for what it holds
    truncate -s $((64 * 1024 * 1024)) "$work/bundle/Contents/Resources/TUNDRAS.XM"
    show
    await_exit 60
    expect 1 'jojojo!::Unknown file format\n'
    run=""
    ;;
  memory-limit)  # a 60 MiB module under an address-space limit 40 MiB above what the show needs
    module "$modules/fast.xm"
    start_xvfb
    take_screen
    show env LP_NUM_THREADS=2 MALLOC_ARENA_MAX=2
    await_window "paper lantern"
    sleep 3  # past the warm-up and the music's start: the peak of a show that plays
    peak_kb=$(awk '/^VmPeak:/ { print $2 }' "/proc/$program_pid/status")
    kill -TERM "$program_pid"
    await_exit 60
    [ -n "$peak_kb" ] || fail "cannot read the show's VmPeak"
    head -c $((60 * 1024 * 1024)) /dev/zero | cat "$modules/fast.xm" - >"$work/bundle/Contents/Resources/TUNDRAS.XM"
    show prlimit --as=$(((peak_kb + 40 * 1024) * 1024)) env LP_NUM_THREADS=2 MALLOC_ARENA_MAX=2
    await_exit 60
    expect 1 'jojojo!Not enough memory \n'
    expect_desktop_as_found
    ;;
  stall)  # stopped for 2 s in the title: afterwards the picture keeps with the music heard
    module "$modules/fast.xm"
    start_xvfb
    show env LANTERN_STATS=1
    await_window "paper lantern"
    sleep 1
    kill -STOP "$program_pid"
    sleep 2
    kill -CONT "$program_pid"
    await_exit 120
    expect 0 'jojojo!'
    line=$(grep '^music heard minus picture: ' "$work/err") || fail "no report of the music against the picture"
    read -r median p5 < <(sed -E 's/.*median ([-+0-9.]+) ms, p5 ([-+0-9.]+) ms.*/\1 \2/' <<<"$line")
    # Without following the music, every frame after the stall would show the picture 2 s ahead.
    awk -v m="$median" -v p="$p5" 'BEGIN { exit !(m > -300 && m < 300 && p > -1000) }' ||
      fail "the picture does not follow the music after the stall: $line"
    ;;
  closed-descriptors)  # started with standard input, output or error closed, as `paperlantern >&-`
    # Each is opened on /dev/null before any library runs: otherwise the X connection takes the
    # number of standard output, the greeting goes into it and the show hangs, past every signal.
    start_xvfb
    for closed in '<&-' '>&-' '2>&-' '<&- >&- 2>&-'; do
      for outcome in plays no-sound; do
        run="$closed, $outcome"
        module "$modules/two-orders.xm"
        driver=dummy want=0 said='jojojo!'
        [ "$outcome" = no-sound ] && driver=alsa want=1 said='jojojo!Error initializing output device.\n'
        [[ " $closed" == *' >&-'* ]] && said=''  # standard output closed
        (cd / && eval "exec env SDL_AUDIODRIVER=$driver LP_NUM_THREADS=0 \"\$work/bundle/paperlantern\" $closed") \
          >"$work/out" 2>"$work/err" &
        program_pid=$!
        await_exit 60
        expect "$want" "$said"
      done
    done
    run=""
    ;;
  display-dies)  # the X server ends under the show: the program's own line, status 1, no hang
    module "$modules/fast.xm"
    for moment in window-mapped playing; do
      run=$moment
      start_xvfb
      display=$DISPLAY
      show
      await_window "paper lantern"
      [ "$moment" = playing ] && sleep 1
      kill "$xvfb_pid"
      xvfb_pid=""
      await_exit 60
      expect_status 1
      printf 'paperlantern: the X display %s went away\n' "$display" >"$work/expected"
      cmp -s "$work/expected" "$work/err" || fail "standard error is not the program's one line"
      rm -f "$work/display"
    done
    # The server gone while the window and its GL context are being made (GLX, through xcb, reads
    # a reply that never came): the same line, status 1, never a crash. Which step the end meets
    # depends on the machine's speed, so the moments sweep the first few tenths of a second; an end
    # before the connection is made is the no-display line. (No core file, should one crash.)
    ulimit -c 0
    for delay in 0.02 0.04 0.05 0.06 0.07 0.08 0.1 0.15 0.2 0.3; do
      run="opening, the server ended $delay s in"
      start_xvfb
      display=$DISPLAY
      show
      sleep "$delay"
      kill "$xvfb_pid"
      xvfb_pid=""
      await_exit 60
      expect_status 1
      [ "$(wc -l <"$work/err")" -eq 1 ] &&
        grep -qxE "paperlantern: (the X display $display went away|no display: cannot open the X display $display .*)" "$work/err" ||
        fail "standard error is not the program's one line"
      rm -f "$work/display"
    done
    run=""
    ;;
  repeat)  # one screen, a module of two orders again and again: each run ends by itself
    module "$modules/two-orders.xm"
    start_xvfb
    for run in $(seq "$runs"); do
      show
      await_exit 120
      expect 0 'jojojo!'
    done
    run=""
    ;;
  *) fail "unknown case" ;;
esac
echo "ok ($case_name)"
