#!/usr/bin/env bash
# Fails unless the DLL's export table holds exactly the rows of the export
# table: every name at its ordinal, nothing more.
set -euo pipefail
dll=${1:?usage: check-exports.sh olvexcomm.dll exports.tbl}
table=${2:?usage: check-exports.sh olvexcomm.dll exports.tbl}
objdump=$(command -v i686-w64-mingw32-objdump || command -v objdump)

want=$(awk '/^[A-Za-z_]/ && $2 != "-" { print $1, $2 }' "$table" | sort)
have=$("$objdump" -p "$dll" | awk '
  /^Ordinal Base/ { base = $3 }
  /^\[Ordinal\/Name Pointer\] Table/ { inside = 1; next }
  inside && /^[ \t]*$/ { inside = 0 }
  inside { gsub(/[\[\]]/, " "); print $2, $1 + base }' | sort)

if [ "$want" != "$have" ]; then
  echo "export table mismatch (< table, > DLL):"
  diff <(echo "$want") <(echo "$have") || true
  exit 1
fi
echo "exports: $(echo "$have" | wc -l) names at their ordinals"

# The static runtime leaves only Windows system DLLs to import.
bad=$("$objdump" -p "$dll" | awk '/DLL Name:/ { print $3 }' |
      grep -viE '^(kernel32|user32|msvcrt|ws2_32|iphlpapi|advapi32|bcrypt|ntdll)\.dll$' || true)
if [ -n "$bad" ]; then
  echo "the DLL imports non-system DLLs: $bad"
  exit 1
fi
echo "imports: system DLLs only"

# Every imported function exists on 32-bit Windows 7 (6.1) and later.
known=$(dirname "$table")/../../cmake/windows-imports.txt
imports=$("$objdump" -p "$dll" | sed -n '/The Import Tables/,/The Export Tables/p' |
          awk '/DLL Name:/ { dll = tolower($3); next }
               /^\t[0-9a-f]+\t *[0-9]+ +[A-Za-z_]/ { print dll, $3 }' | sort -u)
problems=$(echo "$imports" | awk -v list="$known" '
  BEGIN { while ((getline line < list) > 0) { if (line ~ /^#/ || line == "") continue
            split(line, f); since[tolower(f[1]) " " f[2]] = f[3] } }
  { key = $1 " " $2
    if (!(key in since)) print "not in cmake/windows-imports.txt: " key
    else if (since[key] + 0 > 6.1) print "newer than Windows 7: " key " (" since[key] ")" }')
if [ -n "$problems" ]; then
  echo "$problems"
  exit 1
fi
echo "imports: $(echo "$imports" | wc -l) functions, all on Windows 7 and later"

# The file version in the resource is the version every log header carries.
version=$(sed -n 's/^project(olvexcomm VERSION \([0-9.]*\).*/\1/p' "$(dirname "$table")/../../CMakeLists.txt")
found=$(strings -el "$dll" | grep -A1 -x FileVersion | tail -1)
if [ "$found" != "$version" ]; then
  echo "the DLL's file version is '$found', the build's version is '$version'"
  exit 1
fi
echo "version: $found"
