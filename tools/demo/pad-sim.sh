# The demo's pad: sourced by scripts/demo.sh and scripts/demo-wine.sh.
# demo_start_pad WORK PORT SIM...: starts the pad simulator (SIM... is the
# olvexsim command with its pad mode, and --port under Wine) for the
# library's port PORT and
# exports OLVEXDEMO_PAD_PORT (natively also OLVEXCOMM_COM<PORT>).
demo_start_pad() {
    local work=$1 port=$2
    shift 2
    "$@" >"$work/pad" 2>"$work/pad.err" &
    if [ "$1" != wine ]; then
        for _ in $(seq 50); do [ -s "$work/pad" ] && break; sleep 0.1; done
        export "OLVEXCOMM_COM$port=$(head -1 "$work/pad")"
    fi
    export OLVEXDEMO_PAD_PORT=$port
    echo "pad simulator for the library's port $port"
}
