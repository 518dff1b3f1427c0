#!/usr/bin/env python3
"""web_page_browser_test.py -- the web bulletins as a visitor of the BBS's
web site gets them.

A local session of the real program in a pseudo-terminal ends in a game
directory whose web.cfg asks for the page and the feed, and whose top ten
holds names that would be markup, break a JSON string or act on a terminal.
Then:
  * the feed is parsed and checked against the plain bulletin the same
    session wrote (names, scores, the all-time high, the time) and the
    jackpot file;
  * headless Chromium loads the page from its file: its DOM holds the ten
    names and scores in order, every hostile name as text and no element
    the page does not make, and the grid's rows read as the bulletin's;
  * the page names the BBS of spfort.cfg in its title and heading, and links
    to the address of web.cfg's third line;
  * laid out on a desktop and on a phone, the heading and the jackpot come
    first, and the list is shown once: the grid on the desktop (the table
    kept for screen readers), the table on the phone (the grid hidden);
  * a screenshot is not blank; on the desktop the bulletin's title is light
    cyan on black under the jackpot in yellow, with the light red rule under
    it; on the phone the jackpot is there and the grid's rule is not.

Standard library only (the PNG is read with zlib and struct). Exit code 0
when every check passes.
"""
import argparse
import fcntl
import html
import html.parser
import json
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import zlib

CHROMIUM_SECONDS = 60

# The top ten the session finds: (name bytes in CP437, score in dollars).
HOSTILE_TOP_TEN = [
    (b"<SCRIPT>ALERT(1)</SCRIPT>", 9000),
    (b"TOM & JERRY <B>BOLD</B>", 8000),
    (b"O'NEIL 'THE QUOTE'", 7000),
    (b"\xc9\xcd\xcd\xbb BOX \xba \xc8\xbc", 6000),
    (b"CTRL\x01\x07\x1b[31mRED\x7f", 5000),
    (b"BACK\\SLASH \\u0041", 4000),
    (b"&LT;NOT A TAG&GT; &amp;", 3000),
    (b"NOBODY", 0),
    (b"NOBODY", 0),
    (b"NOBODY", 0),
]
HIGH_NAME = b"</PRE><H1>HIGH</H1>"
PLAYER = "WEB TESTER"
CLOCK = "01-10-2024 20:30:00"
# The BBS of spfort.cfg (CP437, with markup in it) and the play link.
BBS_NAME = b"\xc9\xcd <I>Dragon's Den</I> & Co"
PLAY_LINK = "telnet://bbs.example.org:2323"
# A zone half an hour off the hour, so the offset is seen: a POSIX TZ
# string, which needs no zone files.
ZONE, OFFSET = "XST-5:30", "+05:30"

# The elements the page is made of; anything else came from a name.
PAGE_ELEMENTS = {"html", "head", "meta", "title", "style", "body", "header",
                 "small", "a", "pre", "span", "main", "h1", "p", "b", "table",
                 "caption", "thead", "tbody", "tr", "th", "td", "time"}

LIGHT_CYAN = (0x55, 0xFF, 0xFF)
LIGHT_RED = (0xFF, 0x55, 0x55)
YELLOW = (0xFF, 0xFF, 0x55)


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def shown(cp437):
    """A name as the bulletins show it: control bytes as blanks, in Unicode."""
    return bytes(b if 32 <= b != 127 else 32 for b in cp437).decode("cp437")


def cents_of(text):
    """Whole cents of a money text: "$1,234.50" -> 123450, "-$7" -> -700."""
    negative = text.startswith("-")
    digits = text.lstrip("-").lstrip("$").replace(",", "")
    whole, _, frac = digits.partition(".")
    cents = int(whole) * 100 + (int(frac.ljust(2, "0")) if frac else 0)
    return -cents if negative else cents


# ---- The game directory and one session ----------------------------------

def make_game(data, game, site):
    shutil.copytree(data, game)
    os.mkdir(site)
    with open(os.path.join(game, "sysop.cfg"), "wb") as f:
        f.write(b"1000000\r\n3\r\n500\r\n1\r\nspfort.ans\r\nspfort.asc\r\n 3 \r\n")
    with open(os.path.join(game, "spfort.bul"), "wb") as f:
        for name, score in HOSTILE_TOP_TEN:
            f.write(b'"' + name[:25].ljust(25) + b'",' + str(score).encode() + b"\r\n")
    with open(os.path.join(game, "sfhigh.dat"), "wb") as f:
        f.write(b'"' + HIGH_NAME + b'",9000,"01-01-2024","Nobody",0\r\n')
    with open(os.path.join(game, "web.cfg"), "wb") as f:
        f.write(os.path.join(site, "top.html").encode() + b"\r\n" +
                os.path.join(site, "top.json").encode() + b"\r\n" +
                PLAY_LINK.encode() + b"\r\n")
    with open(os.path.join(game, "spfort.cfg"), "wb") as f:
        f.write(b"/bbs/node1/door.sys\r\n" + BBS_NAME + b"\r\nJohn\r\nSysop\r\n")


def play_session(spfort, game):
    """Logs PLAYER on in a local game, quits at once, declines both offers."""
    pid, master = pty.fork()
    if pid == 0:
        try:
            # 80 x 25, as a BBS's terminal, before the door asks.
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.chdir(game)
            env = dict(os.environ, TERM="xterm", SPFORT_CLOCK=CLOCK, SPFORT_SEED="7",
                       TZ=ZONE)
            os.execve(spfort, [spfort, "LOCAL"], env)
        finally:
            os._exit(127)
    seen = b""

    def wait_for(text, seconds=10):
        nonlocal seen
        deadline = time.monotonic() + seconds
        while text.encode() not in seen:
            left = deadline - time.monotonic()
            check(left > 0, "the session never showed %r" % text)
            ready, _, _ = select.select([master], [], [], left)
            if ready:
                try:
                    chunk = os.read(master, 65536)
                except OSError:
                    chunk = b""
                check(chunk, "the session ended before %r" % text)
                seen += chunk
        seen = seen[seen.index(text.encode()) + len(text):]

    try:
        wait_for("Logon Name (Real Name):")
        os.write(master, PLAYER.encode() + b"\r")
        wait_for("more time(s) today!")
        os.write(master, b"\r")
        wait_for("$500")
        os.write(master, b"q")
        wait_for("Would you like to play another round??")
        os.write(master, b"n")
        wait_for("TOP TEN")
        os.write(master, b"n")
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            done, status = os.waitpid(pid, os.WNOHANG)
            if done:
                check(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0,
                      "the door ended with status %d" % status)
                return
            ready, _, _ = select.select([master], [], [], 0.05)
            if ready:
                try:
                    os.read(master, 65536)
                except OSError:
                    pass
        raise Failure("the door did not end")
    finally:
        try:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass
        os.close(master)


# ---- The feed against the plain bulletin ---------------------------------

def mono_lines(game):
    with open(os.path.join(game, "spfort.asc"), "rb") as f:
        raw = f.read()
    check(raw.endswith(b"\r\n"), "the plain bulletin ends in CR LF")
    return [line.decode("cp437") for line in raw[:-2].split(b"\r\n")]


def check_feed(game, site):
    with open(os.path.join(site, "top.json"), "rb") as f:
        feed = json.loads(f.read().decode("utf-8"))  # strict: valid UTF-8 JSON
    mono = mono_lines(game)
    check(set(feed) == {"bbs", "play", "made", "jackpot", "all_time_high", "top_ten"},
          "the feed's keys: %s" % sorted(feed))
    check(feed["bbs"] == shown(BBS_NAME), "the feed's BBS: %r" % feed["bbs"])
    check(feed["play"] == PLAY_LINK, "the feed's play link: %r" % feed["play"])

    def amount(value, text):
        check(value == {"cents": cents_of(text), "text": text},
              "amount %r is %r" % (value, text))

    check(len(feed["top_ten"]) == 10, "ten entries in the feed")
    for k, entry in enumerate(feed["top_ten"], start=1):
        line = mono[4 + k]
        number = " " * (10 if k < 10 else 9) + "%d.] " % k
        check(line[:14] == number, "entry line %d: %r" % (k, line))
        name, score = line[14:39], line[41:]
        check(entry["rank"] == k, "rank %d" % k)
        check(entry["name"] == name.strip(),
              "entry %d: feed %r, bulletin %r" % (k, entry["name"], name))
        amount(entry["score"], score)

    # The session's player, and every hostile name once, as the bulletin
    # shows it.
    names = [e["name"] for e in feed["top_ten"]]
    check(PLAYER in names, "the player is on the list")
    for name, _ in HOSTILE_TOP_TEN[:7]:
        check(shown(name[:25]).strip() in names, "%r on the list" % name)
    check("CTRL   [31mRED" in names, "control bytes are blanks in the feed")

    high = feed["all_time_high"]
    check(mono[16] == " " * 9 + "Alltime High Score Is: " + high["score"]["text"],
          "the high score: %r" % mono[16])
    amount(high["score"], high["score"]["text"])
    check(high["score"]["cents"] == 900000, "the all-time high is $9,000")
    check(mono[17] == " " * 10 + "The Score Was Set By: " + high["name"],
          "the holder: %r" % mono[17])
    check(high["name"] == HIGH_NAME.decode(), "the holder's name")
    check(high["date"] == "2024-01-01", "the holder's date")

    stamp = mono[18][len(" " * 11 + "Bulletin Updated On: "):]
    date, _, clock = stamp.partition("  ")
    mm, dd, yyyy = date.split("-")
    check(feed["made"] == "%s-%s-%sT%s%s" % (yyyy, mm, dd, clock, OFFSET),
          "made %r, bulletin %r" % (feed["made"], stamp))
    check(feed["made"].startswith("2024-01-10T20:30:"), "made on the clock's day")

    with open(os.path.join(game, "jackpot.dat"), "rb") as f:
        jackpot = f.read().decode().strip()
    amount(feed["jackpot"], feed["jackpot"]["text"])
    check(feed["jackpot"]["cents"] == round(float(jackpot) * 100),
          "the jackpot %r against jackpot.dat %r" % (feed["jackpot"], jackpot))
    return feed, mono


# ---- The page in the browser ---------------------------------------------

def chromium(args, workdir):
    browser = shutil.which("chromium")
    check(browser is not None,
          "chromium is not installed (bash scripts/install-deps.sh test)")
    profile = tempfile.mkdtemp(dir=workdir)
    command = [browser, "--headless", "--disable-gpu", "--hide-scrollbars",
               "--no-first-run", "--disable-extensions", "--disable-sync",
               "--disable-background-networking", "--disable-component-update",
               "--disable-default-apps", "--user-data-dir=" + profile]
    if os.geteuid() == 0:
        command.append("--no-sandbox")  # Chromium refuses root otherwise
    env = dict(os.environ, HOME=profile, XDG_CONFIG_HOME=profile,
               XDG_CACHE_HOME=profile)
    result = subprocess.run(command + args, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=CHROMIUM_SECONDS)
    check(result.returncode == 0, "chromium failed: %s" %
          result.stderr.decode(errors="replace")[-2000:])
    return result.stdout


class Dom(html.parser.HTMLParser):
    """The elements, the art's text and the table's cells of a page."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.elements = set()
        self.stack = []
        self.art = ""
        self.rows = []       # the table body's rows, each a list of cell texts
        self.texts = {}      # text of the elements with an id
        self.title = ""
        self.heading = ""
        self.links = []      # (href, text) of every link

    def handle_starttag(self, tag, attrs):
        self.elements.add(tag)
        attrs = dict(attrs)
        if tag in ("meta",):
            return
        self.stack.append((tag, attrs.get("id")))
        if tag == "tr" and self.inside("tbody"):
            self.rows.append([])
        if tag == "td":
            self.rows[-1].append("")
        if tag == "a":
            self.links.append([attrs.get("href"), ""])

    def handle_endtag(self, tag):
        while self.stack:
            if self.stack.pop()[0] == tag:
                break

    def inside(self, tag):
        return any(t == tag for t, _ in self.stack)

    def handle_data(self, data):
        if self.inside("title"):
            self.title += data
        if self.inside("h1"):
            self.heading += data
        if self.inside("a"):
            self.links[-1][1] += data
        if self.inside("pre"):
            self.art += data
        if self.inside("td") and self.inside("tbody"):
            self.rows[-1][-1] += data
        for _, ident in self.stack:
            if ident:
                self.texts[ident] = self.texts.get(ident, "") + data


def check_dom(page, feed, mono, workdir):
    dom_text = chromium(["--dump-dom", "file://" + page], workdir).decode("utf-8")
    dom = Dom()
    dom.feed(dom_text)
    check(dom.elements <= PAGE_ELEMENTS,
          "elements that no page of ours makes: %s" % (dom.elements - PAGE_ELEMENTS))
    expected = [[str(e["rank"]), e["name"], e["score"]["text"]] for e in feed["top_ten"]]
    check(dom.rows == expected, "the table: %r, the feed: %r" % (dom.rows, expected))
    check("<SCRIPT>ALERT(1)</SCRIPT>" in [r[1] for r in dom.rows],
          "the script name is text")
    check(HIGH_NAME.decode() in dom.texts.get("high", ""),
          "the holder is text: %r" % dom.texts.get("high"))
    check(feed["jackpot"]["text"] in dom.texts.get("jackpot", ""), "the jackpot")
    bbs = shown(BBS_NAME)
    check(dom.title == bbs + ": Spinfortune! Top Ten", "the title: %r" % dom.title)
    check(dom.heading == bbs + " Spinfortune! Top Ten", "the heading: %r" % dom.heading)
    check(dom.links == [[PLAY_LINK, PLAY_LINK]], "the links: %r" % dom.links)

    # The grid reads as the plain bulletin, row by row (the colour one
    # leaves row 19 empty and gives the time on row 20).
    # The page's line break right after <pre> is gone from the DOM; the
    # dump gives the text that stayed, starting with the empty row 1.
    art = dom.art.split("\n")
    check(art[-1] == "" and len(art) == 21, "20 rows of art: %d" % len(art))
    for row in range(1, 19):
        check(art[row - 1] == mono[row - 1].rstrip(),
              "art row %d: %r, bulletin %r" % (row, art[row - 1], mono[row - 1]))
    check(art[18] == "" and art[19] == mono[18], "the art's last rows")


# Appended to a copy of the page: the boxes of its parts as laid out,
# written into the page for --dump-dom to give back.
MEASURE = """<script>
function box(selector) {
  var e = document.querySelector(selector);
  if (!e) return null;
  var r = e.getBoundingClientRect();
  return {top: r.top, bottom: r.bottom, width: r.width, height: r.height,
          shown: getComputedStyle(e).display != "none" && r.width > 1 && r.height > 1};
}
var parts = {viewport: [innerWidth, innerHeight], h1: box("h1"), jackpot: box("#jackpot"),
             play: box("#play"), art: box("pre.art"), list: box("main"),
             table: box("#top-ten")};
var out = document.createElement("output");
out.id = "measured";
out.textContent = JSON.stringify(parts);
document.body.appendChild(out);
</script>
"""


def check_layout(page, workdir):
    """The heading and the jackpot first, and the list shown once."""
    with open(page, encoding="utf-8") as f:
        text = f.read()
    measured = os.path.join(os.path.dirname(page), "measure.html")
    with open(measured, "w", encoding="utf-8") as f:
        f.write(text.replace("</body>", MEASURE + "</body>"))
    for size, desktop in (("1024,768", True), ("390,844", False)):
        dump = chromium(["--dump-dom", "--window-size=" + size, "file://" + measured],
                        workdir).decode("utf-8")
        found = re.search(r'<output id="measured">(.*?)</output>', dump, re.S)
        check(found, "the page was not measured at %s" % size)
        parts = json.loads(html.unescape(found.group(1)))
        width, height = parts["viewport"]
        # Headless Chromium gives the page a little less than the window's
        # height, and a window no narrower than 500 pixels: narrow enough.
        check((width == 1024) == desktop and (desktop or width <= 640) and height > 400,
              "the window: %r" % parts["viewport"])
        where = "at %s: %r" % (size, parts)
        for part in ("h1", "jackpot", "play"):
            check(parts[part]["shown"], "%s is not shown %s" % (part, where))
        check(parts["h1"]["bottom"] <= parts["jackpot"]["top"] + 1 and
              parts["jackpot"]["bottom"] <= height,
              "the jackpot is not under the heading on the first screen " + where)
        if desktop:
            check(parts["art"]["shown"] and not parts["list"]["shown"],
                  "the desktop shows the grid and not the table " + where)
            check(parts["jackpot"]["bottom"] <= parts["art"]["top"] + 1,
                  "the jackpot comes before the grid " + where)
        else:
            check(not parts["art"]["shown"] and parts["list"]["shown"] and
                  parts["table"]["shown"] and parts["table"]["width"] <= width,
                  "the phone shows the table within its width and not the grid " + where)
            check(parts["jackpot"]["bottom"] <= parts["table"]["top"] + 1,
                  "the jackpot comes before the table " + where)


def read_png(path):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    check(depth == 8 and colour in (2, 6) and interlace == 0,
          "PNG of 8-bit RGB(A), not interlaced: %r" % (header,))
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + predictor) & 0xFF
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, channels)])
        previous = line
    return width, height, rows


def near(pixel, colour, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def blended(pixel, colour, tolerance=14):
    """True when the pixel is the colour blended into black (the edge of a
    glyph drawn in it, or all of a small one)."""
    t = max(pixel) / max(colour)
    return 0 < t <= 1.05 and all(abs(p - t * c) <= tolerance
                                 for p, c in zip(pixel, colour))


def text_bands(rows):
    """(first, last) pixel rows of each run of rows with anything not black."""
    bands, start = [], None
    for y, row in enumerate(rows):
        lit = any(max(p) > 40 for p in row)
        if lit and start is None:
            start = y
        if not lit and start is not None:
            bands.append((start, y - 1))
            start = None
    if start is not None:
        bands.append((start, len(rows) - 1))
    return bands


def band_pixels(rows, band):
    return [p for y in range(band[0], band[1] + 1) for p in rows[y]]


def check_screenshot(page, workdir):
    for size in ("1024,768", "390,844"):  # a desktop and a phone
        shot = os.path.join(workdir, "shot-%s.png" % size.replace(",", "x"))
        chromium(["--screenshot=" + shot, "--window-size=" + size,
                  "file://" + page], workdir)
        width, height, rows = read_png(shot)
        check("%d,%d" % (width, height) == size, "screenshot of %s" % size)
        colours = {p for row in rows for p in row}
        lit = sum(1 for row in rows for p in row if max(p) > 40)
        check(len(colours) > 8 and lit > 2000,
              "the %s screenshot is blank: %d colours, %d lit pixels"
              % (size, len(colours), lit))
        bands = text_bands(rows)
        check(len(bands) >= 3, "rows of text in the %s screenshot" % size)
        # The jackpot's amount, yellow, in the first rows of text.
        yellow = [i for i, band in enumerate(bands)
                  if sum(1 for p in band_pixels(rows, band) if near(p, YELLOW)) >= 20]
        check(yellow and bands[yellow[0]][0] < height // 4,
              "the %s screenshot has no yellow jackpot in its top quarter: bands %r"
              % (size, [bands[i] for i in yellow]))
        red_rules = [i for i, band in enumerate(bands)
                     if sum(1 for p in band_pixels(rows, band)
                            if max(p) > 100 and blended(p, LIGHT_RED)) >= 20]
        if size != "1024,768":
            # The grid is hidden on the phone: its light red rules are not
            # there (the table's rule is dark red).
            check(not red_rules, "the phone shows the grid's rules: bands %r" % red_rules)
            continue
        # On the desktop, under the jackpot: the bulletin's title, light cyan
        # on black and nothing else, the light red rule right under it.
        titles = [i for i in range(yellow[0] + 1, len(bands) - 1)
                  if i + 1 in red_rules]
        check(titles, "no row of text over a light red rule under the jackpot")
        title = band_pixels(rows, bands[titles[0]])
        whole = sum(1 for p in title if near(p, LIGHT_CYAN))
        cyan = sum(1 for p in title if max(p) > 100 and blended(p, LIGHT_CYAN))
        black = sum(1 for p in title if max(p) <= 16)
        other = sum(1 for p in title
                    if max(p) > 40 and not blended(p, LIGHT_CYAN, 24))
        check(cyan >= 15 and whole >= 20 and
              black > len(title) // 2 and other <= len(title) // 200,
              "the %s title row: %d light cyan (%d whole), %d black, %d other "
              "of %d pixels" % (size, cyan, whole, black, other, len(title)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--spfort", required=True)
    parser.add_argument("--data", required=True)
    args = parser.parse_args()
    workdir = tempfile.mkdtemp(prefix="spfort-web-")
    try:
        game, site = os.path.join(workdir, "game"), os.path.join(workdir, "www")
        make_game(args.data, game, site)
        play_session(os.path.abspath(args.spfort), game)
        check(not os.path.exists(os.path.join(game, "PORCHW.ERR")),
              "the session logged an error")
        feed, mono = check_feed(game, site)
        page = os.path.join(site, "top.html")
        check_dom(page, feed, mono, workdir)
        check_layout(page, workdir)
        check_screenshot(page, workdir)
    except (Failure, subprocess.TimeoutExpired) as failure:
        print("web page: FAILED: %s (files kept in %s)" % (failure, workdir))
        return 1
    shutil.rmtree(workdir, ignore_errors=True)
    print("web page: the feed matches the bulletin; the browser shows the BBS, "
          "the jackpot first, the ten names and scores once, hostile names as "
          "text and the title in its colours")
    return 0


if __name__ == "__main__":
    sys.exit(main())
