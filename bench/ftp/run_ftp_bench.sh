#!/usr/bin/env bash
# Transfer and listing benchmark of lumaro-ftp against curl and lftp, on loopback, against
# vsftpd and pyftpdlib started here. Not a test: it prints medians and ratios only.
#
#   bench/ftp/run_ftp_bench.sh [BUILD_DIR] [RUNS] [SIZE_MIB] [MODES]
#
# Every figure is the median of RUNS (default 5) runs with the page cache warm; the three
# clients take turns (lumaro-ftp, curl, lftp, lumaro-ftp, ...), so that a machine whose
# speed drifts treats them alike, and `sync` runs before every transfer, outside the timing,
# so that no run pays for the previous one's writing. Transfers move a file of SIZE_MIB
# (default 1024) MiB, made here in a temporary directory and removed at the end, to a new
# local file and back, in each of MODES (default "active passive": PORT, or EPSV/PASV) for
# all three clients. Listings read a directory of 100 000 files in active mode: lumaro-ftp
# parses it (MLSD on pyftpdlib, LIST on vsftpd), curl dumps the raw LIST text, lftp parses
# LIST. Ratio = peer time / lumaro time: above 1.0 means lumaro-ftp was faster. Peak memory
# comes from /usr/bin/time -v.
set -euo pipefail

build=${1:-build}
runs=${2:-5}
size_mib=${3:-1024}
modes=${4:-active passive}
lumaro=$(cd "$build" && pwd)/lumaro-ftp
[ -x "$lumaro" ] || { echo "no $lumaro; build the lumaro_ftp_cli target first" >&2; exit 1; }
for tool in curl lftp vsftpd /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d /tmp/lumaro-ftp-bench-XXXXXX)
source "$(dirname "$(readlink -f "$0")")/../lib/servers.sh"

# --- servers -------------------------------------------------------------------------------
mkdir -p "$work/py" "$work/local"
py_port=$(free_port)
setsid /usr/bin/python3 - "$work/py" "$py_port" >"$work/py.log" 2>&1 <<'PY' &
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
auth = DummyAuthorizer()
auth.add_user('bench', 'bench', sys.argv[1], perm='elradfmwMT')
FTPHandler.authorizer = auth
FTPServer(('127.0.0.1', int(sys.argv[2])), FTPHandler).serve_forever()
PY
pids+=($!)

vs_port=$(free_port)
pasv=$(free_port)
start_vsftpd "$vs_port" "$pasv"
wait_port "$py_port"
wait_port "$vs_port"

# --- data ----------------------------------------------------------------------------------
echo "making a $size_mib MiB file and directories of 100 000 files in $work ..."
dd if=/dev/urandom of="$work/local/big.bin" bs=1M count="$size_mib" status=none
cp "$work/local/big.bin" "$work/py/big.bin"
cp "$work/local/big.bin" "$work/vs/pub/big.bin"
/usr/bin/python3 - "$work/py/many" "$work/vs/pub/many" <<'PY'
import os, sys
for d in sys.argv[1:]:
    os.makedirs(d)
    for i in range(100000):
        open(os.path.join(d, 'file-%06d.dat' % i), 'w').close()
PY
[ "$(id -u)" -eq 0 ] && chown -R ftp:ftp "$work/vs/pub"
cat "$work/local/big.bin" "$work/py/big.bin" "$work/vs/pub/big.bin" >/dev/null  # warm the cache

# --- measuring -----------------------------------------------------------------------------
# measure NAME=COMMAND...: runs every command once per round, in turn, for $runs rounds,
# each after `prepare` (if set); records wall seconds and peak RSS (KiB) of every run.
declare -A wall rss
measure() {
    local -A times mems
    local pair name
    for _ in $(seq "$runs"); do
        for pair in "$@"; do
            name=${pair%%=*}
            [ -n "${prepare:-}" ] && eval "$prepare"
            local out
            out=$( { eval "/usr/bin/time -v ${pair#*=}" >/dev/null 2>"$work/err"; } 2>&1; cat "$work/err" )
            if ! grep -q 'Exit status: 0' <<<"$out"; then
                echo "FAILED: $name: ${pair#*=}" >&2
                grep -v '^\s' <<<"$out" | head -3 >&2
            fi
            times[$name]+="$(awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,p,":"); s=0; for(i=1;i<=n;i++) s=s*60+p[i]; print s}' <<<"$out") "
            mems[$name]+="$(awk -F': ' '/Maximum resident set size/ {print $2}' <<<"$out") "
        done
    done
    for pair in "$@"; do
        name=${pair%%=*}
        wall[$name]=$(tr ' ' '\n' <<<"${times[$name]}" | grep . | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
        rss[$name]=$(tr ' ' '\n' <<<"${mems[$name]}" | grep . | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
    done
}

# line LABEL TOOL SECONDS RSS_KIB BYTES [RATIO]
line() {
    awk -v label="$1" -v tool="$2" -v t="$3" -v rss="$4" -v bytes="$5" -v ratio="${6:-}" 'BEGIN {
        printf "%-34s %-10s %7.3f s", label, tool, t
        if (bytes > 0) printf "  %5.2f GB/s", (t > 0 ? bytes / t / 1e9 : 0)
        printf "  peak %6.1f MB", rss / 1024
        if (ratio != "") printf "  ratio %5.2f", ratio
        printf "\n"
    }'
}

report() {  # report LABEL BYTES lumaroName peerName...
    local label=$1 bytes=$2 ours=$3
    shift 3
    line "$label" lumaro-ftp "${wall[$ours]}" "${rss[$ours]}" "$bytes"
    for peer in "$@"; do
        local ratio
        ratio=$(awk -v p="${wall[$peer]}" -v o="${wall[$ours]}" 'BEGIN {print (o > 0 ? p / o : 0)}')
        line "" "${peer##*-}" "${wall[$peer]}" "${rss[$peer]}" "$bytes" "$ratio"
    done
}

size=$((size_mib * 1024 * 1024))
dl="$work/local/download.bin"
for server in vsftpd pyftpdlib; do
    if [ "$server" = vsftpd ]; then
        port=$vs_port user=anonymous pass=bench remote=$vs_remote
    else
        port=$py_port user=bench pass=bench remote=""
    fi
    url="ftp://$user:$pass@127.0.0.1:$port$remote"
    echo "== $server ($runs runs each, medians) =="
    for mode in $modes; do
        if [ "$mode" = active ]; then
            ours="" curl_mode="-P -" lftp_mode="off"
        else
            ours="--passive" curl_mode="" lftp_mode="on"
        fi
        lumaro_run="$lumaro -H 127.0.0.1 -P $port -u $user -p $pass $ours"
        lftp_open="set ftp:passive-mode $lftp_mode; set net:max-retries 1; open -u $user,$pass -p $port 127.0.0.1"

        prepare="rm -f '$dl'; sync"
        measure "get-lumaro=$lumaro_run get '$remote/big.bin' '$dl'" \
                "get-curl=curl -s -S $curl_mode -o '$dl' '$url/big.bin'" \
                "get-lftp=lftp -c '$lftp_open; get $remote/big.bin -o $dl'"
        report "download $size_mib MiB, $mode" "$size" get-lumaro get-curl get-lftp

        prepare="sync"
        measure "put-lumaro=$lumaro_run put '$work/local/big.bin' '$remote/up.bin'" \
                "put-curl=curl -s -S $curl_mode -T '$work/local/big.bin' '$url/up.bin'" \
                "put-lftp=lftp -c '$lftp_open; put $work/local/big.bin -o $remote/up.bin'"
        report "upload $size_mib MiB, $mode" "$size" put-lumaro put-curl put-lftp
    done

    prepare=""
    measure "ls-lumaro=$lumaro -H 127.0.0.1 -P $port -u $user -p $pass ls '$remote/many/*.*'" \
            "ls-curl=curl -s -S -P - '$url/many/'" \
            "ls-lftp=lftp -c 'set ftp:passive-mode off; set net:max-retries 1; open -u $user,$pass -p $port 127.0.0.1; ls $remote/many/'"
    report "list 100 000 entries, active" 0 ls-lumaro ls-curl ls-lftp
    rm -f "$dl"
done
