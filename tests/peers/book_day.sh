#!/usr/bin/env bash
# The market never starts behind the trade gateway's kept book: with the day file lost (deleted, an
# older one left by a crash, or one naming no trading day) the quote server and the gateway, given the
# book's file and the alarm folder as scripts/run gives them, both start on the book's day and at the
# latest minute it saw there. The gateway is asked what its own market says: an order it takes is
# timed by its market's minute, and the 跌停 it quotes is set by its market's date. The book's day
# stays where it was, and no account is set aside.
#   book_day.sh QV_QUOTE_SERVER QV_TRADE_GATEWAY QV_PRICE_PROBE
set -euo pipefail
quote_server=$1
gateway=$2
probe=$3
source "$(dirname "$0")/await_line.sh"
dir=$(mktemp -d /tmp/qv-book-day-XXXXXX)
pid=
trap '[[ -z $pid ]] || kill "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT

# Starts a server with scripts/run's day, book and alarm options (and the arguments), prints what
# it said once it listens, and with the gateway the clock of an order it takes; then stops it.
run() {
    : >"$dir/out"
    "$@" --port 0 --day-file "$dir/day" --book-file "$dir/book.plist" --alarm-folder "$dir/alarms" \
        >"$dir/out" 2>"$dir/err" &
    pid=$!
    local line
    line=$(await_line "$dir/out" "*on 127.0.0.1:*" "$pid") || { echo "ended: $(cat "$dir/out" "$dir/err")" >&2; exit 1; }
    cat "$dir/out"
    [[ $1 != "$gateway" ]] || "$probe" --clock "$(sed 's/.*127\.0\.0\.1:\([0-9]*\).*/\1/' <<<"$line")"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
}
books_day() {
    grep -A1 '<key>day</key>' "$dir/book.plist" | sed -n 's/.*<string>\([0-9]*\)<\/string>.*/\1/p'
}
expect() {
    [[ $1 == "$2" ]] || { echo "$3: \"$1\", expected \"$2\"" >&2; exit 1; }
}

# The book kept on 20121212 at 13:30, by a gateway whose day stands there: its order tells that
# day's 跌停, the one a market on that date quotes.
today=$(date +%Y%m%d)
echo "$today 20121212 150" >"$dir/day"
read -r day time down < <(run "$gateway" --book | tail -1)
expect "$day $time" "20121212 13:30:00" "the order of a gateway standing on the day file's minute"
cp "$dir/book.plist" "$dir/book.kept"

# An alarm file whose only firing is on no trading day.
alarm_on_no_day() {
    mkdir -p "$dir/alarms"
    cat >"$dir/alarms/alarms-u1.plist" <<'EOF'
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
			<key>description</key><string>浦发银行(SH600000) 2012-12-40 14:50 价格8.50高于预警价8.495</string>
			<key>date</key><integer>20121240</integer>
			<key>time</key><integer>1450</integer>
		</dict>
	</array>
</dict>
</plist>
EOF
}

# name | the day file's text (none: deleted) | whether an alarm fired on no trading day
cases=(
    "deleted||"
    "an older minute of the day|$today 20121212 5|"
    "an older date|$today 20121207 200|"
    "a day past the month's end|$today 20121232 100|"
    "a Saturday|$today 20121215 220|"
    "a malformed line|$today 20121212|"
    "deleted, an alarm on no trading day||yes"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name kept alarm <<<"$entry"
    for server in "$quote_server" "$gateway"; do
        cp "$dir/book.kept" "$dir/book.plist"
        rm -rf "$dir/day" "$dir/alarms"
        [[ -z $kept ]] || echo "$kept" >"$dir/day"
        [[ -z $alarm ]] || alarm_on_no_day
        if [[ $server == "$quote_server" ]]; then
            expect "$(run "$quote_server" --live | grep '^live day')" "live day 20121212 from 13:30" \
                "the quote server, day file $name"
        else
            read -r day time shown < <(run "$gateway" --book --live | tail -1)
            # The live day may have moved on a few minutes before the order came, never back.
            [[ $day == 20121212 && ! $time < 13:30:00 && $shown == "$down" ]] || {
                echo "the gateway, day file $name: an order on $day at $time, 跌停 $shown;" \
                    "expected 20121212 from 13:30:00, 跌停 $down" >&2
                exit 1
            }
            expect "$(books_day)" 20121212 "the book's day after the gateway's start, day file $name"
        fi
        [[ ! -e $dir/book.plist.damaged ]] || { echo "day file $name: the account was set aside" >&2; exit 1; }
    done
done
echo "the market starts on the book's day and minute"
