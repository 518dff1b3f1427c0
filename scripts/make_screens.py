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

Python 3 standard library only.
"""

import argparse
import os
import sys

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
        self.cells = {}  # (row, col) -> (char, fg, bg, blink)
        self.free = []   # (row, first col, last col, what)

    def keep_free(self, row, first, last, what):
        self.free.append((row, first, last, what))

    def is_free(self, row, col):
        return any(r == row and a <= col <= b for r, a, b, _ in self.free)

    def put(self, row, col, text, fg, bg=BLACK, blink=False):
        """Writes text from (row, col); returns the column after it."""
        for ch in text:
            if not 1 <= row <= LAST_ART_ROW or not 1 <= col <= COLS - 1:
                raise ValueError(f"{self.name}: ({row},{col}) is off the art area")
            if self.is_free(row, col):
                raise ValueError(f"{self.name}: ({row},{col}) belongs to the game")
            byte = ch.encode("cp437")
            if byte[0] < 0x20 or byte[0] == 0x7F:
                raise ValueError(f"{self.name}: {ch!r} is a control byte in CP437")
            self.cells[(row, col)] = (ch, fg, bg, blink)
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
                ch, fg, bg, blink = cell
                attr = (fg, bg, blink)
                if attr != current:
                    out.append(Sgr(fg, bg, blink))
                    current = attr
                out.append(ch)
                drawn = True
            if drawn:
                lines.append("".join(out))
        if not lines or len(lines) > MAX_LINES:
            raise ValueError(f"{self.name}: {len(lines)} lines")
        lines[0] = f"{ESC}[0m{ESC}[s" + lines[0]
        lines[-1] += f"{ESC}[0m"
        return ("\r\n".join(lines) + "\r\n").encode("cp437")


def Sgr(fg, bg, blink):
    codes = ["0"]
    if fg >= 8:
        codes.append("1")
    if blink:
        codes.append("5")
    codes.append(str(30 + PC_TO_ANSI[fg & 7]))
    codes.append(str(40 + PC_TO_ANSI[bg & 7]))
    return f"{ESC}[{';'.join(codes)}m"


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


def BigWidth(word):
    return sum(len(FONT[ch][0]) for ch in word) + len(word) - 1


def BigText(s, top, word, colours, shadow=DARK, left=None):
    """Block letters five rows high with a shaded shadow down and right."""
    if left is None:
        left = 2 + (78 - BigWidth(word) - 1) // 2
    pixels = set()
    col = left
    for ch in word:
        glyph = FONT[ch]
        for dy, line in enumerate(glyph):
            for dx, px in enumerate(line):
                if px == "#":
                    pixels.add((top + dy, col + dx))
        col += len(glyph[0]) + 1
    for row, col in sorted(pixels):
        if (row + 1, col + 1) not in pixels:
            s.put(row + 1, col + 1, "░", shadow)
    for row, col in sorted(pixels):
        s.put(row, col, "█", colours[row - top])


# ---- Pieces shared by several screens ----------------------------------------

REEL_LEFT = (16, 28, 40, 52)  # the game paints its windows here, 11 wide
REEL_TOP, REEL_BOTTOM = 7, 12


def Lights(s, row, first, last, bg=BLACK, colours=(YELLOW, WHITE, LRED)):
    """A string of marquee bulbs, every other cell."""
    for i, col in enumerate(range(first, last + 1, 2)):
        s.put(row, col, "■", colours[i % len(colours)], bg)


def Cabinet(s, top=1, bottom=LAST_ART_ROW):
    s.box(top, 2, bottom, 79, *FRAME)


def Divider(s, row):
    s.put(row, 2, "╟", *FRAME)
    s.hline(row, 3, 78, "─", RULE)
    s.put(row, 79, "╢", *FRAME)


def HeaderBand(s, title, row=2, edge=True):
    """The red title band under the cabinet's top edge."""
    s.hline(row, 3, 78, " ", WHITE, RED)
    Lights(s, row, 4, 14, RED, (YELLOW, WHITE))
    Lights(s, row, 67, 77, RED, (WHITE, YELLOW))
    s.centre(row, title, YELLOW, RED)
    if not edge:
        return
    s.put(row + 1, 2, "╠", *FRAME)
    s.hline(row + 1, 3, 78, "═", *FRAME)
    s.put(row + 1, 79, "╣", *FRAME)


def ReelHousing(s, top, bottom, left=15, right=63):
    """The frame around four reel windows of 11 columns, rows top+1..bottom-1."""
    seams = [left] + [x + 11 for x in REEL_LEFT]
    top_line = "".join("╦" if c in seams[1:-1] else "═" for c in range(left + 1, right))
    bottom_line = "".join("╩" if c in seams[1:-1] else "═" for c in range(left + 1, right))
    s.put(top, left, "╔" + top_line + "╗", WHITE, RED)
    for row in range(top + 1, bottom):
        for c in seams:
            s.put(row, c, "║", WHITE, RED)
    s.put(bottom, left, "╚" + bottom_line + "╝", WHITE, RED)
    return bottom_line


def Lever(s, top, col, arm_row, housing_right):
    """The pull handle: a red ball, a chrome stick, an arm into the housing."""
    s.put(top, col - 1, "▄██▄", LRED)
    s.put(top + 1, col - 1, "▀██▀", LRED)
    for row in range(top + 2, arm_row):
        s.put(row, col, "▐▌", WHITE)
    s.put(arm_row, housing_right + 1, "▄" * (col - housing_right - 1), GREY)
    s.put(arm_row, col, "█▌", WHITE)
    s.put(arm_row + 1, col - 1, "▀▀▀▀", DARK)


def Symbol(s, reel_left, top, symbol):
    """A reel window painted the way the game paints it, for the show screens."""
    for row in range(top, top + 6):
        s.put(row, reel_left, " " * 11, RED, GREY)
    x = reel_left
    block = "█"
    if symbol == "cherry":
        s.put(top, x + 5, block, GREEN, GREY)
        s.put(top + 1, x + 3, block * 5, RED, GREY)
        s.put(top + 2, x + 2, block * 7, RED, GREY)
        s.put(top + 3, x + 2, block * 7, RED, GREY)
        s.put(top + 4, x + 3, block * 5, RED, GREY)
        s.put(top + 5, x + 2, "Cherry", RED, GREY)
    elif symbol == "lemon":
        s.put(top + 1, x + 3, block * 5, YELLOW, GREY)
        s.put(top + 2, x + 2, block * 7, YELLOW, GREY)
        s.put(top + 3, x + 2, block * 7, YELLOW, GREY)
        s.put(top + 4, x + 3, block * 5, YELLOW, GREY)
        s.put(top + 5, x + 3, "Lemon", YELLOW, GREY)
    elif symbol == "bar":
        for row in (top, top + 2, top + 4):
            s.put(row, x + 1, block * 9, DARK, GREY)
        s.put(top + 5, x + 4, "BAR", DARK, GREY)
    elif symbol == "grape":
        s.put(top + 1, x + 2, block * 7, MAGENTA, GREY)
        s.put(top + 2, x + 1, block * 9, MAGENTA, GREY)
        s.put(top + 3, x + 1, block * 9, MAGENTA, GREY)
        s.put(top + 4, x + 2, block * 7, MAGENTA, GREY)
        s.put(top + 5, x + 3, "Grape", MAGENTA, GREY)
    elif symbol == "jackpot":
        s.put(top, x + 1, "Jack Pot!", MAGENTA, GREY)
        for row in range(top + 1, top + 5):
            s.put(row, x + 1, "$       $", LGREEN, GREY)
        s.put(top + 5, x + 1, "Jack Pot!", MAGENTA, GREY)


def KeyLine(s, row, col, keys):
    """[K] text pairs: the key bright, the words grey."""
    for i, (key, words) in enumerate(keys):
        if i:
            col = s.put(row, col, "   ", TEXT)
        col = s.spans(row, col, [("[", RULE), (key, KEY), ("]", RULE), (" " + words, LABEL)])
    return col


def KeyLineCentred(s, row, keys):
    width = sum(len(k) + len(w) + 3 for k, w in keys) + 3 * (len(keys) - 1)
    return KeyLine(s, row, 2 + (78 - width) // 2, keys)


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


def GameScreen(name, custom):
    s = Screen(name)
    for field in GAME_FIELDS:
        s.keep_free(*field)
    s.put(1, 2, "╔" + "═" * 76 + "╗", *FRAME)
    for row in range(2, 22):
        s.put(row, 2, "║", *FRAME)
        s.put(row, 79, "║", *FRAME)
    # The figures start on row 3, so the title band has no lower edge.
    HeaderBand(s, "S P I N F O R T U N E !   ·   " + ("CUSTOM" if custom else "STANDARD"),
               edge=False)

    s.put(3, 5, "Plays:", LABEL)
    s.put(3, 21, "Won:", LABEL)
    s.put(3, 47, "Lost:", LABEL)
    Divider(s, 4)

    Lights(s, 5, 17, 31, BLACK, (YELLOW, LRED))
    s.spans(5, 33, [("JACKPOT", YELLOW), (" »", LRED)])

    # The reel housing runs on down into the panel of the last win and wallet.
    ReelHousing(s, 6, 13)
    s.put(13, 15, "╠", WHITE, RED)
    s.put(13, 63, "╣", WHITE, RED)
    for row in (14, 15, 16):
        s.put(row, 15, "║", WHITE, RED)
        s.put(row, 63, "║", WHITE, RED)
    s.put(17, 15, "╚" + "═" * 47 + "╝", WHITE, RED)
    s.put(14, 24, "Last Win:", LABEL)
    s.put(16, 32, "Wallet:", LABEL)

    # A lucky seven on the left, the handle on the right.
    seven = ["███████", "    ██ ", "   ██  ", "  ██   ", " ██    ", " ██    "]
    for dy, line in enumerate(seven):
        for dx, px in enumerate(line):
            if px == "█":
                s.put(REEL_TOP + dy, 5 + dx, "█", LRED)
    Lights(s, 15, 4, 12, BLACK, (YELLOW, LRED))
    Lever(s, 7, 70, 15, 63)

    Divider(s, 18)
    if custom:
        KeyLineCentred(s, 19, [("E", "Enter a bet"), ("S", "Same bet again")])
    else:
        KeyLineCentred(s, 19, [("1", "$1"), ("2", "$5"), ("3", "$10"), ("S", "Same bet again")])
    KeyLineCentred(s, 20, [("H", "Help"), ("P", "Pays"), ("R", "Redraw"),
                           ("V", "Scores"), ("Q", "Quit")])
    s.put(21, 29, "Bet:", LABEL)
    if custom:
        s.put(21, 56, "type it, then Enter", TEXT)
    # The command key sits in a plate let into the cabinet's bottom edge.
    s.put(22, 2, "╚" + "═" * 20 + "╡", *FRAME)
    s.put(22, 25, "Command:", YELLOW)
    s.put(22, 37, "╞" + "═" * 41 + "╝", *FRAME)
    return s


# ---- Title (sf2) --------------------------------------------------------------

def TitleScreen():
    s = Screen("sf2.dat")
    for row in (2, 14):  # the round's countdown and the sessions left today
        s.keep_free(row, 1, 80, "centred line")
    for row in (1, 3):
        s.hline(row, 2, 79, " ", WHITE, RED)
        Lights(s, row, 3, 78, RED, (YELLOW, WHITE) if row == 1 else (WHITE, YELLOW))
    BigText(s, 4, "SPINFORTUNE!", [YELLOW, YELLOW, LRED, LRED, RED])
    s.centre_spans(10, [("·  ", LRED), ("THE PROGRESSIVE JACKPOT SLOT MACHINE", WHITE),
                        ("  ·", LRED)])
    s.centre_spans(11, [("four reels", GREY), ("  ·  ", RED), ("twenty stops", GREY),
                        ("  ·  ", RED), ("one jackpot for every player", GREY)])
    s.hline(13, 2, 79, "▄", RED)
    s.hline(15, 2, 79, "▀", RED)
    ReelHousing(s, 16, 22 + 1 - 1 if False else 22)
    for left, symbol in zip(REEL_LEFT, ("cherry", "lemon", "bar", "grape")):
        Symbol(s, left, 17, symbol)
    Lights(s, 18, 4, 12, BLACK, (YELLOW, LRED))
    Lights(s, 20, 4, 12, BLACK, (LRED, YELLOW))
    Lever(s, 16, 70, 21, 63)
    return s


# ---- Help (sf4 STANDARD, sf10 CUSTOM) ----------------------------------------

def HelpScreen(name, custom):
    s = Screen(name)
    Cabinet(s)
    HeaderBand(s, "HOW TO PLAY  ·  " + ("CUSTOM BETS" if custom else "STANDARD BETS"))
    s.centre(5, "Every key with a bet pulls the handle. Symbols pay from reel 1 to the", WHITE)
    s.centre(6, "right (P shows each line), and every spin feeds the progressive jackpot.",
             WHITE)

    def Key(row, col, key, words):
        return s.spans(row, col, [("[", RULE), (key, KEY), ("]", RULE), (" " + words, LABEL)])

    if custom:
        Key(8, 6, "E", "Enter a bet: type the amount (up to 7 characters, e.g. 25")
        s.put(9, 10, "or 2.50) and press Enter; the reels spin at once", LABEL)
        Key(10, 6, "S", "Spin again with the same bet; with no bet yet, or one")
        s.put(11, 10, "bigger than your wallet, it asks you to enter one", LABEL)
        row = 12
    else:
        col = Key(8, 6, "1", "Bet $1")
        col = Key(8, col + 4, "2", "Bet $5")
        col = Key(8, col + 4, "3", "Bet $10")
        s.put(8, col + 4, "(the reels spin at once)", GREY)
        Key(9, 6, "S", "Spin again with the same bet; before your first bet it")
        s.put(10, 10, "asks you to type one (up to your wallet, then Enter)", LABEL)
        row = 11
    Key(row, 6, "H", "This help")
    Key(row, 38, "P", "The pay table")
    Key(row + 1, 6, "R", "Redraw the machine")
    Key(row + 1, 38, "V", "High scores")
    Key(row + 2, 6, "Q", "Quit: the money in your wallet becomes your score")

    Divider(s, 15)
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
        "Your wallet carries over between sessions until the reset on Monday.",
        "Leave with Q: a machine left idle for 3 minutes sends you back to the",
        "BBS without saving this session's money.",
    ]
    for i, note in enumerate(notes):
        s.put(16 + i, 5, note, GREY)
    return s


# ---- Pay tables (sf6 STANDARD and other modes, sf7 CUSTOM) --------------------

SYMBOL_COLOUR = {"Cherry": LRED, "Lemon": YELLOW, "Grape": LMAGENTA, "JACKPOT": LGREEN,
                 "1 BAR": WHITE, "2 BAR": WHITE, "3 BAR": WHITE, "ANY BAR": WHITE}

# Reel 1 to reel 4 (None: any symbol) and the multiple of the bet, in the
# order the machine tries them; the first line that matches pays.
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
    (["ANY BAR"] * 4, 8), (["ANY BAR"] * 3 + [None], 4),
]


def PayLine(s, row, col, reels, pays):
    for name in reels:
        if name is None:
            s.put(row, col, "  any  ", DARK)
        else:
            s.put(row, col, name.center(7), SYMBOL_COLOUR[name])
        col += 8
    s.put(row, col, f"x{pays:>3}", YELLOW)


def PayTableScreen(name, custom):
    s = Screen(name)
    Cabinet(s)
    HeaderBand(s, "PAY TABLE  ·  " + ("CUSTOM BETS" if custom else "BETS OF $1, $5 AND $10"))
    for col in (4, 42):
        s.put(4, col, "Reel 1  Reel 2  Reel 3  Reel 4  Pays", LCYAN)
    for i, (reels, pays) in enumerate(LEFT_PAYS):
        PayLine(s, 5 + i, 4, reels, pays)
    for i, (reels, pays) in enumerate(RIGHT_PAYS):
        PayLine(s, 5 + i, 42, reels, pays)
    for row in range(4, 15):
        s.put(row, 40, "│", RULE)
    s.put(13, 42, "BAR: one, two or three bars;", GREY)
    s.put(14, 42, "ANY BAR: bars of any kind.", GREY)
    Divider(s, 15)
    s.spans(16, 4, [("JACKPOT JACKPOT JACKPOT JACKPOT", LGREEN),
                    ("  win the WHOLE jackpot, whatever the bet!", YELLOW)])
    Divider(s, 17)
    rules = [
        [("Pays are times your bet. Matches start at reel 1 and run left to right;", WHITE)],
        [("only the best line that matches pays: ", WHITE),
         ("Cherry Cherry Lemon Cherry", LRED), (" pays x2,", WHITE)],
        [("Lemon Cherry Cherry Cherry", YELLOW),
         (" pays nothing. Everything not shown loses.", WHITE)],
    ]
    if custom:
        rules.append([("Wins are whole dollars, cents dropped: a $2.50 bet wins $2 at x1.", WHITE)])
    else:
        rules.append([("A win is added to your wallet and you keep the bet; a loss takes it.", WHITE)])
    for i, parts in enumerate(rules):
        s.spans(18 + i, 4, parts)
    return s


# ---- Refusals (sf8 no sessions left, sf9 no money) ----------------------------

def RefusalScreen(name, words, lines):
    s = Screen(name)
    Cabinet(s)
    top = 3
    for word in words:
        BigText(s, top, word, [YELLOW, YELLOW, LRED, LRED, RED])
        top += 6
    Divider(s, top + 1)
    row = top + 3
    for parts in lines:
        s.centre_spans(row, parts)
        row += 1
    Lights(s, 21, 4, 77, BLACK, (YELLOW, LRED))
    return s


def NoSessionsScreen():
    return RefusalScreen("sf8.dat", ["COME BACK", "TOMORROW"], [
        [("You have played all of your sessions for today.", WHITE)],
        [("Your wallet keeps until the weekly reset on Monday.", GREY)],
        [("The machine will be waiting for you ", GREY), ("tomorrow", YELLOW), ("!", GREY)],
    ])


def NoMoneyScreen():
    return RefusalScreen("sf9.dat", ["OUT OF", "MONEY!"], [
        [("Your wallet is empty: the house wins this round.", WHITE)],
        [("A new round starts with the weekly reset on ", GREY), ("Monday", YELLOW),
         (",", GREY)],
        [("and every player gets a fresh wallet. See you then!", GREY)],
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


def HighScoreScreen():
    s = Screen("sf11.dat")
    for field in SCORE_FIELDS:
        s.keep_free(*field)
    s.box(1, 2, 3, 79, *FRAME)
    s.hline(2, 3, 78, " ", WHITE, RED)
    Lights(s, 2, 4, 14, RED, (YELLOW, WHITE))
    Lights(s, 2, 67, 77, RED, (WHITE, YELLOW))
    s.centre(2, "H A L L   O F   F A M E", YELLOW, RED)

    # A trophy on the left.
    cup = [
        "▄▄▄▄▄▄▄▄▄▄▄▄▄",
        "███████████████",
        "▐█ ███████ █▌",
        " ▀▄███████▄▀",
        "   ▀█████▀",
        "     ███",
        "     ▐█▌",
        "   ▄▄███▄▄",
        "  █████████",
    ]
    shape = [(1, 6), (0, 5), (1, 6), (1, 6), (3, 8), (5, 10), (5, 10), (3, 10), (2, 11)]
    for dy, line in enumerate(cup):
        for dx, ch in enumerate(line):
            if ch != " ":
                s.put(7 + dy, 8 + dx, ch, YELLOW if dy < 7 else BROWN)
    del shape
    s.centre(17, "#1", RED, BLACK, 8, 22)

    s.spans(8, 32, [("═══ ", RED), ("ALL-TIME HIGH SCORE", YELLOW), (" ═══", RED)])
    s.put(10, 35, "Player:", LABEL)
    s.put(11, 36, "Score:", LABEL)
    s.put(12, 37, "Date:", LABEL)
    s.spans(14, 32, [("═══ ", RED), ("LAST ROUND'S WINNER", YELLOW), (" ═══", RED)])
    s.put(16, 35, "Player:", LABEL)
    s.put(17, 36, "Score:", LABEL)
    s.centre(20, "A new round begins every Monday: the top ten starts over, the", GREY)
    s.centre(21, "all-time high score and the jackpot carry on.", GREY)
    s.hline(22, 2, 79, "▀", RED)
    return s


# ---- Writing ------------------------------------------------------------------

def AllScreens():
    return [
        GameScreen("sf1.dat", custom=False),
        TitleScreen(),
        HelpScreen("sf4.dat", custom=False),
        GameScreen("sf5.dat", custom=True),
        PayTableScreen("sf6.dat", custom=False),
        PayTableScreen("sf7.dat", custom=True),
        NoSessionsScreen(),
        NoMoneyScreen(),
        HelpScreen("sf10.dat", custom=True),
        HighScoreScreen(),
    ]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Draws the game's screen files.")
    parser.add_argument("--out", default=os.path.join(here, "..", "data"),
                        help="folder to write the files to (default: data/)")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; fail if a file in the folder differs")
    args = parser.parse_args()

    stale = []
    for screen in AllScreens():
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
    if stale:
        print("out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
