#!/usr/bin/env bash
# The engines against lftp on a server far away: vsftpd on loopback, started here, behind the
# latency proxy of tests/support (every byte of the control and data connections held back
# by a one-way delay), first at 20 ms round trip, then at 100 ms. Not a test: it prints
# medians, ratios and round trips only.
#
#   bench/latency/run_latency_bench.sh [BUILD_DIR] [RUNS] [SLOW_RUNS]
#
# Environment: FILES (default 1000) files of 1 KB at 20 ms, SLOW_FILES (default 50) at
# 100 ms, ENTRIES (default 10 000) in the listed folder at both. It needs transfer_bench
# built; with the defaults it takes about ten minutes, nearly all of it spent waiting on the
# delays (each more run at 20 ms adds about eight).
# - upload of FILES files in 10 folders: the upload engine (上传钮) against lftp
#   "mirror -R --parallel=1";
# - download of FILES files of one folder: "全部下载(&Q)" against lftp "mget";
# - remote delete of the same tree of FILES files in 10 folders: "删除文件或目录(&S)" against
#   lftp "rm -r";
# - listing a folder of ENTRIES entries: the connect (F5) that lists it into 远程文件框 against
#   lftp "cls", both a whole connection with login.
# Every figure is the median of RUNS (default 1) runs at 20 ms and SLOW_RUNS (default 1) at
# 100 ms, the engine (transfer_bench, the whole system on the headless window) and lftp taking
# turns run by run, both in active mode (PORT), each run a whole process through a proxy
# started afresh for it. Ratio = lftp time / our time: above 1.0 means the engine was faster.
# Times are ruled by the round trips, so single runs scatter little; the ratios hold on a
# loaded machine better than the seconds do.
#
# Round trips come from the proxy's count of what the client sent on its control
# connections: a "turn" begins each time the client sends after a reply has reached it, so it
# is a round trip the client waited for (commands sent together before their replies are read
# are one turn). Printed per file (per listing for the listing) with the command lines and the
# number of control connections ("sessions"); each connection also waits one round trip for
# the server's greeting, which is not a turn. Nor is the wait for the reply that ends a
# transfer once its data has gone through (226): a file's time is about one round trip more
# than its turns. The fixed costs (login, folders) weigh more per file with fewer files, so
# compare figures of the same FILES. The round trips printed are those of the last run.
set -euo pipefail

build=${1:-build}
runs=${2:-1}
slow_runs=${3:-1}
files=${FILES:-1000}
slow_files=${SLOW_FILES:-50}
entries=${ENTRIES:-10000}
build=$(cd "$build" && pwd)
bench="$build/transfer_bench"
here=$(dirname "$(readlink -f "$0")")
proxy_script="$here/../../tests/support/latency_proxy.py"
[ -x "$bench" ] || { echo "no $bench; build transfer_bench first" >&2; exit 1; }
for tool in lftp vsftpd /usr/bin/python3 /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

base=/tmp
if [ "$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 {print $4}')" -gt $((1024 * 1024)) ] 2>/dev/null; then
    base=/dev/shm
fi
work=$(mktemp -d "$base/lumaro-latency-bench-XXXXXX")
source "$here/../lib/servers.sh"
source "$here/../lib/measure.sh"

# --- the server and the proxy --------------------------------------------------------------
port=$(free_port)
pasv=$(free_port)
start_vsftpd "$port" "$pasv"
remote=$vs_remote
wait_port "$port"

# Each run goes through a proxy of its own on the same port, started before the run (outside
# its time) and ended after it, when it writes its counts.
proxy_port=$(free_port)
proxy_pid=
start_proxy() {
    rm -f "$work/proxy.port" "$work/proxy.counts"
    setsid /usr/bin/python3 "$proxy_script" --target "127.0.0.1:$port" --delay-ms "$delay_ms" \
        --port "$proxy_port" --lifetime 3600 --count-file "$work/proxy.counts" \
        >"$work/proxy.port" 2>/dev/null &
    proxy_pid=$!
    for _ in $(seq 200); do
        [ -s "$work/proxy.port" ] && return 0
        sleep 0.05
    done
    echo "the proxy did not start" >&2
    exit 1
}

# stop_proxy NAME: ends the run's proxy and adds its counts to NAME's.
declare -A sessions commands turns
stop_proxy() {
    [ -n "$proxy_pid" ] || return 0
    kill -TERM "$proxy_pid" 2>/dev/null || true
    wait "$proxy_pid" 2>/dev/null || true
    proxy_pid=
    [ -n "${1:-}" ] || return 0
    sessions[$1]=$(awk '$1 == "sessions" {print $2}' "$work/proxy.counts" 2>/dev/null)
    commands[$1]=$(awk '$1 == "commands" {print $2}' "$work/proxy.counts" 2>/dev/null)
    turns[$1]=$(awk '$1 == "turns" {print $2}' "$work/proxy.counts" 2>/dev/null)
}
trap 'stop_proxy; cleanup' EXIT

# pair N OURS PEER OURS_COMMAND -- PEER_COMMAND: N runs, ours and lftp taking turns, each
# after `prepare` and through a fresh proxy.
pair() {
    local n=$1 ours=$2 peer=$3
    shift 3
    local ours_command=() peer_command=()
    while [ "$1" != "--" ]; do
        ours_command+=("$1")
        shift
    done
    shift
    peer_command=("$@")
    local run_prepare=$prepare
    prepare="$run_prepare; start_proxy"
    for _ in $(seq "$n"); do
        run_once "$ours" "${ours_command[@]}"
        stop_proxy "$ours"
        run_once "$peer" "${peer_command[@]}"
        stop_proxy "$peer"
    done
    prepare=$run_prepare
    settle_medians "$ours" "$peer"
}

# trips LABEL PER OURS PEER: the turns of each divided by PER, with the commands and sessions
trips() {
    local label=$1 per=$2 ours=$3 peer=$4
    awk -v label="$label" -v per="$per" -v ot="${turns[$ours]:-0}" -v pt="${turns[$peer]:-0}" \
        -v oc="${commands[$ours]:-0}" -v pc="${commands[$peer]:-0}" \
        -v os="${sessions[$ours]:-0}" -v ps="${sessions[$peer]:-0}" 'BEGIN {
        printf "%-34s round trips %s: engine %.2f, lftp %.2f   (turns %d / %d, commands %d / %d, sessions %d / %d)\n",
            "", label, ot / per, pt / per, ot, pt, oc, pc, os, ps
    }'
}

# --- data ----------------------------------------------------------------------------------
# tree-N: N files of 1 KB in 10 folders (uploaded, and deleted); flat-N: N files in one folder
# (downloaded); big: ENTRIES empty files (listed).
make_files() {
    /usr/bin/python3 - "$@" <<'PY'
import os, sys
block = bytes(range(256)) * 4
kind, path, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
for i in range(count):
    folder = os.path.join(path, 'dir-%02d' % (i % 10)) if kind == 'tree' else path
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'file-%05d.txt' % i), 'wb') as f:
        f.write(block if kind != 'empty' else b'')
PY
}
echo "making the files in $work ..."
for n in $(printf '%s\n' "$files" "$slow_files" | sort -u); do
    make_files tree "$work/local/tree-$n" "$n"
    make_files flat "$work/vs/pub/flat-$n" "$n"
done
make_files empty "$work/vs/pub/big" "$entries"
own() { [ "$(id -u)" -ne 0 ] || chown -R ftp:ftp "$@"; }
own "$work/vs/pub"

user=anonymous pass=bench
engine=("$bench" 127.0.0.1 "$proxy_port" "$user" "$pass")
lftp_open="set ftp:passive-mode off; set net:max-retries 1; set xfer:clobber on; open -u $user,$pass -p $proxy_port 127.0.0.1"
ours_name=engine

# --- measuring -----------------------------------------------------------------------------
# at DELAY_MS N RUNS: the four comparisons with N files, RUNS runs each.
at() {
    delay_ms=$1
    local n=$2 r=$3 tag="$1-$2"
    echo
    echo "== vsftpd at $((2 * delay_ms)) ms round trip ($r runs each; medians) =="

    prepare="rm -rf '$work/vs/pub/tree-$n' '$work/vs/pub/up-lftp'; settle 8000"
    pair "$r" "up-$tag-engine" "up-$tag-lftp" \
        "${engine[@]}" upload "$work/local" "tree-$n" "$remote" -- \
        lftp -c "$lftp_open; mirror -R --parallel=1 $work/local/tree-$n $remote/up-lftp"
    report "upload $n x 1 KB in 10 folders" 0 "up-$tag-engine" "up-$tag-lftp" lftp
    trips "a file" "$n" "up-$tag-engine" "up-$tag-lftp"
    rm -rf "$work/vs/pub/tree-$n" "$work/vs/pub/up-lftp"

    prepare="rm -rf '$work/dl'; mkdir -p '$work/dl'; settle 8000"
    pair "$r" "all-$tag-engine" "all-$tag-lftp" \
        "${engine[@]}" download-all "$remote/flat-$n" "$work/dl" -- \
        lftp -c "$lftp_open; cd $remote/flat-$n; mget -O $work/dl *"
    report "download-all $n x 1 KB" 0 "all-$tag-engine" "all-$tag-lftp" lftp
    trips "a file" "$n" "all-$tag-engine" "all-$tag-lftp"

    # The tree is made on the server's disk afresh before every run.
    prepare="rm -rf '$work/vs/pub/del'; cp -r '$work/local/tree-$n' '$work/vs/pub/del'; own '$work/vs/pub/del'; settle 8000"
    pair "$r" "del-$tag-engine" "del-$tag-lftp" \
        "${engine[@]}" delete "$remote" del -- \
        lftp -c "$lftp_open; rm -r $remote/del"
    report "delete $n files in 10 folders" 0 "del-$tag-engine" "del-$tag-lftp" lftp
    trips "an entry" "$((n + 11))" "del-$tag-engine" "del-$tag-lftp"
    [ ! -e "$work/vs/pub/del" ] || echo "  the tree was NOT all gone after the last run" >&2

    prepare="settle 8000"
    pair "$r" "ls-$tag-engine" "ls-$tag-lftp" \
        "${engine[@]}" list "$remote/big" -- \
        lftp -c "$lftp_open; cls -1 $remote/big/"
    report "listing $entries entries (connect)" 0 "ls-$tag-engine" "ls-$tag-lftp" lftp
    trips "a listing" 1 "ls-$tag-engine" "ls-$tag-lftp"
}

at 10 "$files" "$runs"
at 50 "$slow_files" "$slow_runs"
