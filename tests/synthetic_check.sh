#!/usr/bin/env bash
# usage: synthetic_check.sh TESSIVO TESSIVO_SCHEDULE TESSIVO_GEN_SYNTHETIC
#
# Synthetic traces, with tessivo-schedule's schedules of them in every line
# order, pass tessivo with "found no problem ", and the same seed writes the
# same trace again.
set -euo pipefail
tessivo=$1
schedule_baseline=$2
gen=$3
source "$(dirname "$0")/check_lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
# A small busy machine (long queues, many shared processors), then a wide one
# reached through a number of assignments.
cases=("--tasks 3000 --procs 64 --load 0.95"
       "--assignments 200000 --procs 4096 --max-runtime 3600")
for i in "${!cases[@]}"; do
  trace=$work/case$i.swf
  # shellcheck disable=SC2086
  "$gen" ${cases[$i]} --seed 11 --trace "$trace" 2>/dev/null
  if ! grep -q '^; MaxJobs: ' "$trace"; then echo "FAIL case $i: no header"; failed=1; fi
  for policy in fcfs easy conservative; do
    for order in start id random; do
      schedule=$work/case$i.$policy.$order.schedule
      "$schedule_baseline" --policy "$policy" --line-order "$order" --seed 11 -o "$schedule" "$trace"
      expect_all_lines_pass "$tessivo" "$trace" "$schedule" "case $i ($policy, $order)" || failed=1
      rm -f "$schedule"
    done
  done
  # The same seed gives the same trace; another seed does not.
  # shellcheck disable=SC2086
  "$gen" ${cases[$i]} --seed 11 --trace "$work/again.swf" 2>/dev/null
  if ! cmp -s "$work/again.swf" "$trace"; then
    echo "FAIL case $i: the same seed wrote a different trace"; failed=1
  fi
  # shellcheck disable=SC2086
  "$gen" ${cases[$i]} --seed 12 --trace "$work/other.swf" 2>/dev/null
  if cmp -s "$work/other.swf" "$trace"; then
    echo "FAIL case $i: another seed wrote the same trace"; failed=1
  fi
done
exit "$failed"
