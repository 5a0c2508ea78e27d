#!/usr/bin/env bash
# The whole job as a process: read 128 points from a file, fit a polynomial
# of degree 5, plot the points with the fitted curve and write the picture
# as a PNG. MOVILEX does it from a key script; beside it run its floor, a C
# program doing the same work with libpng (bench/job_floor.c), and gnuplot
# and python3 with numpy and matplotlib where they are installed. Also a
# MOVILEX start to Menu #1 and F10 beside /bin/true.
#
#   bench/compare-peers.sh [MOVILEX_BINARY] [RUNS] [PEER_RUNS]
#
# The commands are timed side by side, by bench/interleave.c: each round runs
# every command once, in an order that turns by one each round, so that a
# change in the machine's load falls on all of them alike. The floor, the
# start and /bin/true take RUNS rounds with MOVILEX (default 200); gnuplot
# and python, which take far longer, PEER_RUNS rounds of their own with it
# (default 30). Printed: the minimum and median wall time, the ratio of the
# medians, the median CPU time and minor page faults, and, where valgrind is
# installed, the instructions of one run of MOVILEX and of its floor; with
# the date, the machine and its load, before and after.
#
# Needs a C compiler and libpng's headers (as the build does); peers that are
# missing are left out; nothing here is needed by the tests. PYTHON names the
# python3 that has numpy and matplotlib (default: python3, else
# /usr/bin/python3). CPUS pins every command to those processors (taskset -c).
set -euo pipefail
cd "$(dirname "$0")/.."
bench=$PWD/bench
movilex=${1:-}
if [[ -z "$movilex" ]]; then
  for candidate in build/release/movilex build/test/movilex; do
    [[ -x "$candidate" ]] && { movilex=$candidate; break; }
  done
fi
[[ -n "$movilex" && -x "$movilex" ]] || { echo "no movilex binary: build it first" >&2; exit 2; }
movilex=$(cd "$(dirname "$movilex")" && pwd)/$(basename "$movilex")
runs=${2:-200}
peer_runs=${3:-30}
pin=()
[[ -n "${CPUS:-}" ]] && pin=(taskset -c "$CPUS")

work=$(mktemp -d /tmp/movilex-peers-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

cc=${CC:-cc}
"$cc" -O2 -o interleave "$bench/interleave.c" || { echo "cannot build bench/interleave.c" >&2; exit 2; }
floor=0
if "$cc" -O2 -o job_floor "$bench/job_floor.c" -lpng -lm 2>floor.log; then
  floor=1
else
  echo "the C floor does not build (libpng's headers?): left out"
fi

# The points, in the program's own file form: a count line, then X Y pairs,
# CR LF line ends.
awk 'BEGIN {
  printf "128 \r\n";
  for (i = 0; i < 128; i++) {
    x = -2.2 + 4.4 * i / 127;
    y = x^5 - 5 * x^3 + 4 * x + 0.4 * sin(7.3 * i);
    printf "%f %E\r\n", x, y;
  }
}' >points.dat

cat >job.keys <<'EOF'
F2 "points.dat" Enter   # Menu #1: retrieve data from disk
"f" "5" Enter           # a fit of degree 5
"p" "2" Enter Space     # plot data and fit in graphics mode 2, the range as found
shot job                # job.png (with .txt, .attr, .state, .vram)
"q" "q" F10
EOF
printf 'F10\n' >f10.keys

cat >job.gp <<'EOF'
set terminal pngcairo size 640,400
set output "job.png"
f(x) = a0 + a1*x + a2*x**2 + a3*x**3 + a4*x**4 + a5*x**5
a0 = a1 = a2 = a3 = a4 = a5 = 1
set fit quiet
set fit logfile "/dev/null"
fit f(x) "points.dat" every ::1 using 1:2 via a0, a1, a2, a3, a4, a5
plot "points.dat" every ::1 using 1:2 with points title "data", f(x) title "fit"
EOF

cat >job.py <<'EOF'
import numpy as np
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
points = np.loadtxt("points.dat", skiprows=1)
x, y = points[:, 0], points[:, 1]
coefficients = np.polyfit(x, y, 5)
figure = plt.figure(figsize=(6.4, 4.0), dpi=100)
plt.plot(x, y, "+", label="data")
plt.plot(x, np.polyval(coefficients, x), label="fit")
plt.legend()
figure.savefig("job.png")
EOF

# Each command's words, by name.
declare -A command
command[movilex]="$movilex --play job.keys"
command[floor]="./job_floor points.dat job.png"
command[gnuplot]="gnuplot job.gp"
command[start]="$movilex --play f10.keys"
command[true]="/bin/true"
near=(movilex)
((floor)) && near+=(floor)
near+=(start true)
far=(movilex)
if command -v gnuplot >/dev/null && gnuplot -e 'set terminal pngcairo' 2>/dev/null; then
  far+=(gnuplot)
else
  echo "gnuplot (with pngcairo) is not installed: left out"
fi
python=
for candidate in ${PYTHON:-} python3 /usr/bin/python3; do
  if "$candidate" -c 'import numpy, matplotlib' 2>/dev/null; then
    python=$candidate
    break
  fi
done
if [[ -n "$python" ]]; then
  command[python]="$python job.py"
  far+=(python)
else
  echo "python3 with numpy and matplotlib is not installed: left out"
fi

# Each command once to see that it does the job.
for name in "${near[@]}" "${far[@]:1}"; do
  rm -f job.png
  if ! ${command[$name]} >/dev/null 2>&1; then
    echo "$name failed: ${command[$name]}" >&2
    exit 1
  fi
  if [[ $name != start && $name != true && ! -s job.png ]]; then
    echo "$name wrote no picture" >&2
    exit 1
  fi
done

# interleave's arguments for a list of names: NAME COMMAND... -- NAME ...
arguments() {
  local first=1 name
  for name in "$@"; do
    ((first)) || printf '%s\n' --
    first=0
    printf '%s\n' "$name"
    # The words of the command, one a line (no word holds a blank).
    printf '%s\n' ${command[$name]}
  done
}

machine() {
  echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg)"
}

echo "before: $(machine)"
mapfile -t args < <(arguments "${near[@]}")
"${pin[@]}" ./interleave "$runs" 5 "${args[@]}" >near.times
if ((${#far[@]} > 1)); then
  mapfile -t args < <(arguments "${far[@]}")
  "${pin[@]}" ./interleave "$peer_runs" 2 "${args[@]}" >far.times
fi
echo "after:  $(machine)"
echo

# NAME MIN MEDIAN CPU_MEDIAN FAULTS_MEDIAN (milliseconds, faults) for each
# name in a file of times.
reduce() {
  awk '
    function median(a, n, i, j, t) {
      for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
      return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    { n[$1]++; wall[$1, n[$1]] = $2; cpu[$1, n[$1]] = $3; faults[$1, n[$1]] = $4 }
    END {
      for (name in n) {
        delete w; delete c; delete f
        for (i = 1; i <= n[name]; i++) { w[i] = wall[name, i]; c[i] = cpu[name, i]; f[i] = faults[name, i] }
        m = median(w, n[name])
        printf "%s %.3f %.3f %.3f %d\n", name, w[1] / 1000, m / 1000, median(c, n[name]) / 1000, median(f, n[name])
      }
    }' "$1"
}

label() {
  case $1 in
    movilex) echo "MOVILEX, the whole job" ;;
    floor) echo "its C floor (C + libpng)" ;;
    gnuplot) echo "gnuplot, the same job" ;;
    python) echo "python3 + numpy + matplotlib" ;;
    start) echo "movilex --play: Menu #1, F10" ;;
    true) echo "/bin/true" ;;
  esac
}

# A table of names from a file of times, with the ratio of each median to
# that of `base`.
table() {
  local times=$1 base=$2 title=$3
  shift 3
  declare -A lo mid cpu faults
  while read -r name a b c d; do
    lo[$name]=$a mid[$name]=$b cpu[$name]=$c faults[$name]=$d
  done < <(reduce "$times")
  printf '%-34s %9s %9s %10s %9s %7s\n' "$title" "min ms" "median ms" "x median" "CPU ms" "faults"
  for name in "$@"; do
    ratio=$(awk -v a="${mid[$name]}" -v b="${mid[$base]}" 'BEGIN { printf "%.2fx", a / b }')
    printf '%-34s %9s %9s %10s %9s %7s\n' "$(label "$name")" "${lo[$name]}" "${mid[$name]}" "$ratio" \
      "${cpu[$name]}" "${faults[$name]}"
  done
}

if ((floor)); then
  table near.times floor "the whole job, $runs rounds" movilex floor
  echo "(x median: the ratio of the medians to the C floor's; CPU ms and faults: medians)"
  echo
fi
if ((${#far[@]} > 1)); then
  table far.times movilex "beside its peers, $peer_runs rounds" "${far[@]}"
  echo "(x median: the ratio of the medians to MOVILEX's in these rounds)"
  echo
fi
table near.times true "a start, $runs rounds" start true
echo "(x median: the ratio of the medians to /bin/true's)"

if command -v valgrind >/dev/null; then
  echo
  echo "instructions of one run (valgrind --tool=callgrind):"
  for name in movilex floor; do
    [[ $name == floor ]] && ((!floor)) && continue
    count=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null ${command[$name]} 2>&1 >/dev/null |
      awk '/Collected/ { print $NF }')
    printf '%-34s %12s\n' "$(label "$name")" "$count"
  done
fi
