#!/usr/bin/env bash
# The demo against the real DLL under Wine: the card reader simulator on
# COM13, the library on COM3, joined by a socat pseudo-terminal pair.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
ensure_packages cmake ninja-build googletest "${WINDOWS_PACKAGES[@]}"

cmake -S . -B build/win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
cmake --build build/win32 -j"$(nproc)" --target olvexcomm readersim olvexdemo >/dev/null
cp build/win32/olvexcomm.dll build/win32/tools/demo/

export OLVEX_WINEPREFIX=$root/build/wine-demo
. scripts/wine-env.sh
wine_start
trap 'kill $(jobs -p) 2>/dev/null; wine_stop' EXIT
wine build/win32/tools/readersim/readersim.exe --port COM13 >/dev/null 2>&1 &
sleep 1
(cd build/win32/tools/demo && wine olvexdemo.exe 3)
