#!/usr/bin/env bash
# tessivo-report --table latex fits a standard article: the tables of 2 and
# of 8 schedules, labelled with names as long as real schedule files' and
# holding values larger than CEA-Curie's in every cell (8 digits, all in
# bold where the schedules tie), compile with pdflatex and booktabs alone,
# in a table float and in running text, without an Overfull box. So does the
# table of 2 schedules that ran different tasks, measured over the common
# ones, with its note. Prints each table's natural width (the table spans
# the line, as a plain tabular it would be that wide). Fails, naming the
# package, where pdflatex or booktabs is not installed.
set -euo pipefail
report=$1
source "$(dirname "$0")/missing_package.sh"
need pdflatex texlive-latex-base
kpsewhich booktabs.sty >/dev/null 2>&1 || missing_package booktabs.sty texlive-latex-recommended
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Task 1 holds the machine for 99,000,000 s; task 2 waits all that time;
# task 3 takes no time, so a schedule may leave it out.
cat >trace.swf <<'SWF'
; MaxJobs: 3
; MaxRecords: 3
; MaxProcs: 4
1 0 -1 99000000 4 -1 -1 4 99000000 -1 1 1 1 -1 -1 -1 -1 -1
2 0 -1 3 1 -1 -1 1 10 -1 1 2 1 -1 -1 -1 -1 -1
3 0 -1 0 1 -1 -1 1 10 -1 1 2 1 -1 -1 -1 -1 -1
SWF
printf '1 0 99000000 1 2 3 4\n2 99000000 99000003 1\n' >two-tasks
printf '1 0 99000000 1 2 3 4\n2 99000000 99000003 1\n3 5 5 2\n' >three-tasks

status=0
# name, then the schedules and options
compile() {
  local name=$1
  shift
  if ! "$report" --table latex trace.swf "$@" >"$name.tex"; then
    echo "$name: tessivo-report failed"
    status=1
    return
  fi
  # The same table at its natural width, for the record.
  sed -e 's/^\\begin{tabular\*}{\\linewidth}{@{\\extracolsep{\\fill}}/\\begin{tabular}{@{}/' \
    -e 's/^\\end{tabular\*}/\\end{tabular}/' "$name.tex" >"natural-$name.tex"
  cat >"paper-$name.tex" <<TEX
\\documentclass{article}
\\usepackage{booktabs}
\\newsavebox\\measured
\\begin{document}
\\sbox\\measured{\\input{natural-$name.tex}}
\\typeout{TABLE WIDTH \\the\\wd\\measured\\space of \\the\\textwidth}
\\begin{table}
\\centering
\\input{$name.tex}
\\caption{The schedules compared.}
\\end{table}
Running text, then the table as a paragraph of its own.

\\input{$name.tex}
\\end{document}
TEX
  if ! pdflatex -interaction=nonstopmode -halt-on-error "paper-$name.tex" >/dev/null 2>&1; then
    echo "$name: pdflatex failed"
    tail -n 30 "paper-$name.log"
    status=1
    return
  fi
  echo "$name: natural width $(grep -a -o 'TABLE WIDTH .*' "paper-$name.log" | sed 's/TABLE WIDTH //')"
  if grep -a -A3 'Overfull' "paper-$name.log"; then
    echo "$name: the table does not fit"
    cat "$name.tex"
    status=1
  fi
}

prefix=CEA-Curie-2011-2.1-cln
cp two-tasks "$prefix.fcfs-baseline.schedule"
cp two-tasks "$prefix.easy-backfilling.schedule"
compile two "$prefix.fcfs-baseline.schedule" "$prefix.easy-backfilling.schedule"

eight=()
for k in 1 2 3 4 5 6 7 8; do
  cp two-tasks "$prefix.conservative-run-$k.schedule"
  eight+=("$prefix.conservative-run-$k.schedule")
done
compile eight "${eight[@]}"

cp three-tasks "$prefix.fcfs-with-empty-tasks.schedule"
compile common --common-tasks "$prefix.fcfs-with-empty-tasks.schedule" \
  "$prefix.easy-backfilling.schedule"
grep -q 'every one ran' common.tex || { echo "common: no note on the tasks"; status=1; }

exit $status
