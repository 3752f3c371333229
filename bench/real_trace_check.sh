#!/usr/bin/env bash
# usage: real_trace_check.sh TESSIVO TESSIVO_GEN_FCFS TRACES_DIR
#
# For a few small real SWF traces, writes FCFS schedules (time and random
# order) with tessivo_gen_fcfs and asserts that tessivo passes every line of
# them. Exits 77 (skipped) when the traces folder or all of its traces are
# missing.
set -euo pipefail
tessivo=$1
gen_fcfs=$2
traces=$3

# KTH-SP2: the classic small machine, one job number missing.
# DOST-ASTI: tab separators, ids from 0 out of order, MaxNodes != MaxProcs.
# hpc2n excerpt: negative run times, decimals in field 6, a last line of one
#   blank, MaxJobs far above the records.
# UniLu-Gaia: negative run times, a "|" column legend in the header.
names=(KTH-SP2-log DOST-ASTI_COARE-Saliksik-2020-cln hpc2n UniLu-Gaia-2014-1)

if [ ! -d "$traces" ]; then
  echo "no traces folder at $traces: skipped"
  exit 77
fi
source "$(dirname "$0")/check_lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

checked=0
failed=0
for name in "${names[@]}"; do
  gz=$traces/$name.swf.gz
  if [ ! -r "$gz" ]; then
    echo "skip $name: not in $traces"
    continue
  fi
  trace=$work/$name.swf
  gunzip -c "$gz" >"$trace"
  for order in time random; do
    schedule=$work/$name.$order.schedule
    if ! "$gen_fcfs" "$trace" "$schedule" --order "$order" --seed 7 2>"$schedule.log"; then
      echo "FAIL $name ($order): tessivo_gen_fcfs failed:"; cat "$schedule.log"
      failed=$((failed + 1))
      continue
    fi
    expect_all_lines_pass "$tessivo" "$trace" "$schedule" "$name ($order)" || failed=$((failed + 1))
    checked=$((checked + 1))
    rm -f "$schedule"
  done
  rm -f "$trace"
done

if [ "$checked" -eq 0 ] && [ "$failed" -eq 0 ]; then
  echo "none of the traces found: skipped"
  exit 77
fi
[ "$failed" -eq 0 ]
