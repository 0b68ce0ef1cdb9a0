#!/usr/bin/env bash
# Runs the live music's tests against a private PulseAudio server with a null sink.
#   pulse.sh TEST-PROGRAM
set -u
work=$(mktemp -d)
pulse_pid=""
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
trap 'stop_pulse; rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../support/pulse.sh"
start_pulse
"$1"
