#!/usr/bin/env bash
# usage: readme_example_check.sh BUILD_DIR README TRACES_DIR
#
# Runs the README's comparison of baselines (the block after the line
# "<!-- baseline comparison example -->") as written, with the programs of
# BUILD_DIR on PATH, in a folder holding the trace it names from TRACES_DIR:
# each "$ " line (with the lines after one ending in "\") is a command, the
# lines up to the next command what it writes, standard error included, to
# the byte. Exits 77 (skipped) when the trace is absent.
set -euo pipefail
build=$(realpath "$1")
readme=$2
traces=$3
trace=KTH-SP2-log.swf.gz
if [ ! -f "$traces/$trace" ]; then
  echo "no $trace in $traces: skipped"
  exit 77
fi
work=$(mktemp -d)
output=$(mktemp)
trap 'rm -rf "$work" "$output"' EXIT
ln -s "$(realpath "$traces/$trace")" "$work/$trace"

# The block, then a list of (command, expected output) pairs, one file each.
awk '/^<!-- baseline comparison example -->$/ { on = 1; next }
     on && /^```/ { if (started) exit; started = 1; next }
     on && started { print }' "$readme" >"$work/block"
[ -s "$work/block" ] || { echo "FAIL: no example block in $readme"; exit 1; }

export PATH="$build:$PATH"
count=0
failed=0
command=""
expected=""
run_one() {
  [ -n "$command" ] || return 0
  count=$((count + 1))
  # In this shell, so that a variable a command sets (T) stays for the next.
  set +eu
  pushd "$work" >/dev/null
  eval "$command" >"$output" 2>&1
  popd >/dev/null
  set -eu
  if ! cmp -s <(printf '%s' "$expected") "$output"; then
    echo "FAIL: \$ $command"
    diff <(printf '%s' "$expected") "$output" | head -n 20 || true
    failed=$((failed + 1))
  else
    echo "ok   \$ ${command:0:70}"
  fi
}
continued=false
while IFS= read -r line; do
  if $continued; then
    command+=$'\n'"$line"
    [[ $line == *\\ ]] || continued=false
  elif [[ $line == '$ '* ]]; then
    run_one
    command=${line#\$ }
    expected=""
    [[ $line == *\\ ]] && continued=true
  else
    expected+="$line"$'\n'
  fi
done <"$work/block"
run_one
echo "$count commands, $failed differ"
[ "$failed" -eq 0 ]
