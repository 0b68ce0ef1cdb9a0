#!/usr/bin/env bash
# Sound that never drops: the live show played through a private PulseAudio server while four
# CPU-bound processes share its cores and the server's, the sink's monitor recorded as floats, and
# every run of exact zeros in it counted (a server that runs dry plays exact silence; the music's
# own silences, from the module's rendering, are allowed).
#
#   dropouts.sh PLAY DROPOUTS MODULE FROM-ORDER SECONDS [CORES]
#
# PLAY is paperlantern-play, run in a window from FROM-ORDER for SECONDS and ended by SIGTERM; the
# show, the sound server and the four busy processes run on CORES (default 0,1). Prints the
# dropouts' summary.
set -u
play=$1 dropouts=$2 module=$3 from=$4 seconds=$5 cores=${6:-0,1}
work=$(mktemp -d)
xvfb_pid="" pulse_pid="" record_pid="" show_pid="" hogs=()
cleanup() {
  for pid in "${hogs[@]}" $show_pid $record_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  stop_pulse
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/show.err" ] && tail -n 20 "$work/show.err" >&2
  exit 1
}
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/pulse.sh"
start_xvfb
pulse_format=float32le start_pulse
taskset -a -p -c "$cores" "$pulse_pid" >/dev/null  # the sound server on those cores too, as on a 2-core machine

HOME=$work/pulse/home parec -d lantern.monitor --format=float32le --rate=44100 --channels=2 --raw \
  >"$work/monitor.f32" 2>"$work/record.err" &
record_pid=$!
for _ in 1 2 3 4; do
  taskset -c "$cores" sh -c 'while :; do :; done' &
  hogs+=($!)
done
sleep 1
taskset -c "$cores" "$play" --window --from "$from" >"$work/show.out" 2>"$work/show.err" &
show_pid=$!
sleep "$seconds"
kill -TERM "$show_pid" 2>/dev/null
wait "$show_pid" || fail "the show ended with status $?"
show_pid=""
sleep 0.5
kill "$record_pid"
wait "$record_pid" 2>/dev/null
record_pid=""
[ -s "$work/monitor.f32" ] || fail "nothing was recorded: $(cat "$work/record.err")"
"$dropouts" "$work/monitor.f32" "$module" "$from"
