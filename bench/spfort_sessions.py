"""spfort_sessions.py -- scripted local sessions of Spinfortune! and checks of
the game directory they leave, shared by the node benchmark (nodes.py) and
the hard-stop script (hard_stops.py). Python 3 standard library only.

A session is `spfort LOCAL` in its own pseudo-terminal of 80x25: it logs on
under a given name, passes the title screen, spins a number of $1 bets, quits
and says no to another round and to the top ten. The driver follows the
program's output: the jackpot field it prints at every status refresh and
the command prompt it draws before every key.
"""

import fcntl
import os
import pty
import re
import select
import signal
import struct
import termios
import threading
import time

JACKPOT_FIELD = re.compile(rb"\x1b\[5;44f\x1b\[[0-9;]*m(-?\$[0-9,.]+)")
COMMAND_PROMPT = b"\x1b[22;34f\x1b[0;30;40m"
WIN_FIELD = re.compile(rb"\x1b\[14;34f\x1b\[[0-9;]*m(-?\$[0-9,.]+)")
FINAL_SCORE = re.compile(rb"Your final score is (-?\$[0-9,.]+)")
RECORD = 62


def money(text):
    """Money text ("$1,234", "-$7", "$2.50") as ten-thousandths."""
    if isinstance(text, bytes):
        text = text.decode()
    sign = -1 if text.startswith("-") else 1
    digits = text.lstrip("-$").replace(",", "")
    whole, _, frac = digits.partition(".")
    return sign * (int(whole or "0") * 10000 + int((frac + "0000")[:4]))


def dollars(amount):
    return "$%s" % format(amount / 10000, ",.2f").rstrip("0").rstrip(".")


class Session:
    """One `spfort LOCAL` in its own pseudo-terminal (or, with other
    arguments, a door run whose caller is on that terminal)."""

    def __init__(self, spfort, game_dir, env=None, args=("LOCAL",)):
        self.output = b""
        self.started = time.time()
        self.ended = None   # when it was reaped
        self.cpu = None     # its processor seconds, user and system
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.chdir(game_dir)
                e = dict(os.environ)
                e["TERM"] = "xterm"
                e.update(env or {})
                os.execve(spfort, [spfort] + list(args), e)
            finally:
                os._exit(127)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.status = None
        self._reaping = threading.Lock()

    def pump(self, timeout):
        """Reads what the program wrote, waiting at most `timeout` s."""
        r, _, _ = select.select([self.fd], [], [], max(timeout, 0))
        if not r:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        if not data:
            self.reap(block=True)
            return False
        self.output += data
        return True

    def wait_for(self, test, deadline):
        """Pumps until test(output) holds; False at the deadline or exit."""
        while not test(self.output):
            if self.status is not None or time.time() > deadline:
                return False
            self.pump(min(0.2, deadline - time.time()))
            self.reap()
        return True

    def send(self, data):
        os.write(self.fd, data)

    def reap(self, block=False):
        # The player and the killer of a session may both reap it.
        with self._reaping:
            if self.status is None:
                pid, status, usage = os.wait4(self.pid, 0 if block else os.WNOHANG)
                if pid == self.pid:
                    self.status = status
                    self.ended = time.time()
                    self.cpu = usage.ru_utime + usage.ru_stime
            return self.status

    def jackpot_wins(self):
        """What each jackpot win paid: a win restarts the jackpot, so the
        next refresh shows less than the one before, and the win field
        shows the amount paid just before."""
        events = sorted([(m.start(), "j", money(m.group(1))) for m in JACKPOT_FIELD.finditer(self.output)] +
                        [(m.start(), "w", money(m.group(1))) for m in WIN_FIELD.finditer(self.output)])
        wins, shown, last_win = [], None, None
        for _, kind, value in events:
            if kind == "w":
                last_win = value
            elif shown is not None and value < shown:
                wins.append(last_win)
                shown = value
            else:
                shown = value
        return wins

    def kill(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.reap(block=True)

    def close(self):
        self.kill()
        try:
            os.close(self.fd)
        except OSError:
            pass

    def jackpots(self):
        """The jackpot of every status refresh (the local screen gets each
        figure twice: drawn, then mirrored)."""
        values = []
        for m in JACKPOT_FIELD.findall(self.output):
            if not values or money(m) != values[-1]:
                values.append(money(m))
        return values


def play(session, name, spins, deadline, logon=True, before_quit=None):
    """Plays one scripted session (logging on by name when `logon`, calling
    `before_quit` just before its `q`); returns a dict of what it saw, with
    "final" (the final score) None when it did not get that far, and "end"
    the seconds from its `q` to the first question after it (the record,
    the high score and the bulletins are written in between)."""
    seen = {"name": name, "final": None, "spins": 0, "refreshes": 0,
            "wins": [], "exit": None, "end": None, "wall": None, "cpu": None}
    s = session
    if logon:
        if not s.wait_for(lambda o: b"Logon Name (Real Name):" in o, deadline):
            return seen
        s.send(name.encode() + b"\r")
    if not s.wait_for(lambda o: b"more time(s) today!" in o, deadline):
        return seen
    s.send(b"\r")
    for k in range(spins + 1):
        if not s.wait_for(lambda o: o.count(COMMAND_PROMPT) > k, deadline):
            return seen
        seen["spins"] = k
        if k < spins:
            s.send(b"1")
    if before_quit is not None:
        before_quit()
    quit_at = time.time()
    s.send(b"q")
    if not s.wait_for(lambda o: FINAL_SCORE.search(o) is not None, deadline):
        return seen
    # The record, the high score and the top ten are written before the
    # first question.
    if not s.wait_for(lambda o: b"TOP TEN" in o or b"another round" in o, deadline):
        return seen
    seen["end"] = time.time() - quit_at
    seen["final"] = money(FINAL_SCORE.search(s.output).group(1))
    seen["refreshes"] = len(s.jackpots())
    seen["wins"] = s.jackpot_wins()
    if b"another round" in s.output:
        s.send(b"n")
        s.wait_for(lambda o: b"TOP TEN" in o, deadline)
    s.send(b"n")
    while s.reap() is None and time.time() < deadline:
        s.pump(0.2)
    if s.status is not None and os.WIFEXITED(s.status):
        seen["exit"] = os.WEXITSTATUS(s.status)
        seen["wall"] = s.ended - s.started
        seen["cpu"] = s.cpu
    return seen


# ---- the files -------------------------------------------------------------

def quoted_items(text):
    """The items of a quoted-form file: texts in quotes, numbers bare."""
    items, i = [], 0
    while i < len(text):
        c = text[i]
        if c in ", \r\n":
            i += 1
        elif c == '"':
            end = text.find('"', i + 1)
            if end < 0:
                raise ValueError("unclosed quote")
            items.append(text[i + 1:end])
            i = end + 1
        else:
            m = re.match(r"-?(\d+\.?\d*|\.\d+)", text[i:])
            if not m:
                raise ValueError("not a number at %r" % text[i:i + 10])
            items.append(m.group(0))
            i += len(m.group(0))
    return items


def read_players(path):
    """The records of players.dat and the length of a partial tail."""
    if not os.path.exists(path):
        return [], 0
    data = open(path, "rb").read()
    records = []
    for n in range(len(data) // RECORD):
        r = data[n * RECORD:(n + 1) * RECORD]
        records.append({
            "name": r[:40].decode("cp437").rstrip(" "),
            "date": r[40:50].decode("cp437"),
            "money": int.from_bytes(r[50:58], "little", signed=True),
            "plays": int.from_bytes(r[58:62], "little", signed=True),
        })
    return records, len(data) % RECORD


def check_files(game_dir, names):
    """Every data file whole and in its form; players.dat holding only
    known callers (and the placeholder of a reset), each at most once.
    Returns a list of problems (empty when all is well)."""
    problems = []

    def path(n):
        return os.path.join(game_dir, n)

    def text(n):
        return open(path(n), "rb").read().decode("cp437")

    forms = {"maint.dat": 2, "sfhigh.dat": 5, "jackpot.dat": 1, "spfort.bul": 20}
    for name, count in forms.items():
        if name == "maint.dat" and not os.path.exists(path(name)):
            continue  # made by the first session start
        try:
            t = text(name)
            items = quoted_items(t)
            if len(items) != count or not t.endswith("\r\n"):
                problems.append("%s: %d items, want %d" % (name, len(items), count))
        except (OSError, ValueError) as e:
            problems.append("%s: %s" % (name, e))
    try:
        lines = text("spfort.bul").split("\r\n")
        if len(lines) != 11 or lines[-1] != "":
            problems.append("spfort.bul: %d lines" % (len(lines) - 1))
        scores = [money("$" + quoted_items(l)[1]) for l in lines[:-1]]
        if scores != sorted(scores, reverse=True):
            problems.append("spfort.bul: not sorted")
    except (OSError, ValueError, IndexError) as e:
        problems.append("spfort.bul: %s" % e)
    # The bulletins are replaced whole: 19 lines in colour, 20 plain.
    for bulletin, lines in (("local.bul", 19), ("spfort.ans", 19), ("spfort.asc", 20)):
        if not os.path.exists(path(bulletin)):
            continue  # not written until the first session ends
        t = text(bulletin)
        if t.count("\r\n") != lines or not t.endswith("\r\n"):
            problems.append("%s: not whole" % bulletin)
    if os.path.exists(path("players.dat")):
        records, tail = read_players(path("players.dat"))
        seen = set()
        for n, r in enumerate(records, 1):
            if r["name"] == "\0" * 40 and r["money"] == 0:
                continue  # the placeholder of a weekly reset
            if r["name"] not in names:
                problems.append("players.dat record %d: unknown caller %r" % (n, r["name"]))
            elif r["name"] in seen:
                problems.append("players.dat record %d: %s twice" % (n, r["name"]))
            if not re.fullmatch(r"\d\d-\d\d-\d{4}", r["date"]) or r["plays"] < 1:
                problems.append("players.dat record %d: damaged %r" % (n, r))
            seen.add(r["name"])
        if tail:
            problems.append("players.dat: a partial record of %d bytes" % tail)
    return problems
