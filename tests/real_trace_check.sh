#!/usr/bin/env bash
# usage: real_trace_check.sh TESSIVO TESSIVO_SCHEDULE TRACES_DIR [EVERY_ORDER_LIMIT]
#
# For every SWF trace in TRACES_DIR (*.swf.gz, read as it is), writes the FCFS
# and the EASY backfilling schedule with tessivo-schedule and asserts that
# tessivo passes each with "found no problem", every line checked: in start
# order, and where the schedule is not too large the FCFS one with its lines
# shuffled too (tessivo-schedule's hidden --line-order, the checker's hard
# case). Then every other policy and queue order, each schedule piped into
# tessivo, which must exit 0, its status for a schedule that passed (a
# baseline names every task that needs a line, or tessivo reports it
# incomplete); its report, a gigabyte for the largest trace, is not kept.
# Only on the traces of at most EVERY_ORDER_LIMIT bytes when that is given
# and not 0 (the sanitizer builds, where the largest would take too long). A trace
# whose header tessivo refuses is reported and passed over. Exits 77
# (skipped) when the folder holds no trace.
set -euo pipefail
tessivo=$1
schedule_baseline=$2
traces=$3
every_order_limit=${4:-0}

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
  [ "$fcfs_size" -gt 0 ] || continue  # refused
  if [ "$every_order_limit" -gt 0 ] && [ "$(stat -c %s "$trace")" -gt "$every_order_limit" ]; then
    echo "every order on $name: left to the release build"
    continue
  fi
  for policy in fcfs easy conservative; do
    for order in submit sjf smallest saf wfp3 unicef f1; do
      if [ "$order" = submit ] && [ "$policy" != conservative ]; then continue; fi  # done above
      label="$name ($policy, $order)"
      set +e
      "$schedule_baseline" --policy "$policy" --order "$order" "$trace" 2>"$work/log" |
        "$tessivo" "$trace" - >/dev/null
      statuses=("${PIPESTATUS[@]}")
      set -e
      if [ "${statuses[0]}" -ne 0 ] || [ -s "$work/log" ]; then
        echo "FAIL $label: tessivo-schedule exited ${statuses[0]}:"; cat "$work/log"
        failed=$((failed + 1))
      elif [ "${statuses[1]}" -ne 0 ]; then
        echo "FAIL $label: tessivo exited ${statuses[1]}; its report ends:"
        "$schedule_baseline" --policy "$policy" --order "$order" "$trace" |
          "$tessivo" "$trace" - | tail -n 5 | cut -c1-300 || true
        failed=$((failed + 1))
      else
        echo "ok   $label: found no problem"
        checked=$((checked + 1))
      fi
    done
  done
done

if [ "$checked" -eq 0 ] && [ "$failed" -eq 0 ]; then
  echo "no trace found in $traces: skipped"
  exit 77
fi
[ "$failed" -eq 0 ]
