#!/usr/bin/env python3
"""league_binkd.py -- three boards of one league, their packets carried by binkd.

Makes three boards on this machine, each a game directory (from data/, as
scripts/play.sh makes one) and a binkd mailer of its own on a loopback port
with its own binkd.cfg, BSO outbound and inbound. Each board makes its key
with `spfort LEAGUE KEYGEN` and gets a league.cfg naming all three. Then the
boards play scripted `spfort LOCAL` sessions side by side, round after
round; after each round every board runs `spfort LEAGUE` (as its timed event
would) until the mailers, calling each other on their own, have carried
every packet. The seeds of the reels make jackpots fall: on two boards in
the same round (neither knows of the other's win, so the pot is paid twice
and reseeded) and on others after the news has gone round. Once all is
quiet (after every round), `spfort LEAGUE STATUS` of every board must show:
  - the same pot, ledger and league top ten on all three;
  - pot == start + growth + reseeded - paid;
  - growth what the boards' own sessions grew ($5 a status refresh), paid
    what they won, boards 3;
  - the top ten: the newest final score of each caller on each board;
  - the game screen's jackpot, at each session's start, the league's pot;
and no packet, attachment or busy flag may be left anywhere, nor anything
but packets taken in league.log. This runs for a full mesh (every board
sends to the other two), for a hub (boards 2 and 3 send only to board 1,
which forwards) and for a hub that never calls (its members poll it after
each of their league steps); all must end with the same league. Last, the
"busy" run: the mesh again, every board playing its sessions one after the
other at its own pace with `spfort LEAGUE` after each, never waiting for
the mail, so sessions start with news half arrived and wins pay pots
already paid elsewhere; once quiet, the same checks (but for the jackpot at
a session's start), its pot whatever the timing made it. Prints one line of
figures; exits 1 when a check fails. Bounded in time: the mailers are
stopped and the folders removed whatever happens.

The outage runs (--topology outages for both, or one of them; not part of
"all"): the mesh with board 3's mailer stopped while boards 1 and 2 each win
the jackpot, neither having heard of the other; the clock (SPFORT_CLOCK)
moves on 15 days, past the two weeks after which a board folds its wins
into its totals; every board plays again and runs `spfort LEAGUE`; board
3's mailer comes back and the mail flows until quiet. In "outage" boards 1
and 2 exchange their wins before the clock moves, in "outage-blind" their
first `spfort LEAGUE` comes after it, so each folds its win before it hears
of the other's. Then all three must agree as above, and the pot must be
what the history gives (the start plus all growth but what the larger blind
win covered), never below the start; --start sets the start in dollars (10
by default, where a pot short of its history soon goes below zero).

With --mailer-only, no spfort: the script writes and attaches stand-in
packets itself (and forwards them at the hub), a test of the mailers and of
the outbound as the league uses it.

    python3 bench/league_binkd.py [--spfort build/spfort] [--data data]
        [--binkd binkd] [--topology all|mesh|hub|polled|busy|outages|...] [--limit 180]
        [--start 10] [--mailer-only] [--keep]
"""

import argparse
import ctypes
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import spfort_sessions as sp  # noqa: E402

ZONE, NET = 1, 100
BOARDS = (1, 2, 3)
HUB = 1
LEAGUE_NAME = "Spinfortune League"
STEP_CENTS = 500  # the jackpot's growth at every status refresh ($5)

# Who plays on which board in each round, and the seed of his reels. The
# reels are std::mt19937_64 seeded with SPFORT_SEED, four draws a spin; the
# seeds of JACKPOT_SEEDS bring four jackpot symbols within the SPINS spins of
# a session (at spins 3, 4, 9 and 5; never the first, where a win would not
# show as a drop of the jackpot field), the others none. Boards 1 and 2 win
# in the same round, each before it hears of the other; board 3 wins when
# both wins are known; WILLY WANDERER plays on every board (a name counts
# once per board) and his newest session on board 1 wins; BORIS BELL's
# second session replaces his first in the top ten.
SPINS = 12
ROUNDS = [
    {1: ("ALICE ARCHER", 297), 2: ("BORIS BELL", 7450), 3: ("CLARA COLE", 101)},
    {1: ("ARNOLD AMES", 102), 2: ("WILLY WANDERER", 103), 3: ("WILLY WANDERER", 104)},
    {1: ("WILLY WANDERER", 105), 2: ("BETTY BROWN", 106), 3: ("CARL CRANE", 1186)},
    {1: ("AUDREY ALLEN", 107), 2: ("BRUNO BLAKE", 108), 3: ("CORA CROSS", 109)},
    {1: ("WILLY WANDERER", 2773), 2: ("BORIS BELL", 110), 3: ("CLARA COLE", 111)},
]
JACKPOT_SEEDS = {297, 7450, 1186, 2773}


class Failure(Exception):
    """A check that cannot go on (a mailer that will not start, a command
    that fails, the time limit)."""


def address(n):
    return "%d:%d/%d" % (ZONE, NET, n)


TOPOLOGIES = ("mesh", "hub", "polled")
# The runs: the three ways with the mail settled after every round, and the
# mesh with each board playing on at its own pace ("busy").
RUNS = TOPOLOGIES + ("busy",)


def through_hub(topology):
    """A hub topology: "hub", whose mailers call each other, or "polled",
    where the hub's mailer never calls and the members poll it."""
    return topology in ("hub", "polled")


def links(n, topology):
    """The boards board n sends to (and whose mailers it knows)."""
    if through_hub(topology) and n != HUB:
        return [HUB]
    return [m for m in BOARDS if m != n]


def password(a, b):
    """The session password the two boards of a link agreed on."""
    return "league%d%d" % (min(a, b), max(a, b))


class Board:
    """One BBS: its game directory and its mailer's folders."""

    def __init__(self, root, n):
        self.n, self.address = n, address(n)
        self.port = None    # its mailer's loopback port
        self.home = os.path.join(root, "bbs%d" % n)
        self.game = os.path.join(self.home, "spfort")
        self.ftn = os.path.join(self.home, "ftn")
        self.outbound = os.path.join(self.ftn, "outbound")
        self.inbound = os.path.join(self.ftn, "inbound")
        self.insecure = os.path.join(self.ftn, "inbound-unknown")
        self.partial = os.path.join(self.ftn, "partial")
        self.binkd_cfg = os.path.join(self.ftn, "binkd.cfg")
        self.binkd_log = os.path.join(self.ftn, "binkd.log")
        self.mailer = None  # the binkd process
        self.key = None     # the public key, 64 hex digits
        self.sessions = []  # what each of its sessions saw, with its round
        self.received = []  # --mailer-only: the stand-in packets tossed
        self.env = {}       # for all its spfort runs (the outage's clock)


# ---- the mailers -----------------------------------------------------------

def free_ports(count):
    """Loopback ports nobody listens on, all different."""
    socks = []
    try:
        for _ in range(count):
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.bind(("127.0.0.1", 0))
            socks.append(s)
        return [s.getsockname()[1] for s in socks]
    finally:
        for s in socks:
            s.close()


def write_binkd_cfg(board, boards, topology):
    lines = [
        "# binkd.cfg of %s: its mailer on the loopback port %d" % (board.address, board.port),
        "domain fidonet %s %d" % (board.outbound, ZONE),
        "address %s@fidonet" % board.address,
        'sysname "Board %d"' % board.n,
        'sysop "Sysop %d"' % board.n,
        'location "Loopback"',
        "nodeinfo 115200,TCP,BINKP",
        "iport %d" % board.port,
        "listen 127.0.0.1",
        "bindaddr 127.0.0.1",
        "inbound %s" % board.inbound,
        "inbound-nonsecure %s" % board.insecure,
        "temp-inbound %s" % board.partial,
        "send-if-pwd",
        "log %s" % board.binkd_log,
        "loglevel 4",
        "conlog 0",
        "pid-file %s" % os.path.join(board.ftn, "binkd.pid"),
        "rescan-delay 1",
        "call-delay 1",
        "kill-old-bsy 1h",
    ]
    for m in links(board.n, topology):
        # A hub that is polled has no host for its members: it never calls,
        # their mail waits for them to call.
        host = "-" if topology == "polled" and board.n == HUB else "127.0.0.1:%d" % boards[m].port
        lines.append("node %s@fidonet %s %s" % (address(m), host, password(board.n, m)))
    with open(board.binkd_cfg, "w") as f:
        f.write("\n".join(lines) + "\n")


def die_with_parent():
    # The mailer gets SIGTERM (and stops its own children) should this
    # script die without its clean-up.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


class PortTaken(Failure):
    """Another program bound the port between its choice and binkd's start."""


def start_mailer(binkd, board, deadline):
    before = len(log_text(board.binkd_log))
    out = open(os.path.join(board.ftn, "binkd.out"), "wb")
    try:
        board.mailer = subprocess.Popen(
            [binkd, board.binkd_cfg], cwd=board.ftn, stdin=subprocess.DEVNULL,
            stdout=out, stderr=subprocess.STDOUT, start_new_session=True,
            preexec_fn=die_with_parent)
    finally:
        out.close()
    # Listening once its log says so (a probe connection would be a failed
    # session in its log).
    listening = "listen on 127.0.0.1:%d" % board.port
    while listening not in log_text(board.binkd_log)[before:]:
        if board.mailer.poll() is not None:
            if "Address already in use" in log_text(board.binkd_log)[before:]:
                raise PortTaken("port %d taken" % board.port)
            raise Failure("binkd of %s ended at its start (exit %d): %s" % (
                board.address, board.mailer.returncode, tail(board.binkd_log, board.ftn)))
        if time.time() > deadline:
            raise Failure("binkd of %s does not listen on port %d" % (board.address, board.port))
        time.sleep(0.05)


def start_mailers(binkd, boards, topology, deadline):
    """The three mailers on free loopback ports, their configurations
    written; a port taken in the moment between its choice and binkd's
    start means choosing again."""
    for _ in range(3):
        for b, port in zip(boards.values(), free_ports(len(boards))):
            b.port = port
        for b in boards.values():
            write_binkd_cfg(b, boards, topology)
        try:
            for b in boards.values():
                start_mailer(binkd, b, deadline)
            return
        except PortTaken:
            for b in boards.values():
                stop_mailer(b)
    raise Failure("no free loopback ports for the mailers")


def log_text(path):
    try:
        return open(path, "rb").read().decode("latin-1")
    except FileNotFoundError:
        return ""


def stop_mailer(board):
    """Stops the mailer, then whatever is left of its process group (a
    session it forked, a mailer that would not stop)."""
    p = board.mailer
    if p is None:
        return
    board.mailer = None
    try:
        os.killpg(p.pid, signal.SIGTERM)
        p.wait(timeout=5)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        pass
    try:
        os.killpg(p.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    p.wait()


def tail(path, also=None):
    """The last lines of a mailer's log (or of its output), for a report."""
    for name in (path, os.path.join(also, "binkd.out") if also else None):
        if name:
            lines = log_text(name).strip().splitlines()
            if lines:
                return " | ".join(l.strip() for l in lines[-3:])
    return "nothing logged"


def binkd_version(binkd):
    try:
        out = subprocess.run([binkd, "-v"], capture_output=True, timeout=10).stdout
        m = re.search(rb"binkd[/ ]?([0-9][^\s,]*)", out, re.I)
        return m.group(1).decode() if m else "?"
    except (OSError, subprocess.TimeoutExpired):
        return "?"


# ---- the outbound, as the league uses it (stand-in packets) -----------------

def bso_name(n):
    return "%04x%04x" % (NET, n)


def attach(board, dest, packet, deadline):
    """Appends `^packet` to the attachment list of board `dest` in board's
    outbound, under the busy flag a running binkd honours too."""
    flag = os.path.join(board.outbound, bso_name(dest) + ".bsy")
    while True:
        try:
            os.close(os.open(flag, os.O_CREAT | os.O_EXCL | os.O_WRONLY, 0o644))
            break
        except FileExistsError:
            if time.time() > deadline:
                raise Failure("%s stays busy in %s" % (flag, board.address))
            time.sleep(0.05)
    try:
        with open(os.path.join(board.outbound, bso_name(dest) + ".flo"), "a") as f:
            f.write("^%s\n" % packet)
    finally:
        os.unlink(flag)


class StandIn:
    """What --mailer-only puts where `spfort LEAGUE` would: one packet file
    per destination, written whole into the board's spool, attached for
    deletion after sending; the hub sends each packet it receives from one
    member on to the others."""

    def __init__(self, boards, topology):
        self.boards, self.topology, self.count = boards, topology, 0

    def write(self, board, dest, body, deadline):
        spool = os.path.join(board.game, "league", "out")
        os.makedirs(spool, exist_ok=True)
        self.count += 1
        path = os.path.join(spool, "sf%08x.lgp" % (board.n << 24 | self.count))
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(body)
            f.flush()
            os.fsync(f.fileno())
        os.rename(tmp, path)
        attach(board, dest, path, deadline)

    def play(self, board, rnd, deadline):
        body = ("%s round %d\n" % (board.address, rnd)).encode() + os.urandom(200)
        for dest in links(board.n, self.topology):
            self.write(board, dest, body, deadline)

    def toss(self, board, deadline):
        for name in inbound_packets(board):
            path = os.path.join(board.inbound, name)
            body = open(path, "rb").read()
            board.received.append(body)
            origin = int(body.split(b" ", 1)[0].decode().rsplit("/", 1)[1])
            if through_hub(self.topology) and board.n == HUB:
                for dest in links(board.n, self.topology):
                    if dest != origin:
                        self.write(board, dest, body, deadline)
            os.unlink(path)


# ---- the league through spfort ----------------------------------------------

def spfort_run(a, board, args, deadline):
    try:
        r = subprocess.run([a.spfort] + args, cwd=board.game, capture_output=True,
                           env=dict(os.environ, **board.env), stdin=subprocess.DEVNULL,
                           timeout=max(deadline - time.time(), 1))
    except subprocess.TimeoutExpired:
        raise Failure("spfort %s on %s did not end" % (" ".join(args), board.address))
    if r.returncode != 0:
        raise Failure("spfort %s on %s: exit %d: %s" % (
            " ".join(args), board.address, r.returncode,
            r.stderr.decode("cp437", "replace").strip()))
    return r.stdout.decode("cp437", "replace")


HELD = " is sent later"  # league.log: a packet the mailer's busy flag held back


def league_step(a, board, deadline):
    """`spfort LEAGUE` in board's game directory. A packet held back by the
    mailer's busy flag (binkd in a session with its destination that very
    moment) waits for the next run: league.log says so, and the program
    ends with exit code 1 and "they are sent next time"; that alone is no
    fault."""
    log = os.path.join(board.game, "league.log")
    before = len(log_text(log))
    try:
        spfort_run(a, board, ["LEAGUE"], deadline)
    except Failure as e:
        new = log_text(log)[before:].splitlines()
        if not ("sent next time" in str(e) and any(HELD in l for l in new) and
                all(HELD in l or " took " in l for l in new)):
            raise


def keygen(a, board, deadline):
    out = spfort_run(a, board, ["LEAGUE", "KEYGEN"], deadline).splitlines()
    if len(out) != 1 or not re.fullmatch(r"[0-9a-f]{64}", out[0]):
        raise Failure("spfort LEAGUE KEYGEN on %s printed %r" % (board.address, out))
    board.key = out[0]


def write_league_cfg(board, boards, topology):
    lines = [
        "# league.cfg of %s" % board.address,
        "name %s" % LEAGUE_NAME,
        "address %s" % board.address,
        "key league.key",
        "outbound %s" % board.outbound,
        "inbound %s" % board.inbound,
    ]
    if through_hub(topology):
        lines.append("hub %s" % address(HUB))
    for m in BOARDS:
        lines.append("member %s %s" % (address(m), boards[m].key))
    with open(os.path.join(board.game, "league.cfg"), "w") as f:
        f.write("\n".join(lines) + "\n")


def status(a, board, deadline):
    """`spfort LEAGUE STATUS` as a dict; "top" is the list of its rows
    (cents, address, name) in rank order. The board's news of each member
    (its member and warning lines) go to board.news."""
    seen = {"top": []}
    board.news = {"member": {}, "warning": {}}
    for line in spfort_run(a, board, ["LEAGUE", "STATUS"], deadline).splitlines():
        key, _, rest = line.partition(" ")
        if key in board.news:
            member, _, text = rest.partition(" ")
            board.news[key][member] = text
        elif key == "top":
            m = re.fullmatch(r"(\d+) (-?\d+) (\S+) (.+)", rest)
            if not m or int(m.group(1)) != len(seen["top"]) + 1:
                raise Failure("%s: LEAGUE STATUS line %r" % (board.address, line))
            seen["top"].append((int(m.group(2)), m.group(3), m.group(4).rstrip()))
        elif re.fullmatch(r"-?\d+", rest):
            seen[key] = int(rest)
        else:
            raise Failure("%s: LEAGUE STATUS line %r" % (board.address, line))
    return seen


def play_round(a, board, rnd, together, deadline, rounds=ROUNDS):
    """Board's session of round `rnd`. With `together` (a barrier) the three
    sessions of a round get past their start (where a session tosses, before
    its title screen) before any of them spins, so none can hear of
    another's win first."""
    together = together or threading.Barrier(1)
    name, seed = rounds[rnd - 1][board.n]
    seen = {"name": name, "final": None, "spins": 0, "refreshes": 0, "wins": [],
            "exit": None, "shown": [], "round": rnd, "seed": seed}
    board.sessions.append(seen)
    try:
        s = sp.Session(a.spfort, board.game, env=dict(board.env, SPFORT_SEED=str(seed)))
    except BaseException:
        together.abort()  # the others do not wait for this one
        raise
    try:
        if s.wait_for(lambda o: b"Logon Name (Real Name):" in o, deadline):
            s.send(name.encode() + b"\r")
            s.wait_for(lambda o: b"more time(s) today!" in o, deadline)
        try:
            together.wait(timeout=max(deadline - time.time(), 0))
        except threading.BrokenBarrierError:
            pass
        seen.update(sp.play(s, name, SPINS, deadline, logon=False))
        seen["shown"] = s.jackpots()
    finally:
        together.abort()
        s.close()


# ---- the mail settling -------------------------------------------------------

def inbound_packets(board):
    # binkd gives a name that is there already a suffix (x.lgp.1): any name
    # with .lgp in it is a packet.
    return sorted(n for n in os.listdir(board.inbound) if ".lgp" in n)


MAILER_FILES = (".flo", ".ilo", ".bsy", ".csy")  # attachments, polls, flags


def mail_moving(board, down=()):
    """Attachments not yet sent, polls not yet made, sessions going on,
    files half received; but for those of a board whose mailer is `down`
    (that no call can move): its outbound and what waits for it."""
    if board.n in down:
        return []
    waiting = tuple(bso_name(m) for m in down)
    busy = [n for n in os.listdir(board.outbound)
            if n.endswith(MAILER_FILES) and not n.startswith(waiting)]
    return busy + os.listdir(board.partial)


def poll(board):
    """Asks board's mailer to call the hub (an empty .ilo, BSO's poll, as
    `binkd -P` makes one), for what waits there."""
    os.close(os.open(os.path.join(board.outbound, bso_name(HUB) + ".ilo"),
                     os.O_CREAT | os.O_WRONLY, 0o644))


def leftovers(board):
    """What a quiet league leaves nowhere: packets, attachments, flags."""
    found = []
    for top, _, files in os.walk(board.home):
        for n in files:
            if ".lgp" in n or n.endswith(MAILER_FILES):
                found.append(os.path.relpath(os.path.join(top, n), board.home))
    return found


def wait_until(test, deadline, what):
    """Waits for test() to hold; at the deadline fails with what()."""
    while not test():
        if time.time() > deadline:
            raise Failure("time limit: " + what())
        time.sleep(0.1)


def settle(boards, step, deadline, down=()):
    """Runs every board's league step (`spfort LEAGUE`: toss, then write)
    and waits for the mailers to deliver what it wrote, until a step finds
    no packet in any inbound. With boards whose mailer is `down`, what
    waits for them or in their outbound is no mail moving. Returns the
    number of steps."""
    steps = 0
    while True:
        for b in boards.values():
            step(b)
        steps += 1
        wait_until(lambda: not any(mail_moving(b, down) for b in boards.values()), deadline,
                   lambda: "mail still moving: " + "; ".join(
                       "%s %s" % (b.address, " ".join(mail_moving(b, down)))
                       for b in boards.values() if mail_moving(b, down)))
        if not any(inbound_packets(b) for b in boards.values()):
            return steps


# ---- one league ----------------------------------------------------------------

def run_league(a, run, root, deadline):
    """Plays all rounds on three boards joined as `run` says; returns
    (figures, problems)."""
    problems = []
    topology, busy = ("mesh", not a.mailer_only) if run == "busy" else (run, False)
    boards = make_boards(a, root)
    stand_in = StandIn(boards, topology) if a.mailer_only else None
    if not stand_in:
        join_league(a, boards, topology, deadline)

    def step(b):
        # The board's timed event: the league's toss and send, and where
        # the hub never calls, a poll of the hub.
        if stand_in:
            stand_in.toss(b, deadline)
        else:
            league_step(a, b, deadline)
        if topology == "polled" and b.n != HUB:
            poll(b)
    began = time.time()
    try:
        start_mailers(a.binkd, boards, topology, deadline)
        steps = 0
        views = {} if stand_in else {n: status(a, b, deadline) for n, b in boards.items()}
        if busy and not stand_in:
            play_busy(a, boards, step, deadline)
            steps += settle(boards, step, deadline)
            views = {n: status(a, b, deadline) for n, b in boards.items()}
            problems += ["busy: %s" % p for p in check_league(boards, views, None)]
        for rnd in range(1, len(ROUNDS) + 1) if not busy else ():
            if stand_in:
                for b in boards.values():
                    stand_in.play(b, rnd, deadline)
                steps += settle(boards, step, deadline)
                continue
            pot = views[BOARDS[0]].get("pot")
            play_side_by_side(a, boards, rnd, deadline)
            steps += settle(boards, step, deadline)
            views = {n: status(a, b, deadline) for n, b in boards.items()}
            found = check_league(boards, views, pot)
            problems += ["%s round %d: %s" % (run, rnd, p) for p in found]
            if found:
                break
        took = time.time() - began
    finally:
        for b in boards.values():
            stop_mailer(b)
    figures = {"topology": run, "took": took, "steps": steps, "packets": 0, "held": 0}
    check_left(run, boards, busy, not stand_in, figures, problems)
    if stand_in:
        check_stand_ins(boards, topology, problems)
        figures["packets"] = sum(len(b.received) for b in boards.values())
    else:
        figures.update(views[BOARDS[0]])
        sessions = [s for b in boards.values() for s in b.sessions]
        figures["sessions"] = len(sessions)
        figures["jackpots"] = sum(len(s["wins"]) for s in sessions)
    return figures, problems


def play_side_by_side(a, boards, rnd, deadline, rounds=ROUNDS):
    """The sessions of round `rnd` on all boards at once, none spinning
    before all have started (so none hears of another's win first)."""
    together = threading.Barrier(len(boards))
    threads = [threading.Thread(target=play_round, args=(a, b, rnd, together, deadline, rounds))
               for b in boards.values()]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def make_boards(a, root):
    """The three boards' folders, each game directory made from data/."""
    boards = {n: Board(root, n) for n in BOARDS}
    for b in boards.values():
        for d in (b.game, b.outbound, b.inbound, b.insecure, b.partial):
            os.makedirs(d)
        for f in os.listdir(a.data):
            shutil.copy(os.path.join(a.data, f), b.game)
    return boards


def join_league(a, boards, topology, deadline):
    """Every board's key, then its league.cfg naming all three."""
    for b in boards.values():
        keygen(a, b, deadline)
    for b in boards.values():
        write_league_cfg(b, boards, topology)


def check_left(run, boards, busy, logs, figures, problems):
    """What the mail left once quiet: nothing in any folder, nothing from
    an unknown mailer, and (with `logs`, spfort's league.log) only packets
    taken; counts those and the ones that waited for the mailer."""
    for b in boards.values():
        left = leftovers(b)
        if left:
            problems.append("%s %s: left %s" % (run, b.address, " ".join(left[:5])))
        if os.listdir(b.insecure):
            problems.append("%s %s: files from an unknown mailer: %s" % (
                run, b.address, " ".join(os.listdir(b.insecure)[:5])))
    if not logs:
        return
    # Between members that agree, every packet is taken: a refusal or an
    # error in league.log is a fault -- but for an older state that came
    # after a newer one, which a busy league may see, and a packet that
    # waited for the mailer.
    for b in boards.values():
        lines = log_text(os.path.join(b.game, "league.log")).splitlines()
        figures["packets"] += sum(" took " in l for l in lines)
        figures["held"] += sum(HELD in l for l in lines)
        other = [l for l in lines if " took " not in l and HELD not in l and
                 not (busy and " is no newer than " in l)]
        if other:
            problems.append("%s %s: league.log: %s" % (run, b.address, other[0]))


def play_busy(a, boards, step, deadline):
    """Every board plays its sessions of all rounds one after the other at
    its own pace, its league step after each, while the mailers carry what
    they can: sessions start with news half arrived, wins fall on pots that
    other boards have already paid."""
    failures = []

    def plays(b):
        try:
            for rnd in range(1, len(ROUNDS) + 1):
                play_round(a, b, rnd, None, deadline)
                step(b)
                # The next caller comes a while later, each board at its
                # own pace, long enough for some mail to move meanwhile.
                time.sleep(0.4 * b.n + 0.2)
        except Exception as e:  # noqa: BLE001 -- reported after the others end
            failures.append(e)
    threads = [threading.Thread(target=plays, args=(b,)) for b in boards.values()]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if failures:
        raise failures[0]


# ---- the outage ----------------------------------------------------------------

# Board 3's mailer is down while boards 1 and 2 each win the jackpot, neither
# having heard of the other (in the "outage" run their packets to each other
# go once the round is over; in "outage-blind" their first `spfort LEAGUE`
# comes only after the clock has moved; board 3's wait in the outbounds).
# Then the clock moves on 15 days, past the two weeks a board keeps its wins
# apart before folding them into its totals: every board plays again (growth
# no winner knew of), boards 1 and 2 fold their wins at their next `spfort
# LEAGUE` (in "outage-blind" before either has heard of the other's win),
# still without board 3's news. Then board 3's mailer is back and the mail
# flows until quiet.
OUTAGE_RUNS = ("outage", "outage-blind")
OUTAGE_DOWN = 3
OUTAGE_ROUNDS = [
    {1: ("ALICE ARCHER", 297), 2: ("BORIS BELL", 7450), 3: ("CLARA COLE", 101)},
    {1: ("ARNOLD AMES", 102), 2: ("BETTY BROWN", 106), 3: ("CORA CROSS", 109)},
]
OUTAGE_CLOCKS = ("01-06-2025 10:00:00", "01-21-2025 10:00:00")  # 15 days on
OUTAGE_START = 10  # the jackpot's start in dollars: a pot short of its
                   # history soon goes below nothing


def set_start(board, dollars):
    """The jackpot's start amount: the league's (league.cfg's `start`) and
    the board's own (sysop.cfg's first line), in dollars."""
    path = os.path.join(board.game, "sysop.cfg")
    lines = open(path, "rb").read().split(b"\r\n")
    lines[0] = str(dollars).encode()
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines))
    with open(os.path.join(board.game, "league.cfg"), "a") as f:
        f.write("start %d\n" % dollars)


def run_outage(a, run, root, deadline):
    """The outage (see OUTAGE_ROUNDS) on a mesh; returns (figures,
    problems). Once quiet every board must show the same league, its pot
    what the history gives: the start, and all the growth but what the
    larger blind win covered (the growth its board knew of); never below
    the start."""
    problems = []
    boards = make_boards(a, root)
    join_league(a, boards, "mesh", deadline)
    for b in boards.values():
        set_start(b, a.start)
    start = a.start * 100
    down = (OUTAGE_DOWN,)

    def step(b):
        league_step(a, b, deadline)
    began, steps, before = time.time(), 0, {}
    try:
        start_mailers(a.binkd, boards, "mesh", deadline)
        stop_mailer(boards[OUTAGE_DOWN])
        for rnd, clock in enumerate(OUTAGE_CLOCKS, 1):
            for b in boards.values():
                b.env = {"SPFORT_CLOCK": clock}
            before[rnd] = {n: status(a, b, deadline)["pot"] for n, b in boards.items()}
            play_side_by_side(a, boards, rnd, deadline, OUTAGE_ROUNDS)
            if run != "outage-blind" or rnd == len(OUTAGE_CLOCKS):
                steps += settle(boards, step, deadline, down)
        start_mailer(a.binkd, boards[OUTAGE_DOWN], deadline)
        steps += settle(boards, step, deadline)
        views = {n: status(a, b, deadline) for n, b in boards.items()}
        took = time.time() - began
    finally:
        for b in boards.values():
            stop_mailer(b)
    problems += ["%s: %s" % (run, p) for p in
                 check_league(boards, views, None, week_from=len(OUTAGE_CLOCKS))]
    for b in boards.values():
        for s in b.sessions:
            # Each session's jackpot starts at its board's pot, grown by a
            # step: whatever the board knew then.
            pot = before[s["round"]][b.n]
            if s["shown"] and s["shown"][0] != (pot + STEP_CENTS) * 100:
                problems.append("%s %s round %d: the session's jackpot starts at %s, "
                                "the board's pot was %s" % (
                                    run, b.address, s["round"], sp.dollars(s["shown"][0]),
                                    cents(pot)))
    sessions = [s for b in boards.values() for s in b.sessions]
    growth = sum(s["refreshes"] for s in sessions) * STEP_CENTS
    covered = max([w // 100 - start for s in sessions for w in s["wins"]] or [0])
    want = start + growth - covered
    for n, v in views.items():
        if v.get("start") != start:
            problems.append("%s %s: start %s, league.cfg says %d" % (
                run, boards[n].address, v.get("start"), start))
        if v.get("pot") != want or v["pot"] < start:
            problems.append("%s %s: pot %s, the history gives %s = start %s + growth %s - "
                            "%s the larger blind win covered (%s)" % (
                                run, boards[n].address, v.get("pot"), want, start, growth,
                                covered, brief(v)))
    figures = {"topology": run, "took": took, "steps": steps, "packets": 0, "held": 0}
    check_left(run, boards, False, True, figures, problems)
    figures.update(views[BOARDS[0]])
    figures["sessions"] = len(sessions)
    figures["jackpots"] = sum(len(s["wins"]) for s in sessions)
    return figures, problems


def check_stand_ins(boards, topology, problems):
    """Every board got every other board's packet of every round, once."""
    for b in boards.values():
        want = sorted("%s round %d" % (address(m), r) for m in BOARDS if m != b.n
                      for r in range(1, len(ROUNDS) + 1))
        got = sorted(p.split(b"\n", 1)[0].decode() for p in b.received)
        if got != want:
            problems.append("%s %s: received %s, want %s" % (topology, b.address, got, want))


def check_league(boards, views, pot, week_from=1):
    """The three boards' views after a round against each other and
    against what their sessions did; `pot` the pot board 1 saw before the
    round; the top ten that of the sessions from round `week_from` on
    (those of this week). Returns the problems."""
    problems = []
    sessions = [s for b in boards.values() for s in b.sessions]
    for b in boards.values():
        s = b.sessions[-1]
        if s["final"] is None or s["exit"] != 0:
            problems.append("%s: %s's session got to spin %d, exit %s" % (
                b.address, s["name"], s["spins"], s["exit"]))
        want = 1 if s["seed"] in JACKPOT_SEEDS else 0
        if len(s["wins"]) != want:
            problems.append("%s: %d jackpots won, the seed brings %d" % (
                b.address, len(s["wins"]), want))
        # The game screen's jackpot is the league's pot, grown by a step at
        # the first refresh.
        if pot is not None and s["shown"] and s["shown"][0] != (pot + STEP_CENTS) * 100:
            problems.append("%s: the session's jackpot starts at %s, the league's pot was %s" % (
                b.address, sp.dollars(s["shown"][0]), cents(pot)))
    growth = sum(s["refreshes"] for s in sessions) * STEP_CENTS
    paid = sum(w // 100 for s in sessions for w in s["wins"])
    first = views[BOARDS[0]]
    for n, v in views.items():
        where = boards[n].address
        missing = [k for k in ("pot", "start", "growth", "reseeded", "paid", "boards") if k not in v]
        if missing:
            problems.append("%s: no %s in LEAGUE STATUS" % (where, " ".join(missing)))
            return problems
        if v != first:
            problems.append("%s sees %s, %s sees %s" % (
                boards[BOARDS[0]].address, brief(first), where, brief(v)))
        if v["pot"] != v["start"] + v["growth"] + v["reseeded"] - v["paid"]:
            problems.append("%s: pot %d != start %d + growth %d + reseeded %d - paid %d" % (
                where, v["pot"], v["start"], v["growth"], v["reseeded"], v["paid"]))
        if v["growth"] != growth:
            problems.append("%s: growth %d, the sessions grew %d" % (where, v["growth"], growth))
        if v["paid"] != paid:
            problems.append("%s: paid %d, the sessions won %d" % (where, v["paid"], paid))
        if v["boards"] != len(BOARDS):
            problems.append("%s: boards %d" % (where, v["boards"]))
        news = boards[n].news
        heard = [m for m, text in news["member"].items() if text.startswith("last packet")]
        if len(news["member"]) != len(BOARDS) or len(heard) != len(BOARDS) - 1 or news["warning"]:
            problems.append("%s: members %s, warnings %s" % (where, news["member"], news["warning"]))
    # The newest final score of each caller on each board, the best ten.
    newest = {}
    for b in boards.values():
        for s in b.sessions:
            if s["final"] is not None and s["round"] >= week_from:
                newest[(b.address, s["name"])] = s["final"] // 100
    want = sorted(((c, adr, name) for (adr, name), c in newest.items()),
                  key=lambda e: (-e[0], e[1], e[2]))[:10]
    got = sorted(first["top"], key=lambda e: (-e[0], e[1], e[2]))
    if got != want or [e[0] for e in first["top"]] != [e[0] for e in want]:
        problems.append("top ten %s, want %s" % (first["top"], want))
    return problems


def brief(view):
    return "pot %s growth %s reseeded %s paid %s boards %s top %s" % (
        view.get("pot"), view.get("growth"), view.get("reseeded"), view.get("paid"),
        view.get("boards"), view.get("top"))


def cents(amount):
    return sp.dollars(amount * 100)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--spfort", default=os.path.join(root, "build", "spfort"))
    ap.add_argument("--data", default=os.path.join(root, "data"))
    ap.add_argument("--binkd", default=shutil.which("binkd") or "/usr/sbin/binkd")
    ap.add_argument("--topology", choices=("all",) + RUNS + OUTAGE_RUNS + ("outages",),
                    default="all",
                    help="busy: the mesh, the boards playing on without waiting for the mail; "
                    "outage, outage-blind, outages (both; none of them in all): two blind "
                    "wins while board 3's mailer is down, then 15 days on")
    ap.add_argument("--start", type=int, default=OUTAGE_START,
                    help="the outage: the jackpot's start amount in dollars")
    ap.add_argument("--limit", type=float, default=180, help="seconds for the whole run")
    ap.add_argument("--mailer-only", action="store_true",
                    help="stand-in packets instead of spfort: the mailers alone")
    ap.add_argument("--keep", action="store_true", help="keep the boards' folders")
    a = ap.parse_args()
    a.spfort = os.path.abspath(a.spfort)
    if a.mailer_only and a.topology.startswith("outage"):
        ap.error("the outage needs spfort (no --mailer-only)")
    if not os.access(a.binkd, os.X_OK):
        print("league_binkd: no binkd at %s (Debian package binkd)" % a.binkd)
        return 1

    # A stop from outside (a time-out of the test command) still stops the
    # mailers and removes the folders.
    def stop(signum, frame):
        raise Failure("stopped by signal %d" % signum)
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGHUP, stop)

    deadline = time.time() + a.limit
    topologies = {"all": TOPOLOGIES if a.mailer_only else RUNS,
                  "outages": OUTAGE_RUNS}.get(a.topology, (a.topology,))
    results, problems, kept = [], [], []
    for topology in topologies:
        root_dir = tempfile.mkdtemp(prefix="spfort_league_%s_" % topology)
        try:
            if topology in OUTAGE_RUNS:
                figures, found = run_outage(a, topology, root_dir, deadline)
            else:
                figures, found = run_league(a, topology, root_dir, deadline)
            results.append(figures)
            problems += found
        except (Failure, KeyboardInterrupt) as e:
            problems.append("%s: %s" % (topology, e))
        kept.append(root_dir)
    # Whatever the way the packets went, the league comes out the same
    # (but for the busy run, whose wins pay what each board knew then).
    keys = ("pot", "start", "growth", "reseeded", "paid", "boards", "top")
    settled = [r for r in results if r["topology"] not in ("busy",) + OUTAGE_RUNS]
    for r in settled[1:] if not a.mailer_only else []:
        if any(results[0].get(k) != r.get(k) for k in keys):
            problems.append("%s and %s end differently: %s / %s" % (
                settled[0]["topology"], r["topology"], brief(settled[0]), brief(r)))

    parts = []
    for r in results:
        if a.mailer_only:
            parts.append("%s: %d packets tossed in %.1f s (%d league steps)" % (
                r["topology"], r["packets"], r["took"], r["steps"]))
        else:
            parts.append("%s: %d sessions, %d jackpots, %d packets taken (%d waited for the "
                         "mailer), all quiet in %.1f s (%d league steps)" % (
                             r["topology"], r.get("sessions", 0), r.get("jackpots", 0),
                             r["packets"], r["held"], r["took"], r["steps"]))
    for r in (settled or results)[:1] if not a.mailer_only else []:
        if "pot" in r:
            parts.append("pot %s = start %s + growth %s + reseeded %s - paid %s" % (
                cents(r["pot"]), cents(r["start"]), cents(r["growth"]),
                cents(r["reseeded"]), cents(r["paid"])))
    print("3 boards, binkd %s%s: %s; %s" % (
        binkd_version(a.binkd), " (mailers only)" if a.mailer_only else "",
        "; ".join(parts) if parts else "nothing done",
        "all checks passed" if not problems else "%d problems" % len(problems)))
    for p in problems:
        print("  " + p)
    for k in kept:
        if a.keep:
            print("  boards' folders: " + k)
        else:
            shutil.rmtree(k, ignore_errors=True)
    if problems and not a.keep:
        print("  (--keep keeps the boards' folders, with the mailers' logs)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
