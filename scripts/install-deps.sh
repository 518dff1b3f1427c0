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
# the test never uses the system's). With `release` (and with `test`,
# which runs it): what scripts/release.sh needs -- dpkg-dev (the Debian
# build flags, dpkg-shlibdeps), lintian, Debian's cross toolchain for arm64
# with the arm64 libraries (their -dev packages where they install beside
# the amd64 ones, libunibilium-dev does not: its library, for which
# release.sh writes the pkg-config entry), qemu-user to run the arm64
# program, and GoogleTest for the end-to-end tests it runs on the packages.
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config libvterm-dev libunibilium-dev libsodium-dev perl-base)
if [ "${1:-}" = test ]; then
  packages+=(libgtest-dev python3 clang libclang-rt-14-dev telnet chromium fonts-dejavu-core binkd)
fi
if [ "${1:-}" = test ] || [ "${1:-}" = release ]; then
  packages+=(dpkg-dev lintian libgtest-dev crossbuild-essential-arm64 qemu-user-static
             libvterm-dev:arm64 libsodium-dev:arm64 libunibilium4:arm64 libstdc++6:arm64)
  # The arm64 packages come from the same Debian repository, once it is
  # asked for them (the apt-get update below).
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    dpkg --add-architecture arm64
  fi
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
