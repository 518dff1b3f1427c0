#!/usr/bin/env bash
# Installs Spinfortune! for a BBS in one step:
#
#   scripts/install.sh --prefix /opt/spfort --game /opt/doors/spfort --user bbs
#
# builds the program when the build folder (--build, default build/) has
# none, installs it with `cmake --install` (the program in PREFIX/bin, the
# files a new game starts from in PREFIX/share/spfort, the BBS install
# files in PREFIX/share/spfort/contrib), makes the game directory from
# them -- never replacing a file that is already there, so the players,
# scores and settings of an existing game stay -- with the scripts and the
# install-xtrn.ini the door entries name, gives the game directory to the
# BBS's user, and prints the door entry of each BBS with these paths.
# Run it again to update the program: the game stays as it is.
#
# Installed, it is PREFIX/lib/spfort/install.sh (from the Debian package,
# /usr/lib/spfort/install.sh): that copy builds and installs nothing, and
# makes game directories for the program beside it:
#
#   /usr/lib/spfort/install.sh --game /opt/doors/spfort --user bbs
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -f "$here/../CMakeLists.txt" ]; then
  root=$(cd "$here/.." && pwd)
  installed=
  prefix=/opt/spfort
else
  root=
  installed=$(cd "$here/../.." && pwd)
  prefix=$installed
fi
game=/opt/doors/spfort
user=$(id -un)
build=$root/build

usage() {
  if [ -n "$installed" ]; then
    echo "usage: $0 [--game DIR] [--user NAME]" >&2
  else
    echo "usage: $0 [--prefix DIR] [--game DIR] [--user NAME] [--build DIR]" >&2
  fi
  exit 2
}
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) [ -z "$installed" ] || usage; prefix=${2:?}; shift 2 ;;
    --game) game=${2:?}; shift 2 ;;
    --user) user=${2:?}; shift 2 ;;
    --build) [ -z "$installed" ] || usage; build=${2:?}; shift 2 ;;
    *) usage ;;
  esac
done
case "$prefix$game" in
  *$'\n'*|*'|'*) echo "install.sh: a path may hold no new line and no '|'" >&2; exit 2 ;;
esac
if ! id -u "$user" >/dev/null 2>&1; then
  echo "install.sh: there is no user '$user' (the user the BBS runs its doors as)" >&2
  exit 1
fi
if [ "$(id -u)" != 0 ] && [ "$(id -u "$user")" != "$(id -u)" ]; then
  echo "install.sh: only root may give the game directory to '$user'" >&2
  exit 1
fi
mkdir -p "$prefix" "$game"
prefix=$(cd "$prefix" && pwd)
game=$(cd "$game" && pwd)
program=$prefix/bin/spfort

# The program: built once, then installed from the build (an installed
# copy of this script has the program beside it).
if [ -z "$installed" ]; then
  if [ ! -x "$build/spfort" ]; then
    if [ "$(id -u)" = 0 ]; then bash "$root/scripts/install-deps.sh"; fi
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$build" --target spfort
  fi
  cmake --install "$build" --prefix "$prefix" >/dev/null
  echo "Installed $program"
elif [ ! -x "$program" ]; then
  echo "install.sh: no program at $program" >&2
  exit 1
fi
contrib=$prefix/share/spfort/contrib

# A file of contrib/ with this installation's paths in place of the usual.
filled() {
  local p=${program//\\/\\\\} g=${game//\\/\\\\}
  p=${p//&/\\&}
  g=${g//&/\\&}
  sed -e "s|/opt/spfort/bin/spfort|$p|g" -e "s|/opt/doors/spfort|$g|g" "$1"
}

# The game directory: what is missing is added, nothing is replaced.
made=0
for f in "$prefix"/share/spfort/*; do
  [ -f "$f" ] && [ ! -L "$f" ] || continue
  if [ ! -e "$game/$(basename "$f")" ]; then
    cp "$f" "$game/"
    made=$((made + 1))
  fi
done
for f in synchronet/install-xtrn.ini talisman/spfort.sh magicka/spfort-magicka.sh; do
  target=$game/$(basename "$f")
  if [ ! -e "$target" ]; then
    filled "$contrib/$f" >"$target"
    case "$f" in *.sh) chmod 755 "$target" ;; esac
    made=$((made + 1))
  fi
done
chown -R "$user": "$game"
echo "Game directory $game ($made files added, owned by $user)"

cmd="$program %f /FD"
if [ ${#cmd} -gt 63 ]; then
  echo "Note: Synchronet keeps 63 characters of a command line; '$cmd' is longer:" \
       "install to a shorter prefix (or a symbolic link) for Synchronet." >&2
fi

entry() {
  echo
  echo "== $1 ($2)"
  filled "$contrib/$2" | grep -v '^[;#/]' | sed -e '/^$/d' -e 's/^/    /'
}
echo
echo "The door entries for this installation (check one with 'spfort DOCTOR'"
echo "in place of '$program' in the entry):"
entry "Synchronet: jsexec install-xtrn $game, or in SCFG" synchronet/install-xtrn.ini
entry "ENiGMA½: into a menu of the menu .hjson" enigma/menu-entry.hjson
entry "Mystic" mystic/menu-command.txt
entry "WWIV 5" wwiv/chainedit.txt
entry "Talisman: the menu item" talisman/menu-item.toml
echo "    and $game/spfort.sh (made):"
sed 's/^/        /' "$game/spfort.sh"
entry "Magicka: config/doors.ini" magicka/doors.ini
echo "    and $game/spfort-magicka.sh (made; /opt/magicka there is the BBS's folder):"
sed 's/^/        /' "$game/spfort-magicka.sh"
