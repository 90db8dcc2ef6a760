# A fresh 32-bit Wine prefix for the tests, with the serial port pairs the
# device tests play on.  Usage: . scripts/wine-env.sh; wine_start; ...; wine_stop
export WINEARCH=win32 WINEDEBUG=-all
export WINEPREFIX=${OLVEX_WINEPREFIX:-$root/build/wine-prefix}

wine_start() {
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  if [ -x "$root/scripts/wine-serial.sh" ]; then
    export OLVEXTEST_SERIAL_PAIRS
    OLVEXTEST_SERIAL_PAIRS=$("$root/scripts/wine-serial.sh" start "$WINEPREFIX" "$root/build/wine-serial")
  fi
}

wine_stop() {
  [ -x "$root/scripts/wine-serial.sh" ] && "$root/scripts/wine-serial.sh" stop "$root/build/wine-serial"
  wineserver -k 2>/dev/null || true
}
