#!/usr/bin/env bash
# scripts/with-servers (scripts/run's servers) starts the application only once every server it
# starts listens: started beside a quote server still making its market, the application's first
# connect is refused and its free login waits out the reconnect delay. A server that ends before it
# listens is named, the application does not start, and the servers already started stop. The
# servers listen on scripts/run's fixed ports, so the script runs in a network of its own, where a
# running scripts/run or another test's servers are not in the way (one only root may make: nginx
# started as root in a user namespace of its own cannot hand its files to its worker's user).
#   with_servers_listen_first.sh QV_QUOTE_SERVER QV_TRADE_GATEWAY
set -euo pipefail
if [[ ${1-} != --inside ]]; then
    unshare -n true 2>/dev/null || { echo "no network namespace of its own here"; exit 77; }
    exec unshare -n bash "$0" --inside "$@"
fi
ip link set lo up
quote_server=$2
gateway=$3
root=$(cd "${0%/*}/../.." && pwd)
dir=$(mktemp -d /tmp/qv-with-servers-XXXXXX)
trap 'rm -rf "$dir"' EXIT
answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# A build folder of the servers given, with a stand-in for the application that notes each of the
# servers' ports (quote server, trade gateway, news host) refusing it when it starts.
build=$dir/build
mkdir -p "$build/loopback" "$build/app"
ln -s "$quote_server" "$build/loopback/qv_quote_server"
cat >"$build/app/qvn" <<'APP'
#!/usr/bin/env bash
for port in 21345 21346 21380; do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || echo "port $port refused the application"
done
echo "the application started"
APP
chmod +x "$build/app/qvn"

# Runs scripts/with-servers with a fresh home and the gateway named; sets `out` and `err`, and
# `status` to its exit status.
run() {
    ln -sfn "$1" "$build/loopback/qv_trade_gateway"
    local home
    home=$(mktemp -d "$dir/home-XXXXXX")
    status=0
    HOME=$home QV_HOME=$home "$root/scripts/with-servers" "$build" "$build/app/qvn" >"$dir/out" 2>"$dir/err" ||
        status=$?
    out=$(<"$dir/out")
    err=$(<"$dir/err")
}
failed=0
fail() {
    echo "$1"
    echo "--- out:"$'\n'"$out"$'\n'"--- err:"$'\n'"$err"
    failed=1
}
stopped() {
    local port
    for port in 21345 21346 21380; do
        answers "$port" && return 1
    done
    return 0
}

run "$gateway"
[[ $status == 0 && $out == *"the application started"* ]] || fail "the application did not start ($status)"
[[ $out != *refused* ]] || fail "the application started before every server listened"
stopped || fail "a server outlived the run"

# A gateway that ends at once, before it listens.
run "$(type -P false)"
[[ $status != 0 && $err == *"the trade gateway"*"ended before it listened"* ]] ||
    fail "the gateway that ended is not named ($status)"
[[ $out != *"the application started"* ]] || fail "the application started without its gateway"
stopped || fail "the servers already started outlived the run"

exit "$failed"
