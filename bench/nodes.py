#!/usr/bin/env python3
"""nodes.py -- several nodes of one BBS playing at once in one game directory.

Starts `spfort LOCAL` on N nodes at the same moment (each in its own
pseudo-terminal, under its own name), each node playing R sessions one after
the other (separate runs of the program) of S $1 spins, then checks:
  - every caller has exactly one record in players.dat, holding his final
    score of his last session and R sessions today;
  - the jackpot is the start plus every node's growth, less every jackpot
    paid, plus the restart after each;
  - the top ten holds every caller with his final score, sorted;
  - the all-time high is the best score seen;
  - every data file is whole; spfort.log has a line for every session.
Prints one line of figures; exits 1 when a check fails. Bounded in time.

    python3 bench/nodes.py [--spfort build/spfort] [--data data]
                           [--nodes 8] [--sessions 3] [--spins 20] [--limit 300]
"""

import argparse
import os
import shutil
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import spfort_sessions as sp  # noqa: E402


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--spfort", default=os.path.join(root, "build", "spfort"))
    ap.add_argument("--data", default=os.path.join(root, "data"))
    ap.add_argument("--nodes", type=int, default=8)
    ap.add_argument("--sessions", type=int, default=3)
    ap.add_argument("--spins", type=int, default=20)
    ap.add_argument("--limit", type=float, default=300, help="seconds for the whole run")
    ap.add_argument("--keep", action="store_true", help="keep the game directory")
    a = ap.parse_args()
    a.spfort = os.path.abspath(a.spfort)

    game = tempfile.mkdtemp(prefix="spfort_nodes_")
    for f in os.listdir(a.data):
        shutil.copy(os.path.join(a.data, f), game)
    start_jackpot = sp.money("$" + sp.quoted_items(open(os.path.join(game, "jackpot.dat")).read())[0])
    jackpot_start = sp.money("$" + open(os.path.join(game, "sysop.cfg")).readline().strip())
    high_before = sp.money("$" + sp.quoted_items(open(os.path.join(game, "sfhigh.dat")).read())[1])
    names = ["NODE %d CALLER" % n for n in range(1, a.nodes + 1)]
    deadline = time.time() + a.limit
    results = {n: [] for n in names}
    go = threading.Barrier(a.nodes)

    def node(name):
        go.wait()
        for _ in range(a.sessions):
            s = sp.Session(a.spfort, game)
            try:
                results[name].append(sp.play(s, name, a.spins, deadline))
            finally:
                s.close()

    began = time.time()
    threads = [threading.Thread(target=node, args=(n,)) for n in names]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    took = time.time() - began

    problems = sp.check_files(game, set(names))
    sessions = [r for rs in results.values() for r in rs]
    done = [r for r in sessions if r["final"] is not None and r["exit"] == 0]
    if len(done) != len(sessions) or len(sessions) != a.nodes * a.sessions:
        problems.append("%d of %d sessions ended normally" % (len(done), a.nodes * a.sessions))

    records, _ = sp.read_players(os.path.join(game, "players.dat"))
    for name in names:
        mine = [r for r in records if r["name"] == name]
        last = results[name][-1]["final"] if results[name] else None
        if len(mine) != 1:
            problems.append("%s: %d records" % (name, len(mine)))
        elif mine[0]["money"] != last or mine[0]["plays"] != a.sessions:
            problems.append("%s: record holds %s after %d sessions, final score %s" % (
                name, sp.dollars(mine[0]["money"]), mine[0]["plays"],
                sp.dollars(last) if last is not None else "none"))

    steps = sum(r["refreshes"] for r in sessions)
    wins = [w for r in sessions for w in r["wins"]]
    growth = 5 * 10000 * steps
    want = start_jackpot + growth - sum(wins) + jackpot_start * len(wins)
    got = sp.money("$" + sp.quoted_items(open(os.path.join(game, "jackpot.dat")).read())[0])
    if got != want:
        problems.append("jackpot %s, want %s" % (sp.dollars(got), sp.dollars(want)))

    top = sp.quoted_items(open(os.path.join(game, "spfort.bul")).read())
    listed = {top[i].rstrip(): sp.money("$" + top[i + 1]) for i in range(0, len(top), 2)}
    finals = {n: results[n][-1]["final"] for n in names if results[n]}
    listed.pop("NOBODY", None)
    for name, score in listed.items():
        if finals.get(name) != score:
            problems.append("top ten: %s %s, final score %s" % (name, score, finals.get(name)))
    lowest = min(listed.values()) if listed else None
    for name, score in finals.items():
        if name not in listed and (len(listed) < 10 or score > lowest):
            problems.append("top ten: %s missing with %s" % (name, sp.dollars(score)))
    high = sp.quoted_items(open(os.path.join(game, "sfhigh.dat")).read())
    best = max([high_before] + [r["final"] for r in done])
    if sp.money("$" + high[1]) != best:
        problems.append("high score %s, want %s" % (high[1], sp.dollars(best)))
    log = open(os.path.join(game, "spfort.log"), "rb").read().decode("cp437")
    if log.count(" entered door at ") != len(sessions):
        problems.append("spfort.log: %d session lines" % log.count(" entered door at "))

    print("%d nodes x %d sessions x %d spins: %d sessions in %.1f s (%.2f s a session), "
          "%d records, jackpot %s (+%s growth, %d won), %s" % (
              a.nodes, a.sessions, a.spins, len(done), took,
              took * a.nodes / max(len(sessions), 1), len(records), sp.dollars(got),
              sp.dollars(growth), len(wins),
              "all checks passed" if not problems else "%d problems" % len(problems)))
    for p in problems:
        print("  " + p)
    if a.keep or problems:
        print("  game directory: " + game)
    else:
        shutil.rmtree(game)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
