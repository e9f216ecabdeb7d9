#!/usr/bin/env bash
# Transfer engines against peers, on loopback against vsftpd started here. Not a test: it
# prints medians, ratios and peak memory only.
#
#   bench/transfer/run_transfer_bench.sh [BUILD_DIR] [RUNS]
#
# - a folder of 10 000 files of 1 KB in 100 sub-folders through the upload engine (上传钮)
#   against lftp "mirror -R" (both one file at a time);
# - 10 000 files of 1 KB through "全部下载(&Q)" against lftp "mget";
# - one 1 GiB file through the engines (上传钮, "下载(&X)") against lumaro-ftp put and get.
# Every figure is the median of RUNS (default 3; three times that for the big file) whole runs
# (login and listing included), with the page cache warm. Ratio = peer time / engine time:
# above 1.0 means the engine was faster.
# Peak memory comes from /usr/bin/time -v: it should stay flat from 1 KB files to 1 GiB.
set -euo pipefail

build=${1:-build}
runs=${2:-3}
build=$(cd "$build" && pwd)
bench="$build/transfer_bench"
lumaro="$build/lumaro-ftp"
for program in "$bench" "$lumaro"; do
    [ -x "$program" ] || { echo "no $program; build transfer_bench and lumaro_ftp_cli first" >&2; exit 1; }
done
for tool in lftp vsftpd /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

# The server's folders live in memory when there is room: what the server's disk does with a
# gigabyte just written (writeback, journal commits) is no part of either client and moved
# single runs by a fifth either way.
base=/tmp
if [ "$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 {print $4}')" -gt $((4 * 1024 * 1024)) ] 2>/dev/null; then
    base=/dev/shm
fi
work=$(mktemp -d "$base/lumaro-transfer-bench-XXXXXX")
source "$(dirname "$(readlink -f "$0")")/../lib/servers.sh"
source "$(dirname "$(readlink -f "$0")")/../lib/measure.sh"

# --- the server ----------------------------------------------------------------------------
mkdir -p "$work/local"
port=$(free_port)
pasv=$(free_port)
start_vsftpd "$port" "$pasv"
remote=$vs_remote
wait_port "$port"

# --- data ----------------------------------------------------------------------------------
echo "making 2 x 10 000 files of 1 KB and a 1 GiB file in $work ..."
/usr/bin/python3 - "$work/local/tree" "$work/vs/pub/many" <<'PY'
import os, sys
block = bytes(range(256)) * 4
tree, many = sys.argv[1:]
for d in range(100):
    os.makedirs(os.path.join(tree, 'dir-%03d' % d))
    for i in range(100):
        with open(os.path.join(tree, 'dir-%03d' % d, 'file-%03d.txt' % i), 'wb') as f:
            f.write(block)
os.makedirs(many)
for i in range(10000):
    with open(os.path.join(many, 'file-%05d.txt' % i), 'wb') as f:
        f.write(block)
PY
dd if=/dev/urandom of="$work/local/big.bin" bs=1M count=1024 status=none
cp "$work/local/big.bin" "$work/vs/pub/big.bin"
[ "$(id -u)" -eq 0 ] && chown -R ftp:ftp "$work/vs/pub"
cat "$work/local/big.bin" "$work/vs/pub/big.bin" >/dev/null  # warm the cache

# --- measuring -----------------------------------------------------------------------------
# measure NAME COMMAND...: $runs runs of one command.
measure() {
    for _ in $(seq "$runs"); do
        run_once "$@"
    done
    settle_medians "$1"
}

user=anonymous pass=bench
lftp_open="set ftp:passive-mode off; set net:max-retries 1; set xfer:clobber on; open -u $user,$pass -p $port 127.0.0.1"
engine=("$bench" 127.0.0.1 "$port" "$user" "$pass")
echo "== vsftpd ($runs runs each, $((runs * 3)) for the big file; medians) =="

prepare="rm -rf '$work/vs/pub/tree' '$work/vs/pub/tree-lftp'; settle"
measure up-engine "${engine[@]}" upload "$work/local" tree "$remote"
measure up-lftp lftp -c "$lftp_open; mirror -R --parallel=1 $work/local/tree $remote/tree-lftp"
report "upload 10 000 x 1 KB in 100 folders" 0 up-engine up-lftp

prepare="rm -rf '$work/dl'; mkdir -p '$work/dl'; settle"
measure all-engine "${engine[@]}" download-all "$remote/many" "$work/dl"
measure all-lftp lftp -c "$lftp_open; cd $remote/many; mget -O $work/dl *"
report "download 10 000 x 1 KB" 0 all-engine all-lftp

# The single big file: engine and lumaro-ftp take turns, run by run, so that a drift of the
# machine's speed falls on both alike; three times the runs, since a run is short and single
# runs scatter by a fifth.
size=$((1024 * 1024 * 1024))
big_runs=$((runs * 3))
put_cli=("$lumaro" -H 127.0.0.1 -P "$port" -u "$user" -p "$pass" put "$work/local/big.bin" "$remote/up.bin")
get_cli=("$lumaro" -H 127.0.0.1 -P "$port" -u "$user" -p "$pass" get "$remote/big.bin" "$work/dl/big.bin")
prepare="rm -f '$work/vs/pub/up.bin' '$work/vs/pub/big-up.bin'; sync"
mkdir -p "$work/one" && ln -sf "$work/local/big.bin" "$work/one/big-up.bin"
for _ in $(seq "$big_runs"); do
    run_once put-engine "${engine[@]}" upload "$work/one" big-up.bin "$remote"
    run_once put-cli "${put_cli[@]}"
done
settle_medians put-engine put-cli
report "upload 1 GiB" "$size" put-engine put-cli

prepare="rm -rf '$work/dl'; mkdir -p '$work/dl'; sync"
for _ in $(seq "$big_runs"); do
    run_once get-engine "${engine[@]}" download "$remote" big.bin "$work/dl"
    run_once get-cli "${get_cli[@]}"
done
settle_medians get-engine get-cli
report "download 1 GiB" "$size" get-engine get-cli
