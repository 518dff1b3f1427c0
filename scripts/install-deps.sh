#!/usr/bin/env bash
# Installs what Spinfortune! needs on Debian (as root). Without arguments:
# what building the program needs -- the compiler and build tools, libvterm
# (the local screen model), unibilium (the terminfo entry the sysop's keys
# are looked up in), libsodium (the league packets' signatures) and Perl's
# base (scripts/install.sh writes the game directory's files with it). With
# `test`: also what the tests need -- GoogleTest, Python 3 (the script that
# draws the screen files and the benchmarks' scripts), clang with its
# runtime libraries (the fuzz targets' libFuzzer and sanitizers), a telnet
# client (a caller of the end-to-end tests), Chromium with a monospace font
# for it (the web page opened in a headless browser) and binkd (the FTN
# mailer the league's test runs three of, each under its own configuration;
# the test never uses the system's).
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config libvterm-dev libunibilium-dev libsodium-dev perl-base)
if [ "${1:-}" = test ]; then
  packages+=(libgtest-dev python3 clang libclang-rt-14-dev telnet chromium fonts-dejavu-core binkd)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
