# Shared by the end-to-end checks: runs tessivo on a trace and a schedule and
# asserts that the schedule passed, every one of its lines checked.
#
# expect_all_lines_pass TESSIVO TRACE SCHEDULE LABEL
# tessivo must exit 0 with "found no problem " as its last line, after echoing
# as many lines as the schedule has, or n when it has more: a trace with
# every id from 0 to n has n+1 tasks, and tessivo reads n lines.
expect_all_lines_pass() {
  local tessivo=$1 trace=$2 schedule=$3 label=$4
  local report=$schedule.report
  local status=0
  "$tessivo" "$trace" "$schedule" >"$report" || status=$?
  local lines echoed
  lines=$(wc -l <"$schedule")
  echoed=$(grep -c '^id ' "$report" || true)
  if [ "$status" -ne 0 ] || [ "$(tail -n 1 "$report")" != "found no problem " ]; then
    echo "FAIL $label: exit $status without 'found no problem ' at the end:"
    grep -v '^id ' "$report" | tail -n 5 | cut -c1-300
    return 1
  fi
  local task_count
  task_count=$(sed -n 's/^read up to task id: \([0-9]*\) .*/\1/p' "$report")
  if [ -n "$task_count" ] && [ "$lines" -gt "$task_count" ]; then
    lines=$task_count
  fi
  if [ "$echoed" -ne "$lines" ]; then
    echo "FAIL $label: $lines lines written but $echoed checked"; return 1
  fi
  echo "ok   $label: $lines lines, found no problem"
  rm -f "$report"
}
