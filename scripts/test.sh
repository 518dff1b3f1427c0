#!/usr/bin/env bash
# Builds Spinfortune! and runs every test: once in a normal build, once
# with the address and undefined-behaviour sanitizers; and checks that the
# screen files are those their script draws.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
# The screen files in data/ must be what their script draws.
/usr/bin/python3 "$root/scripts/make_screens.py" --check
jobs=$(nproc)
for variant in build-test:OFF build-asan:ON; do
  dir=$root/${variant%%:*}
  # Warnings are errors in both builds, whatever an earlier run cached.
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DSPFORT_SANITIZE="${variant##*:}" -DSPFORT_WERROR=ON >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
done
