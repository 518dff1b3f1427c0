#!/usr/bin/env python3
"""fuzz_seeds.py -- writes the seed corpus of every fuzz target, made of the
tests' fixtures: the files in data/ and the golden files, the drop files the
door tests lay out, the game's own prompts, key and caller byte sequences.

    python3 scripts/fuzz_seeds.py OUTDIR     (OUTDIR/<target>/<seed>)

Every target's input starts with a few choice bytes (see tests/fuzz/); the
seeds put plain choices in front of each fixture.
"""

import codecs
import glob
import os
import re
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SEP = b"\0--8<--\0"  # between the files of one input (tests/fuzz/fuzz_support.h)


def read(path):
    return open(path, "rb").read()


def c_strings(path):
    """Every brace list of three or more C string literals in a test file."""
    src = open(path, encoding="utf-8", errors="replace").read()
    lists = []
    for m in re.finditer(r"\{((?:\s*\"(?:[^\"\\]|\\.)*\"\s*,?)+)\}", src):
        items = re.findall(r"\"((?:[^\"\\]|\\.)*)\"", m.group(1))
        if len(items) >= 3:
            lists.append([codecs.escape_decode(i.encode("latin-1", "replace"))[0] for i in items])
    return lists


def record(name, date=b"01-08-2024", money=5000000, plays=1):
    return name.ljust(40)[:40] + date + struct.pack("<qi", money, plays)


def seeds():
    data = {os.path.basename(p): read(p) for p in glob.glob(os.path.join(ROOT, "data", "*"))}
    golden = {p: read(p) for p in glob.glob(os.path.join(ROOT, "tests", "*", "golden", "*"))}
    text_files = [v for k, v in data.items() if not k.startswith("sf") or k == "sfhigh.dat"]
    text_files += [v for k, v in golden.items() if not k.endswith((".ans", ".txt"))]
    out = {}

    # The quoted form: 16 choices of item type, then a file.
    patterns = [bytes([0, 1] * 8), bytes([0, 1, 0, 0, 1] * 3 + [4]), bytes([2] * 16),
                bytes([1, 2, 1, 2, 0, 0, 2] * 2 + [5, 4]), bytes([3] * 16), bytes([4] * 16)]
    out["quoted_form_fuzz"] = [p + f for f in text_files for p in patterns]

    # The game's files: a day, then maint, display, timeout, nostatus,
    # sysop.cfg, jackpot, sfhigh, spfort.bul (and web.cfg in the last seed).
    maint = b"45299\r\n45292\r\n"
    files = [maint] + [data.get(n, b"") for n in ("display.dat", "timeout.dat", "nostatus.dat",
                                                  "sysop.cfg", "jackpot.dat", "sfhigh.dat",
                                                  "spfort.bul")]
    out["game_files_fuzz"] = [bytes([d]) + SEP.join(files) for d in (0, 7, 14)]
    out["game_files_fuzz"].append(bytes([3]) + SEP.join(files + [b"top.html\r\ntop.json\r\n"]))

    # players.dat: allowance, name length, name, records.
    players = record(b"BOB") + record(b"JOHN DOE") + record(b"\0" * 40, b"\0" * 10, 0, 0)
    out["players_fuzz"] = [bytes([4, 8]) + b"JOHN DOE" + players,
                           bytes([4, 3]) + b"ANN" + players + b"tail",
                           bytes([1, 8]) + b"JOHN DOE" + record(b"JOHN DOE", money=0)]

    # Display files: pause, mode, ANSI, no keys, then the file.
    shows = [v for k, v in data.items() if k.startswith("sf") and k != "sfhigh.dat"]
    shows += [v for k, v in golden.items() if k.endswith((".ans", ".txt"))]
    shows += [b"".join(b"line %d\r\n" % i for i in range(60))]
    out["display_file_fuzz"] = [bytes([1, 1, 1, 0]) + f for f in shows]

    # ColorPrint: the switches, then the game's prompts with their markup.
    prompts = []
    for src in glob.glob(os.path.join(ROOT, "src", "*", "*.cpp")):
        for s in re.findall(r"\"((?:[^\"\\]|\\.)*[`~@^|{}](?:[^\"\\]|\\.)*)\"",
                            open(src, encoding="utf-8").read()):
            prompts.append(codecs.escape_decode(s.encode())[0])
    prompts += [b"*~dark~ %|blink| {brace} @at@ ^caret^", b"`unclosed", b"**~~%%"]
    out["color_print_fuzz"] = [bytes([17, 0, 0, 0, 3, 11, 0, 1, 0, 1, 1, 1, 0]) + p
                               for p in sorted(set(prompts))]

    # LineInput: length, time limit, switches, position, no local keys,
    # then what the caller sends.
    caller = [b"john doe\r", b"12345678\r", b"ab\x08\x7fc\r", b"\x1b[A\x1b[1;5Cx\r",
              b"\xff\xfb\x01\xff\xfd\x03hi\r", b"word " * 20 + b"\r", b"\x00*\r"]
    out["line_input_fuzz"] = [bytes([40, 1, 0, 1, 22, 1, 0, 0, 0]) + c for c in caller] + \
                             [bytes([1, 1, 1, 1, 22, 34, 0, 0, 0]) + c for c in caller]

    # Drop files: the format, minutes, then the file and those beside it.
    names = ["door_sys", "door32_sys", "dorinfo_def", "callinfo_bbs", "sfdoors_dat",
             "userinfo_dat", "tribbs_sys", "gtuser_bbs"]
    drops = []
    for index, name in enumerate(names):
        for test in glob.glob(os.path.join(ROOT, "tests", "door", name + "*_test.cpp")):
            for lines in c_strings(test):
                for end in (b"\r\n", b"\n"):
                    drops.append(bytes([index, 60]) + b"".join(l + end for l in lines))
    # USERINFO.DAT with a DOOR.SYS of the DOOR.SYS test beside it.
    door_sys = [d[2:] for d in drops if d[0] == 0][:1]
    drops += [bytes([5, 60]) + d[2:] + SEP + door for d in drops if d[0] == 5 for door in door_sys]
    pcb = os.path.join(ROOT, "tests", "door", "pcboard")
    if os.path.isdir(pcb):
        dat, users = read(os.path.join(pcb, "PCBOARD.DAT")), read(os.path.join(pcb, "USERS"))
        sys_ = read(os.path.join(pcb, "PCBOARD.SYS"))
        drops.append(bytes([8, 60]) + SEP.join([sys_, dat, users]))
        for f in glob.glob(os.path.join(pcb, "USERS*.SYS")):
            drops.append(bytes([9, 60]) + SEP.join([read(f), sys_, dat, users]))
    # BBSDEV.DRP as ENiGMA writes it.
    drp = b"\r\n".join([b"1.0", b"stdio", b"", b"tester", b"2", b"80", b"25", b"Y", b"N", b"",
                        b"", b"IBM437", b"en-US", b"ENiGMA 0.5.0", b"RealBBS Test", b"sysop",
                        b"30", b"1", b"N", b""])
    drops.append(bytes([10, 60]) + drp)
    out["drop_files_fuzz"] = drops

    # The sysop's keys: a terminal, a piece size, then what its keys send.
    keys = [b"\x1b[A\x1b[B\x1b[C\x1b[D", b"\x1bOP\x1bOQ\x1b[15~\x1b[19~\x1b[21~",
            b"\x1b[[A\x1b[[E", b"\x1bx\x1bn\x1b", b"\x1b[1;5D\x1b[H\x1b[F\x1b[1~",
            b"\x1b[M !!\x1b[<0;1;1M", "h\u00e9llo \u2591".encode(), b"\x7f\x08\r"]
    out["key_decoder_fuzz"] = [bytes([t, p]) + k for t in range(6) for p in (0, 3) for k in keys]

    # The telnet filter: a piece size, then a client's negotiation and keys.
    out["telnet_filter_fuzz"] = [bytes([3]) + c for c in caller] + [
        bytes([0]) + b"\xff\xfd\x18\xff\xfa\x18\x00xterm\xff\xf0\xff\xff\r\x00q\r\n"]
    # The cursor-report filter: a piece size, then a terminal's answers
    # among the caller's keys.
    out["cursor_reports_fuzz"] = [bytes([p]) + c for p in (0, 2) for c in caller] + [
        bytes([0]) + b"\x1b[25;80R\r\x1b[25;3R1", bytes([1]) + b"a\x1b[2\x1b[50;132Rb\x1b[A",
        bytes([3]) + b"\x1b\x1b[0025;0080R\x1b[12345;1R\x1b[1;2P"]

    # A league packet: a choice (1: signed by the target's member first),
    # then a body, or a whole packet, of the league's form; and a
    # league.dat with a packet the hub is to pass on.
    body = (b"SPFORT LEAGUE 1\nleague Fuzz League\nfrom 1:1/2\nnumber 3\ngrowth 1500\n"
            b"folded 1 100000000 100000000 0\nweek 45299\n"
            b"win 2 1704888000 100001500 1500 JOHN DOE\n"
            b"top 50000 1704888000 MARY\ntop 700 1704888001 BOB\nend\n")
    store = (b"SPFORT LEAGUE STATE 1\nsent 1 1704888000\n" +
             body.replace(b"from 1:1/2", b"from 1:1/1") + body +
             b"forward 1:1/3\n" + body + b"sig " + b"00" * 64 + b"\n")
    out["league_packet_fuzz"] = [b"\x01" + body, b"\x00" + body + b"sig " + b"00" * 64 + b"\n",
                                 b"\x01" + body.replace(b"from 1:1/2", b"from 1:1/3"),
                                 b"\x00" + store]
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for target, inputs in seeds().items():
        d = os.path.join(sys.argv[1], target)
        os.makedirs(d, exist_ok=True)
        for n, seed in enumerate(inputs):
            open(os.path.join(d, "seed%03d" % n), "wb").write(seed)


if __name__ == "__main__":
    main()
