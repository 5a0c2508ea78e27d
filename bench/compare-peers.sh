#!/usr/bin/env bash
# The whole job as a process: read 128 points from a file, fit a polynomial
# of degree 5, plot the points with the fitted curve and write the picture
# as a PNG. MOVILEX does it from a key script; gnuplot and python3 with
# numpy and matplotlib do the same beside it where they are installed. Prints
# the minimum and median wall time of each and how many times MOVILEX is
# quicker, and also a MOVILEX start to Menu #1 and F10 beside /bin/true.
#
#   bench/compare-peers.sh [MOVILEX_BINARY] [RUNS]
#
# Uses hyperfine where it is installed, a loop of its own otherwise. Peers
# that are missing are left out; nothing here is needed by the tests.
# PYTHON names the python3 that has numpy and matplotlib (default python3).
set -euo pipefail
cd "$(dirname "$0")/.."
movilex=${1:-}
if [[ -z "$movilex" ]]; then
  for candidate in build/release/movilex build/test/movilex; do
    [[ -x "$candidate" ]] && { movilex=$candidate; break; }
  done
fi
[[ -n "$movilex" && -x "$movilex" ]] || { echo "no movilex binary: build it first" >&2; exit 2; }
movilex=$(cd "$(dirname "$movilex")" && pwd)/$(basename "$movilex")
runs=${2:-50}
python=${PYTHON:-python3}

work=$(mktemp -d /tmp/movilex-peers-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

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

declare -A command
names=(movilex)
command[movilex]="$movilex --play job.keys"
if command -v gnuplot >/dev/null && gnuplot -e 'set terminal pngcairo' 2>/dev/null; then
  names+=(gnuplot)
  command[gnuplot]="gnuplot job.gp"
else
  echo "gnuplot (with pngcairo) is not installed: left out"
fi
if "$python" -c 'import numpy, matplotlib' 2>/dev/null; then
  names+=(python)
  command[python]="$python job.py"
else
  echo "$python with numpy and matplotlib is not installed: left out"
fi
names+=(start true)
command[start]="$movilex --play f10.keys"
command[true]="/bin/true"

# Each command once to see that it does the job.
for name in "${names[@]}"; do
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

# Minimum and median in milliseconds of each command, one line each.
declare -A minimum median
if command -v hyperfine >/dev/null; then
  args=()
  for name in "${names[@]}"; do args+=(-n "$name" "${command[$name]}"); done
  hyperfine -N --warmup 3 --runs "$runs" --export-json times.json "${args[@]}" >/dev/null 2>&1
  while read -r name lo mid; do
    minimum[$name]=$lo
    median[$name]=$mid
  done < <(awk '
    /"command":/ { gsub(/[",]/, "", $2); name = $2 }
    /"times":/ { collecting = 1; n = 0; next }
    collecting && /\]/ { collecting = 0
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (t[j] < t[i]) { s = t[i]; t[i] = t[j]; t[j] = s }
      m = (n % 2) ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2
      printf "%s %.3f %.3f\n", name, t[1] * 1000, m * 1000 }
    collecting { gsub(/,/, "", $1); t[++n] = $1 }' times.json)
else
  for name in "${names[@]}"; do
    : >"times.$name"
    for ((r = 0; r < runs; r++)); do
      start=$(date +%s%N)
      ${command[$name]} >/dev/null 2>&1
      echo $(( $(date +%s%N) - start )) >>"times.$name"
    done
    read -r lo mid < <(sort -n "times.$name" | awk '{ t[NR] = $1 } END {
      m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
      printf "%.3f %.3f\n", t[1] / 1e6, m / 1e6 }')
    minimum[$name]=$lo
    median[$name]=$mid
  done
fi

printf '%-34s %10s %10s %8s %8s\n' "the whole job" "min ms" "median ms" "x min" "x median"
for name in "${names[@]}"; do
  [[ $name == start || $name == true ]] && continue
  ratio=$(awk -v a="${median[$name]}" -v b="${median[movilex]}" 'BEGIN { printf "%.1fx", a / b }')
  ratio_min=$(awk -v a="${minimum[$name]}" -v b="${minimum[movilex]}" 'BEGIN { printf "%.1fx", a / b }')
  label=$name
  [[ $name == python ]] && label="python3 + numpy + matplotlib"
  [[ $name == movilex ]] && { ratio="-"; ratio_min="-"; }
  printf '%-34s %10s %10s %8s %8s\n' "$label" "${minimum[$name]}" "${median[$name]}" "$ratio_min" "$ratio"
done
echo "(x: how many times longer than MOVILEX takes)"
echo
printf '%-34s %10s %10s %8s %8s\n' "a start to Menu #1 and F10" "min ms" "median ms" "x min" "x median"
for name in start true; do
  ratio=$(awk -v a="${median[$name]}" -v b="${median[true]}" 'BEGIN { printf "%.2fx", a / b }')
  ratio_min=$(awk -v a="${minimum[$name]}" -v b="${minimum[true]}" 'BEGIN { printf "%.2fx", a / b }')
  label="movilex --play"
  [[ $name == true ]] && label="/bin/true"
  printf '%-34s %10s %10s %8s %8s\n' "$label" "${minimum[$name]}" "${median[$name]}" "$ratio_min" "$ratio"
done
echo "(x: how many times as long as /bin/true)"
