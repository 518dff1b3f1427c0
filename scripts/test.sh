#!/usr/bin/env bash
# Builds Spinfortune! and runs every test: once in a normal build, once
# with the address and undefined-behaviour sanitizers, once in a Release
# build of the whole tree; checks that the screen files are those their
# script draws; makes the release files and checks them (scripts/release.sh);
# and runs every fuzz target for 5 seconds in a clang build
# of its own (scripts/fuzz.sh). A compiler warning in any of the builds
# fails it: here, and not in a user's build, warnings are errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" test
# The screen files in data/ must be what their script draws.
/usr/bin/python3 "$root/scripts/make_screens.py" --check
jobs=$(nproc)
passed=0
# Three builds of the whole tree: the normal one, the sanitizers', and
# Release as a packager or a sysop builds it (optimised further, which
# brings compiler reports of its own; the program as scripts/play.sh builds
# it is part of it). Each builds without a warning and passes every test.
for variant in build-test:RelWithDebInfo:OFF build-asan:RelWithDebInfo:ON \
               build-release:Release:OFF; do
  IFS=: read -r name type sanitize <<<"$variant"
  dir=$root/$name
  # Warnings are errors here, whatever an earlier run cached.
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
        -DSPFORT_SANITIZE="$sanitize" -DSPFORT_WERROR=ON >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs") | tee "$dir/ctest.out"
  # A failed test has already ended the script (pipefail); count the passes.
  passed=$((passed + $(grep -c ' Passed ' "$dir/ctest.out")))
done
# The release files, amd64 and arm64, made and checked as a release makes
# them: each package installed into a throw-away root, a game directory made
# from it, the door played there (the arm64 program under qemu-user),
# lintian, the package purged.
bash "$root/scripts/release.sh"
# A short run of every fuzz target (scripts/fuzz.sh 60 is the longer one).
bash "$root/scripts/fuzz.sh" 5
echo "test.sh: $passed passed, 0 failed"
