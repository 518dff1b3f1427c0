#!/usr/bin/env bash
# Builds Spinfortune! and runs every test: once in a normal build, once
# with the address and undefined-behaviour sanitizers; checks that the
# screen files are those their script draws; builds the whole tree in
# Release as well (a compiler warning in any of the builds fails it: here,
# and only here, warnings are errors); and runs every fuzz target for 5
# seconds in a clang build of its own (scripts/fuzz.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" test
# The screen files in data/ must be what their script draws.
/usr/bin/python3 "$root/scripts/make_screens.py" --check
jobs=$(nproc)
passed=0
for variant in build-test:OFF build-asan:ON; do
  dir=$root/${variant%%:*}
  # Warnings are errors in both builds, whatever an earlier run cached.
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DSPFORT_SANITIZE="${variant##*:}" -DSPFORT_WERROR=ON >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs") | tee "$dir/ctest.out"
  # A failed test has already ended the script (pipefail); count the passes.
  passed=$((passed + $(grep -c ' Passed ' "$dir/ctest.out")))
done
# The whole tree, tests and benchmarks too, as a packager or a sysop builds
# it: Release, optimised further, which brings compiler reports of its own
# (the program as scripts/play.sh builds it is part of it); it too builds
# without a warning.
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DSPFORT_SANITIZE=OFF -DSPFORT_WERROR=ON >/dev/null
cmake --build "$root/build-release" -j "$jobs"
# A short run of every fuzz target (scripts/fuzz.sh 60 is the longer one).
bash "$root/scripts/fuzz.sh" 5
echo "test.sh: $passed passed, 0 failed"
