# Environment the test binaries read.  Usage: . scripts/test-env.sh native|wine BUILD_DIR
# Kept in one place so the native, sanitizer and Wine runs see the same.
olvex_keys=$root/$2/tests/olvexcomm-test.keys
if [ "$1" = wine ]; then
  OLVEXCOMM_KEYS="Z:$(echo "$olvex_keys" | tr / '\\')"
else
  OLVEXCOMM_KEYS=$olvex_keys
fi
export OLVEXCOMM_KEYS
