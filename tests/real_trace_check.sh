#!/usr/bin/env bash
# usage: real_trace_check.sh TESSIVO TESSIVO_SCHEDULE TESSIVO_REPORT TRACES_DIR [EVERY_ORDER_LIMIT]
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
# Then the recorded schedule (--policy recorded), piped into tessivo-report,
# which must pass it, or find it incomplete by exactly the jobs that
# tessivo-schedule says it left out; the counts are printed.
#
# A trace whose header tessivo refuses (no MaxJobs nor MaxRecords) is read
# with --task-count records by tessivo-schedule and tessivo-report, and every
# schedule of it goes to tessivo-report, which must pass it, or find it
# incomplete by exactly the jobs wider than the machine.
#
# The other policies and orders, and the recorded schedule, only on the
# traces of at most EVERY_ORDER_LIMIT bytes when that is given and not 0 (the
# sanitizer builds, where the largest would take too long). Exits 77
# (skipped) when the folder holds no trace.
set -euo pipefail
tessivo=$1
schedule_baseline=$2
report=$3
traces=$4
every_order_limit=${5:-0}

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

# The count that begins the line of tessivo-schedule's standard error (in
# $work/log) that holds WORDS, or 0.
left_out() {
  sed -n "s/^tessivo-schedule: \([0-9]*\) jobs\{0,1\} $1.*/\1/p" "$work/log" | head -n 1 | grep . || echo 0
}

# report_expects LABEL ARGS...: tessivo-schedule ARGS TRACE piped into
# tessivo-report, which must pass the schedule, or find it incomplete by
# exactly the jobs that tessivo-schedule says it left out, of any kind; the
# count option of the trace is added to both.
report_expects() {
  local label=$1
  shift
  local summary=$work/summary
  set +e
  "$schedule_baseline" "$@" "${count_option[@]}" "$trace" 2>"$work/log" |
    "$report" "${count_option[@]}" "$trace" - >"$summary"
  local statuses=("${PIPESTATUS[@]}")
  set -e
  local missing verdict found
  missing=$(($(left_out "needs* more than") + $(left_out "ha[sv]e* no recorded wait") +
             $(left_out "finds* fewer free processors")))
  verdict=$(sed -n 's/^verdict: //p' "$summary")
  found=$(sed -n 's/^missing tasks: \([0-9]*\):.*/\1/p' "$summary")
  if [ "${statuses[0]}" -ne 0 ]; then
    echo "FAIL $label: tessivo-schedule exited ${statuses[0]}:"; cat "$work/log"
    return 1
  elif [ "$missing" -eq 0 ] && [ "$verdict" = passed ]; then
    echo "ok   $label: passed"
  elif [ "$missing" -gt 0 ] && [ "$verdict" = incomplete ] && [ "$found" = "$missing" ]; then
    echo "ok   $label: incomplete by the $missing jobs left out"
  else
    echo "FAIL $label: expected $missing tasks missing, tessivo-report says:"
    head -n 3 "$summary" | cut -c1-300
    return 1
  fi
}

shopt -s nullglob
for trace in "$traces"/*.swf.gz; do
  name=$(basename "$trace" .swf.gz)
  count_option=()
  refusal=$("$tessivo" "$trace" /dev/null 2>/dev/null | head -n 20 | grep "^can't find" || true)
  if [ -n "$refusal" ]; then
    count_option=(--task-count records)
    echo "$name: tessivo refuses its header ($refusal): read with --task-count records"
  fi
  every_order=true
  if [ "$every_order_limit" -gt 0 ] && [ "$(stat -L -c %s "$trace")" -gt "$every_order_limit" ]; then
    every_order=false
  fi

  if [ ${#count_option[@]} -gt 0 ]; then
    # Checked by tessivo-report alone: tessivo refuses the header.
    for policy in fcfs easy conservative; do
      for order in submit sjf smallest saf wfp3 unicef f1; do
        if [ "$order" != submit ] || [ "$policy" = conservative ]; then $every_order || continue; fi
        if report_expects "$name ($policy, $order)" --policy "$policy" --order "$order"; then
          checked=$((checked + 1))
        else
          failed=$((failed + 1))
        fi
      done
    done
  else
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
      if [ "$status" -ne 0 ] || [ -s "$schedule.log" ]; then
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
    if ! $every_order; then
      echo "every order and the recorded schedule of $name: left to the release build"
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
  fi

  $every_order || continue
  # The recorded schedule: the jobs left out, of each kind, are those
  # tessivo-report finds missing.
  if report_expects "$name (recorded)" --policy recorded; then
    checked=$((checked + 1))
  else
    failed=$((failed + 1))
  fi
  echo "     left out of the recorded schedule of $name: $(left_out "ha[sv]e* no recorded wait")" \
       "without a recorded wait, $(left_out "finds* fewer free processors") finding too few free" \
       "processors, $(left_out "needs* more than") wider than the machine"
done

if [ "$checked" -eq 0 ] && [ "$failed" -eq 0 ]; then
  echo "no trace found in $traces: skipped"
  exit 77
fi
[ "$failed" -eq 0 ]
