#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz/ with clang (coverage for the
# fuzzer, address and undefined-behaviour sanitizers) in build-fuzz/ and
# runs each for a bounded time from a seed corpus made of the tests'
# fixtures (scripts/fuzz_seeds.py), keeping what it learns in
# build-fuzz/corpus/<target>/ for the next run.
#
#   bash scripts/fuzz.sh [SECONDS_EACH] [TARGET...]     (default 60 s, all)
#
# An input that makes a target fail is left in build-fuzz/crashes/<target>/
# and the script fails. Once the fault is mended, copy the input into
# tests/fuzz/regressions/<target>/: the ordinary builds replay every input
# there as a test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
dir=$root/build-fuzz
cxx=${SPFORT_FUZZ_CXX:-$(command -v clang++ || command -v clang++-14)}

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER="$cxx" -DSPFORT_FUZZ=ON -DBUILD_TESTING=OFF -DSPFORT_WERROR=ON >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$root"/tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"

seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
/usr/bin/python3 "$root/scripts/fuzz_seeds.py" "$seeds"
failed=()
for t in "${targets[@]}"; do
  rm -rf "$dir/crashes/$t"
  mkdir -p "$dir/corpus/$t" "$dir/crashes/$t" "$seeds/$t"
  # The regression inputs join the seeds, so a run starts from them too.
  if [ -d "$root/tests/fuzz/regressions/$t" ]; then
    cp "$root/tests/fuzz/regressions/$t"/* "$seeds/$t"/ 2>/dev/null || true
  fi
  log=$dir/crashes/$t/last.log
  if "$dir/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$dir/crashes/$t/" \
       "$dir/corpus/$t" "$seeds/$t" >"$log" 2>&1; then
    echo "$t: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs in ${seconds} s, no failure"
  else
    echo "$t: FAILED, see $log"
    grep -E '^(SUMMARY|==[0-9]+==ERROR)|runtime error' "$log" | head -3 || true
    ls "$dir/crashes/$t"/crash-* "$dir/crashes/$t"/timeout-* "$dir/crashes/$t"/oom-* 2>/dev/null || true
    failed+=("$t")
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "failed: ${failed[*]}"; exit 1; }
