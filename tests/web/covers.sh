#!/usr/bin/env bash
# Every GL 1.x and GLU function the show's libraries call is one the layer (gles/) defines: in the
# page a call it lacks would go to WebGL behind the layer's back (or not link), natively to the
# desktop GL on an ES context.
#
#   covers.sh "LAYER-OBJECTS" SHOW-LIBRARY...
set -u
layer=$1
shift
defined=$(nm --defined-only $layer | awk '$2 == "T" { print $3 }' | grep -E '^glu?[A-Z]' | sort -u)
called=$(nm -u "$@" | awk '$1 == "U" { print $2 }' | grep -E '^glu?[A-Z]' | sort -u)
[ -n "$called" ] || { echo "FAIL: no GL call found in $*"; exit 1; }
missing=$(comm -23 <(echo "$called") <(echo "$defined"))
if [ -n "$missing" ]; then
  echo "FAIL: the show calls what gles/ does not define:" $missing
  exit 1
fi
echo "the layer defines all $(echo "$called" | wc -l) GL and GLU functions the show calls"
