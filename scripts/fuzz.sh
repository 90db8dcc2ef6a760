#!/usr/bin/env bash
# Builds the libFuzzer targets (the card block merges and the issuer data
# cut; the sign data decoder) with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a bounded time from seeds
# made of the test tables.
# Usage: scripts/fuzz.sh [SECONDS]   (per target; default 60; FUZZ_SECONDS also works)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
ensure_packages cmake ninja-build clang libclang-rt-dev googletest || exit 1

seconds=${1:-${FUZZ_SECONDS:-60}}
dir=build/fuzz
logs=$root/build/logs
mkdir -p "$logs"
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DOLVEX_FUZZ=ON -DOLVEX_SANITIZE=ON -DOLVEX_TOOLS=OFF \
  >"$logs/fuzz-configure.log" 2>&1 &&
  cmake --build "$dir" -j"${OLVEX_JOBS:-$(nproc)}" --target olvexcomm_enc_fuzz olvexcomm_enc_fuzz_seeds \
    olvexcomm_sign_fuzz olvexcomm_sign_fuzz_seeds \
    >"$logs/fuzz-build.log" 2>&1 || { echo "fuzz build failed:"; tail -30 "$logs/fuzz-build.log"; exit 1; }

# run_target NAME LABEL MAX_LEN: one target from its seed maker's seeds.
run_target() {
  local name=$1 label=$2 maxlen=$3
  local work=$dir/$name
  rm -rf "$work/seeds" "$work/artifacts"
  mkdir -p "$work/seeds" "$work/corpus" "$work/artifacts"
  "$dir/tests/fuzz/olvexcomm_${name}_seeds" "$work/seeds" >/dev/null || return 1
  echo "== fuzz: $label, ${seconds} s"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$dir/tests/fuzz/olvexcomm_$name" -max_total_time="$seconds" -max_len="$maxlen" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
    "$work/corpus" "$work/seeds" >"$logs/$name.log" 2>&1
  local rc=$?
  grep -E '^stat::number_of_executed_units|^Done ' "$logs/$name.log" | tail -2
  if [ $rc -ne 0 ]; then
    grep -E 'ERROR|SUMMARY|Test unit written' "$logs/$name.log" | head -10
    return 1
  fi
}

ok=1
run_target enc_fuzz "merges and issuer data cut" 12400 || ok=0
run_target sign_fuzz "sign data decoder" 8200 || ok=0
if [ $ok -eq 0 ]; then
  echo "fuzz: 0 passed, 1 failed"
  exit 1
fi
echo "fuzz: 1 passed, 0 failed"
