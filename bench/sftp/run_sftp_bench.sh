#!/usr/bin/env bash
# SFTP against OpenSSH's sftp (and lftp's mirror over sftp:// for reference), on an sshd
# started here on loopback with host keys made for the run. Not a test: it prints medians,
# ratios and peak memory only.
#
# measured on a shared 2-core Debian 12 machine (libssh 0.10.6, OpenSSH 9.2p1, files in
# /dev/shm), RUNS=2, SIZE_MB=256, FILES=1000; medians, ratio = sftp time / our time:
#   loopback: upload 256 MiB     lumaro  1.82 s  peak 17 MB   sftp  2.59 s  ratio 1.42
#   loopback: download 256 MiB   lumaro  0.84 s  peak 13 MB   sftp  1.29 s  ratio 1.54
#   20 ms: upload 64 MiB         lumaro  1.52 s               sftp  1.79 s  ratio 1.18
#   20 ms: download 64 MiB       lumaro  0.96 s               sftp  1.47 s  ratio 1.53
#   20 ms: upload 1000 x 1 KB    lumaro 45.2 s                sftp 67.1 s   ratio 1.49
#   20 ms: download 1000 x 1 KB  lumaro 45.5 s                sftp 89.1 s   ratio 1.96
# A small file costs us two round trips each way (OPEN, then WRITE and CLOSE; STAT and OPEN,
# then the READs), against three to four for sftp; going lower needs the next files' OPENs
# sent before this file's replies, which the engines do not do yet.
#
#   bench/sftp/run_sftp_bench.sh [BUILD_DIR] [RUNS]
#
# - one file of SIZE_MB (default 256) MiB each way on loopback: lumaro-ftp put / get against
#   "sftp -b" put / get;
# - through the latency proxy of tests/support at 20 ms round trip: one file of SLOW_MB
#   (default 64) MiB each way, the same commands;
# - through the proxy: FILES (default 1000) files of 1 KB in 10 folders uploaded by the upload
#   engine (上传钮 on the folder), and FILES files of one folder by "全部下载(&Q)" (the program
#   downloads no trees), on the headless window (transfer_bench), against "sftp -b" put -r /
#   get -r of the same; lftp "mirror" printed beside.
# Every figure is the median of RUNS (default 3) whole runs, login included, ours and the peer
# taking turns. Ratio = peer time / our time: above 1.0 means ours was faster. Both sides log
# in with the same key and check the same known_hosts file.
set -euo pipefail

build=${1:-build}
runs=${2:-3}
size_mb=${SIZE_MB:-256}
slow_mb=${SLOW_MB:-64}
files=${FILES:-1000}
build=$(cd "$build" && pwd)
here=$(dirname "$(readlink -f "$0")")
lumaro="$build/lumaro-ftp"
bench="$build/transfer_bench"
proxy_script="$here/../../tests/support/latency_proxy.py"
for program in "$lumaro" "$bench"; do
    [ -x "$program" ] || { echo "no $program; build lumaro_ftp_cli and transfer_bench first" >&2; exit 1; }
done
for tool in sftp ssh-keygen /usr/sbin/sshd /usr/bin/python3 /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

base=/tmp
if [ "$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 {print $4}')" -gt $((3 * size_mb * 1024)) ] 2>/dev/null; then
    base=/dev/shm
fi
work=$(mktemp -d "$base/lumaro-sftp-bench-XXXXXX")
source "$here/../lib/servers.sh"
source "$here/../lib/measure.sh"

# --- the server ----------------------------------------------------------------------------
# A home of the benchmark's own: the user's key, and the server's key in known_hosts, as a
# user who connected before would have them.
home="$work/home"
mkdir -p "$home/.ssh" "$work/srv" "$work/local" "$work/dl"
chmod 700 "$home/.ssh"
ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$home/.ssh/id_ed25519"
cp "$home/.ssh/id_ed25519.pub" "$work/authorized_keys"
user=$(id -un)
port=$(free_port)
[ "$(id -u)" -ne 0 ] || mkdir -p /run/sshd
# The session starts in the server folder: the program lists the folder of FTP目录框 only when
# it lies under the folder the server starts it in, else the server's own.
cat >"$work/sshd_config" <<CONF
Port $port
ListenAddress 127.0.0.1
HostKey $work/host_key
PidFile $work/sshd.pid
AuthorizedKeysFile $work/authorized_keys
StrictModes no
PermitRootLogin yes
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
Subsystem sftp internal-sftp -d $work/srv
CONF
setsid /usr/sbin/sshd -D -e -f "$work/sshd_config" 2>"$work/sshd.log" &
pids+=($!)
wait_port "$port"

known_hosts_for() {  # PORT: the known_hosts line of the server as reached on PORT
    echo "[127.0.0.1]:$1 $(cut -d' ' -f1,2 "$work/host_key.pub")"
}

proxy_port=$(free_port)
known_hosts_for "$port" >"$home/.ssh/known_hosts"
known_hosts_for "$proxy_port" >>"$home/.ssh/known_hosts"
proxy_pid=
start_proxy() {
    rm -f "$work/proxy.port"
    setsid /usr/bin/python3 "$proxy_script" --plain --target "127.0.0.1:$port" \
        --delay-ms 10 --port "$proxy_port" --lifetime 3600 >"$work/proxy.port" 2>/dev/null &
    proxy_pid=$!
    for _ in $(seq 200); do
        [ -s "$work/proxy.port" ] && return 0
        sleep 0.05
    done
    echo "the proxy did not start" >&2
    exit 1
}
stop_proxy() {
    [ -n "$proxy_pid" ] || return 0
    kill -TERM "$proxy_pid" 2>/dev/null || true
    wait "$proxy_pid" 2>/dev/null || true
    proxy_pid=
}
trap 'stop_proxy; cleanup' EXIT

# The peers: sftp with the same key and known_hosts, nothing of the machine's configuration.
# Commands as arrays, not functions: /usr/bin/time runs programs only.
sftp_batch() {  # PORT BATCH_FILE: sets `cmd` to the sftp command that runs the batch
    cmd=(sftp -q -b "$2" -F /dev/null -i "$home/.ssh/id_ed25519"
        -o UserKnownHostsFile="$home/.ssh/known_hosts" -o GlobalKnownHostsFile=/dev/null
        -o BatchMode=yes -P "$1" "$user@127.0.0.1")
}
ours=(env HOME="$home" SSH_AUTH_SOCK=)
lumaro_ftp() {  # PORT: sets `cmd` to lumaro-ftp on that port, the command words to follow
    cmd=("${ours[@]}" "$lumaro" --protocol sftp -H 127.0.0.1 -P "$1" -u "$user")
}

# pair N OURS PEER OURS_COMMAND -- PEER_COMMAND: N runs taking turns, each after `prepare`; the
# peer goes first, so that what ours wrote is still there to be checked after the last run.
pair() {
    local n=$1 a=$2 b=$3
    shift 3
    local first=() second=()
    while [ "$1" != "--" ]; do
        first+=("$1")
        shift
    done
    shift
    second=("$@")
    for _ in $(seq "$n"); do
        run_once "$b" "${second[@]}"
        run_once "$a" "${first[@]}"
    done
    settle_medians "$a" "$b"
}
ours_name=lumaro

# --- data ----------------------------------------------------------------------------------
echo "making the files in $work ..."
head -c $((size_mb * 1024 * 1024)) /dev/urandom >"$work/local/big.bin"
head -c $((slow_mb * 1024 * 1024)) /dev/urandom >"$work/local/slow.bin"
cp "$work/local/big.bin" "$work/local/slow.bin" "$work/srv/"
/usr/bin/python3 - "$work/local/tree" "$files" <<'PY'
import os, sys
block = bytes(range(256)) * 4
path, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    folder = os.path.join(path, 'dir-%02d' % (i % 10))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'file-%05d.txt' % i), 'wb') as f:
        f.write(block)
PY
mkdir -p "$work/srv/flat"
cp "$work/local/tree"/dir-*/* "$work/srv/flat/"
srv="$work/srv"

same_or_say() {  # A B: says when two files differ after a run
    cmp -s "$1" "$2" || echo "  $2 differs from $1 after the last run" >&2
}

# --- one big file each way ----------------------------------------------------------------
one_file() {  # LABEL KEY PORT FILE MB (KEY: LABEL without spaces, for the sample names)
    local label=$1 key=$2 p=$3 file=$4 mb=$5 bytes=$(($5 * 1024 * 1024))
    local peer ourside
    echo "put $work/local/$file $srv/up-sftp.bin" >"$work/put.batch"
    echo "get $srv/$file $work/dl/down-sftp.bin" >"$work/get.batch"
    prepare="rm -f '$srv/up-lumaro.bin' '$srv/up-sftp.bin'"
    lumaro_ftp "$p"
    ourside=("${cmd[@]}")
    sftp_batch "$p" "$work/put.batch"
    pair "$runs" "put-$key-lumaro" "put-$key-sftp" \
        "${ourside[@]}" put "$work/local/$file" "$srv/up-lumaro.bin" -- "${cmd[@]}"
    report "$label: upload $mb MiB" "$bytes" "put-$key-lumaro" "put-$key-sftp" sftp
    same_or_say "$work/local/$file" "$srv/up-lumaro.bin"
    prepare="rm -f '$work/dl/down-lumaro.bin' '$work/dl/down-sftp.bin'"
    sftp_batch "$p" "$work/get.batch"
    pair "$runs" "get-$key-lumaro" "get-$key-sftp" \
        "${ourside[@]}" get "$srv/$file" "$work/dl/down-lumaro.bin" -- "${cmd[@]}"
    report "$label: download $mb MiB" "$bytes" "get-$key-lumaro" "get-$key-sftp" sftp
    same_or_say "$srv/$file" "$work/dl/down-lumaro.bin"
}

echo
echo "== loopback ($runs runs each; medians) =="
one_file loopback loopback "$port" big.bin "$size_mb"

echo
echo "== through the proxy at 20 ms round trip ($runs runs each; medians) =="
start_proxy
one_file "20 ms" 20ms "$proxy_port" slow.bin "$slow_mb"

# --- many small files ---------------------------------------------------------------------
engine=("${ours[@]}" "$bench" 127.0.0.1 "$proxy_port/sftp" "$user" "")
echo "put -r $work/local/tree $srv/up-sftp" >"$work/putr.batch"
prepare="rm -rf '$srv/tree-up' '$srv/up-sftp' '$srv/up-lftp'; mkdir -p '$srv/tree-up'"
sftp_batch "$proxy_port" "$work/putr.batch"
pair "$runs" "putr-lumaro" "putr-sftp" \
    "${engine[@]}" upload "$work/local" tree "$srv/tree-up" -- "${cmd[@]}"
report "20 ms: upload $files x 1 KB, 10 folders" 0 "putr-lumaro" "putr-sftp" sftp
diff -r "$work/local/tree" "$srv/tree-up/tree" >/dev/null || echo "  the uploaded tree differs" >&2

echo "get -r $srv/flat $work/dl/flat-sftp" >"$work/getr.batch"
prepare="rm -rf '$work/dl'; mkdir -p '$work/dl/flat'"
sftp_batch "$proxy_port" "$work/getr.batch"
pair "$runs" "getr-lumaro" "getr-sftp" \
    "${engine[@]}" download-all "$srv/flat" "$work/dl/flat" -- "${cmd[@]}"
report "20 ms: download $files x 1 KB, 1 folder" 0 "getr-lumaro" "getr-sftp" sftp
diff -r "$srv/flat" "$work/dl/flat" >/dev/null || echo "  the downloaded files differ" >&2

if command -v lftp >/dev/null; then
    lftp_open="set sftp:connect-program 'ssh -a -x -F /dev/null -i $home/.ssh/id_ed25519 -o UserKnownHostsFile=$home/.ssh/known_hosts -o BatchMode=yes'; open -u $user, sftp://127.0.0.1:$proxy_port"
    prepare="rm -rf '$srv/up-lftp'"
    for _ in $(seq "$runs"); do
        run_once putr-lftp lftp -c "$lftp_open; mirror -R $work/local/tree $srv/up-lftp"
    done
    prepare="rm -rf '$work/dl/flat-lftp'"
    for _ in $(seq "$runs"); do
        run_once getr-lftp lftp -c "$lftp_open; mirror $srv/flat $work/dl/flat-lftp"
    done
    settle_medians putr-lftp getr-lftp
    printf '%-34s %-10s %7.3f s  (upload, for reference)\n' "" lftp "${wall[putr-lftp]}"
    printf '%-34s %-10s %7.3f s  (download, for reference)\n' "" lftp "${wall[getr-lftp]}"
fi
stop_proxy
