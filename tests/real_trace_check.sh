#!/usr/bin/env bash
# usage: real_trace_check.sh TESSIVO TESSIVO_SCHEDULE TRACES_DIR
#
# For every SWF trace in TRACES_DIR (*.swf.gz, read as it is), writes the FCFS
# and the EASY backfilling schedule with tessivo-schedule and asserts that
# tessivo passes each with "found no problem", every line checked: in start
# order, and where the schedule is not too large the FCFS one with its lines
# shuffled too (tessivo-schedule's hidden --line-order, the checker's hard
# case). A trace whose header tessivo refuses is reported and passed over.
# Exits 77 (skipped) when the folder holds no trace.
set -euo pipefail
tessivo=$1
schedule_baseline=$2
traces=$3

# A schedule larger than this is checked in start order only: the largest real
# ones are a gigabyte and more.
random_order_limit=$((100 * 1024 * 1024))

if [ ! -d "$traces" ]; then
  echo "no traces folder at $traces: skipped"
  exit 77
fi
source "$(dirname "$0")/check_lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

checked=0
failed=0
shopt -s nullglob
for trace in "$traces"/*.swf.gz; do
  name=$(basename "$trace" .swf.gz)
  fcfs_size=0
  for run in "fcfs start" "easy start" "fcfs random"; do
    read -r policy order <<<"$run"
    if [ "$order" = random ] && [ "$fcfs_size" -gt "$random_order_limit" ]; then
      continue
    fi
    label="$name ($policy, $order order)"
    schedule=$work/$name.$policy.$order.schedule
    status=0
    "$schedule_baseline" --policy "$policy" --line-order "$order" --seed 7 -o "$schedule" "$trace" \
      2>"$schedule.log" || status=$?
    if [ "$status" -ne 0 ] && grep -q "can't find" "$schedule.log"; then
      echo "pass over $name: tessivo refuses its header: $(head -n 1 "$schedule.log")"
      break
    elif [ "$status" -ne 0 ] || [ -s "$schedule.log" ]; then
      echo "FAIL $label: tessivo-schedule exited $status:"; cat "$schedule.log"
      failed=$((failed + 1))
      continue
    fi
    expect_all_lines_pass "$tessivo" "$trace" "$schedule" "$label" || failed=$((failed + 1))
    checked=$((checked + 1))
    size=$(stat -c %s "$schedule")
    [ "$policy" = fcfs ] && [ "$order" = start ] && fcfs_size=$size
    if [ "$policy" = fcfs ] && [ "$order" = start ] && [ "$size" -le "$random_order_limit" ]; then
      # The same report, to the byte, from the trace unpacked and the
      # schedule packed.
      gunzip -c "$trace" >"$work/plain.swf"
      gzip -c "$schedule" >"$schedule.gz"
      if ! cmp -s <("$tessivo" "$trace" "$schedule") <("$tessivo" "$work/plain.swf" "$schedule.gz"); then
        echo "FAIL $name: the report differs between packed and unpacked files"
        failed=$((failed + 1))
      fi
      rm -f "$work/plain.swf" "$schedule.gz"
    fi
    rm -f "$schedule"
  done
done

if [ "$checked" -eq 0 ] && [ "$failed" -eq 0 ]; then
  echo "no trace found in $traces: skipped"
  exit 77
fi
[ "$failed" -eq 0 ]
