# A private PulseAudio server with a null sink for one end-to-end run; sourced by the scripts that
# play the live show through a real sound server.
#
# start_pulse: starts pulseaudio on a runtime folder of its own below $work (no autospawn, no
# session bus, no exit when idle), with one null sink "lantern" (44100 Hz stereo, samples in
# ${pulse_format:-s16le}) whose monitor can be recorded, and a native socket that takes anonymous
# clients. Exports PULSE_SERVER, PULSE_SINK and SDL_AUDIODRIVER=pulseaudio, sets pulse_pid; the
# caller stops that server, and only that one, by its pid when it is done (stop_pulse). Needs $work
# and a fail function.
start_pulse() {
  local rt=$work/pulse
  mkdir -m 700 -p "$rt/home" "$rt/state"
  (HOME=$rt/home XDG_RUNTIME_DIR=$rt PULSE_RUNTIME_PATH=$rt PULSE_STATE_PATH=$rt/state \
    exec pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=stderr \
    --disable-shm=yes -L "module-null-sink sink_name=lantern format=${pulse_format:-s16le} rate=44100 channels=2" \
    -L "module-native-protocol-unix socket=$rt/native auth-anonymous=1") >/dev/null 2>"$rt/log" &
  pulse_pid=$!
  export PULSE_SERVER="unix:$rt/native" PULSE_SINK=lantern SDL_AUDIODRIVER=pulseaudio
  for _ in $(seq 300); do
    HOME=$rt/home pactl info >/dev/null 2>&1 && return 0
    kill -0 "$pulse_pid" 2>/dev/null || fail "pulseaudio did not start: $(tail -n 3 "$rt/log")"
    sleep 0.1
  done
  fail "pulseaudio does not answer on $PULSE_SERVER"
}

stop_pulse() {
  [ -n "${pulse_pid:-}" ] && kill "$pulse_pid" 2>/dev/null && wait "$pulse_pid" 2>/dev/null
  pulse_pid=""
}
