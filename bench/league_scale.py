#!/usr/bin/env python3
"""league_scale.py -- the end of a session on a board of a league of a
hundred members, against the same board without a league.

Builds a game directory beside the program (on its own disk, never in
memory: the fsyncs are what is measured) with a league.cfg of 100 members in
a full mesh, the league.dat of a board that has heard from all of them (99
other boards, each a game directory of its own with its own key, send it a
packet through the folders), then:
  - plays R sessions one after the other without league.cfg, then R with it,
    each of S $1 spins, and times each session's end: from the caller's
    `q` to the first question after it (the record, the high score, the
    bulletins and the league's part are written in between);
  - starts N sessions at once with the league, all ending at the same
    moment, with `spfort LEAGUE` (the BBS's event) run at that moment too,
    and checks that every one ends normally, none in the error trap.
Prints both against their floors: the league's session end at most 2 x the
one without, and no session of the N in the error trap. Exits 1 when either
fails. Python 3 standard library only.

    python3 bench/league_scale.py [--spfort build/spfort] [--data data]
        [--members 100] [--sessions 10] [--spins 20] [--at-once 32] [--dir DIR]
"""

import argparse
import os
import secrets
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import spfort_sessions as sp  # noqa: E402

LEAGUE = "Scale League"


def address(n):
    return "1:100/%d" % n


def filesystem(path):
    """The type of the file system `path` is on, from /proc/mounts."""
    best, kind = "", "?"
    real = os.path.realpath(path)
    try:
        for line in open("/proc/mounts"):
            parts = line.split()
            if len(parts) > 2 and (real + "/").startswith(parts[1].rstrip("/") + "/") and \
                    len(parts[1]) > len(best):
                best, kind = parts[1], parts[2]
    except OSError:
        pass
    return kind


def spfort(a, game, *args):
    r = subprocess.run([a.spfort] + list(args), cwd=game, capture_output=True, text=True,
                       timeout=60)
    if r.returncode != 0:
        raise SystemExit("spfort %s in %s: exit %d: %s" % (" ".join(args), game, r.returncode,
                                                           r.stderr.strip()))
    return r.stdout


def board_cfg(n, keys, members, game):
    lines = ["name " + LEAGUE, "address " + address(n), "key league.key",
             "outbound " + os.path.join(game, "outbound"),
             "inbound " + os.path.join(game, "inbound")]
    lines += ["member %s %s" % (address(m), keys.get(m, "")) for m in members]
    return "\n".join(lines) + "\n"


def build(a, root):
    """The board under test (1:100/1) with a league.dat holding every other
    member's state; returns its game directory."""
    game = os.path.join(root, "board")
    shutil.copytree(a.data, game)
    for d in ("inbound", "outbound"):
        os.makedirs(os.path.join(game, d))
    keys = {1: spfort(a, game, "LEAGUE", "KEYGEN").strip()}
    others = []
    for n in range(2, a.members + 1):
        other = os.path.join(root, "member%d" % n)
        os.makedirs(os.path.join(other, "inbound"))
        keys[n] = spfort(a, other, "LEAGUE", "KEYGEN").strip()
        others.append((n, other))
    # Each other member knows only itself and this board: one packet each.
    for n, other in others:
        with open(os.path.join(other, "league.cfg"), "w") as f:
            f.write(board_cfg(n, keys, [1, n], other))
        spfort(a, other, "LEAGUE")
        flo = os.path.join(other, "outbound", "00640001.flo")
        for line in open(flo):
            path = line.strip().lstrip("^")
            shutil.copy(path, os.path.join(game, "inbound", "m%d.lgp" % n))
    with open(os.path.join(game, "league.cfg"), "w") as f:
        f.write(board_cfg(1, keys, range(1, a.members + 1), game))
    spfort(a, game, "LEAGUE")
    status = spfort(a, game, "LEAGUE", "STATUS")
    if "boards %d\n" % a.members not in status:
        raise SystemExit("the board has not heard from every member:\n" + status)
    return game


def session_end(a, game, name, deadline, go=None):
    """One session, its `q` sent once every session of `go` is there; the
    seconds from its `q` to the question after it, or None when it did not
    end normally."""
    s = sp.Session(a.spfort, game)
    try:
        seen = sp.play(s, name, a.spins, deadline, before_quit=go.wait if go else None)
        return seen["end"] if seen["final"] is not None and seen["exit"] == 0 else None
    finally:
        s.close()


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--spfort", default=os.path.join(root, "build", "spfort"))
    ap.add_argument("--data", default=os.path.join(root, "data"))
    ap.add_argument("--members", type=int, default=100)
    ap.add_argument("--sessions", type=int, default=10)
    ap.add_argument("--spins", type=int, default=20)
    ap.add_argument("--at-once", type=int, default=32)
    ap.add_argument("--dir", help="where the game directories go (default: beside the program)")
    ap.add_argument("--limit", type=float, default=600, help="seconds for the whole run")
    ap.add_argument("--keep", action="store_true")
    a = ap.parse_args()
    a.spfort = os.path.abspath(a.spfort)
    where = a.dir or os.path.dirname(a.spfort)
    tmp = tempfile.mkdtemp(prefix="spfort_league_scale_", dir=where)
    deadline = time.time() + a.limit
    problems = []
    try:
        game = build(a, tmp)
        cfg = os.path.join(game, "league.cfg")

        def ends(label, with_league):
            if not with_league:
                os.rename(cfg, cfg + ".off")
            times = []
            for i in range(a.sessions):
                took = session_end(a, game, "%s %d" % (label, i + 1), deadline)
                if took is None:
                    problems.append("%s session %d did not end normally" % (label, i + 1))
                else:
                    times.append(took)
            if not with_league:
                os.rename(cfg + ".off", cfg)
            return statistics.median(times) if times else float("inf")

        alone = ends("ALONE", False)
        league = ends("LEAGUE", True)

        errors = os.path.join(game, "PORCHW.ERR")

        def trap_lines():
            try:
                return open(errors, "rb").read().count(b"ERROR #")
            except OSError:
                return 0

        trapped_before = trap_lines()
        go = threading.Barrier(a.at_once + 1)
        results = [None] * a.at_once

        def node(i):
            results[i] = session_end(a, game, "NODE %d" % (i + 1), deadline, go)

        threads = [threading.Thread(target=node, args=(i,)) for i in range(a.at_once)]
        for t in threads:
            t.start()
        go.wait()
        event = subprocess.run([a.spfort, "LEAGUE"], cwd=game, capture_output=True, text=True,
                               timeout=120)
        for t in threads:
            t.join()
        # The error trap draws its "ERROR!" large on the screen and notes
        # each in PORCHW.ERR.
        trapped = trap_lines() - trapped_before
        failed = sum(1 for took in results if took is None)
        slowest = max((took for took in results if took is not None), default=float("inf"))
        if event.returncode != 0:
            problems.append("spfort LEAGUE during the sessions: exit %d: %s" % (
                event.returncode, event.stderr.strip()))
        ratio = league / alone
        if ratio > 2:
            problems.append("a session's end in the league takes %.1f x the one without" % ratio)
        if failed:
            problems.append("%d of %d sessions ending at once did not end normally (%d in the "
                            "error trap)" % (failed, a.at_once, trapped))
        print("%d members, %s (%s): a session's end %.1f ms without the league, %.1f ms with "
              "it: %.2f x (floor 2 x); %d sessions ending at once with spfort LEAGUE: %d ended "
              "normally, %d in the error trap (floor 0), the slowest end %.0f ms; %s" % (
                  a.members, game, filesystem(game), alone * 1000, league * 1000, ratio,
                  a.at_once, a.at_once - failed, trapped, slowest * 1000,
                  "all checks passed" if not problems else "%d problems" % len(problems)))
        for p in problems:
            print("  " + p)
    finally:
        if a.keep or problems:
            print("  kept: " + tmp)
        else:
            shutil.rmtree(tmp, ignore_errors=True)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
