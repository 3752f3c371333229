#!/usr/bin/env bash
# usage: real_trace_check.sh TESSIVO TESSIVO_GEN_FCFS TRACES_DIR
#
# For every SWF trace in TRACES_DIR (*.swf.gz, read as it is), writes an FCFS
# schedule with tessivo_gen_fcfs and asserts that tessivo passes it with
# "found no problem", every line checked: in time order, and where the
# schedule is not too large in random order too. A trace whose header lacks the keys tessivo
# needs is reported and passed over. Exits 77 (skipped) when the folder holds
# no trace.
set -euo pipefail
tessivo=$1
gen_fcfs=$2
traces=$3

# A schedule larger than this is checked in time order only: the largest real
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
  for order in time random; do
    schedule=$work/$name.$order.schedule
    status=0
    "$gen_fcfs" "$trace" "$schedule" --order "$order" --seed 7 2>"$schedule.log" || status=$?
    if [ "$status" -eq 3 ]; then
      echo "pass over $name: tessivo refuses its header: $(head -n 1 "$schedule.log")"
      break
    elif [ "$status" -ne 0 ]; then
      echo "FAIL $name ($order): tessivo_gen_fcfs failed:"; cat "$schedule.log"
      failed=$((failed + 1))
      continue
    fi
    expect_all_lines_pass "$tessivo" "$trace" "$schedule" "$name ($order)" || failed=$((failed + 1))
    checked=$((checked + 1))
    size=$(stat -c %s "$schedule")
    if [ "$order" = time ] && [ "$size" -le "$random_order_limit" ]; then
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
    [ "$size" -gt "$random_order_limit" ] && break
  done
done

if [ "$checked" -eq 0 ] && [ "$failed" -eq 0 ]; then
  echo "no trace found in $traces: skipped"
  exit 77
fi
[ "$failed" -eq 0 ]
