#!/usr/bin/env bash
# The trade gateway scripts/run starts values the account's holdings at the prices the quote server
# shows: both start from the day kept in one day file, whichever quotes date it names. Both stand
# still where they start, so that the two are compared at one minute however slow the machine is.
#   trade_gateway_day.sh QV_QUOTE_SERVER QV_TRADE_GATEWAY QV_PRICE_PROBE
set -euo pipefail
quote_server=$1
gateway=$2
probe=$3
source "$(dirname "$0")/await_line.sh"
dir=$(mktemp -d /tmp/qv-gateway-day-XXXXXX)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$dir"' EXIT

# Starts a server with scripts/run's options; `port` then prints its port once it listens.
start() {
    local name=$1
    shift
    # Emptied here, not by the server's redirection: until the started process has done that, the
    # wait below would read the last start's line.
    : >"$dir/$name"
    "$@" >"$dir/$name" &
    pids+=($!)
}
port() {
    local name=$1 pid=$2 line
    line=$(await_line "$dir/$name" "*on 127.0.0.1:*" "$pid") ||
        { echo "$name ended: $(cat "$dir/$name")" >&2; exit 1; }
    line=${line#*on 127.0.0.1:}
    echo "${line%%[!0-9]*}"
}

# The holding's price is that of the quote's minute: the newest the quote server has.
check() {
    local kept=$1 what=$2
    [[ -z $kept ]] || echo "$kept" >"$dir/day"
    local quotes_port gateway_port
    start quotes "$quote_server" --port 0 --day-file "$dir/day"
    quotes_port=$(port quotes "${pids[-1]}")
    start gateway "$gateway" --port 0 --book --day-file "$dir/day" \
        --account "本地券商:13800138000:123456:880001:123456"
    gateway_port=$(port gateway "${pids[-1]}")
    local code
    for code in 600000 600519; do
        local answer held
        answer=$("$probe" "$quotes_port" "$gateway_port" "$code")
        held=$(head -1 <<<"$answer")
        read -r -a quoted < <(tail -1 <<<"$answer")
        [[ $held == "${quoted[0]}" ]] ||
            { echo "$what: $code held at $held, quoted at ${quoted[0]} (before: ${quoted[*]:1:2})" >&2; exit 1; }
    done
    kill "${pids[@]}"
    wait "${pids[@]}" 2>/dev/null || true
    pids=()
    rm -f "$dir/day"
}

today=$(date +%Y%m%d)
check "$today 20251203 215" "a day file naming another date"
check "$today 20121210 5" "a day that turned past the close earlier today"
check "20000101 20251203 215" "another calendar day's file"
check "" "the first start of the calendar day"
echo "the gateway stands on the quote server's day"
