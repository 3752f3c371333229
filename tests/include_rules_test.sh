#!/usr/bin/env bash
# usage: include_rules_test.sh ROOT
#
# The include check passes on the source tree, and fails on a small tree
# where a lower folder includes a higher one, a folder reaches one it may
# not include through a header, or a folder it does not know appears,
# naming the file, the line and the folders.
set -euo pipefail
root=$1
check=$root/.ci/include_rules.py

python3 "$check" "$root"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# refused WHAT OUTPUT: the check fails on the small tree, printing OUTPUT
# exactly.
refused() {
  local status=0 out
  out=$(python3 "$check" "$work") || status=$?
  if [ "$status" -ne 1 ] || [ "$out" != "$2" ]; then
    echo "$1: status $status, output:"; echo "$out"
    exit 1
  fi
}

mkdir -p "$work/src/io" "$work/src/chart" "$work/src/audit"
printf '#include "audit/audit.h"\n' >"$work/src/chart/chart.h"
printf '#pragma once\n#include <vector>\n\n#include "chart/chart.h"\n' >"$work/src/io/report.h"
refused "a lower folder including a higher one" "src/io/report.h:4: io must not include chart"
# A folder sees what the headers it includes include: the command line
# may include the run layer, but not reach the pages through it.
rm "$work/src/io/report.h"
mkdir -p "$work/src/cli" "$work/src/run" "$work/src/pages"
printf '#include "run/run.h"\n' >"$work/src/cli/main.cpp"
printf '#pragma once\n#include "pages/page.h"\n' >"$work/src/run/run.h"
printf '#pragma once\n' >"$work/src/pages/page.h"
refused "a folder reaching another through a header" \
  "src/cli/main.cpp:1: cli reaches pages through src/run/run.h, which includes src/pages/page.h"
rm -r "$work/src/cli"
mkdir -p "$work/src/plugins"
refused "an unknown folder" \
  "src/plugins: a folder the include rules do not know: add it to RULES in .ci/include_rules.py"
echo "include rules hold, and broken ones are caught"
