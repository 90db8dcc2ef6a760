#!/usr/bin/env bash
# Builds both targets and runs every test: natively, natively under
# AddressSanitizer and UndefinedBehaviorSanitizer, the real DLL under Wine,
# and a bounded fuzzing run (OLVEX_FUZZ_SECONDS per target, default 20).
# Installs what it needs (Debian packages) when missing.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
ensure_packages "${NATIVE_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" "${BINDINGS_PACKAGES[@]}" || exit 1

jobs=${OLVEX_JOBS:-$(nproc)}  # OLVEX_JOBS: fewer build jobs on a shared machine
logs=$root/build/logs
mkdir -p "$logs"
passed=0
failed=0
broken=()

# Every suite writes its files under build/scratch/NAME, which the scan
# for secrets reads at the end.
rm -rf "$root/build/scratch"

# Runs one GoogleTest binary, keeps its output, and adds up its counts.
run_suite() {
  local name=$1; shift
  echo "== $name"
  local scratch=$root/build/scratch/$name
  case $name in wine-*) scratch="Z:$(echo "$scratch" | tr / '\\')" ;; esac
  OLVEXTEST_SCRATCH=$scratch "$@" --gtest_brief=1 >"$logs/$name.log" 2>&1
  local rc=$?
  local p f
  p=$(grep -aoE '^\[  PASSED  \] [0-9]+' "$logs/$name.log" | grep -oE '[0-9]+$' | tail -1)
  f=$(grep -aoE '^\[  FAILED  \] [0-9]+ tests?,' "$logs/$name.log" | grep -oE '[0-9]+' | tail -1)
  p=${p:-0}; f=${f:-0}
  grep -aE '^\[  FAILED  \]|Failure|ERROR|Sanitizer' "$logs/$name.log" | head -40
  if [ $rc -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi  # a crash or a sanitizer report
  passed=$((passed + p)); failed=$((failed + f))
  [ $rc -eq 0 ] || broken+=("$name")
  echo "   $p passed, $f failed"
}

build() {  # build DIR cmake-args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DOLVEX_TESTS=ON "$@" >"$logs/$(basename "$dir")-configure.log" 2>&1 &&
    cmake --build "$dir" -j"$jobs" >"$logs/$(basename "$dir")-build.log" 2>&1 || {
      echo "build failed in $dir:"; tail -30 "$logs/$(basename "$dir")-build.log"; exit 1; }
}

echo "== native build"
build build/native
. scripts/test-env.sh native build/native
run_suite native-unit build/native/tests/olvexcomm_unit
run_suite native-api build/native/tests/olvexcomm_api

# one_check NAME command...: a check that passes or fails as a whole.
one_check() {
  local name=$1; shift
  echo "== $name"
  if "$@" >"$logs/$name.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1)); broken+=("$name")
  fi
  cat "$logs/$name.log"
}
one_check bindings scripts/check-bindings.sh build/native

echo "== sanitizer build"
build build/asan -DOLVEX_SANITIZE=ON -DOLVEX_TOOLS=OFF
. scripts/test-env.sh native build/asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
run_suite asan-unit build/asan/tests/olvexcomm_unit
run_suite asan-api build/asan/tests/olvexcomm_api
unset ASAN_OPTIONS UBSAN_OPTIONS

echo "== Windows build"
build build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
if scripts/check-exports.sh build/win32/olvexcomm.dll src/exports/exports.tbl; then
  passed=$((passed + 1))
else
  failed=$((failed + 1)); broken+=("exports")
fi

one_check package bash -c 'scripts/check-package.sh "$(OLVEX_JOBS='"$jobs"' scripts/package.sh build/win32)"'

echo "== Wine"
. scripts/wine-env.sh
wine_start
cp build/win32/olvexcomm.dll build/win32/tests/
. scripts/test-env.sh wine build/win32
run_suite wine-unit timeout 1200 wine build/win32/tests/olvexcomm_unit.exe
run_suite wine-api timeout 1200 wine build/win32/tests/olvexcomm_api.exe
wine_stop

# A bounded run of every fuzz target (tests/fuzz/targets.txt).
if scripts/fuzz.sh "${OLVEX_FUZZ_SECONDS:-20}"; then
  passed=$((passed + 1))
else
  failed=$((failed + 1)); broken+=("fuzz")
fi

# No card number, track data, PIN block or test key in anything the run
# wrote: the logs of every suite and the captured output.
one_check log-scan bash -c 'python3 scripts/scan-logs.py --self-test &&
  python3 scripts/scan-logs.py --keys build/native/tests build/asan/tests build/win32/tests build/scratch \
    --sources tests tools --scan build/scratch build/logs'

echo
[ ${#broken[@]} -eq 0 ] || echo "failing: ${broken[*]}"
echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ ${#broken[@]} -eq 0 ]
