# Environment the test binaries read.  Usage: . scripts/test-env.sh native|wine BUILD_DIR
# Kept in one place so the native, sanitizer and Wine runs see the same.
:
