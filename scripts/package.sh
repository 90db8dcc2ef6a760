#!/usr/bin/env bash
# The release package: one zip with everything a POS developer on Windows
# needs.  Builds the Windows targets in BUILD_DIR (default build/win32) and
# writes build/package/olvexcomm-<version>-win32.zip holding
#   olvexcomm.dll, olvexcomm.lib (import library), include/olvexcomm.h,
#   declarations/ (C#, VB6, Delphi, PowerBuilder), docs/, tools/ (the device
#   and host simulators and olvexdiag as Windows programs), README.txt and
#   SHA256SUMS (of every other file).
# Usage: scripts/package.sh [BUILD_DIR]; prints the zip's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
ensure_packages cmake ninja-build g++-mingw-w64-i686-posix binutils-mingw-w64-i686 python3 zip >&2
build=${1:-build/win32}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DOLVEX_TESTS=OFF -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >&2
fi
cmake --build "$build" -j"${OLVEX_JOBS:-$(nproc)}" --target olvexcomm olvexcomm_implib olvex_declarations \
  olvexsim olvex_hostsim olvexdiag >&2

version=$(sed -n 's/^project(olvexcomm VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=olvexcomm-$version-win32
stage=$root/build/package/$name
rm -rf "$stage" "$root/build/package/$name.zip"
mkdir -p "$stage/include" "$stage/declarations" "$stage/docs" "$stage/tools"
cp "$build/olvexcomm.dll" "$build/olvexcomm.lib" "$stage/"
cp include/olvexcomm.h "$stage/include/"
cp "$build"/decl/* "$stage/declarations/"
cp -r docs/. "$stage/docs/"
cp "$build/tools/devsim/olvexsim.exe" "$build/tools/hostsim/olvex_hostsim.exe" \
   "$build/tools/olvexdiag/olvexdiag.exe" "$stage/tools/"
sed "s/@VERSION@/$version/g" tools/package/README.txt | sed 's/$/\r/' >"$stage/README.txt"
(cd "$stage" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | sort | xargs sha256sum >SHA256SUMS)
(cd "$root/build/package" && zip -qr "$name.zip" "$name")
echo "$root/build/package/$name.zip"
