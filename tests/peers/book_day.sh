#!/usr/bin/env bash
# The market never starts behind the trade gateway's kept book nor the alarms' latest firing: with the
# day file lost (deleted, an older one left by a crash, or one naming no trading day) the quote server
# and the gateway, given the book's file and the alarm folder as scripts/run gives them, both start on
# the book's day and at the latest minute it or a firing saw there. The gateway is asked what its own
# market says: an order it takes is timed by its market's minute, and the 跌停 it quotes is set by its
# market's date. The book's day stays where it was, and no account is set aside. A live gateway left
# running with no order keeps the minutes its day reaches, so that the next start is not behind them.
#   book_day.sh QV_QUOTE_SERVER QV_TRADE_GATEWAY QV_PRICE_PROBE
set -euo pipefail
quote_server=$1
gateway=$2
probe=$3
source "${0%/*}/await_line.sh"
dir=$(mktemp -d /tmp/qv-book-day-XXXXXX)
pid=
live_gateway=
live_quotes=
trap 'kill $pid $live_gateway $live_quotes 2>/dev/null || true; rm -rf "$dir"' EXIT

# Each start has a day file and an alarm folder of its own, named by `start`, so that a file
# "deleted" is one never written and nothing is removed between starts.
start=0

# Starts a server with scripts/run's day, book and alarm options (and the arguments) and sets `said`
# to what it said once it listens; with the gateway it sets `clock` to the day, the time and the
# 跌停 of an order it takes. Then stops it.
run() {
    : >"$dir/out"
    "$@" --port 0 --day-file "$dir/day.$start" --book-file "$dir/book.plist" --alarm-folder "$dir/alarms.$start" \
        >"$dir/out" 2>"$dir/err" &
    pid=$!
    if ! await_line "$dir/out" "*on 127.0.0.1:*" "$pid"; then
        read_file said "$dir/out"
        read_file err "$dir/err"
        echo "ended: $said $err" >&2
        exit 1
    fi
    read_file said "$dir/out"
    if [[ $1 == "$gateway" ]]; then
        local port=${awaited#*127.0.0.1:}
        clock=$("$probe" --clock "${port%%[!0-9]*}")
        clock=${clock##*$'\n'}
    fi
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
}
# Sets the variable NAME to the book's day, or (books_minute) the minute it kept; fails when the book
# holds none. The book is the starts' own, or the FILE given.
books_day() {
    books_field "$1" '<key>day</key>[[:space:]]*<string>([0-9]*)</string>' "${2:-$dir/book.plist}"
}
books_minute() {
    books_field "$1" '<key>minute</key>[[:space:]]*<integer>([0-9]*)</integer>' "${2:-$dir/book.plist}"
}
# Sets the variable NAME to the latest minute the book FILE keeps, in it or in the minutes a live
# gateway adds beside it as they pass (FILE.minutes, "yyyyMMdd minute" a line); fails when it keeps none.
latest_minute() {
    local line
    books_minute "$1" "$2" || return 1
    [[ -e $2.minutes ]] || return 0
    while read -r line; do
        ((${line#* } > ${!1})) && printf -v "$1" '%s' "${line#* }"
    done <"$2.minutes"
    return 0
}
books_field() {
    local book
    [[ -e $3 ]] || return 1
    read_file book "$3"
    [[ $book =~ $2 ]] && printf -v "$1" '%s' "${BASH_REMATCH[1]}"
}
# Sets the variable NAME to the time ("13:30") of a trading minute of the day (0 the 09:30 open).
time_of_minute() {
    local m=$(( $2 <= 120 ? 570 + $2 : 660 + $2 ))
    printf -v "$1" '%02d:%02d' $((m / 60)) $((m % 60))
}
expect() {
    [[ $1 == "$2" ]] || { echo "$3: \"$1\", expected \"$2\"" >&2; exit 1; }
}

# The book kept on 20121212 at 10:40, by a gateway whose day stands there: its order tells that
# day's 跌停, the one a market on that date quotes.
printf -v today '%(%Y%m%d)T' -1
echo "$today 20121212 70" >"$dir/day.$start"
run "$gateway" --book
read -r day time down <<<"$clock"
expect "$day $time" "20121212 10:40:00" "the order of a gateway standing on the day file's minute"
[[ -e $dir/book.plist ]] || { echo "the gateway kept no book in $dir/book.plist" >&2; exit 1; }
read_file kept_book "$dir/book.plist"

# Both servers left running live with no order, as scripts/run starts them, from a copy of that book
# and with files of their own (pair.*): by the time the quote server's day has passed ten minutes,
# the gateway's book keeps a minute past its start; the start after the cases below, the day file
# lost, opens on the minute the book kept. Started now, so that the live minute passes while the
# cases run.
pair=$dir/pair
printf '%s\n' "$kept_book" >"$pair.book.plist"
echo "$today 20121212 70" >"$pair.day"
# Made here, not by the servers' redirections, which may come after the first look for their lines.
: >"$pair.out"
: >"$pair.quotes"
options=(--port 0 --live --day-file "$pair.day" --book-file "$pair.book.plist" --alarm-folder "$pair.alarms")
"$gateway" --book "${options[@]}" >"$pair.out" 2>"$pair.err" &
live_gateway=$!
await_line "$pair.out" "*on 127.0.0.1:*" "$live_gateway" || { echo "the live gateway ended" >&2; exit 1; }
"$quote_server" "${options[@]}" >"$pair.quotes" 2>"$pair.quotes-err" &
live_quotes=$!
await_line "$pair.quotes" "*on 127.0.0.1:*" "$live_quotes" || { echo "the live quote server ended" >&2; exit 1; }
# Stops the pair once its book keeps a minute past its start, and answers whether it has: left
# running through every case on a slow machine, its live day could reach the close and turn.
pair_kept() {
    [[ -z $live_gateway ]] && return 0
    latest_minute reached "$pair.book.plist" && ((reached > 70)) || return 1
    kill "$live_gateway" "$live_quotes"
    wait "$live_gateway" "$live_quotes" 2>/dev/null || true
    live_gateway= live_quotes=
}

# An alarm file whose only firing is at DATE (yyyymmdd) and TIME (hhmm).
alarm_fired() {
    mkdir -p "$dir/alarms.$start"
    cat >"$dir/alarms.$start/alarms-u1.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>version</key><integer>1</integer>
	<key>account</key><string>u1</string>
	<key>lastAlarmID</key><integer>1</integer>
	<key>alarms</key><array/>
	<key>history</key>
	<array>
		<dict>
			<key>condition</key><integer>1</integer>
			<key>code</key><string>SH600000</string>
			<key>name</key><string>浦发银行</string>
			<key>description</key><string>浦发银行(SH600000) 价格8.50高于预警价8.495</string>
			<key>date</key><integer>$1</integer>
			<key>time</key><integer>$2</integer>
		</dict>
	</array>
</dict>
</plist>
PLIST
}

# Starts SERVER once, live, and fails unless its day opens on 20121212 at FROM (HH:MM) or, for the
# gateway's order, a few minutes after, never before; WHAT names the case. The gateway's order also
# shows the day's 跌停, checked against DOWN when one is given.
expect_start() {
    local server=$1 from=$2 what=$3 down=${4-} day time shown
    if [[ $server == "$quote_server" ]]; then
        run "$quote_server" --live
        line_starting live "live day" "$said" || live=
        expect "$live" "live day 20121212 from $from" "the quote server, $what"
        return
    fi
    run "$gateway" --book --live
    read -r day time shown <<<"$clock"
    # The live day may have moved on a few minutes before the order came, never back.
    [[ $day == 20121212 && ! $time < $from:00 && (-z $down || $shown == "$down") ]] || {
        echo "the gateway, $what: an order on $day at $time, 跌停 $shown; expected 20121212 from $from:00${down:+, 跌停 $down}" >&2
        exit 1
    }
}

# name | the day file's text (none: deleted) | the alarms' one firing (date and time) | the start
cases=(
    "deleted|||10:40"
    "an older minute of the day|$today 20121212 5||10:40"
    "an older date|$today 20121207 200||10:40"
    "a day past the month's end|$today 20121232 100||10:40"
    "a Saturday|$today 20121215 220||10:40"
    "a malformed line|$today 20121212||10:40"
    "deleted, an alarm on no trading day||20121240 1450|10:40"
    "deleted, an alarm fired later on the book's day||20121212 1050|10:50"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name kept alarm from <<<"$entry"
    for server in "$quote_server" "$gateway"; do
        ((++start))
        printf '%s\n' "$kept_book" >"$dir/book.plist"
        rm -f "$dir/book.plist.minutes"
        [[ -z $kept ]] || echo "$kept" >"$dir/day.$start"
        [[ -z $alarm ]] || alarm_fired $alarm
        expect_start "$server" "$from" "day file $name" "$down"
        if [[ $server == "$gateway" ]]; then
            books_day kept_day || kept_day=
            expect "$kept_day" 20121212 "the book's day after the gateway's start, day file $name"
        fi
        [[ ! -e $dir/book.plist.damaged ]] || { echo "day file $name: the account was set aside" >&2; exit 1; }
        pair_kept || true
    done
done

# The pair started before the cases has by now, or soon, kept a minute past its start in its book.
until pair_kept; do
    read -r _ _ served <"$pair.day" || true
    ((${served:-0} < 80)) || { echo "the quote server's day reached minute $served, the book kept 70" >&2; exit 1; }
    read -rt 0.05 -u "$await_idle" _ || true
done
latest_minute reached "$pair.book.plist"
time_of_minute from "$reached"
read_file pair_book "$pair.book.plist"
printf '%s\n' "$pair_book" >"$dir/book.plist"
[[ ! -e $pair.book.plist.minutes ]] || cp "$pair.book.plist.minutes" "$dir/book.plist.minutes"
for server in "$quote_server" "$gateway"; do
    ((++start))
    expect_start "$server" "$from" "after both ran with no order"
done
echo "the market starts on the book's day and minute"
