#!/usr/bin/env bash
# Serial port pairs for the Windows tests under Wine: socat joins two
# pseudo-terminals per pair, and the prefix maps COM3/COM13 ... COM9/COM19
# onto them (library port : device port), one pair per device family.
#
#   scripts/wine-serial.sh start <WINEPREFIX> <folder>   prints the value for
#                                                         OLVEXTEST_SERIAL_PAIRS
#                                                         (makes the prefix if
#                                                         missing; restarts its
#                                                         server)
#   scripts/wine-serial.sh stop <folder>                 ends the socat processes
#
# Sourced, it defines olvex_wine_serial_start and olvex_wine_serial_stop.

OLVEX_WINE_SERIAL_PAIRS="3:13 4:14 5:15 6:16 7:17 8:18 9:19"

olvex_wine_serial_stop() {
    local dir=$1 pid
    [ -f "$dir/socat.pids" ] || return 0
    while read -r pid; do
        if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    done < "$dir/socat.pids"
    rm -f "$dir/socat.pids"
}

olvex_wine_serial_start() {
    local prefix=$1 dir=$2 pair a b i dev value=""
    if [ -z "$prefix" ] || [ -z "$dir" ]; then
        echo "usage: olvex_wine_serial_start <WINEPREFIX> <folder>" >&2
        return 2
    fi
    command -v socat >/dev/null || { echo "socat is not installed" >&2; return 1; }
    if [ ! -d "$prefix/dosdevices" ]; then
        WINEPREFIX=$prefix WINEARCH=${WINEARCH:-win32} WINEDEBUG=-all wineboot -i >/dev/null 2>&1 ||
            { echo "cannot make a Wine prefix at $prefix" >&2; return 1; }
    fi
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    olvex_wine_serial_stop "$dir"
    for pair in $OLVEX_WINE_SERIAL_PAIRS; do
        a=${pair%:*}
        b=${pair#*:}
        rm -f "$dir/com$a" "$dir/com$b"
        socat pty,raw,echo=0,link="$dir/com$a" pty,raw,echo=0,link="$dir/com$b" \
            </dev/null >/dev/null 2>&1 &
        echo $! >> "$dir/socat.pids"
    done
    for pair in $OLVEX_WINE_SERIAL_PAIRS; do
        a=${pair%:*}
        b=${pair#*:}
        for i in $(seq 50); do
            [ -e "$dir/com$a" ] && [ -e "$dir/com$b" ] && break
            sleep 0.1
        done
        for a in $a $b; do
            dev=$(readlink -f "$dir/com$a") || { echo "socat made no pty for COM$a" >&2; return 1; }
            WINEPREFIX=$prefix WINEDEBUG=-all wine reg add 'HKLM\Software\Wine\Ports' \
                /v "COM$a" /t REG_SZ /d "$dev" /f >/dev/null 2>&1 ||
                { echo "cannot register COM$a in $prefix" >&2; return 1; }
        done
        value="${value:+$value,}$pair"
    done
    # The prefix's server reads the ports when it starts.
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
    WINEPREFIX=$prefix WINEDEBUG=-all wine cmd /c exit >/dev/null 2>&1 || true
    for pair in $OLVEX_WINE_SERIAL_PAIRS; do
        [ -e "$prefix/dosdevices/com${pair%:*}" ] ||
            { echo "the prefix did not take COM${pair%:*}" >&2; return 1; }
    done
    echo "$value"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    case "$1" in
        start) shift; olvex_wine_serial_start "$@" ;;
        stop) shift; olvex_wine_serial_stop "$@" ;;
        *) echo "usage: $0 start <WINEPREFIX> <folder> | stop <folder>" >&2; exit 2 ;;
    esac
fi
