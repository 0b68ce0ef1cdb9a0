#!/usr/bin/env bash
# Makes the Debian package and the portable archive of a build into OUT/packages, with the build's
# own CPack configuration and archive script (those that scripts/release runs).
#
#   make.sh BUILD-FOLDER OUT
set -euo pipefail
build=$1 out=$2
rm -rf "$out"
mkdir -p "$out"
(cd "$out" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out") >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log" >&2
  exit 1
}
cmake -DOUT="$out/packages" -P "$build/packaging/make-archive.cmake"
ls -l "$out/packages"
