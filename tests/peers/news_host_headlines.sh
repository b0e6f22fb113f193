#!/usr/bin/env bash
# The free home page's headlines on the news host that scripts/run starts read as news to a user:
# each has a title in words, a summary and a link to an article the host serves. Odd entries (a
# number for a title, a bare number for a headline) belong to the tests' own fixture only.
set -euo pipefail
root=${0%/*}/../..
source "${0%/*}/await_line.sh"
dir=$(mktemp -d /tmp/qv-news-headlines-XXXXXX)
# Below the ephemeral range and clear of scripts/run's fixed ports (213xx) and of news_host_stops.
port=$((22000 + ($$ + 5000) % 10000))
"$root/scripts/news-host" "$dir" "$port" &
host=$!
trap 'kill "$host" 2>/dev/null || true; wait "$host" 2>/dev/null || true; rm -rf "$dir"' EXIT
until [[ -s $dir/nginx.pid ]]; do
    kill -0 "$host" 2>/dev/null || { echo "news host exited"; cat "$dir/logs/error.log"; exit 1; }
    read -rt 0.05 -u "$await_idle" _ || true
done

# Sets `body` to the body of a GET of PATH on the host; fails unless the status is 200.
get() {
    local reply
    exec 3<>"/dev/tcp/127.0.0.1/$port"
    printf 'GET %s HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' "$1" >&3
    IFS= read -rd '' reply <&3 || true
    exec 3<&-
    [[ $reply == "HTTP/1.1 200"* ]] || { echo "GET $1: ${reply%%$'\r'*}" >&2; return 1; }
    body=${reply#*$'\r\n\r\n'}
}

get /wap/news/news/gaoduan/syxw/xwtt.json
list=$body
# One headline a line: every entry of the list is an object with these fields, in this order.
pattern='^ *\{"odate":"[0-9-]{10}","otime":"[0-9-]{10} [0-9:]{5}","title":"([^"]*[^"0-9 ][^"]*)","summary":"[^"]+","url":"([^"]+)"\},?$'
entries=0
while IFS= read -r line; do
    [[ $line == *'"odate"'* ]] || continue
    ((++entries))
    [[ $line =~ $pattern ]] || { echo "not a headline a user should see: $line"; exit 1; }
    title=${BASH_REMATCH[1]} url=${BASH_REMATCH[2]}
    [[ $url == "http://127.0.0.1:$port/"* ]] || { echo "a link off this host: $url"; exit 1; }
    get "/${url#http://127.0.0.1:$port/}"
    [[ $body == *"\"title\": \"$title\""* || $body == *"\"title\":\"$title\""* ]] ||
        { echo "the article of \"$title\" has another title"; exit 1; }
done <<<"$list"
(( entries >= 5 )) || { echo "only $entries headlines:"; echo "$list"; exit 1; }
echo "$entries headlines, each with its article"
