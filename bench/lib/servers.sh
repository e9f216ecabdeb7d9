# Shared by the shell benchmarks: free ports, waiting for a listener, a vsftpd started here,
# and stopping every server at exit. Source it after setting `work` (a temporary folder).
#   pids          the servers started, each in a process group of its own (setsid)
#   start_vsftpd  PORT PASV [EXTRA]: serves $work/vs anonymously with write rights; sets
#                 vs_remote to the remote path of its writable folder $work/vs/pub. EXTRA: more
#                 lines for its configuration (TLS, for one)

pids=()
cleanup() {
    # End each server with its session children, then remove the work folder.
    for pid in "${pids[@]}"; do
        kill -- "-$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

free_port() {
    /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

wait_port() {
    for _ in $(seq 100); do
        (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
        sleep 0.05
    done
    echo "server on port $1 did not start" >&2
    exit 1
}

start_vsftpd() {
    local port=$1 pasv=$2 extra="${3:-}"
    mkdir -p "$work/vs/pub" "$work/vs-empty"
    chmod 755 "$work/vs"
    if [ "$(id -u)" -eq 0 ]; then
        # As root, anonymous sessions chroot into the root and work as user ftp in pub/.
        chown ftp:ftp "$work/vs/pub"
        vs_remote="/pub"
    else
        extra="$extra
run_as_launching_user=YES"
        vs_remote="$work/vs/pub"
    fi
    cat >"$work/vsftpd.conf" <<CONF
listen=YES
listen_ipv6=NO
background=NO
listen_address=127.0.0.1
listen_port=$port
secure_chroot_dir=$work/vs-empty
$extra
anonymous_enable=YES
local_enable=NO
no_anon_password=YES
anon_root=$work/vs
write_enable=YES
anon_upload_enable=YES
anon_mkdir_write_enable=YES
anon_other_write_enable=YES
anon_world_readable_only=NO
anon_umask=022
pasv_enable=YES
pasv_min_port=$pasv
pasv_max_port=$((pasv + 50))
port_enable=YES
connect_from_port_20=NO
seccomp_sandbox=NO
xferlog_enable=NO
max_per_ip=0
max_clients=0
CONF
    setsid vsftpd "$work/vsftpd.conf" >"$work/vs.log" 2>&1 &
    pids+=($!)
}
