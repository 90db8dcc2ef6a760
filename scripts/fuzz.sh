#!/usr/bin/env bash
# Builds the libFuzzer target of the card block merges and the issuer data
# cut with clang under AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs it for a bounded time from seeds made of the test tables.
# Usage: scripts/fuzz.sh [SECONDS]   (default 60; FUZZ_SECONDS also works)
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
  cmake --build "$dir" -j"$(nproc)" --target olvexcomm_enc_fuzz olvexcomm_enc_fuzz_seeds \
    >"$logs/fuzz-build.log" 2>&1 || { echo "fuzz build failed:"; tail -30 "$logs/fuzz-build.log"; exit 1; }

work=$dir/enc-fuzz
rm -rf "$work/seeds" "$work/artifacts"
mkdir -p "$work/seeds" "$work/corpus" "$work/artifacts"
"$dir/tests/fuzz/olvexcomm_enc_fuzz_seeds" "$work/seeds" >/dev/null || exit 1

echo "== fuzz: merges and issuer data cut, ${seconds} s"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  "$dir/tests/fuzz/olvexcomm_enc_fuzz" -max_total_time="$seconds" -max_len=12400 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
  "$work/corpus" "$work/seeds" >"$logs/fuzz.log" 2>&1
rc=$?
grep -E '^stat::number_of_executed_units|^Done ' "$logs/fuzz.log" | tail -2
if [ $rc -ne 0 ]; then
  grep -E 'ERROR|SUMMARY|Test unit written' "$logs/fuzz.log" | head -10
  echo "fuzz: 0 passed, 1 failed"
  exit 1
fi
echo "fuzz: 1 passed, 0 failed"
