#!/usr/bin/env bash
# The library's main job, end to end against simulators: one card payment.
# The card reader simulator hands out an encrypted card block on an IC read;
# a stripe read's track goes to the host simulator in a plain approval
# through Request; the card block goes through RequestEnc to a second host
# simulator in the encrypted framing (scripts/demo.sh plain: plain framing),
# whose answer carries chip issuer data for the reader's second generation
# step.  Installs what it needs (Debian packages) when missing and leaves
# nothing running.
#
# Sourced, it defines demo_start_hosts, which scripts/demo-wine.sh shares.

# demo_start_hosts WORK FRAMING DEMO... -- HOSTSIM...: asks the demo program
# for the two answers, starts a plain host and a card-block host (encrypted
# unless FRAMING is "plain"), each for one conversation, and sets
# demo_plain_port and demo_card_port.
demo_start_hosts() {
    local work=$1 framing=$2 plain chip
    shift 2
    local demo=()
    while [ "$1" != -- ]; do demo+=("$1"); shift; done
    shift
    plain=$("${demo[@]}" --host-answer plain | tr -d '\r')
    chip=$("${demo[@]}" --host-answer chip | tr -d '\r')
    local card_framing=(--encrypted)
    [ "$framing" = plain ] && card_framing=(--no-prefix)
    "$@" --port 0 --count 1 --quiet --answer-hex "$plain" >"$work/plain-host" 2>&1 &
    "$@" --port 0 --count 1 --quiet "${card_framing[@]}" --greet text --text-handshake \
        --answer-hex "$chip" >"$work/card-host" 2>&1 &
    demo_plain_port=$(demo_host_port "$work/plain-host")
    demo_card_port=$(demo_host_port "$work/card-host")
    echo "host simulators on 127.0.0.1:$demo_plain_port (plain framing) and" \
        "127.0.0.1:$demo_card_port ($([ "$framing" = plain ] && echo plain || echo encrypted) framing, text handshake)"
}

# The port a host simulator printed, once it listens.
demo_host_port() {
    local port
    for _ in $(seq 300); do
        port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$1")
        if [ -n "$port" ]; then echo "$port"; return 0; fi
        sleep 0.1
    done
    echo "the host simulator did not start: $(cat "$1")" >&2
    return 1
}

. "$(dirname "${BASH_SOURCE[0]}")/../tools/demo/cat_road.sh"

[ "${BASH_SOURCE[0]}" = "$0" ] || return 0

set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
ensure_packages cmake ninja-build g++ googletest libgtest-dev openssl
framing=${1:-encrypted}

cmake -S . -B build/native -G Ninja >/dev/null
cmake --build build/native -j"${OLVEX_JOBS:-$(nproc)}" --target olvexcomm olvexsim olvex_hostsim olvex_termsim olvexdemo >/dev/null
tools=$root/build/native/tools

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
# Throw-away keys: the host's RSA pair, its public half for the library.
sh tools/hostsim/make-host-keys.sh "$work/host.keys"
export OLVEXCOMM_KEYS=$work/host.keys
echo "key file for the encrypted framing: OLVEXCOMM_KEYS (tools/hostsim/make-host-keys.sh)"

"$tools/devsim/olvexsim" reader --card-block IC --pin-block >"$work/reader" 2>"$work/reader.err" &
for _ in $(seq 50); do [ -s "$work/reader" ] && break; sleep 0.1; done
export OLVEXCOMM_COM3=$(head -1 "$work/reader")
echo "card reader simulator on $OLVEXCOMM_COM3 (OLVEXCOMM_COM3)"
demo_start_hosts "$work" "$framing" "$tools/demo/olvexdemo" -- "$tools/hostsim/olvex_hostsim"
. tools/demo/pad-sim.sh && demo_start_pad "$work" 5 "$tools/devsim/olvexsim" pad

"$tools/termsim/olvex_termsim" --port 0 --count 1 --quiet >"$work/terminal" 2>&1 &
export OLVEXDEMO_TERMINAL_PORT=$(demo_host_port "$work/terminal")
echo "CAT terminal simulator on 127.0.0.1:$OLVEXDEMO_TERMINAL_PORT (OLVEXDEMO_TERMINAL_PORT)"

mkdir -p build/demo
export OLVEXDEMO_SIGNATURE_BMP=$root/build/demo/signature.bmp  # kept after the demo
(cd "$work" && "$tools/demo/olvexdemo" search "$demo_plain_port" "$demo_card_port" "$framing")
demo_cat_road "$work" "$root/build/demo-cat-signature.bmp" "" "$tools" "" 6 ""
echo "log files: $(ls "$work"/olvexcomm 2>/dev/null | tr '\n' ' ')"
