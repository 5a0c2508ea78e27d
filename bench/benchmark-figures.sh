#!/usr/bin/env bash
# The benchmarks' figures as the README's table has them: the minimum and the
# median wall time of each benchmark over its repetitions, with the date,
# the machine and its load; and a --play run of a million keys as a process,
# its wall time and peak memory by /usr/bin/time.
#
#   bench/benchmark-figures.sh [BUILD_FOLDER] [REPETITIONS] [FILTER]
#
# BUILD_FOLDER holds movilex_bench and movilex (default build/release, else
# build/test); REPETITIONS defaults to 10; FILTER is a benchmark filter
# (default all).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-}
if [[ -z "$build" ]]; then
  for candidate in build/release build/test; do
    [[ -x "$candidate/movilex_bench" ]] && { build=$candidate; break; }
  done
fi
[[ -n "$build" && -x "$build/movilex_bench" ]] || { echo "no movilex_bench: build it first" >&2; exit 2; }
repetitions=${2:-10}
filter=${3:-.}
work=$(mktemp -d /tmp/movilex-figures-XXXXXX)
trap 'rm -rf "$work"' EXIT

machine() {
  echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
}

echo "before: $(machine)"
# One console line a repetition: NAME TIME UNIT CPU UNIT ITERATIONS [COUNTERS]
"$build/movilex_bench" --benchmark_filter="$filter" --benchmark_repetitions="$repetitions" \
  --benchmark_enable_random_interleaving=true --benchmark_color=false 2>/dev/null |
  awk '
    function median(a, n, i, j, t) {
      for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
      return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    # A repetition: its name, then time and CPU each with a unit; the
    # aggregates that the library or a benchmark adds are left out.
    $3 ~ /^(ns|us|ms|s)$/ && $5 ~ /^(ns|us|ms|s)$/ && $1 !~ /_(mean|median|stddev|cv|min|max)$/ {
      name = $1
      if (!(name in n)) order[++names] = name
      ++n[name]; wall[name, n[name]] = $2; cpu[name, n[name]] = $4; unit[name] = $3; cpu_unit[name] = $5
    }
    END {
      printf "%-46s %14s %14s %14s %14s\n", "benchmark", "min", "median", "CPU min", "CPU median"
      for (k = 1; k <= names; k++) {
        name = order[k]
        delete a; delete c
        for (i = 1; i <= n[name]; i++) { a[i] = wall[name, i]; c[i] = cpu[name, i] }
        m = median(a, n[name]); mc = median(c, n[name])
        printf "%-46s %11.3f %-2s %11.3f %-2s %11.3f %-2s %11.3f %-2s\n", name, a[1], unit[name], m,
          unit[name], c[1], cpu_unit[name], mc, cpu_unit[name]
      }
    }'

if [[ -x "$build/movilex" ]] && "${CC:-cc}" -O2 -o "$work/interleave" bench/interleave.c; then
  # F1 twice, then a digit and Backspace, to a million keys.
  awk 'BEGIN { printf "F1 F1"; for (i = 2; i < 1000000; i += 2) printf " 1 Backspace"; print "" }' \
    >"$work/million.keys"
  echo
  echo "a --play run of a million keys as a process, $repetitions runs:"
  "$work/interleave" "$repetitions" 1 million "$build/movilex" --play "$work/million.keys" \
    --out "$work" | awk '
    function median(a, n, i, j, t) {
      for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
      return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    { w[++n] = $2 / 1000; m[n] = $5 / 1024 }
    END {
      mw = median(w, n); mm = median(m, n)
      printf "wall ms: min %.1f, median %.1f; peak memory MB: min %.1f, median %.1f\n", w[1], mw, m[1], mm
    }'
fi
echo "after:  $(machine)"
