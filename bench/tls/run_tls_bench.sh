#!/usr/bin/env bash
# FTP over TLS against lftp, on loopback against vsftpd started here with a certificate made
# here (ssl_enable, require_ssl_reuse: data connections resume the control session). Not a
# test: it prints medians, ratios and peak memory only. The server also takes clients in clear,
# for the baseline of the connection cost; both clients here encrypt by their own choice.
#
#   bench/tls/run_tls_bench.sh [BUILD_DIR] [RUNS] [SIZE_MB]
#
# - one file of SIZE_MB (default 1024: 1 GiB) up and down, lumaro-ftp against lftp with
#   ftp:ssl-force (both encrypt control and data; each negotiates its best cipher with the
#   server, the same library on both sides);
# - whole connections, one process each: lumaro-ftp pwd against lftp quote PWD, both over TLS;
# - the cost of TLS per connection as a worker's transfer connection pays it inside the running
#   program (tls_connect_bench): connects with TLS against the same in clear.
# Every figure is the median of RUNS (default 3) runs, the two clients taking turns run by run.
# Ratio = peer time / our time: above 1.0 means lumaro-ftp was faster. Peak memory comes from
# /usr/bin/time -v and should stay flat whatever the file's size.
set -euo pipefail

build=${1:-build}
runs=${2:-3}
size_mb=${3:-1024}
build=$(cd "$build" && pwd)
lumaro="$build/lumaro-ftp"
for program in "$lumaro" "$build/tls_connect_bench"; do
    [ -x "$program" ] || { echo "no $program; build lumaro_ftp_cli and tls_connect_bench first" >&2; exit 1; }
done
for tool in lftp vsftpd openssl /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

base=/tmp
if [ "$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 {print $4}')" -gt $((4 * 1024 * 1024)) ] 2>/dev/null; then
    base=/dev/shm
fi
work=$(mktemp -d "$base/lumaro-tls-bench-XXXXXX")
source "$(dirname "$(readlink -f "$0")")/../lib/servers.sh"
source "$(dirname "$(readlink -f "$0")")/../lib/measure.sh"

# --- the server ----------------------------------------------------------------------------
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=localhost" \
    -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
    -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
fingerprint=$(openssl x509 -in "$work/cert.pem" -noout -fingerprint -sha256 | cut -d= -f2)
port=$(free_port)
pasv=$(free_port)
start_vsftpd "$port" "$pasv" "ssl_enable=YES
rsa_cert_file=$work/cert.pem
rsa_private_key_file=$work/key.pem
allow_anon_ssl=YES
force_anon_logins_ssl=NO
force_anon_data_ssl=NO
require_ssl_reuse=YES
ssl_ciphers=HIGH"
remote=$vs_remote
wait_port "$port"

# --- data ----------------------------------------------------------------------------------
mkdir -p "$work/local" "$work/dl"
echo "making a file of $size_mb MiB in $work ..."
dd if=/dev/urandom of="$work/local/big.bin" bs=1M count="$size_mb" status=none
cp "$work/local/big.bin" "$work/vs/pub/big.bin"
[ "$(id -u)" -eq 0 ] && chown -R ftp:ftp "$work/vs/pub"
cat "$work/local/big.bin" "$work/vs/pub/big.bin" >/dev/null  # warm the cache

# --- measuring -----------------------------------------------------------------------------
ours_name=lumaro-ftp
user=anonymous pass=bench
cli=("$lumaro" -H 127.0.0.1 -P "$port" -u "$user" -p "$pass" --trust "$fingerprint")
lftp_open="set ftp:ssl-force true; set ftp:ssl-protect-data true; set ssl:verify-certificate no; set ftp:passive-mode off; set net:max-retries 1; set xfer:clobber on; open -u $user,$pass -p $port 127.0.0.1"
size=$((size_mb * 1024 * 1024))
echo "== vsftpd over TLS, active mode ($runs runs each; medians) =="

prepare="rm -f '$work/vs/pub/up.bin' '$work/vs/pub/up-lftp.bin'; sync"
for _ in $(seq "$runs"); do
    run_once put-ours "${cli[@]}" put "$work/local/big.bin" "$remote/up.bin"
    run_once put-lftp lftp -c "$lftp_open; put $work/local/big.bin -o $remote/up-lftp.bin"
done
settle_medians put-ours put-lftp
report "upload $size_mb MiB" "$size" put-ours put-lftp lftp

prepare="rm -rf '$work/dl'; mkdir -p '$work/dl'; sync"
for _ in $(seq "$runs"); do
    run_once get-ours "${cli[@]}" get "$remote/big.bin" "$work/dl/big.bin"
    run_once get-lftp lftp -c "$lftp_open; get $remote/big.bin -o $work/dl/big-lftp.bin"
done
settle_medians get-ours get-lftp
report "download $size_mb MiB" "$size" get-ours get-lftp lftp

# A whole connection, each in a process of its own (so each also pays the start of the program
# and the reading of the trusted roots): connect, AUTH TLS, handshake, login, PBSZ/PROT, PWD,
# QUIT; lumaro-ftp pwd against lftp "quote PWD" (lftp's own pwd does not connect).
prepare=""
connects=20
lftp_pwd="$lftp_open; quote PWD"
for _ in $(seq "$runs"); do
    run_once tls-connect bash -c "for i in \$(seq $connects); do ${cli[*]} pwd >/dev/null || exit 1; done"
    run_once lftp-connect bash -c "for i in \$(seq $connects); do lftp -c '$lftp_pwd' >/dev/null || exit 1; done"
done
settle_medians tls-connect lftp-connect
report "$connects processes: connect+PWD" 0 tls-connect lftp-connect lftp

# What a worker's connection costs inside the running program: TLS against clear.
"$build/tls_connect_bench" 127.0.0.1 "$port" "$user" "$pass" "$fingerprint" 50
