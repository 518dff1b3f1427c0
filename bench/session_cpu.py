#!/usr/bin/env python3
"""session_cpu.py -- the CPU a headless door spends on a whole session, beside
its floor. The built door is started as a BBS service starts it: a session
of its own, no controlling terminal, no sysop's terminal, the caller on a
socket pair on standard input and output, as ENiGMA½ and Synchronet's
standard-I/O entry hand it over. The caller sends the whole session at once
(Enter at the title, a $1 bet per spin and one more, which ends the session,
then no to another round and to the top ten) and reads everything. The
door's CPU is the scheduler's own count (perf stat's task-clock) where perf
is installed, else the user and system time of wait4(), which the kernel may
only sample at its clock tick: too coarse for a few milliseconds. The floor
is `replay_bytes`, a program linked with the same libraries that sends the
very bytes the door sent to the same kind of caller and reads its keys, so
that start-up, linking and the system calls of a session's worth of output
are in both. Where /dev/shm is a RAM disk, the door's session is run there
too: the CPU the door spends with the kernel's work for its files (new
inodes, fsync, rename) all but gone, so that what is the door's and what
is the disk's shows apart. Where valgrind is installed, one session and
its floor are also counted in instructions (callgrind's count, the
kernel's work not in it), a figure the machine's load does not move.

  session_cpu.py <build-dir> <data-dir> [spins] [runs]
"""

import os
import shutil
import socket
import statistics
import sys
import tempfile
import time


def lay_game(data_dir, root):
    game = os.path.join(root, "game")
    bbs = os.path.join(root, "bbs")
    shutil.copytree(data_dir, game)
    os.makedirs(bbs)
    with open(os.path.join(game, "spfort.cfg"), "wb") as f:
        f.write(b"%s/door32.sys\r\nBench BBS\r\nThe\r\nSysop\r\n" % bbs.encode())
    return game, bbs


PERF = "/usr/bin/perf"
VALGRIND = "/usr/bin/valgrind"


def run(argv, cwd, keys, env_extra, door32=None, title=b"", instructions=False):
    """Runs argv on one end of a socket pair (standard input and output), sends `keys`, reads to
    the end; returns (bytes received, cpu seconds). With `title`, the keys go once that text has
    come. With `instructions`, the program runs under valgrind's callgrind and the second value
    is the count of instructions it ran, its own and its libraries', start-up included."""
    door, caller = socket.socketpair()
    if door32 is not None:
        with open(door32[0], "w") as f:
            f.write("2\n-1\n38400\nBench BBS 1.0\n7\nJohn Doe\nJohnny\n100\n%s\n1\n1\n" % door32[1])
    env = dict(os.environ)
    env.update(env_extra)
    counted = None
    if instructions:
        counted = tempfile.NamedTemporaryFile(suffix=".callgrind", delete=False).name
        argv = [VALGRIND, "--tool=callgrind", "--callgrind-out-file=" + counted] + argv
    elif os.access(PERF, os.X_OK):
        counted = tempfile.NamedTemporaryFile(suffix=".perf", delete=False).name
        argv = [PERF, "stat", "-x,", "-e", "task-clock", "-o", counted, "--"] + argv
    pid = os.fork()
    if pid == 0:
        os.setsid()
        os.dup2(door.fileno(), 0)
        os.dup2(door.fileno(), 1)
        os.dup2(os.open("/dev/null", os.O_RDWR), 2)
        try:
            os.chdir(cwd)
            os.execve(argv[0], argv, env)
        finally:
            os._exit(127)
    door.close()
    got = bytearray()
    caller.settimeout(20)
    # The keys go once the title is on the caller's screen: a key typed
    # during the terminal questions is the start-up's to keep or drop.
    while title and title not in got:
        chunk = caller.recv(65536)
        if not chunk:
            break
        got += chunk
    caller.sendall(keys)
    while True:
        try:
            chunk = caller.recv(65536)
        except (socket.timeout, ConnectionResetError):
            break
        if not chunk:
            break
        got += chunk
    caller.close()
    _, status, usage = os.wait4(pid, 0)
    if b"Thank you for using" not in got and title:
        print("the session did not end as scripted", file=sys.stderr)
    if os.WEXITSTATUS(status) != 0:
        print("exit status %d" % os.WEXITSTATUS(status), file=sys.stderr)
    cpu = usage.ru_utime + usage.ru_stime
    if counted is not None and instructions:
        cpu = 0
        with open(counted) as f:
            for line in f:
                if line.startswith("summary:"):
                    cpu = int(line.split()[1])
        os.unlink(counted)
    elif counted is not None:
        with open(counted) as f:
            for line in f:
                if "task-clock" in line and line.split(",")[0].replace(".", "").isdigit():
                    cpu = float(line.split(",")[0]) / 1000
        os.unlink(counted)
    return bytes(got), cpu


def sessions(build, data, parent, keys, runs, floor, instructions=False):
    """The door's CPU for `runs` sessions in a game directory under `parent`
    (None: the default temporary folder), and with `floor` the floor's
    beside each; (door cpu list, floor cpu list, bytes to the caller). With
    `instructions`, instruction counts in place of the CPU."""
    spfort = os.path.join(build, "spfort")
    replay = os.path.join(build, "replay_bytes")
    door_cpu, floor_cpu, size = [], [], 0
    with tempfile.TemporaryDirectory(dir=parent) as root:
        game, bbs = lay_game(data, root)
        sent = os.path.join(root, "sent.bin")
        # Five seconds past the minute: at a second divisible by 30 every
        # prompt redraws the sysop's status rows, and a session sent at once
        # would spend all its prompts in such a second, as no session
        # played by hand does.
        env = {"SPFORT_SEED": "7", "SPFORT_CLOCK": "01-08-2024 10:00:05",
               "SPFORT_CONSOLE": "none", "TERM": "ansi"}
        for i in range(runs):
            # A new caller each time, so every run plays the same session.
            for name in ("players.dat", "sfhigh.dat", "maint.dat"):
                if os.path.exists(os.path.join(game, name)):
                    os.remove(os.path.join(game, name))
            shutil.copy(os.path.join(data, "sfhigh.dat"), game)
            got, cpu = run([spfort, os.path.join(game, "spfort.cfg")], game, keys, env,
                           (os.path.join(bbs, "door32.sys"), "60"), b"to Continue", instructions)
            door_cpu.append(cpu)
            if i == 0:
                with open(sent, "wb") as f:
                    f.write(got)
                size = len(got)
            if floor:
                _, cpu = run([replay, sent], root, keys, {}, instructions=instructions)
                floor_cpu.append(cpu)
            time.sleep(0.05)
    return door_cpu, floor_cpu, size


def ram_disk():
    """/dev/shm when it is a RAM disk (tmpfs) this user may write in, else None."""
    try:
        with open("/proc/mounts") as f:
            mounted = any(l.split()[1:3] == ["/dev/shm", "tmpfs"] for l in f)
    except OSError:
        return None
    return "/dev/shm" if mounted and os.access("/dev/shm", os.W_OK | os.X_OK) else None


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    build, data = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    spins = int(sys.argv[3]) if len(sys.argv) > 3 else 75
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 7
    # A bet with no spins left ends the session: one more than the spins.
    keys = b"\r" + b"1" * (spins + 1) + b"NN"
    door_cpu, floor_cpu, size = sessions(build, data, None, keys, runs, True)
    door_ms = statistics.median(door_cpu) * 1000
    floor_ms = statistics.median(floor_cpu) * 1000
    print("%d spins sent at once, %d bytes to the caller, median of %d runs" % (spins, size, runs))
    print("door   %6.1f ms CPU (min %.1f, max %.1f)" % (door_ms, min(door_cpu) * 1000, max(door_cpu) * 1000))
    print("floor  %6.1f ms CPU (the same bytes replayed by a program with the same libraries)" % floor_ms)
    print("door / floor: %.2f (goal: at most 1.4)" % (door_ms / floor_ms if floor_ms else 0))
    if os.access(VALGRIND, os.X_OK):
        # Instructions do not wander with the machine's load and clock as
        # its CPU time does: one session under callgrind, and its floor.
        door_ir, floor_ir, _ = sessions(build, data, None, keys, 1, True, True)
        if door_ir[0] and floor_ir[0]:
            print("instructions: door %.2f M, floor %.2f M, door / floor: %.2f"
                  % (door_ir[0] / 1e6, floor_ir[0] / 1e6, door_ir[0] / floor_ir[0]))
    shm = ram_disk()
    if shm is not None:
        ram_cpu, _, _ = sessions(build, data, shm, keys, runs, False)
        ram_ms = statistics.median(ram_cpu) * 1000
        print("door   %6.1f ms CPU with its game directory on a RAM disk (%s): %.2f x the floor;"
              " the rest, %.1f ms, is the disk's work for the game's files"
              % (ram_ms, shm, ram_ms / floor_ms if floor_ms else 0, door_ms - ram_ms))
    return 0


if __name__ == "__main__":
    sys.exit(main())
