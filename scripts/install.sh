#!/usr/bin/env bash
# Installs Spinfortune! for a BBS in one step:
#
#   scripts/install.sh --prefix /opt/spfort --game /opt/doors/spfort --user bbs
#
# builds the program (incrementally, every run), installs it with
# `cmake --install` (the program in PREFIX/bin, the files a new game starts
# from in PREFIX/share/spfort, the door entries in
# PREFIX/share/spfort/contrib, the README and manual page under
# PREFIX/share), makes the game directory from them -- never replacing a
# game file that is already there, so the players, scores and settings of
# an existing game stay -- with the scripts and the install-xtrn.ini the
# door entries name, gives the game directory to the BBS's user, and
# prints the door entry of each BBS with these paths. Run it again to
# update the program: the game stays as it is.
#
# The game directory belongs to the BBS's user, who may put anything in it
# while this runs as root: every file written there is made new beside its
# name and renamed over it (or linked in, when it must not replace
# anything), never opened through a name the user could have made a link.
#
# Installed, it is PREFIX/lib/spfort/install.sh (from the Debian package,
# /usr/lib/spfort/install.sh): that copy builds and installs nothing and
# takes no --prefix or --build: it makes or updates game directories for
# the program installed beside it.
set -euo pipefail
shopt -u patsub_replacement 2>/dev/null || true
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
user=
bbs=
build=$root/build

usage() {
  cat <<EOF
usage: $0 [--prefix DIR] [--game DIR] [--user NAME] [--bbs DIR] [--build DIR]

Builds Spinfortune! (again on every run: a changed source is rebuilt),
installs it, makes or updates the game directory and prints the door entry
of each BBS with these paths. Run it again to update the program: the
game's files (players, scores, settings) stay as they are.

  --prefix DIR  where the program goes: DIR/bin/spfort, the files a new game
                starts from in DIR/share/spfort, the door entries in
                DIR/share/spfort/contrib, the README in DIR/share/doc/spfort
                and the manual page spfort(1) in DIR/share/man
                (default: /opt/spfort)
  --game DIR    the game directory, where every door entry starts the game;
                it is given to --user; not inside --prefix, nor around it; a
                symbolic link is followed to its folder; an existing folder
                must be empty or a game directory (default: /opt/doors/spfort)
  --user NAME   the user the BBS runs its doors as, who is given the game
                directory (default: the user running this, with a warning)
  --bbs DIR     the BBS's own folder, filled into the entries that name the
                drop file under it: Talisman (DIR/temp/N), Magicka
                (DIR/nodeN) and Envy (DIR/tmp/N); its path may hold no blank
                (default: none; those entries then keep /bbs, /opt/magicka
                and /opt/envy)
  --build DIR   the build folder (default: build/ of the source tree)
  -h, --help    prints this and ends

Installed (PREFIX/lib/spfort/install.sh; /usr/lib/spfort/install.sh from
the Debian package), it takes no --prefix or --build: it makes or updates
game directories for the program installed beside it.
EOF
}
die() { echo "install.sh: $*" >&2; exit 1; }

while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --prefix|--game|--user|--bbs|--build)
      [ $# -ge 2 ] || { echo "install.sh: $1 needs a value" >&2; usage >&2; exit 2; }
      case "$2" in
        -*) echo "install.sh: $1 needs a value, not '$2' (write a folder that begins with - as ./$2)" >&2
            exit 2 ;;
      esac
      case "$1" in --prefix|--build)
        [ -z "$installed" ] || { echo "install.sh: $1: this installed copy makes game directories for $installed/bin/spfort and installs nothing" >&2; exit 2; }
      esac
      case "$1" in
        --prefix) prefix=$2 ;; --game) game=$2 ;; --user) user=$2 ;;
        --bbs) bbs=$2 ;; --build) build=$2 ;;
      esac
      shift 2 ;;
    *) echo "install.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
  esac
done

# The paths: absolute, and each one that the door entries name free of
# what a BBS's command line or this script cannot carry.
absolute() { case "$1" in /*) printf '%s' "$1" ;; *) printf '%s/%s' "$PWD" "$1" ;; esac; }
for v in prefix game bbs build; do
  [ -n "${!v}" ] || continue
  case "${!v}" in
    *[[:cntrl:]]*) die "--$v: a path may hold no control characters or new lines" ;;
    *%*) [ "$v" = build ] || die "--$v: a path may hold no '%' (the BBSes take it for their own codes)" ;;
  esac
  printf -v "$v" '%s' "$(absolute "${!v}")"
done

if [ -z "$user" ]; then
  user=$(id -un)
  echo "install.sh: warning: no --user: the game directory will belong to '$user'," \
       "and a BBS that runs its doors as another user will not be able to play" \
       "(give --user NAME, the user the BBS runs its doors as)" >&2
fi
if ! id -u -- "$user" >/dev/null 2>&1; then
  die "there is no user '$user' (the user the BBS runs its doors as): create it, or give --user an existing one"
fi
uid=$(id -u -- "$user")
gid=$(id -g -- "$user")
if [ "$(id -u)" != 0 ] && [ "$uid" != "$(id -u)" ]; then
  die "only root may give the game directory to '$user': run this as root (sudo)"
fi

for v in prefix game; do
  if [ -e "${!v}" ] && [ ! -d "${!v}" ]; then
    die "--$v ${!v} is a file, not a folder: name a folder (a new one is made)"
  fi
done
prefix=$(realpath -m -- "$prefix")
if [ -L "$game" ]; then
  real=$(realpath -e -- "$game") || die "--game $game is a symbolic link to no folder (a loop, or one that is gone): name the folder itself"
  echo "install.sh: --game $game is a symbolic link: the game directory is $real"
  game=$real
fi
game=$(realpath -m -- "$game")
# The game directory is given to the BBS's user: never the program or
# anything around it.
case "$game/" in
  "$prefix"/*) die "--game $game is inside --prefix $prefix: the BBS's user would be given the program; name a folder outside it (the default is /opt/doors/spfort)" ;;
esac
case "$prefix/" in
  "$game"/*) die "--prefix $prefix is inside --game $game: the BBS's user would be given the program; name a game directory of its own" ;;
esac
if [ -d "$game" ] && [ ! -e "$game/sysop.cfg" ] && [ -n "$(ls -A -- "$game")" ]; then
  die "--game $game holds other files and is not a game directory (no sysop.cfg): name a new or empty folder, or an existing game directory"
fi
if [ -n "$bbs" ]; then
  [ -d "$bbs" ] || die "--bbs $bbs is not a folder: name the BBS's own folder"
  # The door takes its arguments as one command line, split at blanks.
  case "$bbs" in
    *[[:blank:]]*) die "--bbs $bbs: the drop file's path is an argument of the door, which may hold no blank: give the BBS's folder by a path without one (a symbolic link will do)" ;;
  esac
fi
mkdir -p -- "$prefix" "$game"
program=$prefix/bin/spfort

# The program: built (again each run: the build does only what a change
# needs), then installed from the build. One run at a time per build folder.
# An installed copy of this script has the program beside it.
if [ -z "$installed" ]; then
  mkdir -p -- "$build"
  exec 9<"$build"
  if command -v flock >/dev/null; then flock 9; fi
  if [ ! -f "$build/CMakeCache.txt" ]; then
    if [ "$(id -u)" = 0 ]; then bash "$root/scripts/install-deps.sh"; fi
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  fi
  cmake --build "$build" --target spfort
  cmake --install "$build" --prefix "$prefix" >/dev/null
  exec 9<&-
  echo "Installed $program"
elif [ ! -x "$program" ]; then
  die "no program at $program"
fi
share=$prefix/share/spfort

# A path as it is written where it goes: a word of a shell command line, the
# program of Synchronet's (which goes to a shell only for a double quote), a
# JSON string (ENiGMA's .hjson), the inside of a TOML string, or as it is.
quoted() {
  local p=$2
  case "$1" in
    shell) case "$p" in *[!A-Za-z0-9_./+:@,=-]*) p="'${p//\'/\'\\\'\'}'" ;; esac ;;
    sbbs|json)
      case "$p" in
        *[!A-Za-z0-9_./+:@,=-]*)
          p=${p//\\/\\\\}
          p=${p//\"/\\\"}
          p="\"$p\""
          # A shell that runs the command runs it in its place, so that
          # the BBS's signals reach the door.
          if [ "$1" = sbbs ]; then p=${p//\$/\\\$}; p=${p//\`/\\\`}; p="exec $p"; fi ;;
      esac ;;
    toml) p=${p//\\/\\\\}; p=${p//\"/\\\"} ;;
  esac
  printf '%s' "$p"
}
# How the paths of a line of a contrib/ file are written: into $kind.
kind_of() {
  kind=raw
  case "$1" in
    *.sh) kind=shell ;;
    *install-xtrn.ini) case "$2" in cmd*) kind=sbbs ;; \;*) kind=shell ;; esac ;;
    *.hjson) case "$2" in *cmd:*|*cwd:*) kind=json ;; esac ;;
    *.toml) case "$2" in *'= "'*) kind=toml ;; esac ;;
    *doors.ini) case "$2" in command*) kind=shell ;; esac ;;
    *.txt) case "$2" in *' : '*) kind=shell ;; esac ;;
  esac
}
# A file of the installed contrib/ with this installation's paths in place
# of the usual ones (in one pass: a path filled in is never looked at
# again).
filled() {
  local line kind placeholder=
  case "$1" in
    talisman/*) placeholder=/bbs/ ;; magicka/*) placeholder=/opt/magicka/ ;;
    envy/*) placeholder=/opt/envy/ ;;
  esac
  [ -n "$bbs" ] || placeholder=
  while IFS= read -r line || [ -n "$line" ]; do
    kind_of "$1" "$line"
    line=${line//\/opt\/spfort\/bin\/spfort/$'\001'}
    line=${line//\/opt\/doors\/spfort/$'\002'}
    [ -z "$placeholder" ] || line=${line//"$placeholder"/$'\003'/}
    case "$line" in *$'\001'*) line=${line//$'\001'/"$(quoted "$kind" "$program")"} ;; esac
    case "$line" in *$'\002'*) line=${line//$'\002'/"$(quoted "$kind" "$game")"} ;; esac
    case "$line" in *$'\003'*) line=${line//$'\003'/"$(quoted "$kind" "$bbs")"} ;; esac
    printf '%s\n' "$line"
  done <"$share/contrib/$1"
}

# put MODE NAME [keep]: standard input becomes NAME in the game directory,
# the BBS's user's, with MODE. It is written into a new file made there
# (O_EXCL, O_NOFOLLOW) and then renamed over NAME -- the one it replaces
# kept as NAME.old when it differs -- or, with keep, linked in only where
# nothing of that name is (a link planted there stays as it is). Prints
# what it did: added, kept (link: kept, and it is a symbolic link),
# unchanged, written, or replaced.
put() {
  perl -e '
    use strict; use warnings; use Fcntl qw(:DEFAULT :mode);
    my ($dir, $mode, $name, $keep, $uid, $gid) = @ARGV;
    chdir $dir or die "install.sh: cannot enter $dir: $!\n";
    my $data = do { local $/; <STDIN> };
    my ($tmp, $fh);
    for (my $i = 0; ; ++$i) {
      $tmp = ".$name.install.$$.$i";
      last if sysopen $fh, $tmp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600;
      die "install.sh: cannot write in $dir: $!\n" unless $!{EEXIST} && $i < 100;
    }
    my $ok = (print {$fh} $data) && chown($uid, $gid, $fh) && chmod(oct($mode), $fh);
    $ok = close($fh) && $ok;
    unless ($ok) { my $e = "$!"; unlink $tmp; die "install.sh: cannot write $dir/$name: $e\n"; }
    if ($keep) {
      my $made = link $tmp, $name;
      my $e = "$!";
      unlink $tmp;
      if ($made) { print "added\n"; exit 0; }
      if (-l $name) { print "link\n"; exit 0; }
      if (-e $name) { print "kept\n"; exit 0; }
      die "install.sh: cannot add $dir/$name: $e\n";
    }
    if (lstat $name) {
      my $same = 0;
      if (-f _ && sysopen my $old, $name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK) {
        my $text = do { local $/; <$old> };
        $same = defined $text && $text eq $data;
      }
      if ($same) { unlink $tmp; print "unchanged\n"; exit 0; }
      unless (rename $name, "$name.old") {
        my $e = "$!"; unlink $tmp; die "install.sh: cannot move $dir/$name aside: $e\n";
      }
      rename $tmp, $name or die "install.sh: cannot write $dir/$name: $!\n";
      print "replaced\n";
      exit 0;
    }
    rename $tmp, $name or die "install.sh: cannot write $dir/$name: $!\n";
    print "written\n";
  ' "$game" "$@" "$uid" "$gid"
}

# The game directory: what is missing of the template is added, nothing of
# it is replaced.
made=0
for f in "$share"/*; do
  [ -f "$f" ] && [ ! -L "$f" ] || continue
  r=$(put 644 "$(basename "$f")" keep <"$f")
  case "$r" in
    added) made=$((made + 1)) ;;
    link) echo "Note: $game/$(basename "$f") is a symbolic link: left as it is (spfort DOCTOR checks what it points to)" ;;
  esac
done
# The files the door entries name: this script's, written anew each run
# with this run's paths (one edited since is kept as NAME.old) -- but a
# script that names the BBS's folder stays as it is when this run is not
# told that folder (--bbs), so that a run to update the program keeps it.
scripts=(synchronet/install-xtrn.ini talisman/spfort.sh magicka/spfort-magicka.sh envy/spfort-envy.sh)
kept=()
for f in "${scripts[@]}"; do
  name=$(basename "$f")
  case "$f" in *.sh) mode=755 ;; *) mode=644 ;; esac
  keep=
  case "$f" in talisman/*|magicka/*|envy/*) [ -n "$bbs" ] || keep=keep ;; esac
  r=$(filled "$f" | put "$mode" "$name" "$keep")
  case "$r" in
    added|written) made=$((made + 1)) ;;
    kept|link) kept+=("$name") ;;
    replaced) echo "Note: $game/$name was not what this run writes: it is rewritten, the one before kept as $name.old" ;;
  esac
done
if [ ${#kept[@]} -gt 0 ]; then
  echo "Note: ${kept[*]} (naming the BBS's folder) kept as they are: give --bbs DIR to write them anew"
fi
# The rest of the game directory too (chown -R changes a link itself, never
# what it points to).
chown -R -- "$uid:$gid" "$game"
echo "Game directory $game ($made files added, owned by $user)"

cmd="$(quoted sbbs "$program") %f /FD"
if [ ${#cmd} -gt 63 ]; then
  echo "Note: Synchronet keeps 63 characters of a command line; '$cmd' is longer:" \
       "install to a shorter prefix (or a symbolic link) for Synchronet." >&2
fi

# entry TITLE FILE: the entry of FILE, its comments left out, indented.
entry() {
  echo
  echo "== $1 ($2)"
  filled "$2" | grep -v '^[;#/]' | sed -e '/^$/d' -e 's/^/    /'
}
# made_file FILE: a script of contrib/ as this run fills it in, and where
# it is (or was kept) in the game directory.
made_file() {
  local name=${1##*/} k
  for k in "${kept[@]}"; do
    if [ "$k" = "$name" ]; then
      echo "    and $(q "$game/$name"), kept as it was; this run's would be:"
      filled "$1" | sed 's/^/        /'
      return
    fi
  done
  echo "    and $(q "$game/$name") (written there):"
  filled "$1" | sed 's/^/        /'
}
nobbs() { [ -n "$bbs" ] || echo "    ($1 there is the BBS's folder: run this again with --bbs DIR to fill it in)"; }
q() { quoted shell "$1"; }
echo
echo "The door entries for this installation. To check one, put DOCTOR before"
echo "the door's arguments in it and open the door as a caller; for Synchronet:"
echo "    $(quoted sbbs "$program") DOCTOR %f /FD"
entry "Synchronet: jsexec install-xtrn $(q "$game"), or in SCFG" synchronet/install-xtrn.ini
entry "ENiGMA½: into a menu of the menu .hjson" enigma/menu-entry.hjson
entry "Mystic: a menu command" mystic/menu-command.txt
entry "WWIV 5: a chain in ChainEdit" wwiv/chainedit.txt
entry "Talisman: the menu item" talisman/menu-item.toml
made_file talisman/spfort.sh
nobbs /bbs
entry "Magicka: config/doors.ini" magicka/doors.ini
entry "Magicka: the menu item of menus/doors.mnu" magicka/doors.mnu
mnu=${bbs:-/opt/magicka}/menus/doors.mnu
echo "    added on a line of its own by:"
echo "        sed -i '\$a\\' $(q "$mnu") && cat $(q "$share/contrib/magicka/doors.mnu") >>$(q "$mnu")"
made_file magicka/spfort-magicka.sh
nobbs /opt/magicka
entry "Envy: data/doors.toml" envy/doors.toml
made_file envy/spfort-envy.sh
nobbs /opt/envy
