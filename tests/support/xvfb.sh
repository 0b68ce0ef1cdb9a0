# A private Xvfb server for one end-to-end run; sourced by the scripts that drive the real binaries.
#
# start_xvfb [XVFB-OPTIONS...]: starts Xvfb with a screen of ${screen:-1024x768x24} on a display
# number it picks itself, exports DISPLAY and sets xvfb_pid; the caller kills that server, and only
# that one, when it is done. Needs $work (a scratch folder) and a fail function.
#
# Xvfb writes its display number into a pipe once it takes connections; -noreset: the server would
# otherwise reset when its last client leaves, and refuse a program that connects meanwhile.
start_xvfb() {
  mkfifo "$work/display"
  Xvfb -displayfd 3 -screen 0 "${screen:-1024x768x24}" -nolisten tcp -noreset "$@" \
    3>"$work/display" >/dev/null 2>"$work/xvfb.err" &
  xvfb_pid=$!
  local number=""
  read -r -t 30 number <"$work/display"  # a server that dies first closes the pipe: read ends
  [ -n "$number" ] || fail "Xvfb gave no display number: $(cat "$work/xvfb.err")"
  export DISPLAY=":$number"
}
