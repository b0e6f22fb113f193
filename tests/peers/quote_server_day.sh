#!/usr/bin/env bash
# A live day kept in its day file carries on at the next start on the same calendar day, so that a
# client's intraday cache of that day never runs ahead of the server; a start on a later calendar day
# opens the next trading day, so that the market never runs back behind what was kept beside it.
#   quote_server_day.sh QV_QUOTE_SERVER
set -euo pipefail
server=$1
source "${0%/*}/await_line.sh"
dir=$(mktemp -d /tmp/qv-quote-day-XXXXXX)
pid=
trap '[[ -z $pid ]] || kill "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT

# Starts the server with the arguments, and sets `live` to the day it starts from once it listens;
# then stops it as scripts/run does.
start_from() {
    # Emptied here, not by the server's redirection: until the started process has done that, the
    # wait below would read the last start's line and stop a process that is not the server yet.
    : >"$dir/out"
    "$server" --port 0 --live --day-file "$dir/day" "$@" >"$dir/out" &
    pid=$!
    local said
    await_line "$dir/out" "quote server on*" "$pid" ||
        { read_file said "$dir/out"; echo "the server ended: $said" >&2; exit 1; }
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
    read_file said "$dir/out"
    line_starting live "live day" "$said" || live=
}
expect() {
    [[ $1 == "$2" ]] || { echo "$3: started as \"$1\", expected \"$2\"" >&2; exit 1; }
}

start_from --minute 100
expect "$live" "live day 20121207 from 11:10" "a first start at a given minute"
printf -v today '%(%Y%m%d)T' -1
read_file kept "$dir/day"
expect "$kept" "$today 20121207 100" "the day kept at the end"
start_from
expect "$live" "live day 20121207 from 11:10" "a second start on the same calendar day"

# the day file's text | the day started from | what the start is
cases=(
    "$today 20121210 200|live day 20121210 from 14:20|a day moved on to the next date"
    "20000101 20121210 200|live day 20121211 from 10:30|another calendar day's file"
    "20000101 20121207 240|live day 20121210 from 10:30|another calendar day's file on a Friday"
    "garbled|live day 20121207 from 10:30|a garbled file"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r text expected name <<<"$entry"
    echo "$text" >"$dir/day"
    start_from
    expect "$live" "$expected" "$name"
done
echo "kept days carry on"
