#!/bin/sh
# Writes a key file for trying the encrypted framing against olvex_hostsim:
# make-host-keys.sh OUTFILE.  It holds the throw-away test keys of
# scripts/make-test-keys.sh, with a fresh [host] key pair whose private half
# goes into a [hostsim] section that only the simulator reads.  Never use
# such a file with a real host.  Needs the openssl command line.
set -eu
if [ $# -ne 1 ]; then
    echo "usage: $0 OUTFILE" >&2
    exit 2
fi
out=$1
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
umask 077

sh "$here/../../scripts/make-test-keys.sh" "$work/base"
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out "$work/host.pem" 2>/dev/null
openssl rsa -in "$work/host.pem" -traditional -outform DER -out "$work/host.der" 2>/dev/null
openssl asn1parse -inform DER -in "$work/host.der" |
    sed -n 's/.*INTEGER *:\([0-9A-Fa-f]*\).*/\1/p' > "$work/host"
f() { sed -n "$1p" "$work/host"; }

# The generated [host] pair replaces the one of the base file.
awk -v n="$(f 2)" -v e="$(f 3)" '
    /^\[/ { section = $0 }
    section == "[host]" && /^modulus=/ { print "modulus=" n; next }
    section == "[host]" && /^exponent=/ { print "exponent=" e; next }
    { print }' "$work/base" > "$out.tmp"
{
    echo
    echo "[hostsim]"
    echo "modulus=$(f 2)"
    echo "publicExponent=$(f 3)"
    echo "privateExponent=$(f 4)"
    echo "prime1=$(f 5)"
    echo "prime2=$(f 6)"
    echo "exponent1=$(f 7)"
    echo "exponent2=$(f 8)"
    echo "coefficient=$(f 9)"
} >> "$out.tmp"
mv "$out.tmp" "$out"
