#!/usr/bin/env bash
# Checks of the release files that make.sh made from this build.
#
#   release.sh CASE PACKAGES-FOLDER VERSION X11PROBE PNGPROBE
#
# Cases:
#   control  the package's fields: section games, computed dependencies with no -dev package,
#            compiler or test tool among them, each named in the archive's README.txt
#   lintian  lintian --pedantic finds nothing in the package (but, in a build without Debian's
#            hardening flags, which scripts/release sets, the hardening tags)
#   metadata the package's home page and maintainer; its AppStream entry passes appstreamcli
#            validate, its desktop entry desktop-file-validate, and they name each other
#   archive  unpacked into a folder with a space in its name, paperlantern-tool info runs from
#            there (as root, also as the user nobody): every entry is root's and readable by all;
#            its README.txt states the glibc and libstdc++ the binaries' symbol versions ask for
#   portable the unpacked archive with this machine's copies of the libraries it carries hidden
#            (an empty file mounted over each, in a private mount namespace; skipped where none
#            can be had): a copy of the show without its run path cannot start, the archive's
#            programs can: info reads the module, a headless still shows the title, the show
#            plays under Xvfb until SIGTERM ends it with status 0
#   install  (root only) apt-get install ./paperlantern_*.deb; the programs found on a user's PATH:
#            info, a headless still, the show under Xvfb ended by SIGTERM with status 0; then the
#            package purged, and no file of it is left
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
case_name=$1 packages=$2 version=$3 probe=$4 pngprobe=$5
deb=$packages/paperlantern_${version}_amd64.deb
archive=$packages/paperlantern-${version}-linux-x86_64.tar.gz

work=$(mktemp -d)
chmod 755 "$work"  # the user nobody reads and runs from below it
xvfb_pid="" show_pid="" installed=0
cleanup() {
  [ -n "$show_pid" ] && kill -9 "$show_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ $installed -eq 1 ] && DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=300 \
    paperlantern >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL ($case_name): $*" >&2
  for f in out err; do
    [ -s "$work/$f" ] && { echo "--- standard $f:" >&2; head -c 3000 "$work/$f" >&2; echo >&2; }
  done
  exit 1
}
skip() {
  echo "SKIPPED ($case_name): $*"
  exit 77
}

[ -f "$deb" ] || fail "no package $deb"
[ -f "$archive" ] || fail "no archive $archive"

# Waits, ten looks a second for 90 s at most, until a tenth of the screen is the grey 0.7 of a
# running frame of the show show_pid; fails when the show ends first or the grey never comes.
await_grey() {
  local share
  for _ in $(seq 900); do
    share=$("$probe" share 179 179 179 1) || fail "cannot read the screen"
    awk -v s="$share" 'BEGIN { exit !(s >= 0.10) }' && return 0
    kill -0 "$show_pid" 2>/dev/null || fail "the show ended before it drew"
    sleep 0.1
  done
  fail "only $share of the screen is the show's grey"
}

# Runs a command line as the user nobody in a login shell, so with the PATH and environment that
# /etc/profile gives every user; DISPLAY and the audio driver are handed over.
user_prefix() {
  user=(setpriv --reuid=nobody --regid=nogroup --clear-groups
    env -i HOME="$work/home" DISPLAY="${DISPLAY:-}" SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2)
}
as_user() {
  user_prefix
  "${user[@]}" bash -lc "cd \"\$HOME\" && $1"
}

# The package's names in a dependency field, without versions and alternatives' bars.
field_names() { dpkg-deb -f "$deb" "$1" | tr ',|' '\n\n' | sed -E 's/\(.*\)//; s/^ +//; s/ +$//' | sed '/^$/d'; }

case "$case_name" in
  control)
    [ "$(dpkg-deb -f "$deb" Package)" = paperlantern ] || fail "the package is not named paperlantern"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
    [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the section is not games"
    [ -n "$(dpkg-deb -f "$deb" Description | sed -n 2p)" ] || fail "the description has no long text"
    depends=$(field_names Depends)
    for needed in libc6 libsdl2-2.0-0 libopenmpt0 libgl1; do
      grep -qx "$needed" <<<"$depends" || fail "Depends lacks $needed: $(dpkg-deb -f "$deb" Depends)"
    done
    for f in Depends Recommends Suggests Pre-Depends; do
      bad=$(field_names "$f" | grep -E -e '-dev$' \
        -e '^(gcc|g\+\+|cpp|clang|llvm|cmake|make|ninja-build|build-essential|dpkg-dev|pkg-config|pkgconf)' \
        -e '^(googletest|libgtest|libgmock|xvfb|xdotool|lintian|clang-format|libxmp)')
      [ -z "$bad" ] || fail "$f names a development or test package: $bad"
    done
    # The archive's README.txt names, in its apt-get line, every library package the show needs.
    tar -xzf "$archive" -C "$work" "paperlantern-$version/README.txt" || fail "the archive has no README.txt"
    line=$(grep 'apt-get install lib' "$work/paperlantern-$version/README.txt") ||
      fail "README.txt has no apt-get line of libraries"
    line=$(sed -n '/sudo apt-get install lib/,/^$/p' "$work/paperlantern-$version/README.txt")
    tar -tzf "$archive" | sed -n "s|^paperlantern-$version/lib/\(.\+\)|\1|p" >"$work/carried"
    carried_packages=$(while read -r l; do
      dpkg-query -S "$(readlink -f "$(ldconfig -p | awk -v n="$l" '$1 == n && /x86-64/ { print $NF; exit }')")" | cut -d: -f1
    done <"$work/carried")
    # Each dependency (a group of alternatives) is carried by the archive or named in the line.
    while read -r group; do
      names=$(tr '|' '\n' <<<"$group" | sed -E 's/\(.*\)//; s/^ +//; s/ +$//' | sed '/^$/d')
      grep -qx libc6 <<<"$names" && continue
      grep -qxF -f <(echo "$carried_packages") <<<"$names" && continue  # the archive carries its library
      found=0
      for p in $names; do grep -qw -- "$p" <<<"$line" && found=1; done
      [ $found -eq 1 ] || fail "README.txt names none of $(tr '\n' ' ' <<<"$names"), which the package depends on"
    done < <(dpkg-deb -f "$deb" Depends | tr ',' '\n')
    ;;
  lintian)
    command -v lintian >/dev/null || fail "lintian is not installed (scripts/setup-packages installs it)"
    dpkg-deb -x "$deb" "$work/root" || fail "cannot unpack the package"
    suppressed=()
    readelf -d "$work/root/usr/lib/paperlantern/paperlantern" | grep -q 'FLAGS.*BIND_NOW\|FLAGS_1.*NOW' ||
      suppressed=(--suppress-tags hardening-no-bindnow,hardening-no-fortify-functions)
    lintian --pedantic --display-level '>=pedantic' "${suppressed[@]}" "$deb" >"$work/out" 2>"$work/err"
    grep -E '^[EWIP]: ' "$work/out" && fail "lintian --pedantic reports the tags above"
    note=""
    [ ${#suppressed[@]} -gt 0 ] && note=" (but the hardening tags: this build has not the release's flags)"
    echo "ok: lintian --pedantic reports nothing$note"
    ;;
  metadata)
    homepage=$(dpkg-deb -f "$deb" Homepage)
    url='^https://[a-z0-9.-]+\.[a-z]+/'
    [[ "$homepage" =~ $url ]] || fail "the package's home page is '$homepage'"
    maintainer=$(dpkg-deb -f "$deb" Maintainer)
    person='^[^<>]+ <[^@ <>]+@[a-z0-9.-]+\.[a-z]+>$'
    [[ "$maintainer" =~ $person ]] || fail "the maintainer is '$maintainer'"
    grep -qi 'authors@paperlantern.example' <<<"$maintainer" && fail "the maintainer is the old placeholder"
    dpkg-deb -x "$deb" "$work/root" || fail "cannot unpack the package"
    metainfo=$(echo "$work"/root/usr/share/metainfo/*.metainfo.xml)
    [ -f "$metainfo" ] || fail "the package has no AppStream entry in /usr/share/metainfo"
    command -v appstreamcli >/dev/null || fail "appstreamcli is not installed (scripts/setup-packages installs it)"
    # --no-net: the validator looks at the file alone, and does not try the addresses in it.
    appstreamcli validate --pedantic --no-net "$metainfo" >"$work/appstream" 2>&1 ||
      fail "appstreamcli validate refuses $(basename "$metainfo"): $(cat "$work/appstream")"
    grep -E '^[EW]: ' "$work/appstream" && fail "appstreamcli validate warns"
    id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$metainfo")
    [ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "the AppStream file is not named after its id $id"
    grep -qF "<url type=\"homepage\">$homepage</url>" "$metainfo" || fail "the AppStream entry's home page is not $homepage"
    grep -qF "<release version=\"$version\"" "$metainfo" || fail "the AppStream entry has no release $version"
    desktop=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
    [ -f "$work/root/usr/share/applications/$desktop" ] || fail "the AppStream entry launches $desktop, which is not installed"
    command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is not installed (scripts/setup-packages installs it)"
    desktop-file-validate "$work/root/usr/share/applications/$desktop" >"$work/out" 2>&1 ||
      fail "desktop-file-validate refuses $desktop"
    # The menu's second action plays the show in a window.
    grep -qx 'Actions=window;' "$work/root/usr/share/applications/$desktop" ||
      fail "the desktop entry has no window action"
    sed -n '/^\[Desktop Action window\]/,/^\[/p' "$work/root/usr/share/applications/$desktop" |
      grep -qx 'Exec=paperlantern --window' || fail "the window action does not run paperlantern --window"
    echo "ok: $homepage, $maintainer; $id valid: $(grep -E '^[IP]: ' "$work/appstream" | tr '\n' ' ')"
    ;;
  archive)
    names=$(tar -tzf "$archive" | grep -v -e '/lib/.' -e '/licences/.' | sort)
    expected=$(for e in "" Contents/ Contents/Resources/ Contents/Resources/TUNDRAS.XM LICENSE README.txt \
      lib/ licences/ paperlantern paperlantern-play paperlantern-tool; do echo "paperlantern-$version/$e"; done | sort)
    [ "$names" = "$expected" ] || fail "the archive holds $(tr '\n' ' ' <<<"$names")"
    # The libraries it carries, each with the licence of the package it comes from.
    carried=$(tar -tzf "$archive" | sed -n "s|^paperlantern-$version/lib/\(.\+\)|\1|p")
    for l in libopenmpt.so.0 libSDL2-2.0.so.0 libGLU.so.1 libpng16.so.16; do
      grep -qx "$l" <<<"$carried" || fail "the archive does not carry $l: it carries $(tr '\n' ' ' <<<"$carried")"
    done
    for l in libc.so.6 libstdc++.so.6 libGL.so.1 libEGL.so.1 libOpenGL.so.0 libX11.so.6 libpulse.so.0 libasound.so.2; do
      grep -qx "$l" <<<"$carried" && fail "the archive carries $l, which must be the machine's own"
    done
    # Owned by root and readable by everyone, programs and folders searchable too.
    while read -r mode owner _; do
      [ "$owner" = 0/0 ] || fail "an entry is owned by $owner"
      case "$mode" in
        d???r-xr-x | -???r-xr-x | -???r--r--) ;;
        *) fail "an entry has the mode $mode" ;;
      esac
    done < <(tar --numeric-owner -tvzf "$archive")
    folder="$work/un packed"
    mkdir -p "$folder"
    tar -xzf "$archive" -C "$folder" || fail "cannot unpack the archive"
    tool="$folder/paperlantern-$version/paperlantern-tool"
    (cd / && "$tool" info) >"$work/out" 2>"$work/err" || fail "paperlantern-tool info failed"
    grep -qF "module       $folder/paperlantern-$version/Contents/Resources/TUNDRAS.XM" "$work/out" ||
      fail "info does not name the archive's module"
    grep -qE '^orders +16$' "$work/out" || fail "info does not read the module's 16 orders"
    if [ "$(id -u)" -eq 0 ]; then
      mkdir -p "$work/home" && chown nobody "$work/home"
      as_user "\"$tool\" info" >"$work/out" 2>"$work/err" || fail "paperlantern-tool info failed for nobody"
      grep -qE '^orders +16$' "$work/out" || fail "info for nobody does not read the module's 16 orders"
    fi
    # The oldest glibc and libstdc++ README.txt states are the newest symbol versions any program
    # or carried library asks for.
    top="$folder/paperlantern-$version"
    newest() { for f in "$top"/paperlantern "$top"/paperlantern-tool "$top"/paperlantern-play "$top"/lib/*; do
      objdump -p "$f" | grep -oE "$1_[0-9.]+"; done | sed "s/$1_//" | sort -uV | tail -n 1; }
    glibc=$(newest GLIBC) glibcxx=$(newest GLIBCXX)
    grep -qF "glibc $glibc or later" "$top/README.txt" || fail "README.txt does not say glibc $glibc"
    grep -qF "GLIBCXX_$glibcxx" "$top/README.txt" || fail "README.txt does not say GLIBCXX_$glibcxx"
    for l in $carried; do
      package=$(dpkg-query -S "$(readlink -f "$(ldconfig -p | awk -v n="$l" '$1 == n && /x86-64/ { print $NF; exit }')")" 2>/dev/null |
        cut -d: -f1) || true
      [ -z "$package" ] || [ -s "$top/licences/$package" ] || fail "no licence of $package, which $l comes from"
    done
    echo "ok: $(tar -tzf "$archive" | wc -l) entries, info runs from '$folder'; glibc $glibc, GLIBCXX_$glibcxx"
    ;;
  portable)
    command -v unshare >/dev/null || skip "no unshare here to hide libraries in a mount namespace"
    namespace=(unshare --mount --propagation private)
    [ "$(id -u)" -eq 0 ] || namespace=(unshare --user --map-root-user --mount --propagation private)
    "${namespace[@]}" true 2>/dev/null || skip "no private mount namespace can be had here (${namespace[*]})"
    folder="$work/un packed"
    mkdir -p "$folder"
    tar -xzf "$archive" -C "$folder" || fail "cannot unpack the archive"
    top="$folder/paperlantern-$version"
    # This machine's files of the carried libraries, as the loader would find them.
    : >"$work/hidden"
    for l in "$top"/lib/*; do
      ldconfig -p | awk -v n="$(basename "$l")" '$1 == n && /x86-64/ { print $NF }' |
        while read -r path; do readlink -f "$path"; done >>"$work/hidden"
    done
    sort -u -o "$work/hidden" "$work/hidden"
    [ -s "$work/hidden" ] || fail "this machine has none of the carried libraries: nothing to hide"
    # A copy of the show without its run path: with the libraries hidden it must not start.
    cp "$top/paperlantern" "$work/paperlantern-bare"
    patchelf --remove-rpath "$work/paperlantern-bare" || fail "patchelf cannot remove the run path"
    source "$here/../support/xvfb.sh" || fail "no $here/../support/xvfb.sh"
    start_xvfb  # before the libraries are hidden: Xvfb itself links libpng
    "${namespace[@]}" bash "$here/release.sh" portable-hidden "$packages" "$version" "$probe" "$pngprobe" \
      "$work" "$top" >"$work/inner" 2>&1
    inner=$?
    cat "$work/inner"
    [ $inner -eq 0 ] || fail "the archive does not run with the machine's libraries hidden"
    still="$work/stills/000010.png"  # the title at 1 s: black bands above and below, grey between
    read -r width height band < <("$pngprobe" "$still" 0 0 1024 90 0 0 0 0) || fail "no picture at $still"
    [ "$width x $height" = "1024 x 768" ] || fail "the still is $width x $height"
    [ "$band" = 1.0000 ] || fail "only $band of the band above the title is black"
    read -r _ _ dark < <("$pngprobe" "$still" 0 110 1024 660 0 0 0 40)
    awk -v s="$dark" 'BEGIN { exit !(s < 0.05) }' || fail "$dark of the picture is black: nothing drawn"
    ;;
  portable-hidden)  # the inside of portable, in its own mount namespace; $6: portable's work, $7: the archive
    outer=$6 top=$7
    : >"$work/empty"
    while read -r path; do
      mount --bind "$work/empty" "$path" || fail "cannot hide $path"
    done <"$outer/hidden"
    echo "hidden: $(tr '\n' ' ' <"$outer/hidden")"
    "$outer/paperlantern-bare" --version >"$work/out" 2>"$work/err"
    status=$?
    [ $status -eq 127 ] && grep -q 'error while loading shared libraries' "$work/err" ||
      fail "the show without its run path started (status $status): the libraries are not hidden"
    "$top/paperlantern" --version >"$work/out" 2>"$work/err" || fail "the archive's show cannot start"
    [ "$(cat "$work/out")" = "paperlantern $version" ] || fail "the archive's show does not say its version"
    (cd / && "$top/paperlantern-tool" info) >"$work/out" 2>"$work/err" || fail "paperlantern-tool info failed"
    grep -qE '^orders +16$' "$work/out" || fail "info does not read the module's 16 orders"
    # The picture is looked at outside, where pngprobe finds the machine's libpng.
    (cd "$outer" && "$top/paperlantern-tool" still --at 1 --fps 10 -o stills) >"$work/out" 2>"$work/err" ||
      fail "paperlantern-tool still failed"
    # The show itself, with SDL's dummy audio, on the Xvfb screen portable started.
    (cd / && exec env SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 "$top/paperlantern") >"$work/out" 2>"$work/err" &
    show_pid=$!
    "$probe" await-window "paper lantern" "$show_pid" 90 >/dev/null || fail "no window of the show appeared"
    await_grey
    kill -TERM "$show_pid"
    wait "$show_pid"
    status=$?
    show_pid=""
    [ $status -eq 0 ] || fail "the show's exit status after SIGTERM is $status"
    [ "$(cat "$work/out")" = "jojojo!" ] || fail "the show's output is not 'jojojo!'"
    echo "ok: with $(wc -l <"$outer/hidden") libraries of this machine hidden, the archive's programs run"
    ;;
  install)
    [ "$(id -u)" -eq 0 ] || skip "installing the package needs root (CI runs as root)"
    command -v apt-get >/dev/null || skip "no apt-get on this machine"
    # One package test at a time on this machine: each installs and removes the same package.
    exec 9>/tmp/paperlantern-package-test.lock
    flock -w 600 9 || fail "another package test held the lock for 10 minutes"
    dpkg-query -W -f='${Status}' paperlantern 2>/dev/null | grep -q 'install ok installed' &&
      skip "paperlantern is already installed here; the test would replace and remove it"
    own_files() { find /usr /etc /var /opt -name '*paperlantern*' 2>/dev/null | sort; }
    before=$(own_files)

    cd "$packages" || fail "no folder $packages"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=300 \
      ./paperlantern_*.deb >"$work/out" 2>"$work/err" || fail "apt-get install failed"
    installed=1
    cd "$work" || fail "no folder $work"
    mkdir -p "$work/home" && chown nobody "$work/home"

    # Found on a user's PATH, links that resolve into the bundle.
    for p in paperlantern paperlantern-tool; do
      found=$(as_user "command -v $p") || fail "$p is not on the PATH of a user"
      [ "$(readlink -f "$found")" = "/usr/lib/paperlantern/$p" ] ||
        fail "$found does not lead to /usr/lib/paperlantern/$p"
    done
    as_user "paperlantern-tool info" >"$work/out" 2>"$work/err" || fail "paperlantern-tool info failed"
    grep -qE '^module +/usr/lib/paperlantern/Contents/Resources/TUNDRAS.XM$' "$work/out" ||
      fail "info does not name the installed module"
    as_user "paperlantern-tool still --at 1 --fps 10 -o stills" >"$work/out" 2>"$work/err" ||
      fail "paperlantern-tool still failed"
    still="$work/home/stills/000010.png"
    # The title at 1 s: the black frame bands above and below, the grey picture between them.
    read -r width height band < <("$pngprobe" "$still" 0 0 1024 90 0 0 0 0) || fail "no picture at $still"
    [ "$width x $height" = "1024 x 768" ] || fail "the still is $width x $height"
    [ "$band" = 1.0000 ] || fail "only $band of the band above the picture is black"
    read -r _ _ dark < <("$pngprobe" "$still" 0 110 1024 660 0 0 0 40)
    awk -v s="$dark" 'BEGIN { exit !(s < 0.05) }' || fail "$dark of the picture is black: nothing drawn"

    # The show from PATH under Xvfb, as a user: it plays, and SIGTERM ends it with status 0.
    source "$here/../support/xvfb.sh" || fail "no $here/../support/xvfb.sh"
    start_xvfb
    user_prefix  # every program of the chain execs the next: the process id is the show's
    "${user[@]}" bash -lc 'cd "$HOME" && exec paperlantern' >"$work/out" 2>"$work/err" &
    show_pid=$!
    "$probe" await-window "paper lantern" "$show_pid" 90 >/dev/null
    case $? in
      0) ;;
      3) fail "the show ended before its window appeared" ;;
      *) fail "no window appeared" ;;
    esac
    await_grey
    sleep 2  # a short stretch of the show
    kill -0 "$show_pid" 2>/dev/null || fail "the show ended by itself"
    kill -TERM "$show_pid"
    deadline=$((SECONDS + 90))
    while kill -0 "$show_pid" 2>/dev/null; do
      [ $SECONDS -ge $deadline ] && fail "still running 90 s after SIGTERM"
      sleep 0.1
    done
    wait "$show_pid"
    status=$?
    show_pid=""
    [ $status -eq 0 ] || fail "the show's exit status after SIGTERM is $status"
    [ "$(cat "$work/out")" = "jojojo!" ] || fail "the show's output is not 'jojojo!'"

    # Menu entry, icon and manual pages in place.
    for f in /usr/share/applications/paperlantern.desktop /usr/share/icons/hicolor/48x48/apps/paperlantern.png \
      /usr/share/man/man6/paperlantern.6.gz /usr/share/man/man6/paperlantern-tool.6.gz \
      /usr/share/doc/paperlantern/copyright; do
      [ -s "$f" ] || fail "$f is missing"
    done

    # Removal leaves nothing of the package behind.
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=300 paperlantern \
      >"$work/out" 2>"$work/err" || fail "apt-get purge failed"
    installed=0
    dpkg-query -W -f='${Status}' paperlantern 2>/dev/null | grep -q 'install ok' && fail "still installed"
    while read -r path; do
      [ -e "/$path" ] || [ -L "/$path" ] || continue
      [ -d "/$path" ] && [ ! -L "/$path" ] && [[ "$path" != *paperlantern* ]] && continue  # shared folders
      fail "/$path is left behind"
    done < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./||; s|/$||' | sed '/^$/d')
    after=$(own_files)
    [ "$before" = "$after" ] || fail "left behind: $(comm -13 <(echo "$before") <(echo "$after") | tr '\n' ' ')"
    echo "ok: installed, ran from PATH, removed without a trace"
    ;;
  *) fail "unknown case" ;;
esac
