#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz/targets.txt) with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs each for a
# bounded time from its seeds (made from the test tables, plus the literal
# ones in tests/fuzz/seeds/NAME), several at once.
# Usage: scripts/fuzz.sh [SECONDS]          every target (default 20 s each;
#                                           FUZZ_SECONDS also works)
#        scripts/fuzz.sh TARGET SECONDS     one target, e.g. a longer run
# OLVEX_JOBS: targets run at once (default: the core count).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
ensure_packages cmake ninja-build clang libclang-rt-dev googletest || exit 1

table=tests/fuzz/targets.txt
mapfile -t rows < <(grep -E '^[a-z]' "$table")
if [ $# -ge 2 ]; then
  only=$1; seconds=$2
  mapfile -t rows < <(printf '%s\n' "${rows[@]}" | awk -v n="$only" '$1 == n')
  [ ${#rows[@]} -eq 1 ] || { echo "no fuzz target '$only' in $table"; exit 2; }
else
  seconds=${1:-${FUZZ_SECONDS:-20}}
fi
jobs=${OLVEX_JOBS:-$(nproc)}
dir=build/fuzz
logs=$root/build/logs
mkdir -p "$logs"
targets=()
for row in "${rows[@]}"; do
  name=${row%% *}
  targets+=("olvexcomm_${name}_fuzz")
  [ -f "tests/fuzz/${name}_seeds.cpp" ] && targets+=("olvexcomm_${name}_fuzz_seeds")
done
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DOLVEX_FUZZ=ON -DOLVEX_SANITIZE=ON -DOLVEX_TOOLS=OFF \
  >"$logs/fuzz-configure.log" 2>&1 &&
  cmake --build "$dir" -j"$jobs" --target "${targets[@]}" >"$logs/fuzz-build.log" 2>&1 ||
  { echo "fuzz build failed:"; tail -30 "$logs/fuzz-build.log"; exit 1; }

# run_target NAME MAX_LEN: one target from its seeds; its summary goes to
# build/fuzz/NAME/summary, its output to build/logs/fuzz-NAME.log.
run_target() {
  local name=$1 maxlen=$2
  local work=$dir/$name
  rm -rf "$work/seeds" "$work/artifacts" "$work/summary"
  mkdir -p "$work/seeds" "$work/corpus" "$work/artifacts"
  if [ -x "$dir/tests/fuzz/olvexcomm_${name}_fuzz_seeds" ]; then
    "$dir/tests/fuzz/olvexcomm_${name}_fuzz_seeds" "$work/seeds" >/dev/null || {
      echo "$name: the seed maker failed" >"$work/summary"; return 1; }
  fi
  [ -d "tests/fuzz/seeds/$name" ] && cp tests/fuzz/seeds/"$name"/* "$work/seeds/" 2>/dev/null
  local log=$logs/fuzz-$name.log
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$dir/tests/fuzz/olvexcomm_${name}_fuzz" -max_total_time="$seconds" -max_len="$maxlen" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
    "$work/corpus" "$work/seeds" >"$log" 2>&1
  local rc=$?
  local runs
  runs=$(grep -oE '^stat::number_of_executed_units: [0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1)
  if [ $rc -eq 0 ]; then
    echo "$name: ${runs:-?} runs in ${seconds} s, no fault" >"$work/summary"
  else
    { echo "$name: FAULT after ${runs:-?} runs (log: $log)"
      grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -10; } >"$work/summary"
    return 1
  fi
}

pids=()
names=()
for row in "${rows[@]}"; do
  read -r name maxlen _ <<<"$row"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  run_target "$name" "$maxlen" &
  pids+=($!); names+=("$name")
done
ok=1
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || ok=0
  cat "$dir/${names[$i]}/summary" 2>/dev/null || { echo "${names[$i]}: no summary"; ok=0; }
done
if [ $ok -eq 0 ]; then
  echo "fuzz: 0 passed, 1 failed"
  exit 1
fi
echo "fuzz: 1 passed, 0 failed (${#rows[@]} targets)"
