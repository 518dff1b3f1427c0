#!/bin/sh
# league-walkthrough.sh -- the league's first hour: three boards of one
# league on this machine, 1:100/1, 1:100/2 and 1:100/3, each a game
# directory of its own and a binkd of its own, from nothing to the STATUS a
# sysop sees once every board has played a session. Each step is what the
# sysop types (docs/league.md walks through it). Run it as root from the
# source tree:
#
#     sh scripts/league-walkthrough.sh
#
# Where things go (the defaults are the walkthrough's):
#   ROOT     the boards' folders, ROOT/bbs1 .. ROOT/bbs3 (/srv)
#   PREFIX   where install.sh puts the program (/opt/spfort)
#   BBSUSER  the user the BBS runs its doors as (bbs)
#   PORT     binkp port of board 1; boards 2 and 3 take the next two (24555)
#   BUILD    install.sh's build folder (its default: build/ of the tree)
#   PLAY     a command that plays a session: PLAY <game directory> <name>;
#            without it each board's session is yours, at this terminal
# The mailers are left running (their pid in ROOT/bbsN/ftn/binkd.pid).
# It needs binkd (Debian: apt-get install binkd).
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
ROOT=${ROOT:-/srv}
PREFIX=${PREFIX:-/opt/spfort}
BBSUSER=${BBSUSER:-bbs}
PORT=${PORT:-24555}
PLAY=${PLAY:-}
spfort=$PREFIX/bin/spfort

# Runs a command as the BBS's user, as the BBS and its mailer run.
as_bbs() {
  if [ "$(id -un)" = "$BBSUSER" ]; then "$@"; else runuser -u "$BBSUSER" -- "$@"; fi
}
port() { echo $((PORT + $1 - 1)); }

# 1. Install the program, and a game directory for each board, given to
# the BBS's user.
for n in 1 2 3; do
  bash "$src/scripts/install.sh" --prefix "$PREFIX" --game "$ROOT/bbs$n/spfort" \
    --user "$BBSUSER" ${BUILD:+--build "$BUILD"} >/dev/null
done

# 2. The mailer's folders of each board, the BBS's user's too: spfort
# writes into binkd's outbound and removes what binkd received.
for n in 1 2 3; do
  mkdir -p "$ROOT/bbs$n/ftn/outbound" "$ROOT/bbs$n/ftn/inbound" \
    "$ROOT/bbs$n/ftn/inbound-unknown" "$ROOT/bbs$n/ftn/partial"
  chown -R "$BBSUSER" "$ROOT/bbs$n/ftn"
done

# 3. Each board's league.cfg without the members, its key pair, and its
# member line for every league.cfg (spfort LEAGUE KEY prints it again).
for n in 1 2 3; do
  cat >"$ROOT/bbs$n/spfort/league.cfg" <<EOF
# league.cfg of 1:100/$n
name Spinfortune League
address 1:100/$n
key league.key
outbound $ROOT/bbs$n/ftn/outbound
inbound $ROOT/bbs$n/ftn/inbound
EOF
  chown "$BBSUSER" "$ROOT/bbs$n/spfort/league.cfg"
  (cd "$ROOT/bbs$n/spfort" && as_bbs "$spfort" LEAGUE KEYGEN >/dev/null)
done
members=$(for n in 1 2 3; do (cd "$ROOT/bbs$n/spfort" && as_bbs "$spfort" LEAGUE KEY); done)
for n in 1 2 3; do
  echo "$members" >>"$ROOT/bbs$n/spfort/league.cfg"
done

# 4. Each board's binkd.cfg: its own port, its two links with a password
# each pair of boards agreed on (league12, league13, league23).
for n in 1 2 3; do
  {
    echo "# binkd.cfg of 1:100/$n"
    echo "domain fidonet $ROOT/bbs$n/ftn/outbound 1"
    echo "address 1:100/$n@fidonet"
    echo "sysname \"Board $n\""
    echo "sysop \"Sysop $n\""
    echo "location \"Somewhere\""
    echo "nodeinfo 115200,TCP,BINKP"
    echo "iport $(port $n)"
    echo "listen 127.0.0.1"
    echo "bindaddr 127.0.0.1"
    echo "inbound $ROOT/bbs$n/ftn/inbound"
    echo "inbound-nonsecure $ROOT/bbs$n/ftn/inbound-unknown"
    echo "temp-inbound $ROOT/bbs$n/ftn/partial"
    echo "send-if-pwd"
    echo "log $ROOT/bbs$n/ftn/binkd.log"
    echo "loglevel 4"
    echo "conlog 0"
    echo "pid-file $ROOT/bbs$n/ftn/binkd.pid"
    echo "rescan-delay 1"
    echo "call-delay 1"
    echo "kill-old-bsy 1h"
    for m in 1 2 3; do
      [ "$m" = "$n" ] && continue
      echo "node 1:100/$m@fidonet 127.0.0.1:$(port $m) league$(( n < m ? n : m ))$(( n < m ? m : n ))"
    done
  } >"$ROOT/bbs$n/ftn/binkd.cfg"
  chown "$BBSUSER" "$ROOT/bbs$n/ftn/binkd.cfg"
done

# 5. The three mailers, as the BBS's user, in the background.
for n in 1 2 3; do
  as_bbs binkd -D "$ROOT/bbs$n/ftn/binkd.cfg"
done

# 6. One session on each board: its end saves the board's state, for the event to send.
for n in 1 2 3; do
  name=$(echo "ALICE ARCHER;BORIS BELL;CLARA COLE" | cut -d';' -f$n)
  if [ -n "$PLAY" ]; then
    as_bbs $PLAY "$ROOT/bbs$n/spfort" "$name"
  else
    echo "Board $n: play a session (log on as $name, spin, quit)."
    (cd "$ROOT/bbs$n/spfort" && as_bbs "$spfort" LOCAL)
  fi
done

# 7. The boards' timed event, in the BBS user's crontab every five minutes:
#   */5 * * * * cd /srv/bbs1/spfort && /opt/spfort/bin/spfort LEAGUE
# here every second, until each board has heard from the other two.
heard=0
for round in $(seq 60); do
  heard=0
  for n in 1 2 3; do
    (cd "$ROOT/bbs$n/spfort" && as_bbs "$spfort" LEAGUE)
    got=$(cd "$ROOT/bbs$n/spfort" && as_bbs "$spfort" LEAGUE STATUS | grep -c "last packet" || true)
    heard=$((heard + got))
  done
  [ "$heard" = 6 ] && break
  sleep 1
done

# 8. What the sysop of board 1 sees.
cd "$ROOT/bbs1/spfort" && as_bbs "$spfort" LEAGUE STATUS
[ "$heard" = 6 ] || { echo "The mail has not gone round: see $ROOT/bbs*/ftn/binkd.log" >&2; exit 1; }
