#!/usr/bin/env bash
# usage: jobs_round_trip_check.sh TESSIVO_REPORT TESSIVO_SCHEDULE TRACES_DIR [LIMIT]
#
# For every SWF trace in TRACES_DIR (*.swf.gz), the round trip through
# Batsim's jobs.csv: tessivo-schedule writes the FCFS schedule,
# tessivo-report writes it as a jobs.csv (--csv), and that jobs.csv checked
# against the trace gives the same verdict and the same metrics: the same
# summary to the byte and the same JSON metrics, and, its rows shuffled as a
# simulator's completion order shuffles them, the same summary (the sums of
# floating-point measures may then differ in their last bits). A trace
# whose header tessivo refuses is passed over, and so is one of more than
# LIMIT bytes compressed (0 or none: no limit). Exits 77 (skipped) when the
# folder holds no trace.
set -euo pipefail
report=$1
schedule_baseline=$2
traces=$3
limit=${4:-0}

if [ ! -d "$traces" ]; then
  echo "no traces folder at $traces: skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

checked=0
failed=0
shopt -s nullglob
for trace in "$traces"/*.swf.gz; do
  name=$(basename "$trace" .swf.gz)
  if [ "$limit" -gt 0 ] && [ "$(stat -c %s "$trace")" -gt "$limit" ]; then
    echo "pass over $name: larger than $limit bytes"
    continue
  fi
  if ! "$schedule_baseline" --policy fcfs -o "$work/fcfs.schedule" "$trace" 2>"$work/log"; then
    echo "pass over $name: $(head -n 1 "$work/log")"
    continue
  fi
  status=0
  "$report" --csv "$work/jobs.csv" --json "$work/schedule.json" "$trace" "$work/fcfs.schedule" \
    >"$work/schedule.summary" || status=$?
  { head -n 1 "$work/jobs.csv"; tail -n +2 "$work/jobs.csv" | shuf --random-source=<(yes); } \
    >"$work/shuffled.csv"
  jobs_status=0
  "$report" --json "$work/jobs.json" "$trace" "$work/jobs.csv" >"$work/jobs.summary" ||
    jobs_status=$?
  "$report" "$trace" "$work/shuffled.csv" >"$work/shuffled.summary" || true
  if [ "$status" -ne 0 ] || [ "$jobs_status" -ne 0 ]; then
    echo "FAIL $name: status $status for the schedule, $jobs_status for its jobs.csv"
    head -n 3 "$work/schedule.summary" "$work/jobs.summary"
    failed=$((failed + 1))
  elif ! cmp -s "$work/schedule.summary" "$work/jobs.summary" ||
       ! cmp -s "$work/schedule.summary" "$work/shuffled.summary"; then
    echo "FAIL $name: the summaries differ"
    diff "$work/schedule.summary" "$work/jobs.summary" | head -n 20
    diff "$work/schedule.summary" "$work/shuffled.summary" | head -n 20
    failed=$((failed + 1))
  elif ! python3 -c '
import json, sys
a, b = (json.load(open(p)) for p in sys.argv[1:])
sys.exit(0 if a["verdict"] == b["verdict"] and a["metrics"] == b["metrics"] else 1)' \
      "$work/schedule.json" "$work/jobs.json"; then
    echo "FAIL $name: the JSON metrics differ"
    failed=$((failed + 1))
  else
    echo "ok $name: $(head -n 1 "$work/jobs.summary"), $(grep '^tasks' "$work/jobs.summary")"
  fi
  checked=$((checked + 1))
  rm -f "$work"/*.csv "$work"/*.schedule
done

if [ "$checked" -eq 0 ] && [ "$failed" -eq 0 ]; then
  echo "no trace found in $traces: skipped"
  exit 77
fi
[ "$failed" -eq 0 ]
