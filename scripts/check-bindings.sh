#!/usr/bin/env bash
# The generated declarations checked and used: the VB6, PowerBuilder,
# Delphi and C# files against the export table, the API reference in docs/api
# against the header, and two small programs, one in C# (mono) and one in
# Pascal (Free Pascal, Delphi mode), that call a handful of exports of the
# POSIX library in BUILD_DIR against the reader and host simulators.
# Usage: scripts/check-bindings.sh BUILD_DIR   (a native build with tools)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: check-bindings.sh BUILD_DIR}" && pwd)
decl=$build/decl
work=$(mktemp -d)
failed=0
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT

step() {  # step NAME command...
  if "${@:2}" >"$work/$1.log" 2>&1; then
    echo "   ok   $1"
  else
    echo "   FAIL $1:"; tail -20 "$work/$1.log" | sed 's/^/     /'
    failed=$((failed + 1))
  fi
}

step declarations python3 "$root/tools/decl/check_decls.py" "$decl" "$root/src/exports/exports.tbl"
step api-reference python3 "$root/tools/decl/olvexdecl.py" --check-docs "$root/docs/api"
step csharp-compile mcs -nologo -out:"$work/smoke.exe" "$decl/olvexcomm.cs" "$root/tests/bindings/Smoke.cs"
step pascal-compile fpc -Mdelphi -Fu"$decl" -FU"$work" -Fl"$build" -o"$work/smoke" "$root/tests/bindings/smoke.pas"

# One simulator pair per program: each program reads the reader twice and
# makes one approval.
run_program() {  # run_program NAME command...
  local name=$1; shift
  local dir=$work/$name
  mkdir -p "$dir"
  "$build/tools/devsim/olvexsim" reader >"$dir/reader" 2>&1 &
  "$build/tools/hostsim/olvex_hostsim" --port 0 --count 1 --quiet --answer APPROVED >"$dir/host" 2>&1 &
  local port="" i
  for i in $(seq 300); do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$dir/host")
    [ -n "$port" ] && [ -s "$dir/reader" ] && break
    sleep 0.1
  done
  (cd "$dir" && OLVEXCOMM_COM3=$(head -1 "$dir/reader") OLVEX_SMOKE_HOST_PORT=$port \
     LD_LIBRARY_PATH=$build${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} timeout 120 "$@")
}
[ -f "$work/smoke.exe" ] && step csharp-calls run_program csharp mono "$work/smoke.exe"
[ -x "$work/smoke" ] && step pascal-calls run_program pascal "$work/smoke"

# olvexdiag finds the reader on its port and says so.
probe() {
  local dir=$work/probe
  mkdir -p "$dir"
  "$build/tools/devsim/olvexsim" reader >"$dir/reader" 2>&1 &
  local i
  for i in $(seq 100); do [ -s "$dir/reader" ] && break; sleep 0.1; done
  (cd "$dir" && OLVEXCOMM_COM3=$(head -1 "$dir/reader") "$build/tools/olvexdiag/olvexdiag" --probe reader 3) |
    tee "$dir/out"
  grep -q '^reader on COM3 at 115200 baud: result 48$' "$dir/out"
}
step olvexdiag-probe probe

[ "$failed" -eq 0 ]
