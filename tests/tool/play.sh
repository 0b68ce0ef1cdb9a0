#!/usr/bin/env bash
# paperlantern-tool play on a private Xvfb screen with SDL's dummy audio: in a window, from the
# credits (order 14) of the show's module, it must end by itself as order 15 begins, some 7 s in;
# from the start it would play for two minutes. Then once more with standard output closed.
#
#   play.sh PAPERLANTERN-TOOL SHOW-MODULE
set -u
tool=$1 module=$2
case_name=play
source "$(dirname "${BASH_SOURCE[0]}")/../support/harness.sh"
screen=1280x1024x24 start_xvfb
launch "$tool" play --window --from 14 --module "$module"
await_exit 60  # from the start it would play for two minutes: --from 14 did not start at the credits
expect_status 0
expect_output 'jojojo!'

# Started with standard output closed, the same: it is opened on /dev/null (the X connection would
# take its number, and the greeting would go into it).
(cd / && exec env SDL_AUDIODRIVER=dummy LP_NUM_THREADS="${LP_NUM_THREADS:-0}" \
  "$tool" play --window --from 14 --module "$module" >&-) 2>"$work/err" &
program_pid=$!
await_exit 60
expect_status 0
echo "ok"
