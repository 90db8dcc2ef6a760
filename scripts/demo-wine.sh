#!/usr/bin/env bash
# The demo against the real DLL under Wine: the card reader simulator on
# COM13, the library on COM3, joined by a socat pseudo-terminal pair; the
# host simulators under Wine on the loopback address.  scripts/demo-wine.sh
# plain: the card-block approval in plain framing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
ensure_packages cmake ninja-build googletest openssl "${WINDOWS_PACKAGES[@]}"
. scripts/demo.sh
framing=${1:-encrypted}

# The toolchain is read at the first configure only; naming it again would
# draw a warning about an unused variable.
toolchain=()
[ -f build/win32/CMakeCache.txt ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake)
cmake -S . -B build/win32 -G Ninja "${toolchain[@]}" >/dev/null
cmake --build build/win32 -j"${OLVEX_JOBS:-$(nproc)}" --target olvexcomm olvexsim olvex_hostsim olvex_termsim olvexdemo >/dev/null
cp build/win32/olvexcomm.dll build/win32/tools/demo/
tools=$root/build/win32/tools

# Wine's own messages, among them the dump of objects its server may print
# as it ends, go to a log: the demo shows its own lines only.
mkdir -p build/logs
wine_log=$root/build/logs/demo-wine.log
exec 3>&2 2>"$wine_log"
demo_end() {
  local status=$?
  kill $(jobs -p) 2>/dev/null || true
  wine_stop >/dev/null 2>&1 || true
  wait 2>/dev/null || true
  rm -rf "$work"
  exec 2>&3
  [ "$status" -eq 0 ] || echo "the demo failed ($status); Wine's messages: $wine_log" >&2
}
export OLVEX_WINEPREFIX=$root/build/wine-demo
. scripts/wine-env.sh
work=$(mktemp -d)
trap demo_end EXIT
wine_start
sh tools/hostsim/make-host-keys.sh "$work/host.keys"
# The DLL and the host simulator read it through Wine's Z: drive.
export OLVEXCOMM_KEYS="Z:$(echo "$work/host.keys" | tr / '\\')"
echo "key file for the encrypted framing: OLVEXCOMM_KEYS (tools/hostsim/make-host-keys.sh)"

wine "$tools/devsim/olvexsim.exe" reader --port COM13 --card-block IC --pin-block >/dev/null 2>&1 &
echo "card reader simulator on COM13, the library on COM3"
demo_start_hosts "$work" "$framing" wine "$tools/demo/olvexdemo.exe" -- wine "$tools/hostsim/olvex_hostsim.exe"
wine "$tools/termsim/olvex_termsim.exe" --port 0 --count 1 --quiet >"$work/terminal" 2>&1 &
export OLVEXDEMO_TERMINAL_PORT=$(demo_host_port "$work/terminal")
echo "CAT terminal simulator on 127.0.0.1:$OLVEXDEMO_TERMINAL_PORT (OLVEXDEMO_TERMINAL_PORT)"
. tools/demo/pad-sim.sh && demo_start_pad "$work" 5 wine "$tools/devsim/olvexsim.exe" pad --port COM15
sleep 1
mkdir -p build/demo
export OLVEXDEMO_SIGNATURE_BMP="Z:$(echo "$root/build/demo/signature-wine.bmp" | tr / '\\')"  # kept after the demo
(cd "$work" && wine "$tools/demo/olvexdemo.exe" 3 "$demo_plain_port" "$demo_card_port" "$framing")
demo_cat_road "$work" "Z:$(echo "$root/build/demo-cat-signature.bmp" | tr / '\\')" wine "$tools" .exe 6 COM16
