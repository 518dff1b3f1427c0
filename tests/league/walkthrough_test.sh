#!/usr/bin/env bash
# scripts/league-walkthrough.sh as a sysop runs it, under a temporary ROOT
# and PREFIX, with three real binkd daemons on free loopback ports and a
# scripted session on each board. Then what docs/league.md says of it:
# every board shows the same league of three boards, the pot is the start
# plus what the three sessions grew, the top ten holds the three callers,
# every member was heard from and nobody is warned of. The walkthrough's
# commands in docs/league.md are the script's own lines. Arguments: the
# build folder, binkd.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?the build folder}" && pwd)
binkd=${2:-binkd}
tmp=$(mktemp -d)
stop() {
  for pid in "$tmp"/srv/bbs*/ftn/binkd.pid; do
    [ -f "$pid" ] && kill "$(cat "$pid")" 2>/dev/null || true
  done
  rm -rf "$tmp"
}
trap stop EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
if [ "$(id -u)" = 0 ]; then user=nobody; else user=$(id -un); fi
chmod 755 "$tmp"
mkdir "$tmp/bin"
ln -s "$(command -v "$binkd")" "$tmp/bin/binkd"

# Three free ports in a row.
port=$(python3 - <<'PY'
import socket
for base in range(20000, 30000, 7):
    socks = []
    try:
        for p in range(base, base + 3):
            s = socket.socket()
            s.bind(("127.0.0.1", p))
            socks.append(s)
        print(base)
        break
    except OSError:
        pass
    finally:
        for s in socks:
            s.close()
PY
)

# The doc's walkthrough lines are the script's.
shown=$(awk '/^## The league.s first hour/ {on = 1; next} /^## / {on = 0} on && /^    ./' \
  "$root/docs/league.md" | sed 's/^    //')
[ -n "$shown" ] || fail "docs/league.md has no walkthrough"
while IFS= read -r line; do
  grep -qF -- "$line" "$root/scripts/league-walkthrough.sh" ||
    fail "docs/league.md's walkthrough line is not the script's: $line"
done <<<"$shown"

PATH="$tmp/bin:$PATH" ROOT="$tmp/srv" PREFIX="$tmp/prefix" BBSUSER="$user" PORT="$port" \
  BUILD="$build" PLAY="python3 $root/tests/league/play_session.py $tmp/prefix/bin/spfort" \
  sh "$root/scripts/league-walkthrough.sh" >"$tmp/out" 2>"$tmp/err" ||
  fail "the walkthrough failed: $(cat "$tmp/err") $(tail -n 5 "$tmp"/srv/bbs*/ftn/binkd.log)"

status() { (cd "$tmp/srv/bbs$1/spfort" && "$tmp/prefix/bin/spfort" LEAGUE STATUS); }
league() { status "$1" | grep -v '^member \|^warning '; }
out=$(cat "$tmp/out")
[ "$out" = "$(status 1)" ] || fail "the walkthrough showed: $out"
for n in 2 3; do
  [ "$(league $n)" = "$(league 1)" ] || fail "board $n sees $(league $n), board 1 $(league 1)"
done
value() { echo "$out" | sed -n "s/^$1 //p"; }
[ "$(value boards)" = 3 ] || fail "boards: $out"
[ "$(value pot)" = $(( $(value start) + $(value growth) )) ] || fail "the pot: $out"
[ "$(value growth)" -gt 0 ] || fail "no growth: $out"
for name in "ALICE ARCHER" "BORIS BELL" "CLARA COLE"; do
  echo "$out" | grep -q "^top [123] [0-9]* 1:100/[123] $name\$" || fail "$name is not in the top ten: $out"
done
echo "$out" | grep -qx "member 1:100/1 this board" || fail "no line of this board: $out"
for n in 2 3; do
  echo "$out" | grep -q "^member 1:100/$n last packet " || fail "1:100/$n not heard from: $out"
done
! echo "$out" | grep -q '^warning ' || fail "a warning: $out"
# Everything the BBS's user needs is the BBS's user's.
bad=$(find "$tmp"/srv/bbs*/spfort "$tmp"/srv/bbs*/ftn ! -user "$user" | head -3)
[ -z "$bad" ] || fail "not the BBS's user's: $bad"
echo "walkthrough: all checks passed"
