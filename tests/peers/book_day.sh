#!/usr/bin/env bash
# The market never starts behind the trade gateway's kept book: with the day file lost (deleted, or
# an older one left by a crash), the quote server and the gateway, given the book's file as
# scripts/run gives it, both start on the book's day, and the book's day stays where it was.
#   book_day.sh QV_QUOTE_SERVER QV_TRADE_GATEWAY
set -euo pipefail
quote_server=$1
gateway=$2
source "$(dirname "$0")/await_line.sh"
dir=$(mktemp -d /tmp/qv-book-day-XXXXXX)
pid=
trap '[[ -z $pid ]] || kill "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT

# Starts a server with scripts/run's day and book options and stops it once it listens, printing
# what it said.
run() {
    : >"$dir/out"
    "$@" --port 0 --live --day-file "$dir/day" --book-file "$dir/book.plist" >"$dir/out" &
    pid=$!
    await_line "$dir/out" "*on 127.0.0.1:*" "$pid" >/dev/null || { echo "ended: $(cat "$dir/out")" >&2; exit 1; }
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
    cat "$dir/out"
}
books_day() {
    grep -A1 '<key>day</key>' "$dir/book.plist" | sed -n 's/.*<string>\([0-9]*\)<\/string>.*/\1/p'
}
expect() {
    [[ $1 == "$2" ]] || { echo "$3: \"$1\", expected \"$2\"" >&2; exit 1; }
}

today=$(date +%Y%m%d)
echo "$today 20121212 5" >"$dir/day"
run "$gateway" --book >/dev/null
expect "$(books_day)" 20121212 "the book kept on the day file's day"

for lost in "deleted" "an older day file"; do
    rm -f "$dir/day"
    [[ $lost == deleted ]] || echo "$today 20121207 100" >"$dir/day"
    expect "$(run "$quote_server" | grep '^live day')" "live day 20121212 from 10:30" "the quote server, day file $lost"
    rm -f "$dir/day"
    [[ $lost == deleted ]] || echo "$today 20121207 100" >"$dir/day"
    run "$gateway" --book >/dev/null
    expect "$(books_day)" 20121212 "the book's day after the gateway's start, day file $lost"
done
echo "the market starts on the book's day"
