#!/usr/bin/env bash
# scripts/install.sh into a temporary prefix and game directory, for the
# BBS's user: run twice, the second run builds again and keeps the game's
# files (one changed in between stays changed, one removed comes back),
# while the files it writes itself are written anew (an edited one kept as
# .old); --help; a missing --user warns; bad input is refused with the
# reason and nothing made (a user that does not exist, a prefix that is a
# file, a value beginning with a dash, a game directory inside the prefix
# or around it, a folder that is not a game directory); the installed
# program's DOCTOR finds the installation; the installed copy of the
# script (PREFIX/lib/spfort/install.sh) makes a game directory for the
# program beside it and installs nothing. As root also: links the BBS's
# user planted in the game directory are never written through, a game
# directory given as a symbolic link is the folder it points to, and
# blanks and quotes in every path. Argument: the build folder that holds
# the built program.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?the build folder}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The BBS's user: one that exists and is not the installer, where we may
# give files away.
if [ "$(id -u)" = 0 ]; then user=nobody; else user=$(id -un); fi
chmod 755 "$tmp"

# Every cmake the script runs, logged (then the real one).
mkdir "$tmp/bin"
real_cmake=$(command -v cmake)
printf '#!/bin/sh\necho "$*" >>"%s/cmake.log"\nexec "%s" "$@"\n' "$tmp" "$real_cmake" >"$tmp/bin/cmake"
chmod 755 "$tmp/bin/cmake"

run() { PATH="$tmp/bin:$PATH" bash "$root/scripts/install.sh" --build "$build" "$@"; }
install() {
  run --prefix "$tmp/prefix" --game "$tmp/game" --user "$user" "$@" >"$tmp/out" 2>&1 ||
    { cat "$tmp/out" >&2; fail "install.sh failed"; }
}
# refused WHAT ARGS...: install.sh ends non-zero saying WHAT.
refused() {
  local what=$1
  shift
  if run "$@" >"$tmp/out" 2>&1; then cat "$tmp/out" >&2; fail "taken: $*"; fi
  grep -qF -- "$what" "$tmp/out" || { cat "$tmp/out" >&2; fail "refused without saying: $what"; }
}

# --help: every option and its default, on standard output.
run --help >"$tmp/help" 2>"$tmp/err" || fail "--help did not end with 0"
[ ! -s "$tmp/err" ] || fail "--help wrote on standard error: $(cat "$tmp/err")"
for want in --prefix --game --user --bbs --build "default: /opt/spfort" "default: /opt/doors/spfort"; do
  grep -qF -- "$want" "$tmp/help" || fail "--help lacks $want"
done

install
[ -x "$tmp/prefix/bin/spfort" ] || fail "no program in the prefix"
[ -f "$tmp/prefix/share/spfort/sysop.cfg" ] || fail "no share/spfort"
[ -f "$tmp/prefix/share/spfort/contrib/magicka/doors.ini" ] || fail "no share/spfort/contrib"
[ -f "$tmp/prefix/share/spfort/contrib/envy/doors.toml" ] || fail "no contrib/envy"
[ -f "$tmp/prefix/share/doc/spfort/README.md" ] || fail "no README in share/doc/spfort"
[ -f "$tmp/prefix/share/man/man1/spfort.1" ] || fail "no manual page"
[ ! -e "$tmp/game/contrib" ] || fail "contrib/ was copied into the game directory"
for f in sysop.cfg jackpot.dat sf11.dat spfort.cfg install-xtrn.ini spfort.sh spfort-magicka.sh spfort-envy.sh; do
  [ -f "$tmp/game/$f" ] || fail "the game directory lacks $f"
done
[ "$(stat -c %U "$tmp/game")" = "$user" ] || fail "the game directory is not $user's"
[ "$(stat -c %U "$tmp/game/jackpot.dat")" = "$user" ] || fail "jackpot.dat is not $user's"
[ "$(stat -c %U "$tmp/game/spfort.sh")" = "$user" ] || fail "spfort.sh is not $user's"
[ "$(stat -c %U "$tmp/prefix/bin/spfort")" = "$(id -un)" ] || fail "the program was given away"
[ -x "$tmp/game/spfort.sh" ] || fail "spfort.sh is not executable"
grep -qx "cmd = $tmp/prefix/bin/spfort %f /FD" "$tmp/game/install-xtrn.ini" ||
  fail "install-xtrn.ini names another program: $(cat "$tmp/game/install-xtrn.ini")"
grep -qx "startup_dir = $tmp/game" "$tmp/game/install-xtrn.ini" || fail "install-xtrn.ini: start-up directory"
grep -q "cd $tmp/game && exec $tmp/prefix/bin/spfort /bbs/temp/\$1/door.sys /FD" "$tmp/game/spfort.sh" ||
  fail "spfort.sh: $(cat "$tmp/game/spfort.sh")"
# Every BBS's entry, with the real paths; without --bbs the BBS's folder is
# the usual one, and the entries say so.
for want in "cmd = $tmp/prefix/bin/spfort %f /FD" \
            "cmd: $tmp/prefix/bin/spfort" "cwd: $tmp/game" \
            "Data    : cd $tmp/game && exec $tmp/prefix/bin/spfort %Pdoor32.sys /FD" \
            "Filename     : cd $tmp/game && exec $tmp/prefix/bin/spfort %E /FD" \
            "data = \"$tmp/game/spfort.sh\"" \
            "command = $tmp/game/spfort-magicka.sh" \
            "COMMAND RUNDOOR" "DATA Spinfortune!" \
            "script = \"$tmp/game/spfort-envy.sh\"" \
            "run this again with --bbs DIR"; do
  grep -qF -- "$want" "$tmp/out" || { cat "$tmp/out" >&2; fail "the entries lack: $want"; }
done
grep "/opt/" "$tmp/out" | grep -v "/opt/magicka" | grep -qv "/opt/envy" &&
  { cat "$tmp/out" >&2; fail "a default path was left in the entries"; }
grep -q "warning: no --user" "$tmp/out" && fail "warned of a --user that was given"

# The line that adds Magicka's menu item, run on a menu whose last line has
# no new line (as Magicka ships it): the item starts on a line of its own.
printf 'HOTKEY Q\nCOMMAND GOODBYE' >"$tmp/doors.mnu"
line=$(grep -F "sed -i" "$tmp/out" | sed -e 's/^ *//' -e "s|/opt/magicka/menus/doors.mnu|$tmp/doors.mnu|g")
(eval "$line") || fail "the menu line failed: $line"
[ "$(sed -n 2,3p "$tmp/doors.mnu")" = "$(printf 'COMMAND GOODBYE\nHOTKEY S')" ] ||
  fail "the menu item: $(cat "$tmp/doors.mnu")"

# A game played since: its files stay; a file lost is added again; the
# files this script writes are this run's (an edited one kept beside), but
# for the scripts that name the BBS's folder when --bbs is not given; the
# program is built again before it is installed.
echo '"changed"' >"$tmp/game/jackpot.dat"
echo 'edited' >"$tmp/game/install-xtrn.ini"
echo 'edited' >"$tmp/game/spfort.sh"
rm "$tmp/game/sf1.dat"
: >"$tmp/cmake.log"
install
[ "$(cat "$tmp/game/jackpot.dat")" = '"changed"' ] || fail "the second run replaced jackpot.dat"
cmp -s "$tmp/game/sf1.dat" "$root/data/sf1.dat" || fail "sf1.dat was not added again"
[ "$(cat "$tmp/game/install-xtrn.ini.old")" = 'edited' ] || fail "the edited install-xtrn.ini was not kept"
grep -qx "cmd = $tmp/prefix/bin/spfort %f /FD" "$tmp/game/install-xtrn.ini" || fail "install-xtrn.ini was not written anew"
grep -q "install-xtrn.ini.old" "$tmp/out" || fail "not told of install-xtrn.ini.old"
[ "$(cat "$tmp/game/spfort.sh")" = 'edited' ] || fail "spfort.sh was replaced without --bbs"
grep -q "spfort.sh spfort-magicka.sh spfort-envy.sh (naming the BBS's folder) kept" "$tmp/out" ||
  fail "not told of the scripts kept: $(cat "$tmp/out")"
grep -q -- "--build $build --target spfort" "$tmp/cmake.log" || fail "not built again: $(cat "$tmp/cmake.log")"
grep -q -- "--install $build" "$tmp/cmake.log" || fail "not installed again"

# Run again with --bbs: the BBS's folder is filled in, the scripts written
# anew.
mkdir "$tmp/magicka"
install --bbs "$tmp/magicka"
grep -qF "exec $tmp/prefix/bin/spfort $tmp/magicka/node\$1/door32.sys" "$tmp/game/spfort-magicka.sh" ||
  fail "spfort-magicka.sh: $(cat "$tmp/game/spfort-magicka.sh")"
grep -qF "$tmp/magicka/tmp/\$1/door32.sys /FD" "$tmp/game/spfort-envy.sh" || fail "spfort-envy.sh"
grep -qF "$tmp/magicka/temp/\$1/door.sys /FD" "$tmp/game/spfort.sh" || fail "spfort.sh"
[ "$(cat "$tmp/game/spfort.sh.old")" = 'edited' ] || fail "the edited spfort.sh was not kept"
grep -qF "run this again with --bbs DIR" "$tmp/out" && fail "asked for --bbs that was given"
grep -q "kept as they are" "$tmp/out" && fail "kept scripts with --bbs given"
install
[ "$(cat "$tmp/game/jackpot.dat")" = '"changed"' ] || fail "the fourth run replaced jackpot.dat"
grep -qF "$tmp/magicka/node" "$tmp/game/spfort-magicka.sh" || fail "a run without --bbs undid it"

# The installed copy of the script: it makes a game directory for the
# program beside it, builds and installs nothing, and takes no prefix.
[ -x "$tmp/prefix/lib/spfort/install.sh" ] || fail "no lib/spfort/install.sh in the prefix"
: >"$tmp/cmake.log"
PATH="$tmp/bin:$PATH" "$tmp/prefix/lib/spfort/install.sh" --game "$tmp/game3" --user "$user" >"$tmp/out" 2>&1 ||
  { cat "$tmp/out" >&2; fail "the installed install.sh failed"; }
for f in sysop.cfg jackpot.dat sf11.dat install-xtrn.ini spfort.sh spfort-magicka.sh spfort-envy.sh; do
  [ -f "$tmp/game3/$f" ] || fail "the installed install.sh made no $f"
done
[ ! -e "$tmp/game3/install.sh" ] && [ ! -e "$tmp/game3/contrib" ] || fail "the game directory got the installer's files"
grep -qx "cmd = $tmp/prefix/bin/spfort %f /FD" "$tmp/game3/install-xtrn.ini" ||
  fail "the installed install.sh: $(cat "$tmp/game3/install-xtrn.ini")"
[ ! -s "$tmp/cmake.log" ] || fail "the installed install.sh ran cmake: $(cat "$tmp/cmake.log")"
grep -q "^Installed" "$tmp/out" && fail "the installed install.sh installed: $(cat "$tmp/out")"
for option in --prefix --build; do
  if "$tmp/prefix/lib/spfort/install.sh" "$option" "$tmp/other" --game "$tmp/game4" >"$tmp/out" 2>&1; then
    fail "the installed install.sh took $option"
  fi
  grep -qF "installs nothing" "$tmp/out" || fail "$option refused without saying why: $(cat "$tmp/out")"
done
[ ! -e "$tmp/other" ] && [ ! -e "$tmp/game4" ] || fail "the installed install.sh made directories it was refused"

# No --user: a warning, the game directory the installer's.
run --prefix "$tmp/prefix" --game "$tmp/game-mine" >"$tmp/out" 2>&1 || fail "no --user: $(cat "$tmp/out")"
grep -q "warning: no --user: the game directory will belong to '$(id -un)'" "$tmp/out" ||
  fail "no --user, no warning: $(cat "$tmp/out")"

# Bad input: refused, nothing given away or made.
refused "there is no user 'no-such-user-spfort'" \
  --prefix "$tmp/prefix" --game "$tmp/game2" --user no-such-user-spfort
[ ! -e "$tmp/game2" ] || fail "a game directory was made for an unknown user"
: >"$tmp/afile"
refused "--prefix $tmp/afile is a file" --prefix "$tmp/afile" --game "$tmp/game2" --user "$user"
refused "--game $tmp/afile is a file" --prefix "$tmp/prefix" --game "$tmp/afile" --user "$user"
refused "--game needs a value, not '-x'" --prefix "$tmp/prefix" --game -x --user "$user"
refused "--game needs a value, not '--user'" --prefix "$tmp/prefix" --game --user "$user"
refused "--game $tmp/prefix/game is inside --prefix" --prefix "$tmp/prefix" --game "$tmp/prefix/game" --user "$user"
refused "--game $tmp/prefix is inside --prefix" --prefix "$tmp/prefix" --game "$tmp/prefix" --user "$user"
refused "is inside --game" --prefix "$tmp/g3/prefix" --game "$tmp/g3" --user "$user"
refused "holds other files and is not a game directory" --prefix "$tmp/prefix" --game "$tmp/bin" --user "$user"
refused "no '%'" --prefix "$tmp/prefix" --game "$tmp/100%" --user "$user"
ln -s "$tmp/loop" "$tmp/loop"
refused "is a symbolic link to no folder" --prefix "$tmp/prefix" --game "$tmp/loop" --user "$user"
ln -s "$tmp/afile" "$tmp/file-link"
refused "--game $tmp/file-link is a file" --prefix "$tmp/prefix" --game "$tmp/file-link" --user "$user"
[ ! -e "$tmp/prefix/game" ] && [ ! -e "$tmp/g3" ] && [ ! -e "$tmp/game2" ] && [ ! -e "$tmp/100%" ] ||
  fail "a refused run made a folder"
[ "$(stat -c %U "$tmp/prefix/bin/spfort")" = "$(id -un)" ] || fail "the program was given away"

if [ "$(id -u)" = 0 ]; then
  # Links the BBS's user planted: where a file the script writes goes, where
  # a game file is missing, and anywhere else. None is written through, and
  # what they point to keeps its owner.
  echo secret >"$tmp/owned"
  rm "$tmp/game/spfort.sh" "$tmp/game/sf2.dat"
  ln -s "$tmp/victim1" "$tmp/game/spfort.sh"
  ln -sfn "$tmp/owned" "$tmp/game/install-xtrn.ini.old"
  rm "$tmp/game/install-xtrn.ini"
  ln -s "$tmp/owned" "$tmp/game/install-xtrn.ini"
  ln -s "$tmp/victim2" "$tmp/game/sf2.dat"
  ln -s "$tmp/owned" "$tmp/game/other"
  install
  [ -L "$tmp/game/spfort.sh" ] || fail "the link spfort.sh was replaced without --bbs"
  install --bbs "$tmp/magicka"
  [ ! -e "$tmp/victim1" ] && [ ! -e "$tmp/victim2" ] || fail "a file was made through a planted link"
  [ "$(cat "$tmp/owned")" = secret ] || fail "a file was written through a planted link"
  [ "$(stat -c '%U %a' "$tmp/owned")" = "root 644" ] || fail "a planted link's target was given away"
  [ -f "$tmp/game/spfort.sh" ] && [ ! -L "$tmp/game/spfort.sh" ] || fail "spfort.sh is still the link"
  [ -f "$tmp/game/install-xtrn.ini" ] && [ ! -L "$tmp/game/install-xtrn.ini" ] || fail "install-xtrn.ini is still the link"
  [ -L "$tmp/game/sf2.dat" ] || fail "the link in place of sf2.dat was replaced"
  grep -q "sf2.dat is a symbolic link" "$tmp/out" || fail "not told of the link sf2.dat"
  # The sysop takes the link away and copies the file in again.
  rm "$tmp/game/sf2.dat" "$tmp/game/other" "$tmp/game/install-xtrn.ini.old"
  cp "$tmp/prefix/share/spfort/sf2.dat" "$tmp/game/"

  # The game directory given as a symbolic link: the folder it points to
  # is the game directory, given to the user and named by the entries.
  mkdir "$tmp/real-game"
  ln -s "$tmp/real-game" "$tmp/game-link"
  run --prefix "$tmp/prefix" --game "$tmp/game-link" --user "$user" >"$tmp/out" 2>&1 ||
    fail "a linked game directory: $(cat "$tmp/out")"
  [ "$(stat -c %U "$tmp/real-game")" = "$user" ] || fail "the linked game directory is not $user's"
  [ "$(stat -c %U "$tmp/real-game/sysop.cfg")" = "$user" ] || fail "sysop.cfg of the linked one"
  grep -qx "startup_dir = $tmp/real-game" "$tmp/real-game/install-xtrn.ini" || fail "the link is named"
  grep -q "is a symbolic link: the game directory is $tmp/real-game" "$tmp/out" || fail "not told of the link"
fi

# Blanks and quotes in every path (but a blank in the BBS's folder, which
# the drop file's path given to the door cannot hold): each script the entries name goes to
# the game directory and finds the program, and the drop file's path is
# one word (the program's place taken by a printf of the directory and
# the words it would be given).
weird="$tmp/it's a \"game\" dir"
bbs="$tmp/o'bbs"
mkdir "$bbs" "$tmp/the bbs"
refused "may hold no blank" --prefix "$tmp/my prefix" --game "$weird" --bbs "$tmp/the bbs" --user "$user"
run --prefix "$tmp/my prefix" --game "$weird" --bbs "$bbs" --user "$user" >"$tmp/out" 2>&1 ||
  fail "blanks and quotes: $(cat "$tmp/out")"
for case in "spfort.sh|$bbs/temp/1/door.sys|/FD" \
            "spfort-magicka.sh|$bbs/node1/door32.sys" \
            "spfort-envy.sh|$bbs/tmp/1/door32.sys|/FD"; do
  f=${case%%|*}
  sed "s#exec \('[^']*/bin/spfort'\)#test -x \1 \&\& printf '%s|' \"\$PWD\"#" "$weird/$f" >"$tmp/try.sh"
  out=$(sh "$tmp/try.sh" 1 2>&1) || fail "$f with blanks and quotes: $out ($(cat "$weird/$f"))"
  [ "$out" = "$weird|${case#*|}|" ] || fail "$f: $out ($(cat "$weird/$f"))"
done
[ "$(stat -c %U "$weird/sysop.cfg")" = "$user" ] || fail "sysop.cfg with blanks"
grep -qF "cmd = exec \"$tmp/my prefix/bin/spfort\" %f /FD" "$weird/install-xtrn.ini" ||
  fail "install-xtrn.ini with blanks: $(cat "$weird/install-xtrn.ini")"

# The installed program's check of its installation (no terminal: it ends
# at once). The jackpot.dat changed above is damaged: one problem, mended
# from the installed share folder; then the game directory is ready. (A
# link planted above in place of a game file is taken away first.)
for f in "$tmp"/game/*; do
  if [ -L "$f" ]; then rm "$f"; fi
done
cp -n "$tmp"/prefix/share/spfort/*.dat "$tmp/game/"
status=0
(cd "$tmp/game" && "$tmp/prefix/bin/spfort" DOCTOR </dev/null >/dev/null 2>"$tmp/said") || status=$?
[ "$status" = 1 ] || fail "DOCTOR on a damaged jackpot.dat ended with $status: $(cat "$tmp/said")"
grep -q "^Verdict: 1 problem:" "$tmp/said" || fail "DOCTOR's verdict: $(cat "$tmp/said")"
grep -qF "fix: cp $tmp/prefix/share/spfort/jackpot.dat $tmp/game/" "$tmp/said" ||
  fail "DOCTOR's fix: $(cat "$tmp/said")"
cp "$tmp/prefix/share/spfort/jackpot.dat" "$tmp/game/"
(cd "$tmp/game" && "$tmp/prefix/bin/spfort" DOCTOR </dev/null >/dev/null 2>"$tmp/said") ||
  fail "DOCTOR did not end with 0: $(cat "$tmp/said")"
grep -q "^Verdict: Ready." "$tmp/said" || fail "DOCTOR's verdict: $(cat "$tmp/said")"
grep -q "the files a new game starts from: $tmp/prefix/share/spfort" "$tmp/said" ||
  fail "DOCTOR without a terminal said: $(cat "$tmp/said")"
grep -q "the files a new game starts from: $tmp/prefix/share/spfort" "$tmp/game/doctor.log" ||
  fail "DOCTOR: $(cat "$tmp/game/doctor.log")"
echo "install.sh: all checks passed"
