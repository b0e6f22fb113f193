#!/usr/bin/env bash
# A live day kept in its day file carries on at the next start on the same calendar day, so that a
# client's intraday cache of that day never runs ahead of the server; a start on a later calendar day
# opens the next trading day, so that the market never runs back behind what was kept beside it.
#   quote_server_day.sh QV_QUOTE_SERVER
set -euo pipefail
server=$1
source "$(dirname "$0")/await_line.sh"
dir=$(mktemp -d /tmp/qv-quote-day-XXXXXX)
pid=
trap '[[ -z $pid ]] || kill "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT

# Starts the server with the arguments, and prints the day it starts from once it listens; then
# stops it as scripts/run does.
start_from() {
    # Emptied here, not by the server's redirection: until the started process has done that, the
    # wait below would read the last start's line and stop a process that is not the server yet.
    : >"$dir/out"
    "$server" --port 0 --live --day-file "$dir/day" "$@" >"$dir/out" &
    pid=$!
    await_line "$dir/out" "quote server on*" "$pid" >/dev/null ||
        { echo "the server ended: $(cat "$dir/out")" >&2; exit 1; }
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
    grep '^live day' "$dir/out"
}
expect() {
    [[ $1 == "$2" ]] || { echo "$3: started as \"$1\", expected \"$2\"" >&2; exit 1; }
}

expect "$(start_from --minute 100)" "live day 20121207 from 11:10" "a first start at a given minute"
today=$(date +%Y%m%d)
expect "$(cat "$dir/day")" "$today 20121207 100" "the day kept at the end"
expect "$(start_from)" "live day 20121207 from 11:10" "a second start on the same calendar day"

echo "$today 20121210 200" >"$dir/day"
expect "$(start_from)" "live day 20121210 from 14:20" "a day moved on to the next date"
echo "20000101 20121210 200" >"$dir/day"
expect "$(start_from)" "live day 20121211 from 10:30" "another calendar day's file"
echo "20000101 20121207 240" >"$dir/day"
expect "$(start_from)" "live day 20121210 from 10:30" "another calendar day's file on a Friday"
echo "garbled" >"$dir/day"
expect "$(start_from)" "live day 20121207 from 10:30" "a garbled file"
echo "kept days carry on"
