#!/usr/bin/env bash
# Builds Spinfortune! and runs every test: once in a normal build, once
# with the address and undefined-behaviour sanitizers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
jobs=$(nproc)
for variant in build-test:OFF build-asan:ON; do
  dir=$root/${variant%%:*}
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DSPFORT_SANITIZE="${variant##*:}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
done
