#!/usr/bin/env bash
# The command-line conventions of a program of the bundle: --help and --version print on standard
# output and end with status 0, an unknown or malformed argument gets one line on standard error
# naming it and the hint to --help, and status 2; none of them opens a display. The program runs
# with no display to be had (DISPLAY and WAYLAND_DISPLAY unset, SDL told to use X11): one that tried
# to open one would say so and end with status 1 instead.
#
#   commandline.sh NAME BINARY VERSION
set -u
name=$1 binary=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# run EXPECTED-STATUS ARGUMENTS...: the program's status, output in $work/out and $work/err
run() {
  local want=$1
  shift
  (unset DISPLAY WAYLAND_DISPLAY; cd / && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$binary" "$@") \
    >"$work/out" 2>"$work/err" </dev/null
  status=$?
  args="$*"
  [ "$status" -eq "$want" ] || problem "status $status, expected $want"
}
problem() {
  echo "FAIL ($name $args): $*" >&2
  for f in out err; do [ -s "$work/$f" ] && { echo "--- standard $f:" >&2; head -c 1500 "$work/$f" >&2; }; done
  failures=$((failures + 1))
}
# The first line of standard output, and nothing on standard error.
expect_help() {
  head -n 1 "$work/out" | grep -q "^usage: $name" || problem "the help does not begin 'usage: $name'"
  grep -q -- "--help" "$work/out" || problem "the help does not name --help"
  grep -q -- "--version" "$work/out" || problem "the help does not name --version"
  [ -s "$work/err" ] && problem "standard error is not empty"
  return 0
}
# Exactly one line on standard error, naming the word and the way to the help; nothing on standard output.
expect_refusal() {
  local word=$1
  [ "$(wc -l <"$work/err")" -eq 1 ] || problem "standard error is not one line"
  grep -qF -- "'$word'" "$work/err" || problem "the line does not name '$word'"
  grep -qF -- "(see $name --help)" "$work/err" || problem "the line has no hint to '$name --help'"
  grep -q "^$name: " "$work/err" || problem "the line does not begin with '$name: '"
  [ -s "$work/out" ] && problem "standard output is not empty"
  return 0
}

for help in --help -h; do
  run 0 "$help" && expect_help
done
run 0 --version
[ "$(cat "$work/out")" = "$name $version" ] || problem "the version is not '$name $version'"
[ -s "$work/err" ] && problem "standard error is not empty"

for word in --wndow -x window; do
  run 2 "$word" && expect_refusal "$word"
done
# A help or version that cannot be written is no success.
(cd / && exec "$binary" --version) >/dev/full 2>"$work/err"
status=$? args="--version >/dev/full"
[ "$status" -eq 1 ] || problem "status $status when standard output is full, expected 1"
grep -q "^$name: " "$work/err" || problem "no line on standard error when standard output is full"

case $name in
  paperlantern | paperlantern-play)
    run 0 --window --help && expect_help  # help and version win wherever they stand
    run 0 --window --version
    [ "$(cat "$work/out")" = "$name $version" ] || problem "the version is not '$name $version'"
    for size in 12 640x abc 8x8 640X480; do
      run 2 --window "$size"
      [ "$status" -eq 2 ] && expect_refusal "$size"
    done
    run 2 --window=100000x2 && expect_refusal 100000x2
    ;;
  paperlantern-tool)
    run 2  # no command: the help, on standard error
    head -n 1 "$work/err" | grep -q "^usage: $name" || problem "no usage on standard error"
    run 0 still --help
    head -n 1 "$work/out" | grep -q "^usage: $name still" || problem "the help does not begin 'usage: $name still'"
    run 2 still --bogus
    [ "$(cat "$work/err")" = "$name still: unknown argument '--bogus' (see $name still --help)" ] ||
      problem "the refusal is not one line naming --bogus and the hint to '$name still --help'"
    (cd / && exec "$binary" still --help) >/dev/full 2>"$work/err"
    status=$? args="still --help >/dev/full"
    [ "$status" -eq 1 ] || problem "status $status when standard output is full, expected 1"
    ;;
esac

[ "$failures" -eq 0 ] || exit 1
echo "ok ($name)"
