#!/usr/bin/env bash
# usage: synthetic_check.sh TESSIVO TESSIVO_GEN_SYNTHETIC
#
# Synthetic traces with their schedules, in every line order, pass tessivo
# with "found no problem ", and the same seed writes the same files again.
set -euo pipefail
tessivo=$1
gen=$2
source "$(dirname "$0")/check_lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
# A small busy machine (long queues, many shared processors), then a wide one
# reached through a number of assignments.
cases=("--tasks 3000 --procs 64 --load 0.95"
       "--assignments 200000 --procs 4096 --max-runtime 3600")
for i in "${!cases[@]}"; do
  for order in time id random; do
    base=$work/case$i.$order
    # shellcheck disable=SC2086
    "$gen" ${cases[$i]} --order "$order" --seed 11 --trace "$base.swf" --schedule "$base.schedule" 2>/dev/null
    if ! grep -q '^; MaxJobs: ' "$base.swf"; then echo "FAIL case $i: no header"; failed=1; fi
    expect_all_lines_pass "$tessivo" "$base.swf" "$base.schedule" "case $i ($order)" || failed=1
  done
  # The same seed gives the same files; another seed does not.
  # shellcheck disable=SC2086
  "$gen" ${cases[$i]} --order random --seed 11 --trace "$work/again.swf" --schedule "$work/again.schedule" 2>/dev/null
  if ! cmp -s "$work/again.swf" "$work/case$i.random.swf" ||
     ! cmp -s "$work/again.schedule" "$work/case$i.random.schedule"; then
    echo "FAIL case $i: the same seed wrote different files"; failed=1
  fi
  # shellcheck disable=SC2086
  "$gen" ${cases[$i]} --seed 12 --trace "$work/other.swf" --schedule "$work/other.schedule" 2>/dev/null
  if cmp -s "$work/other.swf" "$work/case$i.time.swf"; then
    echo "FAIL case $i: another seed wrote the same trace"; failed=1
  fi
done
exit "$failed"
