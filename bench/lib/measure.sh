# Shared by the shell benchmarks: whole commands timed with /usr/bin/time -v, medians over the
# runs, and a pair of report lines with the ratio. Source it after setting `work` (a temporary
# folder). `prepare`, when set, is run before each run; `ours_name` names our side in the
# report (default "engine").

# run_once NAME COMMAND...: one run after `prepare` (if set); adds its wall seconds and peak
# RSS (KiB) to NAME's samples.
declare -A samples mems wall rss
run_once() {
    local name=$1
    shift
    [ -n "${prepare:-}" ] && eval "$prepare"
    local out
    out=$( { /usr/bin/time -v "$@" >"$work/out" 2>"$work/err"; } 2>&1; cat "$work/err" )
    if ! grep -q 'Exit status: 0' <<<"$out"; then
        echo "FAILED: $name: $*" >&2
        head -3 "$work/out" >&2
        grep -v '^\s' <<<"$out" | head -3 >&2
    fi
    samples[$name]+=" $(awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,p,":"); s=0; for(i=1;i<=n;i++) s=s*60+p[i]; print s}' <<<"$out")"
    mems[$name]+=" $(awk -F': ' '/Maximum resident set size/ {print $2}' <<<"$out")"
}

median() { tr ' ' '\n' | grep . | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# settle_medians NAME...: each NAME's median wall seconds and peak RSS from its samples.
settle_medians() {
    for name in "$@"; do
        wall[$name]=$(median <<<"${samples[$name]}")
        rss[$name]=$(median <<<"${mems[$name]}")
    done
}

# report LABEL BYTES OURS PEER [PEER_NAME]: our line, then the peer's with its ratio (peer
# time / our time: above 1.0 means ours was faster). PEER_NAME defaults to the part of PEER
# after its last "-".
report() {
    local label=$1 bytes=$2 ours=$3 peer=$4 peer_name=${5:-${4##*-}}
    awk -v label="$label" -v o="${wall[$ours]}" -v p="${wall[$peer]}" -v ro="${rss[$ours]}" \
        -v rp="${rss[$peer]}" -v bytes="$bytes" -v us="${ours_name:-engine}" \
        -v peer="$peer_name" 'BEGIN {
        printf "%-34s %-10s %7.3f s", label, us, o
        if (bytes > 0) printf "  %6.1f MB/s", (o > 0 ? bytes / o / 1e6 : 0)
        printf "  peak %6.1f MB\n", ro / 1024
        printf "%-34s %-10s %7.3f s", "", peer, p
        if (bytes > 0) printf "  %6.1f MB/s", (p > 0 ? bytes / p / 1e6 : 0)
        printf "  peak %6.1f MB  ratio %5.2f\n", rp / 1024, (o > 0 ? p / o : 0)
    }'
}

# settle [LIMIT]: every data connection leaves a socket in TIME_WAIT for a minute, and many
# thousands of them slow every later connection down. Before a run of many files, waits (two
# minutes at most) until fewer than LIMIT (default 1000) are left, so no run pays for another.
settle() {
    local limit=${1:-1000}
    for _ in $(seq 120); do
        [ "$(ss -tan state time-wait 2>/dev/null | wc -l)" -lt "$limit" ] && return 0
        sleep 1
    done
}
