#!/usr/bin/env bash
# The soak run: every device family open at once against its simulator,
# each simulator streaming numbered replies every few milliseconds, and
# approvals from several threads against host simulators, for MINUTES
# minutes; then the figures and a verdict (exit 0 when it passed).  Not part
# of the test command.  docs/reliability.md, "Soak run", tells the checks.
#
#   scripts/soak.sh [MINUTES] [native|wine]       (default: 10 native)
#
# native: the shared library, simulators on pseudo-terminals.  wine: the DLL
# under Wine, simulators on COM13..COM19 joined by socat to COM3..COM9.
# Environment: OLVEX_SOAK_BUILD a native build folder to use as it is (an
# ASan build, say; default build/native, configured and built here),
# OLVEX_SOAK_WARMUP seconds before the start figures (30),
# OLVEX_SOAK_STREAM_MS the device replies' interval (5), OLVEX_SOAK_QR_MS
# the QR codes' (500: a code ends after 200 ms without a byte),
# OLVEX_SOAK_THREADS approval threads (4), OLVEX_SOAK_KEEP=1 keeps the
# library's logs in build/soak-MODE (build/soak-MODE-BUILD with
# OLVEX_SOAK_BUILD).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
minutes=${1:-10}
mode=${2:-native}
warmup=${OLVEX_SOAK_WARMUP:-30}
stream=${OLVEX_SOAK_STREAM_MS:-5}
qr_stream=${OLVEX_SOAK_QR_MS:-500}
threads=${OLVEX_SOAK_THREADS:-4}
jobs=${OLVEX_JOBS:-3}
targets=(olvexcomm olvexsim olvex_hostsim olvex_soak)

case "$mode" in
  native)
    build=${OLVEX_SOAK_BUILD:-build/native}
    if [ -z "${OLVEX_SOAK_BUILD:-}" ]; then cmake -S . -B "$build" -G Ninja >/dev/null; fi
    cmake --build "$build" -j"$jobs" --target "${targets[@]}" >/dev/null
    run=()
    exe=""
    ;;
  wine)
    build=build/win32
    toolchain=()
    [ -f "$build/CMakeCache.txt" ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake)
    cmake -S . -B "$build" -G Ninja "${toolchain[@]}" >/dev/null
    cmake --build "$build" -j"$jobs" --target "${targets[@]}" >/dev/null
    cp "$build/olvexcomm.dll" "$build/tools/soak/"
    run=(wine)
    exe=.exe
    ;;
  *) echo "usage: $0 [MINUTES] [native|wine]" >&2; exit 2 ;;
esac
build=$(cd "$build" && pwd)
tools=$build/tools
work=$root/build/soak-$mode
# A build of its own (ASan, say) runs beside the default one.
if [ -n "${OLVEX_SOAK_BUILD:-}" ]; then work=$work-$(basename "$build"); fi
rm -rf "$work"
mkdir -p "$work"

pids=()
soak_end() {
  local status=$? pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ "$mode" = wine ]; then wine_stop >/dev/null 2>&1 || true; fi
  if [ "${OLVEX_SOAK_KEEP:-0}" != 1 ]; then rm -rf "$work/olvexcomm"; fi
  exit "$status"
}
trap soak_end EXIT

winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }
if [ "$mode" = wine ]; then
  export OLVEX_WINEPREFIX=$root/build/wine-soak
  . scripts/wine-env.sh
  # Wine's own messages go to a log; the run shows its own lines.
  exec 3>&2 2>"$work/wine.log"
  wine_start
  exec 2>&3
fi

sh tools/hostsim/make-host-keys.sh "$work/host.keys"
if [ "$mode" = wine ]; then
  export OLVEXCOMM_KEYS=$(winpath "$work/host.keys")
else
  export OLVEXCOMM_KEYS=$work/host.keys
fi

# The port a host simulator printed, once it listens.
host_port() {
  local port
  for _ in $(seq 300); do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$1" | tr -d '\r')
    if [ -n "$port" ]; then echo "$port"; return 0; fi
    sleep 0.1
  done
  echo "the host simulator did not start: $(cat "$1")" >&2
  return 1
}
hostsim() {
  local name=$1
  shift
  "${run[@]}" "$tools/hostsim/olvex_hostsim$exe" --port 0 --quiet "$@" >"$work/$name" 2>&1 &
  pids+=($!)
}
hostsim host-plain
hostsim host-enc --encrypted
hostsim host-relay --encrypted --greet text --text-handshake
plain_port=$(host_port "$work/host-plain")
enc_port=$(host_port "$work/host-enc")
relay_port=$(host_port "$work/host-relay")
echo "hosts on 127.0.0.1: $plain_port (plain, Request), $enc_port (encrypted, RequestEnc)," \
  "$relay_port (encrypted, text handshake: the CAT emulator's relay)"

# The simulators, in the order of the soak program's ports (3 and on).
sims=(
  "reader:reader --stream $stream"
  "nfc:nfc --stream $stream"
  "pad:pad --stream $stream"
  "cat:cat --no-relay --pen 0 --stream $stream"
  "catEmulator:cat --host 127.0.0.1 --host-port $relay_port --stream $stream"
  "spdcat:spdcat --stream $stream"
  "qr:qr --stream $qr_stream"
)
port=3
for entry in "${sims[@]}"; do
  name=${entry%%:*}
  read -r -a args <<<"${entry#*:}"
  if [ "$mode" = wine ]; then args+=(--port "COM$((port + 10))"); fi
  "${run[@]}" "$tools/devsim/olvexsim$exe" "${args[@]}" >"$work/sim-$name" 2>"$work/sim-$name.err" &
  pids+=($!)
  if [ "$mode" = native ]; then
    for _ in $(seq 100); do [ -s "$work/sim-$name" ] && break; sleep 0.05; done
    path=$(head -1 "$work/sim-$name")
    [ -n "$path" ] || { echo "the $name simulator did not start: $(cat "$work/sim-$name.err")" >&2; exit 2; }
    export "OLVEXCOMM_COM$port=$path"
  fi
  echo "$name simulator: olvexsim ${args[*]}"
  port=$((port + 1))
done
[ "$mode" = wine ] && sleep 2  # the simulators open their COM ports

status=0
(cd "$work" && "${run[@]}" "$tools/soak/olvex_soak$exe" --minutes "$minutes" --warmup "$warmup" \
  --host-port "$plain_port" --enc-port "$enc_port" --threads "$threads") | sed -u 's/\r$//' | tee "$work/soak.out" ||
  status=1
grep -q '^soak: PASS' "$work/soak.out" || status=1

# The CAT emulator posts nothing: its simulator's own count of relays.
line=$(grep '^stream:' "$work/sim-catEmulator" | tail -1 | tr -d '\r' || true)
echo "catEmulator   relays (its simulator, last 5 s line): ${line#stream: }"
if [[ "$line" =~ ^stream:\ ([0-9]+)\ telegrams,\ ([0-9]+)\ answered,\ ([0-9]+)\ wrong,\ ([0-9]+)\ lost ]]; then
  sent=${BASH_REMATCH[1]} answered=${BASH_REMATCH[2]} wrong=${BASH_REMATCH[3]} lost=${BASH_REMATCH[4]}
  # One conversation may still run when the line was written.
  if [ "$answered" -eq 0 ] || [ "$wrong" -ne 0 ] || [ "$lost" -ne 0 ] || [ $((sent - answered)) -gt 1 ]; then
    echo "catEmulator: FAIL"
    status=1
  fi
else
  echo "catEmulator: FAIL (no count from its simulator)"
  status=1
fi
echo "soak ($mode, $minutes min): $([ "$status" -eq 0 ] && echo PASS || echo FAIL)"
exit "$status"
