#!/usr/bin/env bash
# Makes Spinfortune!'s release files, with the project's version (the one
# in CMakeLists.txt's project(), which `spfort --version` prints), in
# dist/ (or --out DIR):
#
#   spfort_VERSION_amd64.deb, spfort_VERSION_arm64.deb
#       Debian packages: the program in /usr/bin, the files a new game
#       starts from and each BBS's door entry in /usr/share/spfort, the
#       README and documents in /usr/share/doc/spfort, the manual page, and
#       /usr/lib/spfort/install.sh, which makes a game directory (the
#       package makes none: its postinst prints the command);
#   spfort-VERSION-linux-amd64.tar.gz, spfort-VERSION-linux-arm64.tar.gz
#       the same files under one folder, for any Linux: unpack it where the
#       program is to live and run its lib/spfort/install.sh;
#   spfort-VERSION-notes.md   this version's section of CHANGELOG.md;
#   file_id.diz               the BBS file areas' description (45 columns,
#                             10 lines at most);
#   SHA256SUMS                the checksums of all the others.
#
# arm64 (a Raspberry Pi on a 64-bit system) is cross-compiled with Debian's
# cross toolchain and the arm64 libraries; both are built with Debian's
# hardening flags, and the packages depend on the libraries the program
# links, by their Debian names (dpkg-shlibdeps). Before it ends it checks
# what it made: the checksums and file_id.diz; each package's fields,
# files and lintian's verdict (no error); each package installed into a
# throw-away root (dpkg --root, its package database holding this
# machine's entries of the packages it depends on, so dpkg checks the
# dependencies against them), a game directory made there
# with the installed install.sh, the program's --version and DOCTOR (the
# directory ready; a lost file's fix copying from the package's folder), a
# door session on a pseudo-terminal for a spin (amd64) and a local session
# (both: the arm64 program under qemu-user), then the package purged with
# the game directory left as it was.
#
# As root, on Debian, with what `scripts/install-deps.sh release` installs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/dist
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out=${2:?}; shift 2 ;;
    *) echo "usage: $0 [--out DIR]" >&2; exit 2 ;;
  esac
done
fail() { echo "release.sh: FAIL: $*" >&2; exit 1; }
say() { echo "release.sh: $*"; }

version=$(sed -n 's/^project(spinfortune VERSION \([0-9][0-9.]*\)[ )].*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt's project()"
maintainer=${SPFORT_MAINTAINER:-"Spinfortune! developers <spfort@example.org>"}
arches=(amd64 arm64)
jobs=${SPFORT_JOBS:-$(nproc)}
work=$root/build-pkg
mkdir -p "$work" "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/spfort_*.deb "$out"/spfort-*.tar.gz "$out"/spfort-*-notes.md \
      "$out/SHA256SUMS" "$out/file_id.diz"

# ---- the notes -------------------------------------------------------------
# This version's section of CHANGELOG.md, "## VERSION (YYYY-MM-DD)" to the
# next "## ": the release notes, and the Debian changelog's entry.
notes=$(awk -v v="$version" '/^## / { on = ($2 == v) } on' "$root/CHANGELOG.md")
[ -n "$notes" ] || fail "CHANGELOG.md has no section '## $version (date)'"
day=$(sed -n '1s/^## [^ ]* (\([0-9-]*\))$/\1/p' <<<"$notes")
[ -n "$day" ] || fail "CHANGELOG.md: the section of $version has no date: $(head -1 <<<"$notes")"
# Every file made has this time, so the same sources make the same files.
SOURCE_DATE_EPOCH=$(date -u -d "$day" +%s)
export SOURCE_DATE_EPOCH
printf '%s\n' "$notes" >"$out/spfort-$version-notes.md"

# The Debian changelog: the section's items as its entry.
debian_changelog() {
  echo "spfort ($version) stable; urgency=medium"
  echo
  sed -n '2,$p' <<<"$notes" | sed -e '/^$/d' -e 's/^- /  * /' -e 's/^  \([^ *]\)/    \1/'
  echo
  echo " -- $maintainer  $(date -u -R -d "@$SOURCE_DATE_EPOCH")"
}

# ---- the builds ------------------------------------------------------------
# Release, installed under /usr, with Debian's hardening flags; the amd64
# build also makes the end-to-end tests that the checks run on the
# installed programs of both packages.
build() {
  local arch=$1 dir=$work/build-$arch
  local -a flagenv=(DEB_HOST_ARCH="$arch" DEB_BUILD_MAINT_OPTIONS=hardening=+all)
  local -a args=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
                 -DSPFORT_WERROR=OFF -DSPFORT_SANITIZE=OFF
                 # No run path: the libraries are the system's (and a build
                 # path that install removes leaves its text in the program).
                 -DCMAKE_SKIP_RPATH=ON)
  local -a targets=(spfort)
  if [ "$arch" = arm64 ]; then
    flagenv+=(CC=aarch64-linux-gnu-gcc)
    args+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" -DBUILD_TESTING=OFF)
    # Debian's libunibilium-dev is not installable beside the amd64 one:
    # its arm64 library (libunibilium4:arm64) gets a pkg-config entry here.
    local pc=$dir/pkgconfig unib
    unib=$(dpkg-query -W -f='${Version}' libunibilium4:arm64 2>/dev/null) ||
      fail "libunibilium4:arm64 is not installed (scripts/install-deps.sh release)"
    mkdir -p "$pc"
    ln -sf /usr/lib/aarch64-linux-gnu/libunibilium.so.4 "$pc/libunibilium.so"
    printf '%s\n' "libdir=$pc" "includedir=/usr/include" "" "Name: unibilium" \
      "Description: terminfo parser (arm64)" "Version: ${unib%%-*}" \
      'Libs: -L${libdir} -lunibilium' 'Cflags: -I${includedir}' >"$pc/unibilium.pc"
    export PKG_CONFIG_LIBDIR=$pc:/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig
  else
    unset PKG_CONFIG_LIBDIR
    args+=(-DBUILD_TESTING=ON)
    targets+=(e2e_tests)
  fi
  local cxxflags ldflags
  cxxflags="$(cd "$root" && env "${flagenv[@]}" dpkg-buildflags --get CPPFLAGS) \
$(cd "$root" && env "${flagenv[@]}" dpkg-buildflags --get CXXFLAGS)"
  ldflags=$(cd "$root" && env "${flagenv[@]}" dpkg-buildflags --get LDFLAGS)
  say "building $arch"
  cmake -S "$root" -B "$dir" -G Ninja "${args[@]}" -DCMAKE_CXX_FLAGS="$cxxflags" \
        -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >"$dir.cmake.log" 2>&1 ||
    { cat "$dir.cmake.log" >&2; fail "cmake for $arch"; }
  cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
  unset PKG_CONFIG_LIBDIR
}

strip_tool() { if [ "$1" = arm64 ]; then echo aarch64-linux-gnu-strip; else echo strip; fi; }

# ---- the packages ----------------------------------------------------------
package() {
  local arch=$1 dir=$work/build-$arch
  local top=$work/pkg-$arch
  local pkg=$top/debian/spfort
  rm -rf "$top"
  DESTDIR=$pkg cmake --install "$dir" >/dev/null
  "$(strip_tool "$arch")" --strip-unneeded --remove-section=.comment --remove-section=.note \
    "$pkg/usr/bin/spfort"
  gzip -9n "$pkg/usr/share/man/man1/spfort.1"
  install -m 644 "$root/packaging/copyright" "$pkg/usr/share/doc/spfort/copyright"
  debian_changelog | gzip -9n >"$pkg/usr/share/doc/spfort/changelog.gz"
  chmod 644 "$pkg/usr/share/doc/spfort/changelog.gz"
  # The libraries the program links, by their Debian packages' names.
  mkdir -p "$pkg/DEBIAN"
  printf 'Source: spfort\n\nPackage: spfort\nArchitecture: any\n' >"$top/debian/control"
  local depends
  depends=$(cd "$top" && DEB_HOST_ARCH=$arch dpkg-shlibdeps -O debian/spfort/usr/bin/spfort |
            sed -n 's/^shlibs:Depends=//p')
  [ -n "$depends" ] || fail "dpkg-shlibdeps found no libraries for $arch"
  sed -e "s|@VERSION@|$version|" -e "s|@ARCH@|$arch|" -e "s|@MAINTAINER@|$maintainer|" \
      -e "s|@SIZE@|$(du -ks "$pkg/usr" | cut -f1)|" -e "s|@DEPENDS@|$depends|" \
      "$root/packaging/control.in" >"$pkg/DEBIAN/control"
  install -m 755 "$root/packaging/postinst" "$pkg/DEBIAN/postinst"
  (cd "$pkg" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$pkg/DEBIAN/md5sums"
  chmod 644 "$pkg/DEBIAN/control" "$pkg/DEBIAN/md5sums"
  find "$pkg" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  dpkg-deb --root-owner-group -Zxz --build "$pkg" "$out/spfort_${version}_$arch.deb" >/dev/null
}

tarball() {
  local arch=$1 dir=$work/build-$arch name=spfort-$version-linux-$arch
  local top=$work/tar-$arch
  rm -rf "$top"
  cmake --install "$dir" --prefix "$top/$name" >/dev/null
  "$(strip_tool "$arch")" --strip-unneeded --remove-section=.comment --remove-section=.note \
    "$top/$name/bin/spfort"
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
      -C "$top" -cf - "$name" | gzip -9n >"$out/$name.tar.gz"
}

file_id_diz() {
  sed "s/@VERSION@/$version/" "$root/packaging/file_id.diz.in" >"$out/file_id.diz"
}

# ---- the checks ------------------------------------------------------------
check_files() {
  (cd "$out" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the files"
  local listed
  listed=$(awk '{print $2}' "$out/SHA256SUMS" | sort | tr '\n' ' ')
  [ "$listed" = "$(cd "$out" && ls | grep -vx SHA256SUMS | sort | tr '\n' ' ')" ] ||
    fail "SHA256SUMS lists $listed"
  local diz=$out/file_id.diz
  [ "$(wc -l <"$diz")" -le 10 ] || fail "file_id.diz has more than 10 lines"
  awk 'length($0) > 45 { exit 1 }' "$diz" || fail "file_id.diz has a line over 45 columns"
  LC_ALL=C grep -q '[^ -~]' "$diz" && fail "file_id.diz holds more than printable ASCII"
  grep -q "v$version " "$diz" || fail "file_id.diz does not name v$version"
  return 0
}

# What both a package and a tarball hold, below their prefix.
layout=(bin/spfort lib/spfort/install.sh share/spfort/sysop.cfg share/spfort/jackpot.dat
        share/spfort/sf11.dat share/spfort/contrib/synchronet/install-xtrn.ini
        share/spfort/contrib/magicka/doors.ini share/spfort/contrib/talisman/spfort.sh
        share/spfort/contrib/envy/doors.toml
        share/doc/spfort/README.md)

check_package() {
  local arch=$1 deb=$out/spfort_${version}_$1.deb
  [ "$(dpkg-deb -f "$deb" Package)" = spfort ] || fail "$deb: Package"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$deb: Version"
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "$deb: Architecture"
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  for lib in libc6 libstdc++6 libvterm0 libunibilium4 libsodium23; do
    sed -e 's/ *([^)]*)//g' -e 's/, */\n/g' <<<"$depends" | grep -qxF "$lib" ||
      fail "$deb depends on no $lib: $depends"
  done
  local contents
  contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
  for f in "${layout[@]}" share/man/man1/spfort.1.gz share/doc/spfort/copyright \
           share/doc/spfort/changelog.gz; do
    grep -qx "./usr/$f" <<<"$contents" || fail "$deb lacks /usr/$f"
  done
  # Nothing but /usr: no game directory, no configuration of its own.
  grep -v -e '^\./$' -e '^\./usr/' <<<"$contents" && fail "$deb holds files outside /usr"
  say "lintian $arch"
  lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian-$arch.log" 2>&1 ||
    { cat "$work/lintian-$arch.log" >&2; fail "lintian found errors in $deb"; }
  return 0
}

check_tarball() {
  local arch=$1 name=spfort-$version-linux-$1
  local contents
  contents=$(tar -tzf "$out/$name.tar.gz")
  for f in "${layout[@]}" share/man/man1/spfort.1; do
    grep -qx "$name/$f" <<<"$contents" || fail "$name.tar.gz lacks $name/$f"
  done
  grep -v "^$name/" <<<"$contents" && fail "$name.tar.gz holds files outside $name/"
  return 0
}

# The end-to-end tests of the amd64 build, run on another program and
# template: the door for a spin on a pseudo-terminal, a local session,
# DOCTOR alone at a terminal.
e2e() {
  local program=$1 share=$2 filter=$3
  SPFORT_BIN=$program SPFORT_DATA=$share "$work/build-amd64/e2e_tests" \
    --gtest_filter="$filter" --gtest_brief=1 >"$work/e2e.log" 2>&1 ||
    { cat "$work/e2e.log" >&2; fail "the end-to-end tests on $program"; }
}

# The package installed into a throw-away root whose package database
# holds this machine's entries of the packages it depends on (of its
# architecture): dpkg checks the dependencies, versions and all, against
# them, and the program runs on those libraries. Its maintainer script runs
# outside the root (it only prints).
check_installed() {
  local arch=$1 deb=$out/spfort_${version}_$1.deb
  local r=$work/root-$arch game=$work/game-$arch
  rm -rf "$r" "$game"
  mkdir -p "$r/var/lib/dpkg/info" "$r/var/lib/dpkg/updates" "$r/var/lib/dpkg/triggers"
  [ ! -f /var/lib/dpkg/arch ] || cp /var/lib/dpkg/arch "$r/var/lib/dpkg/arch"
  local dep
  for dep in $(dpkg-deb -f "$deb" Depends | sed -e 's/ *([^)]*)//g' -e 's/,/ /g'); do
    dpkg-query -s "$dep:$arch" >>"$r/var/lib/dpkg/status" 2>/dev/null ||
      fail "$dep:$arch, which the $arch package depends on, is not installed here"
    echo >>"$r/var/lib/dpkg/status"
    : >"$r/var/lib/dpkg/info/$dep:$arch.list"
  done
  local -a dpkg=(dpkg --root="$r" --force-script-chrootless --log=/dev/null)
  say "installing $arch into $r"
  "${dpkg[@]}" -i "$deb" >"$work/dpkg-$arch.log" 2>&1 ||
    { cat "$work/dpkg-$arch.log" >&2; fail "dpkg could not install $deb"; }
  grep -q "sudo /usr/lib/spfort/install.sh --game /opt/doors/spfort --user bbs" \
    "$work/dpkg-$arch.log" || { cat "$work/dpkg-$arch.log" >&2; fail "postinst printed no install.sh command"; }
  [ ! -e "$r/opt" ] && [ ! -e "$r/etc" ] || fail "the package made a directory outside /usr"

  # The program: itself, or the arm64 one under qemu-user.
  local program=$r/usr/bin/spfort
  if [ "$arch" = arm64 ]; then
    local qemu
    qemu=$(command -v qemu-aarch64-static || command -v qemu-aarch64) ||
      fail "no qemu-aarch64 (scripts/install-deps.sh release)"
    program=$work/spfort-arm64
    printf '#!/bin/sh\nexec %s %s "$@"\n' "$qemu" "$r/usr/bin/spfort" >"$program"
    chmod 755 "$program"
  fi
  local said
  said=$(cd "$work" && "$program" --version </dev/null 2>&1) || fail "spfort --version ended with $?: $said"
  grep -qw "$version" <<<"$said" || fail "spfort --version printed '$said', not $version"

  # A game directory, made by the installed install.sh for the BBS's user.
  local user=nobody
  [ "$(id -u)" = 0 ] || user=$(id -un)
  "$r/usr/lib/spfort/install.sh" --game "$game" --user "$user" >"$work/install-$arch.log" 2>&1 ||
    { cat "$work/install-$arch.log" >&2; fail "the installed install.sh failed"; }
  for f in sysop.cfg jackpot.dat sf11.dat install-xtrn.ini spfort.sh spfort-envy.sh; do
    [ -f "$game/$f" ] || fail "the installed install.sh made no $f"
  done
  [ ! -e "$game/contrib" ] && [ ! -e "$game/install.sh" ] || fail "the game directory got contrib/ or install.sh"
  grep -qx "cmd = $r/usr/bin/spfort %f /FD" "$game/install-xtrn.ini" ||
    fail "install-xtrn.ini: $(cat "$game/install-xtrn.ini")"
  grep -qF "cmd = $r/usr/bin/spfort %f /FD" "$work/install-$arch.log" ||
    { cat "$work/install-$arch.log" >&2; fail "install.sh printed no door entry for $r/usr/bin/spfort"; }

  # DOCTOR alone in it: the installation found, the game directory ready.
  (cd "$game" && "$program" DOCTOR </dev/null >/dev/null 2>"$work/doctor-$arch.txt") ||
    { cat "$work/doctor-$arch.txt" >&2; fail "DOCTOR in the new game directory ended with $?"; }
  grep -q "^Verdict: Ready." "$work/doctor-$arch.txt" ||
    { cat "$work/doctor-$arch.txt" >&2; fail "DOCTOR found the new game directory not ready"; }
  grep -q "the files a new game starts from: $r/usr/share/spfort" "$work/doctor-$arch.txt" ||
    { cat "$work/doctor-$arch.txt" >&2; fail "DOCTOR did not find the package's share folder"; }
  # Game files lost: DOCTOR's fix, run as the sysop types it, copies them
  # from the package's folder, and the game directory is ready again.
  rm "$game/sf1.dat" "$game/jackpot.dat"
  if (cd "$game" && "$program" DOCTOR </dev/null >/dev/null 2>"$work/doctor-$arch.txt"); then
    fail "DOCTOR found a game directory without sf1.dat ready"
  fi
  local fix
  fix=$(sed -n 's/^ *fix: //p' "$work/doctor-$arch.txt" | head -1)
  grep -qF "cp -n $r/usr/share/spfort/" <<<"$fix" ||
    { cat "$work/doctor-$arch.txt" >&2; fail "DOCTOR's fix for a lost file names another folder"; }
  (cd "$work" && sh -c "$fix") >"$work/fix-$arch.log" 2>&1 ||
    { cat "$work/fix-$arch.log" >&2; fail "DOCTOR's fix '$fix' failed"; }
  [ ! -s "$work/fix-$arch.log" ] || fail "DOCTOR's fix '$fix' said: $(cat "$work/fix-$arch.log")"
  chown "$user" "$game/sf1.dat" "$game/jackpot.dat"
  (cd "$game" && "$program" DOCTOR </dev/null >/dev/null 2>"$work/doctor-$arch.txt") ||
    { cat "$work/doctor-$arch.txt" >&2; fail "DOCTOR's fix '$fix' left the game directory not ready"; }

  say "sessions with the $arch program"
  if [ "$arch" = amd64 ]; then
    e2e "$program" "$r/usr/share/spfort" \
      "BbsDoorE2E.CallerOnTheBbsCookedTerminalAsStdio:BbsDoorE2E.CallerOnASocketPairSysopOnATerminal:LocalGameE2E.LogOnRunsMaintenanceLoadsSettingsAndLogs:DoctorE2E.AloneAtATerminalChecksTheGameDirectory"
  else
    e2e "$program" "$r/usr/share/spfort" \
      "LocalGameE2E.LogOnRunsMaintenanceLoadsSettingsAndLogs:DoctorE2E.AloneAtATerminalChecksTheGameDirectory"
  fi

  # Purged: the package's files go, the game directory stays as it was.
  local before
  before=$(cd "$game" && find . -printf '%p %s %m %u\n' | sort && find . -type f -exec sha256sum {} + | sort)
  "${dpkg[@]}" --purge spfort >>"$work/dpkg-$arch.log" 2>&1 || fail "dpkg could not purge spfort"
  [ ! -e "$r/usr/bin/spfort" ] && [ ! -e "$r/usr/share/spfort" ] && [ ! -e "$r/usr/lib/spfort" ] ||
    fail "the purge left the package's files"
  [ "$(cd "$game" && find . -printf '%p %s %m %u\n' | sort && find . -type f -exec sha256sum {} + | sort)" = "$before" ] ||
    fail "the purge changed the game directory"
}

# ---- all of it -------------------------------------------------------------
for arch in "${arches[@]}"; do build "$arch"; done
for arch in "${arches[@]}"; do package "$arch"; tarball "$arch"; done
file_id_diz
(cd "$out" && sha256sum -- spfort_*.deb spfort-*.tar.gz spfort-*-notes.md file_id.diz >SHA256SUMS)

say "checking what was made"
check_files
for arch in "${arches[@]}"; do
  check_package "$arch"
  check_tarball "$arch"
  check_installed "$arch"
done
say "Spinfortune! $version: $(cd "$out" && ls | tr '\n' ' ')in $out, checked"
