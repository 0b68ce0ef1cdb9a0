#!/usr/bin/env bash
# scripts/check-layers on a small tree of its own: each case writes one file into it and expects
# the check to pass, or to fail naming the file, line and the folder it should not reach.
#
#   check_layers.sh CHECK_LAYERS
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A tree of three layers: world may use state, state nothing; show is above them both.
fresh() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"/{state,world,show,tools}
  echo 'add_library(lantern_state STATIC state.cpp)' >"$work/tree/state/CMakeLists.txt"
  printf 'add_library(lantern_world STATIC world.cpp)\ntarget_link_libraries(lantern_world PUBLIC lantern_state m)\n' \
    >"$work/tree/world/CMakeLists.txt"
  echo 'add_library(lantern_show STATIC show.cpp)' >"$work/tree/show/CMakeLists.txt"
  echo '#include "state/state.h"' >"$work/tree/world/world.cpp"
}

# expect STATUS SAYS FILE CONTENT: FILE (below the tree) holds CONTENT, and the check ends with
# STATUS, its standard error holding SAYS.
expect() {
  local status=$1 says=$2 file=$3 content=$4
  fresh
  printf '%s\n' "$content" >"$work/tree/$file"
  local got=0
  "$check" "$work/tree" >"$work/out" 2>"$work/err" || got=$?
  if [ "$got" -ne "$status" ] || ! grep -qF -- "$says" "$work/err" "$work/out"; then
    echo "FAIL: $file holding '$content': status $got, expected $status with '$says'" >&2
    cat "$work/out" "$work/err" >&2
    failures=$((failures + 1))
  fi
}

expect 0 "every include and every link points down" state/state.cpp '#include <GL/gl.h>
#include "state.h"
// #include "show/show.h" (a comment, not an include)'
expect 0 "points down" world/more.cpp '#include "state/state.h"'
expect 1 "state/state.cpp:1: the state layer includes show/ (#include <show/show.h>)" state/state.cpp \
  '#include <show/show.h>'
expect 1 "state/state.cpp:2: the state layer includes show/ (#  include \"show/show.h\")" state/state.cpp \
  '#include <cmath>
    #  include "show/show.h"'
expect 1 "state/state.cpp:1: the state layer includes show/" state/state.cpp '#include "../show/show.h"'
expect 1 "state/state.cpp:1: the state layer includes world/" state/state.cpp '#include "state/../world/world.h"'
expect 1 "state/state.h:1: the state layer includes tools/" state/state.h '#include "tools/tool/arguments.h"'
expect 1 "world/world.cpp:1: the world layer includes show/" world/world.cpp '#include"show/show.h"'
expect 1 "state/CMakeLists.txt: the state layer's lantern_state links lantern_world, of the world layer" \
  state/CMakeLists.txt 'add_library(lantern_state STATIC state.cpp)
target_link_libraries(lantern_state PUBLIC  # the worlds
  m lantern_world)'

[ "$failures" -eq 0 ] && echo "every case as expected"
exit $((failures > 0))
