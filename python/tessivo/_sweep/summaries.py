"""The summaries of a sweep: summary.csv (every statistic at full
precision), summary.md and summary.tex (a table per trace, for a person
and for a paper). Numbers for a person are written as tessivo's tables
write them (four significant digits; readable_number), LaTeX text as its
LaTeX table does."""

import csv
import io

from .. import _tessivo
from .statistics import CONFIDENCE, FIELDS, main_metrics
from .table import text_of

# What a LaTeX table may take of an article's line, in points, and what a
# character takes in a column (\small, and the interval's \footnotesize).
_LINE_POINTS = 300.0
_POINTS_PER_CHARACTER = 5.0
_LABEL_POINTS = 95.0


def summary_csv(summaries):
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\n")
    writer.writerow(FIELDS)
    for summary in summaries:
        writer.writerow([text_of(getattr(summary, f)) for f in FIELDS])
    return out.getvalue()


def readable(value):
    """A number as tessivo's tables show it to a person; "-" for none."""
    return "-" if value is None else _tessivo.readable_number(value)


def _interval(summary):
    if summary.ci_low is None:
        return ""
    return f"{readable(summary.ci_low)}, {readable(summary.ci_high)}"


def record(summary):
    """Wins, ties and losses against the reference ("61/10/29"); empty for
    the reference itself."""
    if summary.wins is None:
        return ""
    return f"{summary.wins}/{summary.ties}/{summary.losses}"


def describe_windows(plan, windows, trace):
    """"100 windows of 1024 jobs" or "whole"."""
    names = windows[trace.name]
    if names == ["whole"]:
        return "the whole trace"
    if names == [""]:
        return "no window (the trace cannot be read)"
    return f"{len(names)} windows of {plan.windows.jobs} jobs"


def _by_trace(plan, summaries):
    """{trace: {metric: {scheduler: Summary}}}."""
    out = {}
    for s in summaries:
        out.setdefault(s.trace, {}).setdefault(s.metric, {})[s.scheduler] = s
    return out


def introduction(plan):
    """What every value of the summaries is, in a sentence or two."""
    return (f"Each value is the mean over the windows whose check passed, with its "
            f"{round(100 * CONFIDENCE)}% bootstrap confidence interval; against the reference, "
            f"{plan.reference}, paired by window: wins/ties/losses and the Wilcoxon signed-rank "
            f"p-value. tau is {_tessivo.readable_number(plan.tau)} s. tessivo-sweep(1) defines each.")


def summary_markdown(plan, windows, summaries):
    names = [s.name for s in plan.schedulers]
    others = [n for n in names if n != plan.reference]
    table = _by_trace(plan, summaries)
    lines = [f"# Sweep of {plan.source}", "", introduction(plan), ""]
    for trace in plan.traces:
        lines += [f"## {trace.name}: {describe_windows(plan, windows, trace)}", ""]
        metrics = table.get(trace.name, {})
        lines.append("| | " + " | ".join(names) + " |")
        lines.append("|---|" + "---:|" * len(names))
        first = next(iter(metrics.values()), {})
        if first:
            lines.append("| passed | " + " | ".join(f"{first[n].passed} of {first[n].cells}" for n in names) + " |")
        for metric in main_metrics():
            row = metrics.get(metric.column)
            if not row:
                continue
            cells = []
            for n in names:
                interval = _interval(row[n])
                cells.append(readable(row[n].mean) + (f" [{interval}]" if interval else ""))
            lines.append(f"| {metric.heading} | " + " | ".join(cells) + " |")
        lines.append("")
        if others and metrics:
            lines += [f"Against {plan.reference}, paired by window (wins/ties/losses, p-value):", ""]
            lines.append("| | " + " | ".join(others) + " |")
            lines.append("|---|" + "---:|" * len(others))
            for metric in main_metrics():
                row = metrics.get(metric.column)
                if not row:
                    continue
                cells = []
                for n in others:
                    p = "" if row[n].p_value is None else f", p {readable(row[n].p_value)}"
                    cells.append((record(row[n]) or "-") + p)
                lines.append(f"| {metric.heading} | " + " | ".join(cells) + " |")
            lines.append("")
    return "\n".join(lines)


def _latex_cell(value):
    return _tessivo.latex_number(readable(value))


def _latex_interval(summary):
    if summary.ci_low is None:
        return "--"
    return f"{_latex_cell(summary.ci_low)}--{_latex_cell(summary.ci_high)}"


def _shown_width(text):
    """Roughly how many characters LaTeX shows of `text`."""
    for code, shown in (("{,}", ","), ("--", "-"), ("\\quad ", "  "), ("\\%", "%"), ("\\_", "_")):
        text = text.replace(code, shown)
    return len(text)


def _blocks(columns):
    """The columns (each a list of its cells' text) in blocks that fit a
    line, in order."""
    blocks, block, used = [], [], _LABEL_POINTS
    for k, cells in enumerate(columns):
        width = max(_shown_width(c) for c in cells) * _POINTS_PER_CHARACTER + 12
        if block and used + width > _LINE_POINTS:
            blocks.append(block)
            block, used = [], _LABEL_POINTS
        block.append(k)
        used += width
    if block:
        blocks.append(block)
    return blocks


def summary_latex(plan, windows, summaries):
    """A table per trace (several when its columns need more than a line),
    each a tabular* as wide as the line, with booktabs' rules: a column per
    scheduler, a row per main metric with the interval under it, then the
    record against the reference."""
    names = [s.name for s in plan.schedulers]
    table = _by_trace(plan, summaries)
    out = [f"% tessivo-sweep: {plan.source}. {introduction(plan)}"]
    for trace in plan.traces:
        metrics = table.get(trace.name, {})
        if not metrics:
            continue
        rows = []  # (label, [cell per scheduler], small)
        first = next(iter(metrics.values()))
        rows.append(("passed", [f"{first[n].passed}/{first[n].cells}" for n in names], False))
        for metric in main_metrics():
            row = metrics.get(metric.column)
            if not row:
                continue
            rows.append((_tessivo.latex_text(metric.heading), [_latex_cell(row[n].mean) for n in names], False))
            rows.append((f"\\quad {round(100 * CONFIDENCE)}\\% interval", [_latex_interval(row[n]) for n in names],
                         True))
            rows.append((f"\\quad vs {_tessivo.latex_text(plan.reference)}",
                         ["--" if n == plan.reference else (record(row[n]) or "--") for n in names], True))
            rows.append(("\\quad p", ["--" if row[n].p_value is None else _latex_cell(row[n].p_value)
                                      for n in names], True))
        columns = [[_tessivo.latex_text(n)] + [r[1][k] for r in rows] for k, n in enumerate(names)]
        heading = _tessivo.latex_text(f"{trace.name}: {describe_windows(plan, windows, trace)}")
        for block in _blocks(columns):
            span = len(block) + 1
            out.append("\\noindent")
            out.append("\\begin{tabular*}{\\linewidth}{@{\\extracolsep{\\fill}}l" + "r" * len(block) + "@{}}")
            out.append("\\toprule")
            out.append(f"\\multicolumn{{{span}}}{{@{{}}l}}{{{heading}}} \\\\")
            out.append(" & " + " & ".join("\\small " + _tessivo.latex_text(names[k]) for k in block) + " \\\\")
            out.append("\\midrule")
            for label, cells, small in rows:
                shown = [("\\footnotesize " + cells[k]) if small else cells[k] for k in block]
                if not small and label != "passed":
                    out.append("\\addlinespace")
                out.append(f"{label} & " + " & ".join(shown) + " \\\\")
            out.append("\\bottomrule")
            out.append("\\end{tabular*}")
            out.append("")
    return "\n".join(out) + "\n"
