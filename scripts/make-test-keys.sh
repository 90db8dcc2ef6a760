#!/bin/sh
# Writes a key file of freshly generated test keys, for the tests and the
# demo: make-test-keys.sh OUTFILE.  Needs the openssl command line.  The
# keys are throw-away; never use such a file with a real host.
set -eu
if [ $# -ne 1 ]; then
    echo "usage: $0 OUTFILE" >&2
    exit 2
fi
out=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
umask 077

# The INTEGERs of a traditional RSA private key in order: version, n, e, d,
# p, q, d mod (p-1), d mod (q-1), q^-1 mod p.
rsa_fields() {
    openssl genpkey -algorithm RSA -pkeyopt "rsa_keygen_bits:$1" -out "$work/key.pem" 2>/dev/null
    openssl rsa -in "$work/key.pem" -traditional -outform DER -out "$work/key.der" 2>/dev/null
    openssl asn1parse -inform DER -in "$work/key.der" | sed -n 's/.*INTEGER *:\([0-9A-Fa-f]*\).*/\1/p'
}

hex() { openssl rand -hex "$1" | tr 'a-f' 'A-F'; }

field() { sed -n "$1p" "$2"; }

rsa_fields 1024 > "$work/host"
rsa_fields 2048 > "$work/session"
rsa_fields 1024 > "$work/reader"

{
    echo "; olvexcomm key file: throw-away test keys, generated $(date -u +%Y-%m-%dT%H:%MZ)"
    echo "[host]"
    echo "modulus=$(field 2 "$work/host")"
    echo "exponent=$(field 3 "$work/host")"
    echo
    echo "[session]"
    echo "modulus=$(field 2 "$work/session")"
    echo "exponent=$(field 3 "$work/session")"
    echo
    echo "[reader]"
    echo "modulus=$(field 2 "$work/reader")"
    echo "publicExponent=$(field 3 "$work/reader")"
    echo "privateExponent=$(field 4 "$work/reader")"
    echo "prime1=$(field 5 "$work/reader")"
    echo "prime2=$(field 6 "$work/reader")"
    echo "exponent1=$(field 7 "$work/reader")"
    echo "exponent2=$(field 8 "$work/reader")"
    echo "coefficient=$(field 9 "$work/reader")"
    echo "maskKey=$(hex 16)"
    echo
    echo "[sign]"
    echo "masterKey=$(hex 8)"
    i=0
    while [ $i -lt 99 ]; do
        printf 'key%02d=%s\n' $i "$(hex 8)"
        i=$((i + 1))
    done
} > "$out.tmp"
mv "$out.tmp" "$out"
