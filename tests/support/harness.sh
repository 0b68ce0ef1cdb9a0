# What the end-to-end scripts share: they drive the real binaries on a private Xvfb screen with
# SDL's dummy audio driver and wait on events (a display number written, a window mapped, a
# process ending), each with a generous safety cap only. Sourced after setting case_name.
#
#   work                      a scratch folder of this run, removed at exit with all in it
#   fail MESSAGE              says what failed, with the program's output, and exits 1
#   start_xvfb [OPTIONS...]   Xvfb on a display number of its own (tests/support/xvfb.sh)
#   bundle [MODULE]           $work/bundle: $binary as paperlantern, and MODULE (if given) as its
#                             Contents/Resources/TUNDRAS.XM; module FILE puts one there later
#   launch COMMAND...         runs COMMAND from / in the background, output in $work/out and
#                             $work/err, with ${audio_driver:-dummy} audio and the rasteriser
#                             threads the suite gives GL tests
#   await_exit CAP            waits for it to end, at most CAP seconds; sets status
#   await_window NAME         waits for its window NAME to be mapped
#   expect_status N, expect_output PRINTF-FORMAT
work=$(mktemp -d)
chmod 755 "$work"  # a case may run the program as another user
xvfb_pid="" program_pid="" timer_pid=""
harness_pid=$BASHPID

# Only the script itself cleans up: a subshell ended by a signal may run the trap it inherited.
cleanup() {
  [ "$BASHPID" = "$harness_pid" ] || return 0
  [ -n "$program_pid" ] && kill -9 "$program_pid" 2>/dev/null
  [ -n "$timer_pid" ] && kill "$timer_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  chmod -R u+rwX "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($case_name${run:+, run $run}): $*" >&2
  if [ -n "$xvfb_pid" ]; then
    kill -0 "$xvfb_pid" 2>/dev/null && echo "(Xvfb on $DISPLAY is running)" >&2 || echo "(Xvfb on $DISPLAY has ended)" >&2
  fi
  for f in out err; do
    [ -s "$work/$f" ] && { echo "--- standard $f:" >&2; head -c 2000 "$work/$f" >&2; echo >&2; }
  done
  exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

bundle() {
  rm -rf "$work/bundle"
  mkdir -p "$work/bundle/Contents/Resources"
  cp "$binary" "$work/bundle/paperlantern"
  [ -n "${1:-}" ] && module "$1"
  return 0
}
module() { cp "$1" "$work/bundle/Contents/Resources/TUNDRAS.XM"; }

launch() {
  (cd / && exec env SDL_AUDIODRIVER="${audio_driver:-dummy}" LP_NUM_THREADS="${LP_NUM_THREADS:-0}" "$@") \
    >"$work/out" 2>"$work/err" &
  program_pid=$!
}

# The program's end, or a timer of CAP seconds that marks the run and ends it. The timer is one
# process (read's own timeout on a pipe that never speaks), so stopping it leaves nothing behind.
await_exit() {
  [ -p "$work/never" ] || mkfifo "$work/never"
  rm -f "$work/timed-out"
  (read -r -t "$1" <>"$work/never"; touch "$work/timed-out"; kill -9 "$program_pid" 2>/dev/null) &
  timer_pid=$!
  wait "$program_pid"
  status=$?
  program_pid=""
  kill "$timer_pid" 2>/dev/null
  wait "$timer_pid" 2>/dev/null
  timer_pid=""
  [ -e "$work/timed-out" ] && fail "still running after $1 s"
  return 0
}

await_window() {
  "$probe" await-window "$1" "$program_pid" 120 >/dev/null
  local probed=$?
  case $probed in
    0) ;;
    1) fail "no window '$1' appeared in 120 s" ;;
    3) fail "the program ended before its window appeared" ;;
    *) fail "x11probe await-window failed (status $probed)" ;;
  esac
}

expect_status() {
  [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"
}

expect_output() {
  printf "$1" >"$work/expected"
  cmp -s "$work/expected" "$work/out" || fail "standard output is not exactly '$1'"
}
