#!/bin/sh
# Fixtures of the reader key decryption tests, made fresh for each build
# tree with the openssl command line: make-reader-fixtures.sh OUT.inc.
# OUT.inc holds C++ definitions: a throw-away key file whose [reader] key
# pair is generated here, key blocks for that pair (PKCS #1 block type 2
# around the HIGHT key of the fixture, and a block of type 1), and reader
# data encrypted with SEED-ECB under two fixed session keys.
set -eu
if [ $# -ne 1 ]; then
    echo "usage: $0 OUT.inc" >&2
    exit 2
fi
out=$1
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
umask 077

tobin() { perl -e 'print pack("H*", $ARGV[0])' "$1"; }
tohex() { perl -e 'local $/; print uc unpack("H*", <STDIN>)'; }

sh "$root/scripts/make-test-keys.sh" "$work/base"
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out "$work/reader.pem" 2>/dev/null
openssl rsa -in "$work/reader.pem" -traditional -outform DER -out "$work/reader.der" 2>/dev/null
openssl asn1parse -inform DER -in "$work/reader.der" |
    sed -n 's/.*INTEGER *:\([0-9A-Fa-f]*\).*/\1/p' > "$work/fields"
f() { sed -n "$1p" "$work/fields"; }
awk -v n="$(f 2)" -v e="$(f 3)" -v d="$(f 4)" -v p="$(f 5)" -v q="$(f 6)" \
    -v dp="$(f 7)" -v dq="$(f 8)" -v c="$(f 9)" '
    /^\[/ { section = $0 }
    section == "[reader]" && /^modulus=/ { print "modulus=" n; next }
    section == "[reader]" && /^publicExponent=/ { print "publicExponent=" e; next }
    section == "[reader]" && /^privateExponent=/ { print "privateExponent=" d; next }
    section == "[reader]" && /^prime1=/ { print "prime1=" p; next }
    section == "[reader]" && /^prime2=/ { print "prime2=" q; next }
    section == "[reader]" && /^exponent1=/ { print "exponent1=" dp; next }
    section == "[reader]" && /^exponent2=/ { print "exponent2=" dq; next }
    section == "[reader]" && /^coefficient=/ { print "coefficient=" c; next }
    { print }' "$work/base" > "$work/keys"

# The HIGHT key of the tests' ciphertext fixture.
hight_key=0F1E2D3C4B5A69788796A5B4C3D2E1F0
tobin "$hight_key" > "$work/hk"
type2=$(openssl pkeyutl -encrypt -inkey "$work/reader.pem" -pkeyopt rsa_padding_mode:pkcs1 -in "$work/hk" | tohex)
ff=$(perl -e 'print "FF" x (128 - 3 - 16)')
tobin "0001${ff}00${hight_key}" > "$work/type1"
type1=$(openssl pkeyutl -encrypt -inkey "$work/reader.pem" -pkeyopt rsa_padding_mode:none -in "$work/type1" | tohex)

seed() {
    printf '%s' "$2" | openssl enc -seed-ecb -nopad -K "$1" -provider legacy -provider default | tohex
}
r1=00112233445566778899AABBCCDDEEFF
r2=F0E1D2C3B4A5968778695A4B3C2D1E0F
digits16=$(seed "$r1" '1234567890123456                ')
digits32=$(seed "$r1" '12345678901234567890123456789012')

{
    printf 'static const char kReaderKeyFile[] = R"OXV('
    cat "$work/keys"
    printf ')OXV";\n'
    echo "static const char kHightKeyHex[] = \"$hight_key\";"
    echo "static const char kKeyBlockType2[] = \"00$type2\";"
    echo "static const char kKeyBlockType1[] = \"00$type1\";"
    echo "static const char kSessionKey1[] = \"$r1\";"
    echo "static const char kSessionKey2[] = \"$r2\";"
    echo "static const char kDigits16Spaces16[] = \"$digits16\";"
    echo "static const char kDigits32[] = \"$digits32\";"
} > "$out.tmp"
mv "$out.tmp" "$out"
