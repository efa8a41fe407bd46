#!/usr/bin/env bash
# Fuzzes the readers of outside bytes with libFuzzer (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer).
#
#   scripts/fuzz.sh [TARGET|all] [SECONDS]   build the targets of fuzz/targets/ and run each for
#                                            SECONDS (default: every target, 60 seconds each)
#   scripts/fuzz.sh seeds                    write the generated seeds into fuzz/seeds/
#
# Each run starts from the target's seeds (fuzz/seeds/<target>/ and the third-party folders of
# fuzz/testdata.txt) and from what earlier runs found (build-fuzz/corpus/<target>/). Inputs that
# crash, leak, run out of memory or time are kept in fuzz/crashes/<target>/; the test suite replays
# them. One summary line per target; the exit status is 1 when any target found something.
# SORBETH_FUZZ_NO_BUILD=1 runs the targets already built (while another build uses build-fuzz/).
set -euo pipefail
cd "$(dirname "$0")/.."
export LANG=C.UTF-8 LC_ALL=C.UTF-8

shared_testdata() {
  local dir=$PWD
  while [ "$dir" != / ]; do
    dir=$(dirname "$dir")
    if [ -f "$dir/shared/testdata/README.md" ]; then echo "$dir/shared/testdata"; return; fi
  done
}

if [ "${1:-}" = seeds ]; then
  ./scripts/install-deps.sh
  build=build-seeds
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSORBETH_BENCH=OFF >/dev/null
  cmake --build "$build" --target sorbeth_fuzz_seeds
  "$build/fuzz/sorbeth_fuzz_seeds" fuzz/seeds
  echo "fuzz.sh: seeds written to fuzz/seeds/"
  exit 0
fi

target=${1:-all}
seconds=${2:-60}
build=build-fuzz
if [ -z "${SORBETH_FUZZ_NO_BUILD:-}" ]; then
  ./scripts/install-deps.sh fuzz
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORBETH_BENCH=OFF \
    -DSORBETH_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi

targets=()
for source in fuzz/targets/*.cpp; do
  name=$(basename "$source" .cpp)
  if [ "$target" = all ] || [ "$target" = "$name" ]; then targets+=("$name"); fi
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz.sh: no target \"$target\" (see fuzz/targets/)" >&2
  exit 2
fi
if [ -z "${SORBETH_FUZZ_NO_BUILD:-}" ]; then
  cmake --build "$build" --target "${targets[@]/#/fuzz_}"
fi

testdata=$(shared_testdata)
found=0
for name in "${targets[@]}"; do
  # Absolute paths: a target may change its working folder (the scenario runner does).
  corpus=$PWD/$build/corpus/$name
  crashes=$PWD/fuzz/crashes/$name
  log=$build/logs/$name.log
  mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
  seeds=("$PWD/fuzz/seeds/$name")
  while read -r owner folder; do
    if [ "$owner" = "$name" ] && [ -n "$testdata" ] && [ -d "$testdata/$folder" ]; then
      seeds+=("$testdata/$folder")
    fi
  done < <(grep -v '^#' fuzz/testdata.txt)
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -max_len=65536
           -print_final_stats=1 -artifact_prefix="$crashes/")
  if [ -f "fuzz/dict/$name.dict" ]; then options+=(-dict="$PWD/fuzz/dict/$name.dict"); fi
  before=$(find "$crashes" -type f | wc -l)
  set +e
  "$build/fuzz/fuzz_$name" "${options[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1
  status=$?
  set -e
  after=$(find "$crashes" -type f | wc -l)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  features=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  units=$(find "$corpus" -type f | wc -l)
  result=clean
  if [ "$status" -ne 0 ] || [ "$after" -gt "$before" ]; then
    result="FOUND $((after - before)) input(s) in $crashes (log: $log)"
    found=1
  fi
  printf '%-13s %8s runs %6s exec/s  cov %5s  ft %6s  corpus %5s  %s\n' \
    "$name" "${runs:-?}" "${speed:-?}" "${coverage:-?}" "${features:-?}" "$units" "$result"
done
exit "$found"
