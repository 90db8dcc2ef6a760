# The CAT's road of the demo, sourced by scripts/demo.sh and
# scripts/demo-wine.sh: the CAT simulator sends its telegram, which the
# library relays to a host simulator in the encrypted framing with the text
# handshake; the CAT simulator prints the answer it got; then a receipt
# line is printed and the pen points are saved as a bitmap file.
#
# demo_cat_road WORK BITMAP RUN TOOLS EXE PORT SIMPORT
#   RUN: "" natively, "wine" under Wine; EXE: "" or ".exe"; PORT: the
#   library's COM number; SIMPORT: the simulator's --port ("" for a new
#   pseudo-terminal, natively).
demo_cat_road() {
    local work=$1 bitmap=$2 run=$3 tools=$4 exe=$5 port=$6 simport=$7 answer hostport
    answer=$(printf '\002HA00OO APPROVED 00012345 0000\003\032\015' | od -An -tx1 | tr -d ' \n')
    $run "$tools/hostsim/olvex_hostsim$exe" --port 0 --count 1 --quiet --encrypted --greet text \
        --text-handshake --answer-hex "$answer" >"$work/cat-host" 2>&1 &
    hostport=$(demo_host_port "$work/cat-host")
    local simargs=(cat --host 127.0.0.1 --host-port "$hostport" --pen 32)
    [ -n "$simport" ] && simargs+=(--port "$simport")
    $run "$tools/devsim/olvexsim$exe" "${simargs[@]}" >"$work/cat-sim" 2>&1 &
    if [ -z "$simport" ]; then
        for _ in $(seq 50); do [ -s "$work/cat-sim" ] && break; sleep 0.1; done
        export OLVEXCOMM_COM$port=$(head -1 "$work/cat-sim")
    fi
    echo "serial CAT simulator on port $port, host simulator on 127.0.0.1:$hostport (encrypted framing, text handshake)"
    (cd "$work" && $run "$tools/demo/olvexdemo$exe" --cat "$port" "$bitmap") || return 1
    echo "  the CAT simulator's side:"
    tail -n +2 "$work/cat-sim" | tr -d '\r' | sed 's/^/    /'
}
