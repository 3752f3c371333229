#!/usr/bin/env bash
# usage: real_trace_check.sh TESSIVO TESSIVO_SCHEDULE TESSIVO_REPORT TRACE PART
#
# One part of the end-to-end check of a real SWF trace (TRACE, a *.swf.gz
# read as it is); ctest runs each (trace, part) as a test of its own, so
# that the parts of the largest traces run side by side. The parts:
#
#   fcfs-start   tessivo-schedule's FCFS schedule in start order, and, where
#                it is not too large, the same with its lines shuffled
#                (tessivo-schedule's hidden --line-order, the checker's hard
#                case): tessivo passes each with "found no problem", every
#                line checked, and gives the same report, to the byte, for
#                the trace unpacked and the schedule packed;
#   easy-start   the same for EASY backfilling in start order;
#   fcfs, easy, conservative
#                the policy under every other queue order, each schedule
#                piped into tessivo, which must exit 0, its status for a
#                schedule that passed (a baseline names every task that
#                needs a line, or tessivo reports it incomplete); its report,
#                a gigabyte for the largest trace, is not kept;
#   orders       EASY's schedule in job id order, reversed and shuffled:
#                tessivo passes each, every line checked; then, for a
#                schedule of at most the shuffled limit, each with an overlap
#                planted near its end (its last line moved onto a processor
#                that another line holds then): tessivo's report and
#                tessivo-report --all --json are the same to the byte as with
#                TESSIVO_ORDER=as-read, the trees alone. (A larger schedule
#                is checked in id order only: the trees alone would take
#                minutes on it.)
#   recorded     the recorded schedule (--policy recorded), piped into
#                tessivo-report, which must pass it, or find it incomplete by
#                exactly the jobs that tessivo-schedule says it left out; the
#                counts are printed. Then the trace's own log as its schedule
#                (tessivo-report TRACE TRACE, read as an SWF log): it passes,
#                or is incomplete by exactly the jobs without a recorded wait,
#                or more processors are busy at some instant than the machine
#                has (a log's own fault, printed); every other check holds, as
#                the log and the trace are one file.
#
# A trace whose header tessivo refuses (no MaxJobs nor MaxRecords) is read
# with --task-count records by tessivo-schedule and tessivo-report, and every
# schedule of it goes to tessivo-report, which must pass it, or find it
# incomplete by exactly the jobs wider than the machine; its start parts are
# FCFS and EASY in submit order.
set -euo pipefail
if [ $# -ne 5 ]; then
  echo "usage: $0 TESSIVO TESSIVO_SCHEDULE TESSIVO_REPORT TRACE PART" >&2
  exit 2
fi
tessivo=$1
schedule_baseline=$2
report=$3
trace=$4
part=$5

# A schedule larger than this is checked in start order only: the largest real
# ones are a gigabyte and more.
random_order_limit=$((100 * 1024 * 1024))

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


# Counts a check's outcome: its status, 0 when it passed.
count() {
  if [ "$1" -eq 0 ]; then checked=$((checked + 1)); else failed=$((failed + 1)); fi
}

# A start-order part: POLICY's schedule in start order, and for FCFS in a
# shuffled order too, each passed by tessivo with every line checked.
check_start_orders() {
  local policy=$1 runs fcfs_size=0 run order label schedule status size
  runs=("$policy start")
  [ "$policy" = fcfs ] && runs+=("fcfs random")
  for run in "${runs[@]}"; do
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
    status=0
    expect_all_lines_pass "$tessivo" "$trace" "$schedule" "$label" || status=1
    count "$status"
    size=$(stat -c %s "$schedule")
    if [ "$policy" = fcfs ] && [ "$order" = start ]; then
      fcfs_size=$size
    fi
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
}

# plant_overlap SCHEDULE OUT: SCHEDULE with the line three quarters of the
# way down moved onto the first processor of another line that runs when it
# starts; fails when none does.
plant_overlap() {
  awk 'FNR == 1 { pass++ }
       pass == 1 { lines = FNR; next }
       pass == 2 { if (FNR == int(lines * 3 / 4) + 1) { split($0, f, " "); start = f[2] + 0; target = FNR }; next }
       pass == 3 { if (!found && FNR != target && $2 + 0 <= start && start < $3 + 0) { processor = $4; found = 1 }; next }
       { if (FNR != target) { print; next }
         if (!found) exit 1
         n = split($0, f, " "); f[4] = processor; out = f[1]
         for (k = 2; k <= n; ++k) out = out " " f[k]
         print out }' "$1" "$1" "$1" "$1" >"$2"
}

# The orders part: EASY's schedule in id order, reversed and shuffled.
check_line_orders() {
  local order label schedule start_schedule=$work/$name.easy.start.schedule size
  "$schedule_baseline" --policy easy -o "$start_schedule" "$trace" 2>/dev/null
  size=$(stat -c %s "$start_schedule")
  for order in id reversed random; do
    if [ "$size" -gt "$random_order_limit" ] && [ "$order" != id ]; then continue; fi
    label="$name (easy, $order order)"
    schedule=$work/$name.easy.$order.schedule
    case $order in
      reversed) tac "$start_schedule" >"$schedule" ;;
      *) "$schedule_baseline" --policy easy --line-order "$order" --seed 7 -o "$schedule" "$trace" 2>/dev/null ;;
    esac
    status=0
    expect_all_lines_pass "$tessivo" "$trace" "$schedule" "$label" || status=1
    count "$status"
    if [ "$size" -le "$random_order_limit" ] && plant_overlap "$schedule" "$schedule.planted"; then
      status=0
      cmp -s <("$tessivo" "$trace" "$schedule.planted") \
             <(TESSIVO_ORDER=as-read "$tessivo" "$trace" "$schedule.planted") || status=1
      "$report" --all --json "$work/again.json" "$trace" "$schedule.planted" >/dev/null || true
      TESSIVO_ORDER=as-read "$report" --all --json "$work/as-read.json" "$trace" "$schedule.planted" >/dev/null || true
      cmp -s "$work/again.json" "$work/as-read.json" || status=1
      if [ "$status" -eq 0 ]; then
        echo "ok   $label, an overlap planted: $("$tessivo" "$trace" "$schedule.planted" | tail -n 1 | cut -c1-120)"
      else
        echo "FAIL $label, an overlap planted: the report differs from the trees alone's"
      fi
      count "$status"
    fi
    rm -f "$schedule" "$schedule.planted"
  done
  rm -f "$start_schedule"
}

# A policy part: POLICY under every queue order but those of the start
# parts, each schedule piped into tessivo.
check_orders() {
  local policy=$1 order label statuses
  for order in submit sjf smallest saf wfp3 unicef f1; do
    if [ "$order" = submit ] && [ "$policy" != conservative ]; then continue; fi  # a start part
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
}

# The part of a trace whose header tessivo refuses: POLICY's schedules go to
# tessivo-report alone, in submit order for a start part, else in every
# other order (conservative backfilling in all of them).
check_refused() {
  local policy=$1 orders=(submit sjf smallest saf wfp3 unicef f1) order status
  case $part in
    *-start) orders=(submit) ;;
    fcfs | easy) orders=("${orders[@]:1}") ;;
  esac
  for order in "${orders[@]}"; do
    status=0
    report_expects "$name ($policy, $order)" --policy "$policy" --order "$order" || status=1
    count "$status"
  done
}

name=$(basename "$trace" .swf.gz)
count_option=()
refusal=$("$tessivo" "$trace" /dev/null 2>/dev/null | head -n 20 | grep "^can't find" || true)
if [ -n "$refusal" ]; then
  count_option=(--task-count records)
  echo "$name: tessivo refuses its header ($refusal): read with --task-count records"
fi

case $part in
  fcfs-start | easy-start)
    if [ ${#count_option[@]} -gt 0 ]; then check_refused "${part%-start}"; else check_start_orders "${part%-start}"; fi ;;
  fcfs | easy | conservative)
    if [ ${#count_option[@]} -gt 0 ]; then check_refused "$part"; else check_orders "$part"; fi ;;
  orders)
    # A trace whose header tessivo refuses has its schedules checked by
    # tessivo-report alone, in the other parts.
    if [ ${#count_option[@]} -gt 0 ]; then
      echo "$name: its header is refused; its orders go through tessivo-report in the other parts"
      checked=1
    else
      check_line_orders
    fi ;;
  recorded)
    # The jobs left out, of each kind, are those tessivo-report finds missing.
    status=0
    report_expects "$name (recorded)" --policy recorded || status=1
    count "$status"
    echo "     left out of the recorded schedule of $name: $(left_out "ha[sv]e* no recorded wait")" \
         "without a recorded wait, $(left_out "finds* fewer free processors") finding too few free" \
         "processors, $(left_out "needs* more than") wider than the machine"
    status=0
    "$report" "${count_option[@]}" "$trace" "$trace" >"$work/own" || status=$?
    verdict=$(sed -n 's/^verdict: //p' "$work/own")
    found=$(sed -n 's/^missing tasks: \([0-9]*\):.*/\1/p' "$work/own")
    unwaited=$(left_out "ha[sv]e* no recorded wait")
    oversubscribed="^message: line [0-9]* of the SWF log: job [0-9]* starts @ [0-9]*, when [0-9]* processors are busy, more than the"
    if { [ "$verdict" = passed ] && [ "$unwaited" -eq 0 ] && [ "$status" -eq 0 ]; } ||
       { [ "$verdict" = incomplete ] && [ "$found" = "$unwaited" ] && [ "$status" -eq 1 ]; } ||
       { [ "$verdict" = violation ] && [ "$status" -eq 1 ] && grep -q "$oversubscribed" "$work/own"; }; then
      echo "ok   $name (its own log): $verdict $(sed -n 's/^message: //p' "$work/own" | cut -c1-200)"
      checked=$((checked + 1))
    else
      echo "FAIL $name (its own log): exit $status, $unwaited jobs without a recorded wait; tessivo-report says:"
      head -n 3 "$work/own" | cut -c1-300
      failed=$((failed + 1))
    fi ;;
  *)
    echo "unknown part $part: fcfs-start, easy-start, fcfs, easy, conservative, orders or recorded" >&2
    exit 2 ;;
esac

echo "$name, $part: $checked passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$checked" -gt 0 ]
