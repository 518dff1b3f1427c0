#!/usr/bin/env bash
# Builds Spinfortune! and starts a local game. The game directory
# (SPFORT_GAME_DIR, default ./game) is made from data/ when it is new; the
# files of an existing one (players, scores, settings) are never replaced.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DSPFORT_WERROR=OFF >/dev/null
cmake --build "$root/build" --target spfort
game=${SPFORT_GAME_DIR:-$root/game}
mkdir -p "$game"
for f in "$root"/data/*; do
  [ -e "$game/$(basename "$f")" ] || cp "$f" "$game/"
done
cd "$game"
exec "$root/build/spfort" LOCAL
