#!/usr/bin/env bash
# Checks a release zip: every file its SHA256SUMS lists is there and
# intact, the expected files are in it, and its DLL passes the export check.
# Usage: scripts/check-package.sh ZIP
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
zip=${1:?usage: check-package.sh ZIP}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -1)
(cd "$dir" && sha256sum --quiet -c SHA256SUMS)
for f in olvexcomm.dll olvexcomm.lib include/olvexcomm.h README.txt declarations/olvexcomm.cs \
         declarations/olvexcomm.bas declarations/olvexcomm.pas declarations/olvexcomm_pb.txt \
         docs/api/index.md tools/olvexsim.exe tools/olvex_hostsim.exe tools/olvexdiag.exe; do
  [ -s "$dir/$f" ] || { echo "the package lacks $f"; exit 1; }
done
"$root/scripts/check-exports.sh" "$dir/olvexcomm.dll" "$root/src/exports/exports.tbl"
echo "package: $(basename "$zip"), $(wc -l <"$dir/SHA256SUMS") files, sums and exports checked"
