#!/usr/bin/env bash
# The play build for node against the native program: the example's script
# and every script here, run by both from folders of their own that hold the
# examples and this folder's data files. The shots, the traces, the exit
# statuses and the files the program wrote must be equal byte for byte, and
# no temporary file may be left.
#
#   play_under_node.sh NATIVE_PROGRAM WEB_BUILD_FOLDER
#
# Exit status 77 (skipped) with one line when emscripten is not installed.
set -euo pipefail
native=$(realpath "$1")
web=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
if ! command -v emcc >/dev/null; then
  echo "skipped: emscripten is missing (scripts/install-packages --test installs it)"
  exit 77
fi
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
play_js=$web/movilex-play.js
[[ -f $play_js ]] || { echo "$play_js is missing: scripts/build-web builds it" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for side in native node; do
  mkdir -p "$work/$side/out"
  cp -r "$source_dir/examples" "$work/$side/"
  cp "$here"/*.dat "$work/$side/"
done

# In this order: read-back reads what data-entry saved.
scripts=("$source_dir/examples/fit-and-plot.keys")
for s in menu data-entry read-back fit-report fits plot-mode2 plot-mode1 overflow; do
  scripts+=("$here/$s.keys")
done

failed=0
for script in "${scripts[@]}"; do
  name=$(basename "$script" .keys)
  args=(--play "$script" --out out --clock "1987-03-05 09:00:00" --trace "out/$name.trace")
  set +e
  (cd "$work/native" && "$native" "${args[@]}" 2>"out/$name.stderr")
  native_status=$?
  (cd "$work/node" && node "$play_js" "${args[@]}" 2>"out/$name.stderr")
  node_status=$?
  set -e
  if [[ $native_status -ne $node_status ]]; then
    echo "$name: exit status $node_status under node, $native_status natively"
    failed=1
  fi
done

# Everything written: shots, traces, standard error, the saved data files;
# the text among them shown where it differs.
if ! diff -rq "$work/native" "$work/node"; then
  for f in $(diff -rq "$work/native" "$work/node" | awk '/^Files/ { print $2 }'); do
    case $f in *.txt | *.trace | *.stderr | *.state) diff "$f" "${f/native/node}" || true ;; esac
  done
  echo "the node build's shots, traces or files differ from the native program's"
  exit 1
fi
# A run that ends at a key wait ends by unwinding: no file being written may
# be left behind as a temporary.
left=$(find "$work" -name '.movilex-*')
if [[ -n $left ]]; then
  echo "temporary files left: $left"
  failed=1
fi
[[ $failed -eq 0 ]] || exit 1
shots=$(find "$work/node/out" -name '*.png' | wc -l)
echo "${#scripts[@]} scripts, $shots shots: the node build equals the native program"
