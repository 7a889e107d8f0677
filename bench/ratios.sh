# Sourced by the benchmark scripts: measures one figure as a ratio of two commands' times.
#   ratio LABEL TARGET OURS PEER
# runs ROUNDS rounds (default 9) of hyperfine, each timing both commands RUNS times (default
# 20) in turn, first one and then the other, alternating which goes first; each round gives the
# ratio of the two medians. Prints the median of those ratios, their lowest and highest, and
# the two commands' median times, and the load (uptime's last minute) as it began.
# OURS and PEER are run without a shell (hyperfine -N); PREPARE in the environment, when set, is
# a shell command run before each of their runs.

# The median of the n values a[1..n], which it leaves sorted; for the scripts' awk programs.
median_awk='
  function median(a, n,   i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }'

rounds=${ROUNDS:-9}
runs=${RUNS:-20}

ratio() {
  local label=$1 target=$2 ours=$3 peer=$4 round json load prepare=()
  json=$(mktemp)
  load=$(cut -d' ' -f1 /proc/loadavg)
  [ -z "${PREPARE:-}" ] || prepare=(--prepare "$PREPARE")
  for ((round = 0; round < rounds; round++)); do
    if ((round % 2 == 0)); then
      hyperfine -N --style none --warmup 2 --runs "$runs" --export-json "$json" "${prepare[@]}" \
        -n ours "$ours" -n peer "$peer" >/dev/null 2>&1
    else
      hyperfine -N --style none --warmup 2 --runs "$runs" --export-json "$json" "${prepare[@]}" \
        -n peer "$peer" -n ours "$ours" >/dev/null 2>&1
    fi
    jq -r '[.results[] | {(.command): .median}] | add | "\(.ours) \(.peer)"' "$json"
  done | awk -v label="$label" -v target="$target" -v load="$load" "$median_awk"'
    { ours[NR] = $1; peer[NR] = $2; r[NR] = $1 / $2 }
    END {
      n = NR; lo = hi = r[1]
      for (i = 2; i <= n; i++) { if (r[i] < lo) lo = r[i]; if (r[i] > hi) hi = r[i] }
      printf "%-58s %.3f (%.3f-%.3f over %d rounds; %.2f ms against %.2f ms; load %s) target at most %s\n",
        label, median(r, n), lo, hi, n, median(ours, n) * 1000, median(peer, n) * 1000, load, target
    }'
  rm -f "$json"
}
