# A private Xvfb server for one end-to-end run; sourced by the scripts that drive the real binaries.
#
# start_xvfb [XVFB-OPTIONS...]: starts Xvfb with a screen of ${screen:-1024x768x24} on a display
# number it picks itself (it writes the number on fd 3 once it takes connections), exports DISPLAY
# and sets xvfb_pid; the caller kills that server, and only that one, when it is done. Needs $work (a
# scratch folder) and a fail function. -noreset: the server would otherwise reset when its last
# client leaves, and refuse a show that connects meanwhile.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "${screen:-1024x768x24}" -nolisten tcp -noreset "$@" \
    3>"$work/display" >/dev/null 2>"$work/xvfb.err" &
  xvfb_pid=$!
  for _ in $(seq 300); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.err")"
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb gave no display number"
  export DISPLAY=":$(head -n1 "$work/display")"
}
