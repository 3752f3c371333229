#!/usr/bin/env bash
# usage: include_rules_test.sh ROOT
#
# The include check passes on the source tree, and fails on a small tree
# where a lower folder includes a higher one or a folder it does not know
# appears, naming the file, the line and the folders.
set -euo pipefail
root=$1
check=$root/.ci/include_rules.py

python3 "$check" "$root"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/io" "$work/src/chart" "$work/src/audit"
printf '#include "audit/audit.h"\n' >"$work/src/chart/chart.h"
printf '#pragma once\n#include <vector>\n\n#include "chart/chart.h"\n' >"$work/src/io/report.h"
status=0
out=$(python3 "$check" "$work") || status=$?
expected="src/io/report.h:4: io must not include chart"
if [ "$status" -ne 1 ] || [ "$out" != "$expected" ]; then
  echo "a lower folder including a higher one: status $status, output:"; echo "$out"
  exit 1
fi
mkdir -p "$work/src/plugins"
status=0
out=$(python3 "$check" "$work") || status=$?
if [ "$status" -ne 1 ] || ! grep -q "src/plugins: a folder the include rules do not know" <<<"$out"; then
  echo "an unknown folder: status $status, output:"; echo "$out"
  exit 1
fi
echo "include rules hold, and a broken one is caught"
