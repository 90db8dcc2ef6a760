#!/bin/sh
# Writes a key file for trying the encrypted framings against olvex_hostsim:
# make-host-keys.sh OUTFILE.  It holds the throw-away test keys of
# scripts/make-test-keys.sh, with fresh [host] (1024-bit) and [session]
# (2048-bit) key pairs whose private halves go into the sections [hostsim]
# and [hostsim-session] that only the simulator and the tests' hosts read.
# Never use such a file with a real host.  Needs the openssl command line.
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
# The INTEGERs of a fresh key of $1 bits into the file $2: version, n, e,
# d, p, q, d mod (p-1), d mod (q-1), q^-1 mod p.
pair() {
    openssl genpkey -algorithm RSA -pkeyopt "rsa_keygen_bits:$1" -out "$work/key.pem" 2>/dev/null
    openssl rsa -in "$work/key.pem" -traditional -outform DER -out "$work/key.der" 2>/dev/null
    openssl asn1parse -inform DER -in "$work/key.der" |
        sed -n 's/.*INTEGER *:\([0-9A-Fa-f]*\).*/\1/p' > "$2"
}
pair 1024 "$work/host"
pair 2048 "$work/session"
f() { sed -n "$1p" "$work/$2"; }

# The generated public halves replace those of the base file.
awk -v hn="$(f 2 host)" -v he="$(f 3 host)" -v sn="$(f 2 session)" -v se="$(f 3 session)" '
    /^\[/ { section = $0 }
    section == "[host]" && /^modulus=/ { print "modulus=" hn; next }
    section == "[host]" && /^exponent=/ { print "exponent=" he; next }
    section == "[session]" && /^modulus=/ { print "modulus=" sn; next }
    section == "[session]" && /^exponent=/ { print "exponent=" se; next }
    { print }' "$work/base" > "$out.tmp"
private() {  # private SECTION FILE
    echo
    echo "[$1]"
    echo "modulus=$(f 2 "$2")"
    echo "publicExponent=$(f 3 "$2")"
    echo "privateExponent=$(f 4 "$2")"
    echo "prime1=$(f 5 "$2")"
    echo "prime2=$(f 6 "$2")"
    echo "exponent1=$(f 7 "$2")"
    echo "exponent2=$(f 8 "$2")"
    echo "coefficient=$(f 9 "$2")"
}
{ private hostsim host; private hostsim-session session; } >> "$out.tmp"
mv "$out.tmp" "$out"
