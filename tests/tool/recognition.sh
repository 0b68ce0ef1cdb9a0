#!/usr/bin/env bash
# scripts/recognition on the fast test module (every order, 64 rows, 9.4 s) at 320 x 240: 54 stills
# under neutral names, each world window three times at its rows, shuffled, the same shuffle for the
# same seed and another for another seed; the key and the sheet beside them.
#
#   recognition.sh SCRIPT TOOL MODULE
set -u
script=$1 tool=$2 module=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL (recognition): $*" >&2
  exit 1
}

TOOL=$tool "$script" -o "$work/a" --size 320x240 --module "$module" 2> "$work/err" || fail "status $?: $(cat "$work/err")"
TOOL=$tool "$script" -o "$work/b" --size 320x240 --module "$module" --seed 7 2> /dev/null || fail "seed 7: status $?"

count=$(find "$work/a/stills" -name 'picture-*.png' | wc -l)
[ "$count" -eq 54 ] || fail "$count stills, not 54"
for n in 01 27 54; do
  [ -s "$work/a/stills/picture-$n.png" ] || fail "no picture-$n.png"
done
[ "$(find "$work/a/stills" -type f | wc -l)" -eq 54 ] || fail "other files beside the stills"
[ -s "$work/a/sheet.png" ] || fail "no sheet"
grep -q "320x240" "$work/a/key.txt" || fail "the key does not say the size"

# Every one of the eighteen windows three times, at three different rows, none of them a cut.
lines=$(grep -c '^picture-' "$work/a/key.txt")
[ "$lines" -eq 54 ] || fail "$lines lines in the key"
windows=$(grep '^picture-' "$work/a/key.txt" | sed 's/  row .*//; s/^picture-[0-9]*  //' | sort | uniq -c |
  awk '$1 != 3 { bad++ } END { print NR, bad + 0 }')
[ "$windows" = "18 0" ] || fail "windows and their counts: $windows"
grep '^picture-' "$work/a/key.txt" | grep 'order 11 ' | grep -q -E 'row (20|40)  ' && fail "a still on row 20 or 40 of order 11"
grep '^picture-' "$work/a/key.txt" | grep -v 'order 11 ' | grep -q 'row 30  ' && fail "a still on row 30"

# Shuffled: the names do not follow the time; the same seed gives the same key, another seed another.
times=$(grep '^picture-' "$work/a/key.txt" | sed 's/.*  \([0-9.]*\) s  frame.*/\1/')
[ "$times" != "$(echo "$times" | sort -n)" ] || fail "the stills are in time order"
TOOL=$tool "$script" -o "$work/c" --size 320x240 --module "$module" 2> /dev/null || fail "again: status $?"
cmp -s "$work/a/key.txt" "$work/c/key.txt" || fail "the same seed gave another key"
cmp -s "$work/a/stills/picture-05.png" "$work/c/stills/picture-05.png" || fail "the same seed gave another picture-05"
grep -v '^#' "$work/a/key.txt" > "$work/a.lines"
grep -v '^#' "$work/b/key.txt" > "$work/b.lines"
cmp -s "$work/a.lines" "$work/b.lines" && fail "seed 7 gave the same shuffle"

# A bad argument is one line and status 2.
"$script" --seed x > /dev/null 2> "$work/bad" && fail "--seed x was taken"
[ "$(wc -l < "$work/bad")" -eq 1 ] || fail "--seed x: $(cat "$work/bad")"
echo "ok"
