#!/usr/bin/env python3
"""Writes the PCBoard fixtures of pcboard_test.cpp and the bytes their
write-back must give (the *.golden files), each laid out byte by byte here
on its own, so the test checks the door against an independent account.

The session the goldens describe: the sysop raised the level to 300 and
switched the page bell off, 27 minutes were used, 33 are left, the sysop
took 5 minutes (TimeAdjust -5), and the door ends at 12:00:00.
Run from anywhere: python3 tests/door/pcboard/make_fixtures.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def put(buf, offset, data):
    buf[offset:offset + len(data)] = data


def text(s, width, pad=b' '):
    b = s.encode('ascii')[:width]
    return b + pad * (width - len(b))


def i16(v):
    return struct.pack('<h', v) if -32768 <= v < 32768 else struct.pack('<H', v & 0xFFFF)


def filler(size, seed):
    # Bytes no field names, NULs and high bytes among them: they must
    # come back exactly as they were.
    return bytearray((i * 37 + seed) % 256 for i in range(size))


# ---- PCBOARD.SYS ------------------------------------------------------------
pcb = filler(128, 11)
put(pcb, 0, b'-1')          # local display
put(pcb, 2, b' 0')          # printer
put(pcb, 4, b'-1')          # page bell
put(pcb, 6, b' 0')          # caller alarm
put(pcb, 8, b' ')           # sysop flag
put(pcb, 9, b'-1')          # error-correcting
put(pcb, 11, b'Y')          # graphics
put(pcb, 13, b'38400')
put(pcb, 18, b'28800')
put(pcb, 23, i16(2))        # user record
put(pcb, 25, text('JOHN', 15))
put(pcb, 40, text('SECRET', 12))
put(pcb, 52, i16(710))      # log-on minute
put(pcb, 54, i16(5))        # minutes used
put(pcb, 56, b'11:50')
put(pcb, 80, b' FR ')       # language
put(pcb, 84, text('JOHN DOE', 25))
put(pcb, 109, i16(60))      # minutes allowed
pcb[111] = 2                # node
put(pcb, 125, b'1')         # port

# ---- PCBOARD.DAT ------------------------------------------------------------
dat = ['PCBoard line %d' % n for n in range(1, 121)]
dat[28] = '/PCB/MAIN/USERS'
dat[77] = '-1'

# ---- the user file: three records, the caller's is record 2 -------------------
user = filler(400, 5)
put(user, 25, text('SPRINGFIELD, IL', 24))
put(user, 61, text('217-555-0199', 13))
put(user, 74, text('217-555-0100', 13))
put(user, 87, b'260314')
put(user, 98, b'N')
put(user, 99, b'Z')
put(user, 101, b'260313')
user[107] = 100
put(user, 108, i16(42))
user[110] = 24
put(user, 111, i16(5))
put(user, 113, i16(12))
put(user, 123, text('Likes slots', 30))
put(user, 185, b'991231')
users = filler(400, 1) + user + filler(400, 3)

# ---- USERS.SYS --------------------------------------------------------------
def users_sys(version, size, alias):
    r = filler(size, 17)
    put(r, 0, i16(version))
    r[39] = 0
    put(r, 40, text('JOHN DOE', 26, b'\0'))
    put(r, 66, text('SPRINGFIELD, IL', 25, b'\0'))
    put(r, 91, text('SECRET', 13, b'\0'))
    put(r, 104, text('217-555-0199', 14))
    put(r, 118, text('217-555-0100', 14))
    put(r, 134, b'10:00 ')
    r[140] = 1              # expert
    put(r, 141, b'Z')
    put(r, 145, i16(100))
    put(r, 147, i16(42))
    r[149] = 24
    put(r, 150, i16(5))
    put(r, 152, i16(12))
    put(r, 154, b'\x01\x02\x03\x04')
    put(r, 158, text('Likes slots', 31, b'\0'))
    put(r, 220, i16(10))    # time credit
    put(r, 226, i16(7))
    put(r, 250, struct.pack('<i', 123456))
    put(r, 254, struct.pack('<i', -2))
    if size >= 285:
        r[258] = ord('1') if alias else ord('0')
        put(r, 259, text('Johnny', 26) if alias else bytes(range(200, 226)))
    return r


def users_sys_after(r):
    r = bytearray(r)
    r[39] = 1
    put(r, 134, b'12:00 ')
    put(r, 141, b'Z')
    put(r, 145, i16(300))
    r[149] = 24
    put(r, 150, i16(5))
    put(r, 152, i16(12))
    put(r, 220, i16(10 - 5))
    # 991231: 99 x 365.25 rounded down, 31, and 334 days before December
    put(r, 222, i16(36159 + 31 + 334))
    return r


def pcb_after():
    # The language text at 80 and every byte no field names stay as read.
    p = bytearray(pcb)
    put(p, 0, b'-1')
    put(p, 2, b' 0')
    put(p, 4, b' 0')        # the page bell switched off
    put(p, 6, b' 0')
    put(p, 8, b'X')         # blank, and PCBOARD.DAT line 78 is -1
    put(p, 11, b'Y')
    put(p, 54, i16(27))
    put(p, 109, i16(33))
    return p


def users_after(expert):
    u = bytearray(user)
    u[107] = 255            # 300 does not fit the byte
    put(u, 98, expert)
    return filler(400, 1) + u + filler(400, 3)


files = {
    'PCBOARD.SYS': pcb,
    'PCBOARD.DAT': ('\r\n'.join(dat) + '\r\n').encode('ascii'),
    'USERS': users,
    'USERS285.SYS': users_sys(1500, 285, True),
    'USERS285_NOALIAS.SYS': users_sys(1510, 285, False),
    'USERS258.SYS': users_sys(1400, 258, False),
    'USERS1500_SHORT.SYS': users_sys(1500, 258, False),
    'pcboard_sys.golden': pcb_after(),
    'users_type1.golden': users_after(b'N'),
    'users_type2.golden': users_after(b'Y'),
}
for name in ('USERS285.SYS', 'USERS285_NOALIAS.SYS', 'USERS258.SYS', 'USERS1500_SHORT.SYS'):
    files[name[:-4].lower() + '.golden'] = users_sys_after(files[name])

for name, data in files.items():
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(bytes(data))
