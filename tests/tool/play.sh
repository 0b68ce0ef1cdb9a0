#!/usr/bin/env bash
# paperlantern-tool play on a private Xvfb screen with SDL's dummy audio: in a window, from the
# credits (order 14) of the show's module, it must end by itself as order 15 begins, some 7 s in;
# from the start it would play for two minutes.
#
#   play.sh PAPERLANTERN-TOOL SHOW-MODULE
set -u
tool=$1 module=$2
work=$(mktemp -d)
xvfb_pid="" play_pid=""
cleanup() {
  [ -n "$play_pid" ] && kill -9 "$play_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in out err; do [ -s "$work/$f" ] && { echo "--- standard $f:" >&2; head -c 2000 "$work/$f" >&2; echo >&2; }; done
  exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
screen=1280x1024x24 start_xvfb

SDL_AUDIODRIVER=dummy "$tool" play --window --from 14 --module "$module" >"$work/out" 2>"$work/err" &
play_pid=$!
deadline=$((SECONDS + 60))
while kill -0 "$play_pid" 2>/dev/null; do
  [ $SECONDS -ge $deadline ] && fail "still playing after 60 s: --from 14 did not start at the credits"
  sleep 0.1
done
wait "$play_pid"
status=$?
play_pid=""
[ "$status" -eq 0 ] || fail "exit status $status"
[ "$(cat "$work/out")" = "jojojo!" ] || fail "unexpected output"
echo "ok"
