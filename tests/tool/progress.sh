#!/usr/bin/env bash
# A long command of paperlantern-tool draws its progress bar on standard error when that is a
# terminal (here a pseudo-terminal from script(1)), and stays quiet when it is a file (checked on
# still: the bar is one piece of code, which each command only feeds). The command runs on the fast
# test module, with few frames where it takes a frame rate; its standard output goes to a file.
#
#   progress.sh COMMAND TOOL MODULE
set -u
name=$1 tool=$2 module=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL ($name): $*" >&2
  for f in tty err; do [ -s "$work/$f" ] && { echo "--- $f:" >&2; tail -c 600 "$work/$f" | tr '\r' '\n' >&2; echo >&2; }; done
  exit 1
}
case $name in
  still) arguments="still --at 4 --fps 10 -o stills" ;;
  sheet) arguments="sheet -o sheet.png" ;;
  framing) arguments="framing" ;;
  bench) arguments="bench --count --fps 10" ;;
  capture) arguments="capture -o show.mp4 --fps 10" ;;
  hashes) arguments="hashes --fps 10" ;;
  *) fail "unknown command" ;;
esac
cd "$work" || exit 1

# On a terminal: a bar redrawn in place, ending with every frame done and a line end.
script -qec "'$tool' $arguments --module '$module' >out-tty" /dev/null >"$work/tty" </dev/null ||
  fail "the command failed on a terminal"
grep -q $'\r\\[#' "$work/tty" || fail "no bar drawn in place on the terminal"
last=$(tr '\r' '\n' <"$work/tty" | grep -E '^\[[#-]+\] [0-9]+/[0-9]+ frames' | tail -n 1)
[[ "$last" =~ ^\[#+\]\ ([0-9]+)/([0-9]+)\ frames ]] || fail "the last bar is not full: '$last'"
[ "${BASH_REMATCH[1]}" = "${BASH_REMATCH[2]}" ] || fail "the last bar says $last"
[ "$(tail -c 2 "$work/tty" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "the bar's line is not ended"

# Into a file: nothing of a bar.
[ "$name" = still ] || { echo "ok ($name: $last)"; exit 0; }
"$tool" $arguments --module "$module" >out-file 2>"$work/err" || fail "the command failed"
grep -q $'\r' "$work/err" && fail "carriage returns on standard error that is not a terminal"
grep -q 'frames .*real time' "$work/err" && fail "a progress bar on standard error that is not a terminal"
echo "ok ($name: $last)"
