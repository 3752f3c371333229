#!/usr/bin/env bash
# tessivo-report --table latex on two schedules of the example compiles in a
# minimal document with pdflatex and booktabs. Skipped (status 77) where
# pdflatex or booktabs is not installed.
set -euo pipefail
report=$1
examples=$2
if ! command -v pdflatex >/dev/null || ! kpsewhich booktabs.sty >/dev/null 2>&1; then
  echo "pdflatex with booktabs is not installed"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
"$report" --table latex --label 'fcfs_baseline' --label 'ours & co' "$examples/example.swf" \
  "$examples/example-fcfs.schedule" "$examples/example.schedule" >"$work/table.tex" || status=$?
if [ "$status" -ne 0 ]; then
  echo "tessivo-report failed with status $status"
  exit 1
fi
cat >"$work/paper.tex" <<'TEX'
\documentclass{article}
\usepackage{booktabs}
\usepackage{graphicx}
\begin{document}
\resizebox{\textwidth}{!}{\input{table.tex}}
\end{document}
TEX
if ! (cd "$work" && pdflatex -interaction=nonstopmode -halt-on-error paper.tex >pdflatex.log 2>&1); then
  tail -n 30 "$work/pdflatex.log"
  cat "$work/table.tex"
  exit 1
fi
test -s "$work/paper.pdf"
echo "the table compiles"
