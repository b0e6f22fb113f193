#!/usr/bin/env bash
# The trade gateway scripts/run starts values the account's holdings at the prices the quote server
# shows: both start from the day kept in one day file, whichever quotes date it names. Both stand
# still where they start, so that the two are compared at one minute however slow the machine is.
#   trade_gateway_day.sh QV_QUOTE_SERVER QV_TRADE_GATEWAY QV_PRICE_PROBE
set -euo pipefail
quote_server=$1
gateway=$2
probe=$3
source "${0%/*}/await_line.sh"
dir=$(mktemp -d /tmp/qv-gateway-day-XXXXXX)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$dir"' EXIT

# Starts a server with scripts/run's options and sets `port` to its port once it listens.
start() {
    local name=$1 said
    shift
    # Emptied here, not by the server's redirection: until the started process has done that, the
    # wait below would read the last start's line.
    : >"$dir/$name"
    "$@" >"$dir/$name" &
    pids+=($!)
    await_line "$dir/$name" "*on 127.0.0.1:*" "${pids[-1]}" ||
        { read_file said "$dir/$name"; echo "$name ended: $said" >&2; exit 1; }
    port=${awaited#*on 127.0.0.1:}
    port=${port%%[!0-9]*}
}

# The holding's price is that of the quote's minute: the newest the quote server has. Each check
# has a day file of its own, so that the one without is one never written.
checks=0
check() {
    local kept=$1 what=$2 day=$dir/day.$((++checks))
    [[ -z $kept ]] || echo "$kept" >"$day"
    local quotes_port gateway_port
    start quotes "$quote_server" --port 0 --day-file "$day"
    quotes_port=$port
    start gateway "$gateway" --port 0 --book --day-file "$day" \
        --account "本地券商:13800138000:123456:880001:123456"
    gateway_port=$port
    local code
    for code in 600000 600519; do
        local answer held
        answer=$("$probe" "$quotes_port" "$gateway_port" "$code")
        held=${answer%%$'\n'*}
        read -r -a quoted <<<"${answer##*$'\n'}"
        [[ $held == "${quoted[0]}" ]] ||
            { echo "$what: $code held at $held, quoted at ${quoted[0]} (before: ${quoted[*]:1:2})" >&2; exit 1; }
    done
    kill "${pids[@]}"
    wait "${pids[@]}" 2>/dev/null || true
    pids=()
}

printf -v today '%(%Y%m%d)T' -1
check "$today 20251203 215" "a day file naming another date"
check "$today 20121210 5" "a day that turned past the close earlier today"
check "20000101 20251203 215" "another calendar day's file"
check "" "the first start of the calendar day"
echo "the gateway stands on the quote server's day"
