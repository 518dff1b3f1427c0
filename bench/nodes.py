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
With --against-one it first plays the same sessions on one node alone and
on the N nodes at once, five times each, and prints (the medians) the span of the N nodes at once as a
multiple of one node's time, beside its floor: N times one session's
processor time spread over the machine's cores (never less than one
session's own time).

    python3 bench/nodes.py [--spfort build/spfort] [--data data]
                           [--nodes 8] [--sessions 3] [--spins 20] [--limit 300]
                           [--against-one] [--dir /dev/shm]
"""

import argparse
import os
import shutil
import sys
import tempfile
import multiprocessing
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import spfort_sessions as sp  # noqa: E402


def run_nodes(a, nodes, deadline):
    """Plays a.sessions sessions on each of `nodes` nodes at once in a fresh
    game directory; returns it, each caller's results, the span, and the
    jackpot, the jackpot's restart and the all-time high from before."""
    game = tempfile.mkdtemp(prefix="spfort_nodes_", dir=a.dir)
    for f in os.listdir(a.data):
        shutil.copy(os.path.join(a.data, f), game)
    before = (
        sp.money("$" + sp.quoted_items(open(os.path.join(game, "jackpot.dat")).read())[0]),
        sp.money("$" + open(os.path.join(game, "sysop.cfg")).readline().strip()),
        sp.money("$" + sp.quoted_items(open(os.path.join(game, "sfhigh.dat")).read())[1]))
    names = ["NODE %d CALLER" % n for n in range(1, nodes + 1)]
    # One driving process per node: a single Python process driving every
    # node's terminal would be the slowest part of the run.
    ctx = multiprocessing.get_context("fork")
    go = ctx.Barrier(nodes + 1)
    out = ctx.Queue()

    def node(name):
        go.wait()
        mine = []
        for _ in range(a.sessions):
            s = sp.Session(a.spfort, game)
            try:
                mine.append(sp.play(s, name, a.spins, deadline))
            finally:
                s.close()
        out.put((name, mine))

    workers = [ctx.Process(target=node, args=(n,)) for n in names]
    for w in workers:
        w.start()
    go.wait()
    began = time.time()
    results = dict(out.get() for _ in names)
    took = time.time() - began
    for w in workers:
        w.join()
    results = {n: results[n] for n in names}
    return game, results, took, before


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
    ap.add_argument("--dir", default=None,
                    help="where the game directories go (a tmpfs such as /dev/shm leaves "
                         "the disk's own waits out)")
    ap.add_argument("--against-one", action="store_true",
                    help="first time one node alone and print the ratio beside its floor")
    a = ap.parse_args()
    a.spfort = os.path.abspath(a.spfort)

    deadline = time.time() + a.limit
    alone, together = [], []
    if a.against_one:
        for n, runs in ((1, alone), (a.nodes, together)):
            for _ in range(5):
                g, rs, t, _ = run_nodes(a, n, deadline)
                shutil.rmtree(g)
                sessions = [r for v in rs.values() for r in v]
                if len(sessions) == n * a.sessions and all(r["cpu"] is not None for r in sessions):
                    runs.append((t, sum(r["cpu"] for r in sessions)))
    game, results, took, before = run_nodes(a, a.nodes, deadline)
    start_jackpot, jackpot_start, high_before = before
    names = list(results)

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
    # A caller's entry takes every new score of his, even a lower one, and a
    # caller pushed off the list comes back only with a score of his own:
    # one off the list is rightly so when, at his last session's end, ten
    # others stood at or above his score. Who stood where then is not known
    # here, but each of those ten had some session of his end at or above
    # it, so a caller missing with fewer than ten such others lost his place.
    ever = {n: [r["final"] for r in results[n] if r["final"] is not None] for n in names}
    for name, score in finals.items():
        if name in listed or score is None:
            continue
        ahead = [n for n in names if n != name and any(f >= score for f in ever[n])]
        if len(ahead) < 10:
            problems.append("top ten: %s missing with %s (only %d others ever reached it)" % (
                name, sp.dollars(score), len(ahead)))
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
    if alone and together:
        alone.sort()
        together.sort()
        one_took, one_cpu = alone[len(alone) // 2]
        all_took, all_cpu = together[len(together) // 2]
        cores = os.cpu_count() or 1
        floor = max(one_took, a.nodes * one_cpu / min(a.nodes, cores))
        print("one node alone: %.1f ms (%.1f ms CPU); %d at once: %.1f ms = %.2f x one node's "
              "time (%.1f ms CPU in all); floor %.1f ms = %.2f x (%d x its CPU on %d cores); "
              "goal at most 4 x (medians of 5 runs)" % (
                  one_took * 1000, one_cpu * 1000, a.nodes, all_took * 1000, all_took / one_took,
                  all_cpu * 1000, floor * 1000, floor / one_took, a.nodes, min(a.nodes, cores)))
    for p in problems:
        print("  " + p)
    if a.keep or problems:
        print("  game directory: " + game)
    else:
        shutil.rmtree(game)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
