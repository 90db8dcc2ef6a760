#!/usr/bin/env bash
# The library's main job, end to end against simulated devices: a card read
# from the card reader simulator, asynchronously and then blocking.
# Installs what it needs (Debian packages) when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
ensure_packages cmake ninja-build g++ googletest libgtest-dev

cmake -S . -B build/native -G Ninja >/dev/null
cmake --build build/native -j"$(nproc)" --target olvexcomm readersim olvexdemo >/dev/null

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
build/native/tools/readersim/readersim >"$work/reader" 2>"$work/reader.err" &
for _ in $(seq 50); do [ -s "$work/reader" ] && break; sleep 0.1; done
export OLVEXCOMM_COM3=$(head -1 "$work/reader")
echo "card reader simulator on $OLVEXCOMM_COM3 (OLVEXCOMM_COM3)"
(cd "$work" && "$root/build/native/tools/demo/olvexdemo" 3)
echo "log files: $(ls "$work"/olvexcomm 2>/dev/null | tr '\n' ' ')"
