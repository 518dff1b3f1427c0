#!/usr/bin/env python3
"""make_screens.py -- draws the game's ten screen files, data/sf*.dat.

Each screen is drawn on an 80 x 25 grid of cells and written as ANSI art in
code page 437 with CR LF line ends. Every file is a cursor-moving one: it
starts with ESC[s, each line begins with an absolute cursor position, and the
cells the game prints into are skipped with ESC[nC instead of being written,
so the door sends the file in one piece and never pages it, and nothing of
the art lands where the game's figures go. Rows 23 to 25 are never drawn: row
23 is the press-Enter prompt's, rows 24 and 25 the sysop's status lines.

    python3 scripts/make_screens.py            # writes data/
    python3 scripts/make_screens.py --check    # fails if data/ is stale
    python3 scripts/make_screens.py --out DIR  # writes elsewhere
    python3 scripts/make_screens.py --png docs # pictures for the README

Python 3 standard library only; --png runs ansilove (Debian: apt-get install
ansilove) on the files in data/, on the two screens of a real session the
end-to-end test ReadmePictures keeps in docs/ (a game in progress, the hall
of fame) and on the colour bulletin the bulletin test pins, and makes sure
ansilove draws each screen file as a terminal shows it. Every picture notes
in itself the SHA-256 of the file it was drawn from, and --check also fails
when a picture in docs/ was drawn from another file than the one there now.
"""

import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import zlib

# The PC text palette.
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = range(8)
DARK, LBLUE, LGREEN, LCYAN, LRED, LMAGENTA, YELLOW, WHITE = range(8, 16)

# PC colour numbers to ANSI's: the two orders differ in where blue and red,
# cyan and brown sit.
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]

ESC = "\x1b"
ROWS, COLS = 25, 80
LAST_ART_ROW = 22  # row 23 is the prompt's; 24 and 25 the status lines'
MAX_LINES = 22     # the door's text row after a file is its line count

# The house colours: a red cabinet trimmed in yellow, bright labels.
FRAME = (YELLOW, RED)
LABEL = WHITE
KEY = YELLOW
TEXT = GREY
RULE = RED


class Screen:
    """An 80 x 25 grid of cells and the places the game keeps for itself."""

    def __init__(self, name):
        self.name = name
        self.cells = {}  # (row, col) -> (char, fg, bg)
        self.free = []   # (row, first col, last col, what)

    def keep_free(self, row, first, last, what):
        self.free.append((row, first, last, what))

    def is_free(self, row, col):
        return any(r == row and a <= col <= b for r, a, b, _ in self.free)

    def put(self, row, col, text, fg, bg=BLACK):
        """Writes text from (row, col); returns the column after it.

        Column 80 is left alone: some terminals wrap as soon as it is written."""
        for ch in text:
            if not 1 <= row <= LAST_ART_ROW or not 1 <= col <= COLS - 1:
                raise ValueError(f"{self.name}: ({row},{col}) is off the art area")
            if self.is_free(row, col):
                raise ValueError(f"{self.name}: ({row},{col}) belongs to the game")
            byte = ch.encode("cp437")
            if byte[0] < 0x20 or byte[0] == 0x7F:
                raise ValueError(f"{self.name}: {ch!r} is a control byte in CP437")
            self.cells[(row, col)] = (ch, fg, bg)
            col += 1
        return col

    def spans(self, row, col, parts, bg=BLACK):
        """Writes (text, colour) pieces one after another."""
        for text, fg in parts:
            col = self.put(row, col, text, fg, bg)
        return col

    def centre(self, row, text, fg, bg=BLACK, left=2, right=79):
        return self.put(row, left + (right - left + 1 - len(text)) // 2, text, fg, bg)

    def centre_spans(self, row, parts, bg=BLACK, left=2, right=79):
        width = sum(len(t) for t, _ in parts)
        return self.spans(row, left + (right - left + 1 - width) // 2, parts, bg)

    def hline(self, row, first, last, ch, fg, bg=BLACK):
        self.put(row, first, ch * (last - first + 1), fg, bg)

    def box(self, top, left, bottom, right, fg, bg=BLACK, double=True):
        tl, tr, bl, br, h, v = ("╔╗╚╝═║" if double else "┌┐└┘─│")
        self.put(top, left, tl + h * (right - left - 1) + tr, fg, bg)
        for row in range(top + 1, bottom):
            self.put(row, left, v, fg, bg)
            self.put(row, right, v, fg, bg)
        self.put(bottom, left, bl + h * (right - left - 1) + br, fg, bg)

    def encode(self):
        """The file: one line per drawn row, free cells skipped, CR LF ends."""
        lines = []
        current = None
        for row in range(1, LAST_ART_ROW + 1):
            out = [f"{ESC}[{row};1H"]
            skip = 0
            drawn = False
            for col in range(1, COLS + 1):
                cell = self.cells.get((row, col))
                if cell is None or (cell[0] == " " and cell[2] == BLACK):
                    skip += 1  # the cleared screen already shows a blank here
                    continue
                if skip:
                    out.append(f"{ESC}[C" if skip == 1 else f"{ESC}[{skip}C")
                    skip = 0
                ch, fg, bg = cell
                if (fg, bg) != current:
                    out.append(sgr(fg, bg))
                    current = (fg, bg)
                out.append(ch)
                drawn = True
            if drawn:
                lines.append("".join(out))
        if not lines or len(lines) > MAX_LINES:
            raise ValueError(f"{self.name}: {len(lines)} lines")
        lines[0] = f"{ESC}[0m{ESC}[s" + lines[0]
        lines[-1] += f"{ESC}[0m"
        return ("\r\n".join(lines) + "\r\n").encode("cp437")


    def rows_in_order(self):
        """The drawing once more, with no cursor moves: every row written
        out cell by cell from column 1 (what a terminal shows after the
        file, as plain sequential ANSI)."""
        last = max(row for row, _ in self.cells)
        lines = []
        for row in range(1, last + 1):
            out = []
            current = None
            for col in range(1, COLS):
                ch, fg, bg = self.cells.get((row, col), (" ", GREY, BLACK))
                if (fg, bg) != current:
                    out.append(sgr(fg, bg))
                    current = (fg, bg)
                out.append(ch)
            lines.append("".join(out))
        return (f"{ESC}[0m" + "\r\n".join(lines) + f"{ESC}[0m\r\n").encode("cp437")


def sgr(fg, bg):
    """ESC[0;1;33;41m and the like: reset, bold for the bright half, colours."""
    bold = "1;" if fg >= 8 else ""
    return f"{ESC}[0;{bold}{30 + PC_TO_ANSI[fg & 7]};{40 + PC_TO_ANSI[bg & 7]}m"


# ---- Big letters -------------------------------------------------------------

FONT = {
    "A": [" #### ", "##  ##", "######", "##  ##", "##  ##"],
    "B": ["##### ", "##  ##", "##### ", "##  ##", "##### "],
    "C": [" #####", "##    ", "##    ", "##    ", " #####"],
    "E": ["######", "##    ", "####  ", "##    ", "######"],
    "F": ["######", "##    ", "####  ", "##    ", "##    "],
    "I": ["##", "##", "##", "##", "##"],
    "K": ["##  ##", "## ## ", "####  ", "## ## ", "##  ##"],
    "M": ["##   ##", "### ###", "## # ##", "##   ##", "##   ##"],
    "N": ["##  ##", "### ##", "######", "## ###", "##  ##"],
    "O": [" #### ", "##  ##", "##  ##", "##  ##", " #### "],
    "P": ["##### ", "##  ##", "##### ", "##    ", "##    "],
    "R": ["##### ", "##  ##", "##### ", "## ## ", "##  ##"],
    "S": [" #####", "##    ", " #### ", "    ##", "##### "],
    "T": ["######", "  ##  ", "  ##  ", "  ##  ", "  ##  "],
    "U": ["##  ##", "##  ##", "##  ##", "##  ##", " #### "],
    "W": ["##   ##", "##   ##", "## # ##", "### ###", "##   ##"],
    "Y": ["##  ##", "##  ##", " #### ", "  ##  ", "  ##  "],
    "!": ["##", "##", "##", "  ", "##"],
    " ": ["  ", "  ", "  ", "  ", "  "],
}


def big_width(word, gap=1):
    return sum(len(FONT[ch][0]) for ch in word) + gap * (len(word) - 1)


def big_text(s, top, word, colours, gap=1):
    """Block letters five rows high, centred, one colour per row."""
    col = 2 + (78 - big_width(word, gap)) // 2
    for ch in word:
        glyph = FONT[ch]
        for dy, line in enumerate(glyph):
            for dx, px in enumerate(line):
                if px == "#":
                    s.put(top + dy, col + dx, "█", colours[dy])
        col += len(glyph[0]) + gap


def pixel_art(s, top, left, pixels, palette):
    """Pictures two pixels to a cell with half blocks; '.' is no pixel.

    A cell whose two pixels differ needs one of them among the eight
    colours a background can take."""
    for y in range(0, len(pixels), 2):
        upper_row, lower_row = pixels[y], pixels[y + 1]
        for x, (u, d) in enumerate(zip(upper_row, lower_row)):
            up, down = palette.get(u), palette.get(d)
            row, col = top + y // 2, left + x
            if up is None and down is None:
                continue
            if up == down:
                s.put(row, col, "█", up)
            elif down is None:
                s.put(row, col, "▀", up)
            elif up is None:
                s.put(row, col, "▄", down)
            elif down < 8:
                s.put(row, col, "▀", up, down)
            elif up < 8:
                s.put(row, col, "▄", down, up)
            else:
                raise ValueError(f"{s.name}: no cell shows {up} over {down}")


# ---- Pieces shared by several screens ----------------------------------------

REEL_LEFT = (16, 28, 40, 52)  # the game paints its windows here, 11 wide
REEL_TOP, REEL_BOTTOM = 7, 12


def lights(s, row, first, last, bg=BLACK, colours=(YELLOW, LRED)):
    """A string of marquee bulbs, every other cell."""
    for i, col in enumerate(range(first, last + 1, 2)):
        s.put(row, col, "■", colours[i % len(colours)], bg)


def lights_down(s, col, first, last, colours=(YELLOW, LRED)):
    for i, row in enumerate(range(first, last + 1)):
        s.put(row, col, "■", colours[i % len(colours)])


def cabinet(s):
    s.box(1, 2, LAST_ART_ROW, 79, *FRAME)


def cabinet_sides(s, first, last):
    for row in range(first, last + 1):
        s.put(row, 2, "║", *FRAME)
        s.put(row, 79, "║", *FRAME)


def divider(s, row):
    s.put(row, 2, "╟", *FRAME)
    s.hline(row, 3, 78, "─", RULE)
    s.put(row, 79, "╢", *FRAME)


def header_band(s, title, row=2, edge=True):
    """The red title band under the cabinet's top edge."""
    s.hline(row, 3, 78, " ", WHITE, RED)
    lights(s, row, 4, 14, RED, (YELLOW, WHITE))
    lights(s, row, 67, 77, RED, (WHITE, YELLOW))
    s.centre(row, title, YELLOW, RED)
    if edge:
        s.put(row + 1, 2, "╠" + "═" * 76 + "╣", *FRAME)


def reel_housing(s, top, bottom, left=15, right=63):
    """The frame around the four reel windows, which fill rows top+1..bottom-1."""
    seams = [x + 11 for x in REEL_LEFT[:-1]]
    inner = range(left + 1, right)
    s.put(top, left, "╔" + "".join("╦" if c in seams else "═" for c in inner) + "╗",
          WHITE, RED)
    for row in range(top + 1, bottom):
        for c in [left, *seams, right]:
            s.put(row, c, "║", WHITE, RED)
    s.put(bottom, left, "╚" + "".join("╩" if c in seams else "═" for c in inner) + "╝",
          WHITE, RED)


BALL = ["..RR..", ".RRRR.", "RRRRRR", "RRRRRR", ".RRRR.", "..RR.."]
SEVEN = ["#######", "    ## ", "   ##  ", "  ##   ", " ##    ", " ##    "]


def lever(s, top, left, arm_row, housing_right):
    """The pull handle: a red ball, a chrome stick, an arm into the housing."""
    pixel_art(s, top, left, BALL, {"R": LRED})
    stick = left + 2
    for row in range(top + 3, arm_row):
        s.put(row, stick, "▐▌", WHITE)
    s.put(arm_row, housing_right + 1, "▄" * (stick - housing_right - 1), GREY)
    s.put(arm_row, stick, "█▌", WHITE)
    s.put(arm_row + 1, stick - 1, "▀▀▀▀", DARK)


def lucky_seven(s, top, left):
    for dy, line in enumerate(SEVEN):
        for dx, px in enumerate(line):
            if px == "#":
                s.put(top + dy, left + dx, "█", LRED)


def paint_symbol(s, reel_left, top, name):
    """A reel window painted the way the game paints it, for the title."""
    for row in range(top, top + 6):
        s.put(row, reel_left, " " * 11, RED, GREY)
    x = reel_left
    block = "█"
    if name == "cherry":
        s.put(top, x + 5, block, GREEN, GREY)
        s.put(top + 1, x + 3, block * 5, RED, GREY)
        s.put(top + 2, x + 2, block * 7, RED, GREY)
        s.put(top + 3, x + 2, block * 7, RED, GREY)
        s.put(top + 4, x + 3, block * 5, RED, GREY)
        s.put(top + 5, x + 2, "Cherry", RED, GREY)
    elif name == "lemon":
        s.put(top + 1, x + 3, block * 5, YELLOW, GREY)
        s.put(top + 2, x + 2, block * 7, YELLOW, GREY)
        s.put(top + 3, x + 2, block * 7, YELLOW, GREY)
        s.put(top + 4, x + 3, block * 5, YELLOW, GREY)
        s.put(top + 5, x + 3, "Lemon", YELLOW, GREY)
    elif name == "bar":
        for row in (top, top + 2, top + 4):
            s.put(row, x + 1, block * 9, DARK, GREY)
        s.put(top + 5, x + 4, "BAR", DARK, GREY)
    elif name == "grape":
        s.put(top + 1, x + 2, block * 7, MAGENTA, GREY)
        s.put(top + 2, x + 1, block * 9, MAGENTA, GREY)
        s.put(top + 3, x + 1, block * 9, MAGENTA, GREY)
        s.put(top + 4, x + 2, block * 7, MAGENTA, GREY)
        s.put(top + 5, x + 3, "Grape", MAGENTA, GREY)


def key_hint(s, row, col, key, words):
    """[K] words: the key bright, its brackets red."""
    return s.spans(row, col, [("[", RULE), (key, KEY), ("]", RULE), (" " + words, LABEL)])


def key_line_centred(s, row, keys):
    width = sum(len(k) + len(w) + 3 for k, w in keys) + 3 * (len(keys) - 1)
    col = 2 + (78 - width) // 2
    for k, words in keys:
        col = key_hint(s, row, col, k, words) + 3


# ---- The game screens (sf1 STANDARD, sf5 CUSTOM) ------------------------------

# Where the game prints over its screen: (row, first col, last col, field).
GAME_FIELDS = [
    (3, 12, 16, "plays left"),
    (3, 26, 45, "total won"),
    (3, 53, 72, "total lost"),
    (5, 44, 58, "jackpot"),
    *[(row, left, left + 10, f"reel {i + 1}")
      for row in range(REEL_TOP, REEL_BOTTOM + 1) for i, left in enumerate(REEL_LEFT)],
    (14, 34, 48, "last win"),
    (16, 40, 58, "wallet"),
    (21, 34, 53, "bet"),  # a repeated bet is printed 20 wide
    (22, 34, 35, "command key"),
]


def game_screen(name, custom):
    s = Screen(name)
    for field in GAME_FIELDS:
        s.keep_free(*field)
    s.put(1, 2, "╔" + "═" * 76 + "╗", *FRAME)
    cabinet_sides(s, 2, 21)
    # The figures start on row 3, so the title band has no lower edge.
    header_band(s, "S P I N F O R T U N E !   ·   " + ("CUSTOM" if custom else "STANDARD"),
               edge=False)
    s.put(3, 5, "Plays:", LABEL)
    s.put(3, 21, "Won:", LABEL)
    s.put(3, 47, "Lost:", LABEL)
    divider(s, 4)

    lights(s, 5, 17, 31)
    s.spans(5, 33, [("JACKPOT", YELLOW), (" »", LRED)])
    lights(s, 5, 61, 75, colours=(LRED, YELLOW))

    # The reel housing runs on down into the panel of the last win and wallet.
    reel_housing(s, 6, 13)
    s.put(13, 15, "╠", WHITE, RED)
    s.put(13, 63, "╣", WHITE, RED)
    for row in (14, 15, 16):
        s.put(row, 15, "║", WHITE, RED)
        s.put(row, 63, "║", WHITE, RED)
    s.put(17, 15, "╚" + "═" * 47 + "╝", WHITE, RED)
    s.put(14, 24, "Last Win:", LABEL)
    s.put(16, 32, "Wallet:", LABEL)

    # A lucky seven on the left, the handle on the right.
    lights_down(s, 4, 6, 17)
    lucky_seven(s, REEL_TOP, 6)
    lights_down(s, 77, 6, 17, (LRED, YELLOW))
    lever(s, 7, 67, 15, 63)

    if custom:
        key_line_centred(s, 18, [("E", "Enter a bet"), ("S", "Same bet again")])
    else:
        key_line_centred(s, 18, [("1", "$1"), ("2", "$5"), ("3", "$10"), ("S", "Same bet again")])
    key_line_centred(s, 19, [("H", "Help"), ("P", "Pays"), ("R", "Redraw"),
                           ("V", "Scores"), ("Q", "Quit")])
    divider(s, 20)
    s.put(21, 29, "Bet:", LABEL)
    # The command key sits in a plate let into the cabinet's bottom edge.
    s.put(22, 2, "╚" + "═" * 20 + "╡", *FRAME)
    s.put(22, 25, "Command:", YELLOW)
    s.put(22, 37, "╞" + "═" * 41 + "╝", *FRAME)
    return s


# ---- Title (sf2) --------------------------------------------------------------

def title_screen():
    s = Screen("sf2.dat")
    for row in (2, 14):  # the round's countdown and the sessions left today
        s.keep_free(row, 1, 80, "centred line")
    for row, colours in ((1, (YELLOW, WHITE)), (3, (WHITE, YELLOW))):
        s.hline(row, 2, 79, " ", WHITE, RED)
        lights(s, row, 3, 78, RED, colours)
    big_text(s, 5, "SPINFORTUNE!", [YELLOW, YELLOW, LRED, LRED, RED])
    s.centre_spans(11, [("·  ", LRED), ("THE PROGRESSIVE JACKPOT SLOT MACHINE", WHITE),
                        ("  ·", LRED)])
    s.hline(13, 2, 79, "▄", RED)
    reel_housing(s, 15, 22)
    for left, name in zip(REEL_LEFT, ("cherry", "lemon", "bar", "grape")):
        paint_symbol(s, left, 16, name)
    lucky_seven(s, 16, 5)
    lever(s, 15, 67, 20, 63)
    return s


# ---- Help (sf4 STANDARD, sf10 CUSTOM) ----------------------------------------

def help_screen(name, custom):
    s = Screen(name)
    cabinet(s)
    header_band(s, "HOW TO PLAY  ·  " + ("CUSTOM BETS" if custom else "STANDARD BETS"))
    s.centre(5, "Choose a bet and the reels spin. Symbols pay from reel 1 to the right", WHITE)
    s.centre(6, "(P shows every line), and every spin feeds the progressive jackpot.", WHITE)
    if custom:
        key_hint(s, 8, 6, "E", "Enter a bet: type the amount (up to 7 characters, e.g. 25")
        s.put(9, 10, "or 2.50) and press Enter; the reels spin at once", LABEL)
        key_hint(s, 10, 6, "S", "Spin again with the same bet; with no bet yet, or one")
        s.put(11, 10, "bigger than your wallet, it asks you to enter one", LABEL)
        row = 12
    else:
        col = key_hint(s, 8, 6, "1", "Bet $1")
        col = key_hint(s, 8, col + 4, "2", "Bet $5")
        col = key_hint(s, 8, col + 4, "3", "Bet $10")
        s.put(8, col + 4, "(the reels spin at once)", TEXT)
        key_hint(s, 9, 6, "S", "Spin again with the same bet; before your first bet it")
        s.put(10, 10, "asks you to type one (up to your wallet, then Enter)", LABEL)
        row = 11
    key_hint(s, row, 6, "H", "This help")
    key_hint(s, row, 38, "P", "The pay table")
    key_hint(s, row + 1, 6, "R", "Redraw the machine")
    key_hint(s, row + 1, 38, "V", "High scores")
    key_hint(s, row + 2, 6, "Q", "Quit: the money in your wallet becomes your score")

    divider(s, 15)
    if custom:
        notes = [
            "A bet must be above $0 and no more than your wallet; anything else is",
            "ignored and the machine simply waits for another amount. Wins are paid",
            "in whole dollars: the cents of bet x pay are dropped.",
        ]
    else:
        notes = [
            "Plays shows the spins left in this session; at 0 the next bet ends it.",
            "A bet is taken even when your wallet holds less, and at $0 or below",
            "your session is over.",
        ]
    notes += [
        "Your wallet carries over from session to session until Monday's reset.",
        "Leave with Q: a machine left idle for 3 minutes sends you back to the",
        "BBS without saving this session's money.",
    ]
    for i, note in enumerate(notes):
        s.put(16 + i, 5, note, TEXT)
    return s


# ---- Pay tables (sf6 STANDARD and other modes, sf7 CUSTOM) --------------------

SYMBOL_COLOUR = {"Cherry": LRED, "Lemon": YELLOW, "Grape": LMAGENTA,
                 "1 BAR": WHITE, "2 BAR": WHITE, "3 BAR": WHITE}

# Reel 1 to reel 4 (None: any symbol) and the multiple of the bet, in the
# order the machine tries them; the first line that matches pays, which is
# always the best line that matches. A text stands for a line of its own.
LEFT_PAYS = [
    (["Cherry"] * 4, 8), (["Cherry"] * 3 + [None], 4),
    (["Cherry"] * 2 + [None] * 2, 2), (["Cherry"] + [None] * 3, 1),
    (["Lemon"] * 4, 20), (["Lemon"] * 3 + [None], 15), (["Lemon"] * 2 + [None] * 2, 10),
    (["Grape"] * 4, 15), (["Grape"] * 3 + [None], 10), (["Grape"] * 2 + [None] * 2, 5),
]
RIGHT_PAYS = [
    (["3 BAR"] * 4, 150), (["3 BAR"] * 3 + [None], 70),
    (["2 BAR"] * 4, 100), (["2 BAR"] * 3 + [None], 45),
    (["1 BAR"] * 4, 60), (["1 BAR"] * 3 + [None], 25),
    ("bars of any kind, reels 1-4", 8), ("bars of any kind, reels 1-3", 4),
]


def pay_line(s, row, col, reels, pays):
    if isinstance(reels, str):
        s.put(row, col + 1, reels, WHITE)
    else:
        for i, reel in enumerate(reels):
            if reel is None:
                s.put(row, col + 8 * i, "  any  ", DARK)
            else:
                s.put(row, col + 8 * i, reel.center(7), SYMBOL_COLOUR[reel])
    s.put(row, col + 32, f"x{pays:>3}", YELLOW)


def pay_table_screen(name, custom):
    s = Screen(name)
    cabinet(s)
    header_band(s, "PAY TABLE  ·  " + ("CUSTOM BETS" if custom else "BETS OF $1, $5 AND $10"))
    for col in (4, 42):
        s.put(4, col, "Reel 1  Reel 2  Reel 3  Reel 4  Pays", LCYAN)
    for i, (reels, pays) in enumerate(LEFT_PAYS):
        pay_line(s, 5 + i, 4, reels, pays)
    for i, (reels, pays) in enumerate(RIGHT_PAYS):
        pay_line(s, 5 + i, 42, reels, pays)
    s.put(13, 43, "1, 2, 3 BAR: one, two, three bars.", TEXT)
    s.put(14, 43, "Everything not shown loses.", TEXT)
    divider(s, 15)
    s.centre_spans(16, [("Jack Pot! " * 4, LGREEN),
                        (" pays the WHOLE jackpot, any bet!", YELLOW)])
    divider(s, 17)
    rules = [
        [("Pays are times your bet. A win goes to your wallet and you keep the bet.",
          WHITE)],
        [("Lines start at reel 1 and run left to right; only the best line pays:", WHITE)],
        [("Cherry Cherry Lemon Cherry", LRED), (" pays x2; ", WHITE),
         ("Lemon Cherry Cherry Cherry", YELLOW), (", nothing.", WHITE)],
    ]
    if custom:
        rules.append([("Wins are whole dollars, cents dropped: $2.50 at x1 wins $2, at x2 $5.",
                       WHITE)])
    else:
        rules.append([("A $10 bet with a lone Cherry wins $10; with four Lemons it wins $200.",
                       WHITE)])
    for i, parts in enumerate(rules):
        s.spans(18 + i, 4, parts)
    return s


# ---- Refusals (sf8 no sessions left, sf9 no money) ----------------------------

def refusal_screen(name, words, lines):
    s = Screen(name)
    cabinet(s)
    for i, word in enumerate(words):
        big_text(s, 3 + 6 * i, word, [YELLOW, YELLOW, LRED, LRED, RED], gap=2)
    divider(s, 15)
    for i, parts in enumerate(lines):
        s.centre_spans(17 + i, parts)
    lights(s, 21, 4, 77)
    return s


def no_sessions_screen():
    return refusal_screen("sf8.dat", ["COME BACK", "TOMORROW"], [
        [("You have played all of your sessions for today.", WHITE)],
        [("Your wallet stays just as you left it: come back", TEXT)],
        [("tomorrow", YELLOW), (" for more spins at the machine!", TEXT)],
    ])


def no_money_screen():
    return refusal_screen("sf9.dat", ["OUT OF", "MONEY!"], [
        [("Your wallet is empty: the house wins this round.", WHITE)],
        [("A new round starts with the weekly reset on ", TEXT), ("Monday", YELLOW),
         (",", TEXT)],
        [("and every player gets a fresh wallet. See you then!", TEXT)],
    ])


# ---- High scores (sf11) -------------------------------------------------------

# The game prints the figures at column 44 and they may run to the edge.
SCORE_FIELDS = [
    (10, 44, 80, "all-time best: name"),
    (11, 44, 80, "all-time best: score"),
    (12, 44, 80, "all-time best: date"),
    (16, 44, 80, "last round's winner: name"),
    (17, 44, 80, "last round's winner: score"),
]

TROPHY = [
    "...YYYYYYYYYYY...",
    ".YYYYYYYYYYYYYYY.",
    "Y..YYYYYYYYYYY..Y",
    "Y..YYYYYYYYYYY..Y",
    "Y..YYYYYYYYYYY..Y",
    ".Y.YYYYYYYYYYY.Y.",
    "..YYYYYYYYYYYYY..",
    "....YYYYYYYYY....",
    ".....YYYYYYY.....",
    ".......YYY.......",
    ".......YYY.......",
    "......YYYYY......",
    "....YYYYYYYYY....",
    "....BBBBBBBBB....",
    "...BBBBBBBBBBB...",
    "...BBBBBBBBBBB...",
]


def high_score_screen():
    s = Screen("sf11.dat")
    for field in SCORE_FIELDS:
        s.keep_free(*field)
    s.box(1, 2, 3, 79, *FRAME)
    header_band(s, "H A L L   O F   F A M E", edge=False)
    pixel_art(s, 7, 8, TROPHY, {"Y": YELLOW, "B": BROWN})
    s.put(16, 14, "No. 1", YELLOW)

    s.spans(8, 32, [("═══ ", RED), ("ALL-TIME HIGH SCORE", YELLOW), (" ═══", RED)])
    s.put(10, 35, "Player:", LABEL)
    s.put(11, 36, "Score:", LABEL)
    s.put(12, 37, "Date:", LABEL)
    s.spans(14, 32, [("═══ ", RED), ("LAST ROUND'S WINNER", YELLOW), (" ═══", RED)])
    s.put(16, 35, "Player:", LABEL)
    s.put(17, 36, "Score:", LABEL)
    s.centre(20, "A new round begins every Monday: the top ten starts over, while the",
             TEXT)
    s.centre(21, "all-time high score and the jackpot carry on.", TEXT)
    s.hline(22, 2, 79, "▀", RED)
    return s


# ---- Writing ------------------------------------------------------------------

def all_screens():
    return [
        game_screen("sf1.dat", custom=False),
        title_screen(),
        help_screen("sf4.dat", custom=False),
        game_screen("sf5.dat", custom=True),
        pay_table_screen("sf6.dat", custom=False),
        pay_table_screen("sf7.dat", custom=True),
        no_sessions_screen(),
        no_money_screen(),
        help_screen("sf10.dat", custom=True),
        high_score_screen(),
    ]


# The pictures: screen file (or bulletin) and the PNG drawn from it.
PICTURES = [
    ("sf2.dat", "title.png"),
    ("sf4.dat", "help-standard.png"),
]
# Drawn from the screen of a real session: the end-to-end test
# ReadmePictures plays it and holds these files to what it shows.
SESSION_PICTURES = [
    ("docs/game-standard.ans", "game-standard.png"),
    ("docs/hall-of-fame.ans", "hall-of-fame.png"),
]
BULLETIN = ("tests/bulletin/golden/colour.ans", "bulletin-colour.png")
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SOURCE_KEY = b"spfort-source-sha256"


def ansilove(source, target):
    subprocess.run(["ansilove", "-q", "-t", "ans", "-o", target, source], check=True,
                   stdout=subprocess.DEVNULL)
    with open(target, "rb") as f:
        return f.read()


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def png_chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos = 8
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        yield kind, data[pos + 8:pos + 8 + length], pos
        pos += 12 + length


def tag_png(path, source):
    """Notes the SHA-256 of the source in the PNG, a tEXt chunk before IEND."""
    with open(path, "rb") as f:
        data = f.read()
    end = next(pos for kind, _, pos in png_chunks(data) if kind == b"IEND")
    body = SOURCE_KEY + b"\0" + digest(source).encode()
    chunk = (len(body).to_bytes(4, "big") + b"tEXt" + body +
             zlib.crc32(b"tEXt" + body).to_bytes(4, "big"))
    with open(path, "wb") as f:
        f.write(data[:end] + chunk + data[end:])


def png_source(path):
    """The SHA-256 a picture notes of its source, or None."""
    try:
        with open(path, "rb") as f:
            data = f.read()
        for kind, body, _ in png_chunks(data):
            if kind == b"tEXt" and body.startswith(SOURCE_KEY + b"\0"):
                return body[len(SOURCE_KEY) + 1:].decode()
    except (OSError, ValueError):
        return None
    return None


def picture_sources(data_dir):
    """(source file, picture name) of every picture."""
    pictures = [(os.path.join(data_dir, name), png) for name, png in PICTURES]
    pictures += [(os.path.join(ROOT, name), png) for name, png in SESSION_PICTURES]
    pictures.append((os.path.join(ROOT, BULLETIN[0]), BULLETIN[1]))
    return pictures


def stale_pictures(data_dir, png_dir):
    """The pictures of png_dir not drawn from their source as it is now."""
    return [png for source, png in picture_sources(data_dir)
            if png_source(os.path.join(png_dir, png)) != digest(source)]


def write_pictures(data_dir, png_dir):
    """PNGs of the title and the STANDARD help screen, of a game in progress
    and the hall of fame from a real session, and of the colour bulletin.
    Each screen file is drawn twice, as shipped (cursor moves and all) and
    row by row from the drawing; the two pictures must be the same, or
    ansilove would show a sysop something a caller never sees (the --check
    run ties the files to the drawing)."""
    if shutil.which("ansilove") is None:
        print("ansilove is not installed (apt-get install ansilove)", file=sys.stderr)
        return 1
    screens = {screen.name: screen for screen in all_screens()}
    os.makedirs(png_dir, exist_ok=True)
    wrong = []
    with tempfile.TemporaryDirectory() as tmp:
        for name, png in PICTURES:
            shipped = ansilove(os.path.join(data_dir, name), os.path.join(png_dir, png))
            plain = os.path.join(tmp, name)
            with open(plain, "wb") as f:
                f.write(screens[name].rows_in_order())
            if ansilove(plain, plain + ".png") != shipped:
                wrong.append(name)
    for source, png in picture_sources(data_dir):
        if source.endswith(".ans"):
            ansilove(source, os.path.join(png_dir, png))
        tag_png(os.path.join(png_dir, png), source)
    if wrong:
        print("ansilove draws these otherwise than row by row: " + ", ".join(wrong), file=sys.stderr)
        return 1
    return 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Draws the game's screen files.")
    parser.add_argument("--out", default=os.path.join(here, "..", "data"),
                        help="folder to write the files to (default: data/)")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; fail if a file in the folder differs")
    parser.add_argument("--png", metavar="DIR",
                        help="draw PNG pictures of the screens in the folder into DIR")
    args = parser.parse_args()
    if args.png:
        return write_pictures(args.out, args.png)

    stale = []
    for screen in all_screens():
        path = os.path.join(args.out, screen.name)
        data = screen.encode()
        if args.check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(screen.name)
            except FileNotFoundError:
                stale.append(screen.name)
        else:
            os.makedirs(args.out, exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    if args.check:
        # The README's pictures, drawn from the files as they are now.
        stale += stale_pictures(args.out, os.path.join(ROOT, "docs"))
    if stale:
        print("out of date: " + ", ".join(stale) +
              " (python3 scripts/make_screens.py, then --png docs)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
