# Shared by the end-to-end checks: runs tessivo on a trace and a schedule and
# asserts that every line of the schedule passed.
#
# expect_all_lines_pass TESSIVO TRACE SCHEDULE LABEL
# tessivo passes the schedule when it exits 0 ending in "found no problem ",
# or exits 1 with the incomplete schedule report (the schedule has fewer
# lines than the task count, as FCFS schedules of traces with missing ids
# do). Either way the number of lines it checked and echoed, and in the
# second case the "<k> tasks were OK" of the report, must equal the number of
# lines in the schedule. Sets `outcome` to complete or incomplete.
expect_all_lines_pass() {
  local tessivo=$1 trace=$2 schedule=$3 label=$4
  local report=$schedule.report
  outcome=failed
  local status=0
  "$tessivo" "$trace" "$schedule" >"$report" || status=$?
  local lines echoed
  lines=$(wc -l <"$schedule")
  echoed=$(grep -c '^id ' "$report" || true)
  if [ "$status" -eq 0 ]; then
    if [ "$(tail -n 1 "$report")" != "found no problem " ]; then
      echo "FAIL $label: exit 0 without 'found no problem ' at the end"; tail -n 3 "$report"; return 1
    fi
    # The checker reads at most n lines; all of them must have been checked.
    if [ "$echoed" -ne "$lines" ]; then
      echo "FAIL $label: $lines lines written but $echoed checked"; return 1
    fi
    echo "ok   $label: $lines lines, found no problem"
    outcome=complete
  elif [ "$status" -eq 1 ]; then
    local ok
    ok=$(awk 'found { print $1; exit } /^too  few tasks in the schedule file$/ { found = 1 }' "$report")
    if [ -z "$ok" ]; then
      echo "FAIL $label: exit 1 without the incomplete schedule report:"
      grep -v '^id ' "$report" | tail -n 5 | cut -c1-300; return 1
    fi
    if [ "$ok" != "$lines" ] || [ "$echoed" -ne "$lines" ]; then
      echo "FAIL $label: $lines lines written, report says $ok tasks were OK, $echoed checked"
      return 1
    fi
    echo "ok   $label: $lines lines, incomplete schedule report with $ok tasks were OK"
    outcome=incomplete
  else
    echo "FAIL $label: tessivo exited with status $status"; return 1
  fi
  rm -f "$report"
}
