#!/usr/bin/env bash
# scripts/install.sh into a temporary prefix and game directory, for the
# BBS's user: run twice, the second run keeps the game's files (one
# changed in between stays changed, one removed comes back); a user that
# does not exist is refused; the installed program's DOCTOR finds the
# installation. Argument: the build folder that holds the built program.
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

install() {
  bash "$root/scripts/install.sh" --prefix "$tmp/prefix" --game "$tmp/game" \
       --user "$user" --build "$build" >"$tmp/out" 2>&1 || { cat "$tmp/out" >&2; fail "install.sh failed"; }
}

install
[ -x "$tmp/prefix/bin/spfort" ] || fail "no program in the prefix"
[ -f "$tmp/prefix/share/spfort/sysop.cfg" ] || fail "no share/spfort"
[ -f "$tmp/prefix/share/spfort/contrib/magicka/doors.ini" ] || fail "no share/spfort/contrib"
[ -f "$tmp/prefix/share/doc/spfort/README.md" ] || fail "no README in share/doc/spfort"
[ -f "$tmp/prefix/share/man/man1/spfort.1" ] || fail "no manual page"
[ ! -e "$tmp/game/contrib" ] || fail "contrib/ was copied into the game directory"
for f in sysop.cfg jackpot.dat sf11.dat spfort.cfg install-xtrn.ini spfort.sh spfort-magicka.sh; do
  [ -f "$tmp/game/$f" ] || fail "the game directory lacks $f"
done
[ "$(stat -c %U "$tmp/game")" = "$user" ] || fail "the game directory is not $user's"
[ "$(stat -c %U "$tmp/game/jackpot.dat")" = "$user" ] || fail "jackpot.dat is not $user's"
[ -x "$tmp/game/spfort.sh" ] || fail "spfort.sh is not executable"
grep -qx "cmd = $tmp/prefix/bin/spfort %f /FD" "$tmp/game/install-xtrn.ini" ||
  fail "install-xtrn.ini names another program: $(cat "$tmp/game/install-xtrn.ini")"
grep -qx "startup_dir = $tmp/game" "$tmp/game/install-xtrn.ini" || fail "install-xtrn.ini: start-up directory"
grep -q "cd $tmp/game && exec $tmp/prefix/bin/spfort /bbs/temp/\$1/door.sys /FD" "$tmp/game/spfort.sh" ||
  fail "spfort.sh: $(cat "$tmp/game/spfort.sh")"
# Every BBS's entry, with the real paths.
for want in "cmd = $tmp/prefix/bin/spfort %f /FD" \
            "cmd: $tmp/prefix/bin/spfort" "cwd: $tmp/game" \
            "Data    : cd $tmp/game && exec $tmp/prefix/bin/spfort %Pdoor32.sys /FD" \
            "Filename     : cd $tmp/game && exec $tmp/prefix/bin/spfort %E /FD" \
            "data = \"$tmp/game/spfort.sh\"" \
            "command = $tmp/game/spfort-magicka.sh"; do
  grep -qF -- "$want" "$tmp/out" || { cat "$tmp/out" >&2; fail "the entries lack: $want"; }
done
grep "/opt/" "$tmp/out" | grep -qv "/opt/magicka" &&
  { cat "$tmp/out" >&2; fail "a default path was left in the entries"; }

# A game played since: its files stay; a file lost is added again.
echo '"changed"' >"$tmp/game/jackpot.dat"
echo 'edited' >"$tmp/game/spfort.sh"
rm "$tmp/game/sf1.dat"
install
[ "$(cat "$tmp/game/jackpot.dat")" = '"changed"' ] || fail "the second run replaced jackpot.dat"
[ "$(cat "$tmp/game/spfort.sh")" = 'edited' ] || fail "the second run replaced spfort.sh"
cmp -s "$tmp/game/sf1.dat" "$root/data/sf1.dat" || fail "sf1.dat was not added again"
install
[ "$(cat "$tmp/game/jackpot.dat")" = '"changed"' ] || fail "the third run replaced jackpot.dat"

# The installed copy of the script: it makes a game directory for the
# program beside it, builds and installs nothing, and takes no prefix.
[ -x "$tmp/prefix/lib/spfort/install.sh" ] || fail "no lib/spfort/install.sh in the prefix"
"$tmp/prefix/lib/spfort/install.sh" --game "$tmp/game3" --user "$user" >"$tmp/out" 2>&1 ||
  { cat "$tmp/out" >&2; fail "the installed install.sh failed"; }
for f in sysop.cfg jackpot.dat sf11.dat install-xtrn.ini spfort.sh spfort-magicka.sh; do
  [ -f "$tmp/game3/$f" ] || fail "the installed install.sh made no $f"
done
[ ! -e "$tmp/game3/install.sh" ] && [ ! -e "$tmp/game3/contrib" ] || fail "the game directory got the installer's files"
grep -qx "cmd = $tmp/prefix/bin/spfort %f /FD" "$tmp/game3/install-xtrn.ini" ||
  fail "the installed install.sh: $(cat "$tmp/game3/install-xtrn.ini")"
grep -q "Installed" "$tmp/out" && fail "the installed install.sh installed: $(cat "$tmp/out")"
if "$tmp/prefix/lib/spfort/install.sh" --prefix "$tmp/other" --game "$tmp/game4" >"$tmp/out" 2>&1; then
  fail "the installed install.sh took a prefix"
fi
[ ! -e "$tmp/other" ] && [ ! -e "$tmp/game4" ] || fail "the installed install.sh made directories it was refused"

# A user that does not exist: refused, nothing given away.
if bash "$root/scripts/install.sh" --prefix "$tmp/prefix" --game "$tmp/game2" \
     --user no-such-user-spfort --build "$build" >"$tmp/out" 2>&1; then
  fail "an unknown user was taken"
fi
grep -q "there is no user 'no-such-user-spfort'" "$tmp/out" || fail "$(cat "$tmp/out")"
[ ! -e "$tmp/game2" ] || fail "a game directory was made for an unknown user"

# The installed program's check of its installation (no terminal: it ends
# at once).
(cd "$tmp/game" && "$tmp/prefix/bin/spfort" DOCTOR </dev/null >/dev/null 2>"$tmp/said") ||
  fail "DOCTOR did not end with 0"
grep -q "the files a new game starts from: $tmp/prefix/share/spfort" "$tmp/said" ||
  fail "DOCTOR without a terminal said: $(cat "$tmp/said")"
grep -q "the files a new game starts from: $tmp/prefix/share/spfort" "$tmp/game/doctor.log" ||
  fail "DOCTOR: $(cat "$tmp/game/doctor.log")"
echo "install.sh: all checks passed"
