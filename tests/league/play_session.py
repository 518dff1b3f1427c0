#!/usr/bin/env python3
"""play_session.py -- one scripted `spfort LOCAL` session, as a sysop plays
one at the console: logs on by name, spins six $1 bets, quits, says no to
another round and to the top ten. For scripts/league-walkthrough.sh (its
PLAY). Exits 1 when the session did not end so.

    python3 tests/league/play_session.py SPFORT GAME_DIR NAME
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../bench"))
import spfort_sessions as sp  # noqa: E402


def main():
    spfort, game, name = sys.argv[1:4]
    session = sp.Session(spfort, game)
    try:
        seen = sp.play(session, name, 6, time.time() + 30)
    finally:
        session.close()
    if seen["final"] is None or seen["exit"] != 0:
        sys.stderr.write("%s's session in %s got to spin %d, exit %s\n" % (
            name, game, seen["spins"], seen["exit"]))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
