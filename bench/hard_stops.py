#!/usr/bin/env python3
"""hard_stops.py -- kill -9 at random instants of scripted sessions, many
times over, and check every data file after each stop.

Each round starts one to four sessions at once in one game directory
(callers drawn from a small pool, so records are both added and found
again), some as `spfort LOCAL`, some as door runs of a node whose caller is
on the pseudo-terminal and whose DOOR32.SYS is written back at the end; it
lets them play for a random moment and kills one or all of them with
SIGKILL; the survivors play on to their end. Every few rounds the
program's clock (SPFORT_CLOCK) moves on a day, so weekly resets are hit by
stops too. After each round every data file must be whole and in its form,
players.dat must hold each caller at most once and nobody else, and every
node's DOOR32.SYS must be whole.
Prints one line of figures; exits 1 at the first round that leaves a
damaged file. Bounded in time.

    python3 bench/hard_stops.py [--spfort build/spfort] [--data data]
                                [--seconds 60] [--rounds 1000] [--seed N]
"""

import argparse
import datetime
import os
import random
import shutil
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import spfort_sessions as sp  # noqa: E402

NAMES = ["ALICE", "BOB SMITH", "CAROL", "DAVE JONES", "EVE", "FRANK"]


def write_door32(game, node, name):
    """DOOR32.SYS of a telnet caller on the node's controlling terminal."""
    d = os.path.join(game, "bbs", "node%d" % node)
    os.makedirs(d, exist_ok=True)
    path = os.path.join(d, "DOOR32.SYS")
    open(path, "w").write("2\n-1\n38400\nTest BBS\n7\n%s\n%s\n100\n60\n1\n%d\n"
                          % (name, name.split()[0], node))
    return path


def check_door32(game, callers, remote):
    problems = []
    for node, (name, door) in enumerate(zip(callers, remote), 1):
        if not door:
            continue
        path = os.path.join(game, "bbs", "node%d" % node, "DOOR32.SYS")
        lines = open(path, "rb").read().decode("cp437").splitlines()
        if len(lines) != 11 or lines[5].upper() != name or not lines[8].strip().lstrip("-").isdigit():
            problems.append("node %d DOOR32.SYS not whole: %r" % (node, lines))
    return problems


def resets(game):
    log = os.path.join(game, "spfort.log")
    if not os.path.exists(log):
        return 0
    return open(log, "rb").read().count(b"RESET COMPLETE")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--spfort", default=os.path.join(root, "build", "spfort"))
    ap.add_argument("--data", default=os.path.join(root, "data"))
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--rounds", type=int, default=1000)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--keep", action="store_true", help="keep the game directory")
    a = ap.parse_args()
    a.spfort = os.path.abspath(a.spfort)
    seed = a.seed if a.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)

    game = tempfile.mkdtemp(prefix="spfort_stops_")
    for f in os.listdir(a.data):
        shutil.copy(os.path.join(a.data, f), game)
    # sysop.cfg allows many sessions a day, so callers keep coming back.
    cfg = open(os.path.join(game, "sysop.cfg"), "rb").read().split(b"\r\n")
    cfg[6] = b" 1000 "
    open(os.path.join(game, "sysop.cfg"), "wb").write(b"\r\n".join(cfg))

    day = datetime.date(2024, 1, 8)  # a Monday
    end = time.time() + a.seconds
    rounds = kills = finished = 0
    problems = []
    while rounds < a.rounds and time.time() < end and not problems:
        rounds += 1
        if rounds % 5 == 0:
            day += datetime.timedelta(days=1)
        env = {"SPFORT_CLOCK": day.strftime("%m-%d-%Y") + " 12:00:00"}
        callers = rng.sample(NAMES, rng.randint(1, 4))
        remote = [rng.random() < 0.5 for _ in callers]
        sessions = []
        for node, (name, door) in enumerate(zip(callers, remote), 1):
            if door:
                drop = write_door32(game, node, name)
                sessions.append(sp.Session(a.spfort, game, env, (drop, str(node))))
            else:
                sessions.append(sp.Session(a.spfort, game, env))
        seen = [None] * len(callers)

        def run(i):
            seen[i] = sp.play(sessions[i], callers[i], rng.randint(0, 12), time.time() + 30,
                              logon=not remote[i])

        threads = [threading.Thread(target=run, args=(i,)) for i in range(len(callers))]
        for t in threads:
            t.start()
        time.sleep(rng.uniform(0, 0.12))
        victims = sessions if rng.random() < 0.5 else [rng.choice(sessions)]
        for s in victims:
            if s.status is None:
                s.kill()
                kills += 1
        for t in threads:
            t.join()
        for s in sessions:
            s.close()
        finished += sum(1 for r in seen if r and r["exit"] == 0)
        for p in sp.check_files(game, set(NAMES)) + check_door32(game, callers, remote):
            problems.append("round %d: %s" % (rounds, p))

    print("%d rounds in %.0f s: %d sessions killed, %d played to the end, "
          "%d weekly resets, seed %d: %s" % (
              rounds, a.seconds - max(end - time.time(), 0), kills, finished,
              resets(game),
              seed, "every file whole" if not problems else "%d problems" % len(problems)))
    for p in problems:
        print("  " + p)
    if a.keep or problems:
        print("  game directory: " + game)
    else:
        shutil.rmtree(game)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
